// Job spooling for the submission code: copying a job's input or command
// file into the spool directory and removing it again, with the spool-host
// list and the per-host copies.
#ifndef ZUK_SPOOL_H
#define ZUK_SPOOL_H

#include <time.h>

// Batch error numbers of the job spooling.
enum {
    ZUKE_SPOOL_NO_SOURCE = 150,
    ZUKE_SPOOL_COPY = 152,
    ZUKE_SPOOL_FORK = 153,
    ZUKE_SPOOL_CHILD = 154,
    ZUKE_SPOOL_DELETE = 158
};

#define ZUK_SPOOL_PATH_LEN 4096
#define ZUK_SPOOL_INPUT_FILE 0
#define ZUK_SPOOL_COMMAND_FILE 1

// Where copySpoolFile put a file; static, overwritten by the next call.
typedef struct spoolFileInfoStruct {
    char srcFilePath[ZUK_SPOOL_PATH_LEN];
    char spoolFilePath[ZUK_SPOOL_PATH_LEN];
} spoolFileInfoStruct;

// The directory the submission falls back on when the cluster names no
// job spool directory (NULL: the temporary directory).
extern char *defaultSpoolDir;

spoolFileInfoStruct *copySpoolFile(char *srcPath, int option);
int removeSpoolFile(char *host, char *path);
char *getSpoolHostBySpoolFile(char *spoolPath);
char *getLocalHostOfficialName(void);
char *findSpoolDir(char *host);

#define SPOOL_COPY_SUCCESS 0
#define SPOOL_COPY_EXISTS 1
#define SPOOL_COPY_FAILURE (-1)

struct spoolListElement {
    char *name;
    struct spoolListElement *next;
};

struct spoolListHeader {
    time_t created;
    struct spoolListElement *first;
    struct spoolListElement *best;
};

extern struct spoolListHeader *okHostsListPtr_;

struct spoolListHeader *createOrUpdateSpoolHostsList(int maxAge);
struct spoolListHeader *createSpoolHostsList(void);
struct spoolListHeader *updateSpoolHostsListIfOld(struct spoolListHeader *list, int maxAge);
struct spoolListHeader *getSpoolHostsList(void);
struct spoolListElement *getBestListElement(struct spoolListHeader *list);
int setBestListElement(struct spoolListElement *element, struct spoolListHeader *list);
int removeElementFromList(struct spoolListElement *element, struct spoolListHeader *list);
struct spoolListElement *addElementToList(const char *name, struct spoolListHeader *list);
struct spoolListElement *createListElement(const char *name);
int deleteListElement(struct spoolListElement *element);
struct spoolListHeader *createListHeader(void);
int deleteListHeader(struct spoolListHeader *list);
int deleteList(struct spoolListHeader *list);
char *getTrimmedString(char *s);

int copyFileToHost(const char *srcPath, const char *host, const char *spoolSubDir, const char *baseName);
int cpLocalFiles(const char *srcPath, const char *spoolPath);
int cpRemoteFiles(const char *srcPath, const char *host, const char *spoolSubDir, const char *spoolPath);

#endif
