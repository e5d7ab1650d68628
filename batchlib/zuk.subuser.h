// What a submission gathers about its user and shell: the account map,
// the shell's limits, the Kerberos ticket, and spool files copied and
// removed as the real user.
#ifndef ZUK_SUBUSER_H
#define ZUK_SUBUSER_H

#include <stdint.h>
#include <sys/types.h>

#include "zo.h"
#include "zuk.h"
#include "zuk.spool.h"
#include "zuk.subparams.h"

// A child that cannot take the real identity fails with this batch error.
enum { ZUKE_SETUID_FAILED = 16 };

// The submitter's account map: "host user,user " per used line.
extern char *useracctmap;

// Fills the request's cwd and subcwd, useracctmap and ed, working as the
// real user in a child when the ids differ or the site programs run.
int getUserInfo(struct submitReq *req, struct submit *sub);

char *acctMapGet(int *memFailed, const char *user);
int zuk_parseAcctMappingLine(const char *line, char **host, char **users, char **direction);
int getUserShellLimits(int *rLimits, int64_t *rLimits64);
int64_t convertRlimit(int64_t bytes, int exponent);
int getUserTGT(struct lenData *ticket);
spoolFileInfoStruct *chUserCopySpoolFile(char *path, int kind);
int chUserRemoveSpoolFile(char *host, char *spoolPath);
char *getDefaultSpoolDir(void);
int isDefSpoolDirDisable(void);

// Sets group then user to the real ones, each checked; -1 when either fails.
int takeRealIdentity_(void);

// A child that reports over a socket pair. The parent gets the child's pid
// and its end in *end, the child 0 and its own end; -1 with batch error 54
// when either call fails (logged with label when one is given).
pid_t forkReporter_(int *end, const char *label);
// waitpid through interruptions; the pid, or -1.
pid_t waitChild_(pid_t pid, int *status);

#endif
