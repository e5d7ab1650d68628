// Internal command-line, environment and request helpers of the base
// library, and the cluster administrator list they keep.
#ifndef LIB_CMDLINE_H
#define LIB_CMDLINE_H

#include "zo.h"

// Cluster administrators as last fetched from the load-information daemon.
struct zorAdmins {
    int nAdmins;
    char **adminNames;
};
extern struct zorAdmins ZORAdmins;

// Sizes of the static result buffers.
#define ZO_TOKEN_LEN 512
#define ZO_OPTNAME_LEN 16
#define ZO_DISPLAY_LEN 266
#define ZO_LOWESTDIR_LEN 4096
#define ZO_EXITSTATUS_LEN 128

// Reference numbers of requests run from 1 to ZO_REFNUM_LIMIT - 1.
#define ZO_REFNUM_LIMIT 32760

char *chDisplay_(char *entry);
char *getCmdPathName_(const char *cmdLine, int *cmdLen);
int replace1stCmd_(const char *oldCmdArgs, const char *newCmdArgs, char *outCmdArgs, int outLen);
char *getLowestDir_(const char *path);
int getRefNum_(void);
void packRefNum_(uint32_t *word);
void getZORAdmins_(void);
int isZORAdmin_(const char *userName);

#endif
