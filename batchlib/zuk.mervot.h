// The site's submission hooks: the parameter file and the run of the master
// program, the modify files it may leave, method lists, the post-submission
// and job-switch stages, and the -env selection of the job's variables.
#ifndef ZUK_MERVOT_H
#define ZUK_MERVOT_H

#include <limits.h>
#include <stdint.h>

#include "zo.h"
#include "zuk.h"

// Exit code of the master program that refuses a request.
#define MERVOT_ABORT_VALUE "97"

// Batch errors of the hooks.
#define ZUKE_MERVOT_ABORT 120
#define ZUKE_SUCCESS_EVALUE 296
#define ZUKE_SUCCESS_EVALUE_REPEATED 297
#define ZUKE_SUCCESS_EVALUE_NONE 298
#define ZUKE_ENV_SYNTAX 679

// Modes of runBatchMervot and mervotModifyJobOption.
#define MERVOT_MODE_SUBMIT 0
#define MERVOT_MODE_FREE 0x1
#define MERVOT_MODE_SWITCH 2

// Extension ids used by the hooks.

int runBatchMervot(struct lenData *output, struct submit *rec, int mode);
char *unwrapCommandLine(const char *command);
char *addBackSlashs(const char *text);
char *wrapCommandLine(const char *script);
int getMaxValFromRusage_r(const char *resReq, struct submit *rec, float maxMemVal[2]);
int my_ceilf(float value);

// The per-call directory of the hook files (mode 0700, owned by the
// submitting user). makeCleanToRunMervot makes a new one for the modify
// files; hookDirRemove_ removes it with whatever is left inside.
const char *hookDir_(void);
int hookDirMake_(void);
void hookDirRemove_(void);
// The paths of the modify file and the modify-environment file in the
// current directory; "" when there is none.
const char *modifyFilePath_(void);
const char *modifyEnvFilePath_(void);
// Opens a hook file for reading only when it is a regular file, reached
// through no link, owned by the real user; NULL otherwise.
FILE *openHookFile_(const char *path);

extern int isSetModifyFile;
extern int isSetModifyEnvFile;
void makeCleanToRunMervot(void);
void makeCleanToRunHulmer(const char *jobId, const char *queue);
int runHulmer(struct submit *rec);
int checkSuccessEValues(const char *text);

void mervotModifyJobOption(struct submit *rec, int mode);
void mervotModifyEnv(listHeader **list, struct submit *rec);
int saveMervotEnvContent(void);
void clearMervotEnvs(listHeader **list);
void modifyJobInformation(struct submit *rec);
int translateEnvToJDataFlag(int bit);
extern char **savedMervotEnvs;

struct mervotNode {
    listEntry links;
    char *name;
    char *args;
    char *argText;
};
#define MERVOT_ARGS_MAX 128
#define MERVOT_ARG_LEN_MAX 1024
int parseMervotNameAndArgs(const char *text, listHeader **list);
int processMervotArgs(const char **cursor, char **joined, int build);
char *catenateMervotArguments(char *prev, const char *arg, int len);
int addMervot(listHeader *list, struct mervotNode *node);
struct mervotNode *findMervot(listHeader *list, const char *name);
void freeMervotNode(struct mervotNode *node);
void freeMervotList(listHeader *list);
int needInvokeGaskol(struct submit *rec, int post);
void trimstr(char *in, char *out);
int findToken(char **words, int count, const char *word);
int isDefaultMervotHulmerExist(int post);
int isDefaultSelkorExist(void);

struct jobArrayIdx {
    int count;
    int *start;
    int *end;
    int *step;
};
struct switchJobReq {
    int64_t jobId;
    struct jobArrayIdx *index;
    char *queue;
};
struct jobArray2Str {
    int jobId;
    int count;
    int *start;
    int *end;
    int *step;
};
extern char *additionSelkorInfo;
int parseSelkorNameAndArgs(const char *text, char **msg);
char *cmd_jobArray2Str(const struct jobArray2Str *rec);
int runSelkor(struct switchJobReq *req, char **queue);

// The -env selection.
extern hTab processEnvVarTable;
extern hTab subEnvVarTable;
int processEnvVarRequest(const char *spec);
int saveProcessEnvVars(hTab *tab);
int isVarSetInProgram(const char *name);
char *trimString(char *text);
int trimAllStrings(char **texts, int *count);
// Logs the -env text of a submission at debug level with its values left
// out: a value can be a secret.
void logEnvSpec(const char *label, const char *spec);

// An integer of a submission record that the request leaves unset.
constexpr int NOT_GIVEN = INT_MAX - 1;

#endif
