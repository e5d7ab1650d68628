// Automount-aware path operations and the state they share.
#ifndef LIB_DIR_H
#define LIB_DIR_H

#include <stdio.h>
#include <sys/stat.h>

#include "zo.h"

struct addrinfo;

// Paths and candidates hold at most ZO_AM_PATH_BUF - 1 characters.
#define ZO_AM_PATH_BUF 4608
// Where the product's installation tree is found inside a longer path.
#define ZO_AM_INSTALL_FRAGMENT "/zor/dist"

extern char chosenPath[ZO_AM_PATH_BUF];   // the form last handed to the system
extern hTab hashTab;                      // mount points of "auto.master"

int mychdir_(const char *path, struct addrinfo *host);
int myopen_(const char *path, int flags, int mode, struct addrinfo *host);
FILE *myfopen_(const char *path, const char *mode, struct addrinfo *host);
int mystat_(const char *path, struct stat *st, struct addrinfo *host);
int mychmod_(const char *path, mode_t mode, struct addrinfo *host);
int mymkdir_(const char *path, mode_t mode, struct addrinfo *host);
int myunlink_(const char *path, struct addrinfo *host, int retry);
int myrename_(const char *from, const char *to, struct addrinfo *host);
int myexecv_(const char *path, char *const argv[], struct addrinfo *host);

char *usePath(const char *path);
char *mountNet_(struct addrinfo *host);
int netHostChdir(const char *path, struct addrinfo *host);
int tryPwd(const char *path, const char *pwd);
int getMap_(void);
int putin_(int instatus, char *key, int keylen, char *val, int vallen, char *data);

#endif
