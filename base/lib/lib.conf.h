// Process-wide records of the shared and cluster configuration file
// readers, and the resource tables they share.
#ifndef LIB_CONF_H
#define LIB_CONF_H

#include <stdio.h>

#include "zo.h"

extern struct clusterInfo clinfo;       // administrators from the cluster file
extern struct clusterConf *cConf;       // allocated by the first read

// The shared file's zoInfo; sConf->zoinfo points to it after a read.
extern struct zoInfo sharedZoInfo;

// The characters that no host type, model, cluster, resource or index
// name may hold, in the order the messages print them.
extern const char zoForbiddenNameChars[];

// Predefined external resources and the companion map that gives each its
// default location (NULL: none) and whether it is enabled.
#define ZO_NBUILTIN_EXTRES 5
struct extResMap {
    const char *location;
    int enabled;
};
extern const struct resItem builtInExtRes[ZO_NBUILTIN_EXTRES];
extern struct extResMap builtInMap[ZO_NBUILTIN_EXTRES];

// Cuts text in place at white space into at most max words.
int _split(char *text, int *count, char **words, int max);

// Negated host lists: "[all ~a ~b]" rewritten into the remaining hosts
// of the set; the set's names are consumed (released, slots nulled).
int convertNegNotation_(char **text, int nHosts, char **hosts, char ***excluded, int *nExcluded);
int resolveBaseNegHosts(const char *list, char **result, int nHosts, char **hosts,
                        char ***excluded, int *nExcluded);
void freeSA_(char **array, int count);

// Resource maps of the cluster file, the Host section and the predefined
// external resources, kept in cConf's shared resources.
struct keymap;
int doResourceMap(FILE *fp, const char *fname, int *lineNum);
int checkAndAddResourceMap(struct keymap *keys, const char *fname, int *lineNum);
int addResourceMap(const char *name, const char *location, const char *fname, int lineNum);
struct sharedResource *addResource(const char *name, int nHosts, char **hosts, const char *value,
                                   const char *fname, int lineNum);
int addHostInstance(struct sharedResource *entry, int nHosts, char **hosts, const char *value);
int parseHostList(const char *text, const char *fname, int lineNum, char ***hosts);
void zo_addBuiltInExtResourceMap(void);

// Hosts section of the cluster file: hosts appended to cConf.
int do_Hosts(FILE *fp, const char *fname, int *lineNum, struct zoInfo *info);
int addHost(struct hostInfo *host, const char *fname, int *lineNum);
void initkeylist(struct keymap *keys, int *positions, int nNames, int nRows, struct zoInfo *info);
void putThreshold(int index, struct hostInfo *host, int position, const char *value, float def);

// Cluster file reader and its manager and parameter sections.
struct clusterConf *zo_readcluster_ex(const char *file, struct zoInfo *info, int checkAdmins);
struct admins *getAdmins(const char *value, const char *fname, int *lineNum,
                         const char *section, int checkAdmins);
int setAdmins(struct admins *list, int mode);
int getClusAdmins(const char *value, const char *fname, int *lineNum, const char *section,
                  int checkAdmins);
int do_Manager(FILE *fp, const char *fname, int *lineNum, const char *section, int checkAdmins);
int do_Clparams(FILE *fp, const char *fname, int *lineNum);

// The candidate cluster whose file lists the local host, or NULL.
char *getmyclustername(char **clusters, int count, struct zoInfo *info);

// Time windows and time zones.
int validWindow(char *window, const char *section);
int parse_time_conf(char *time, float *hour, int *day);
int parse_time_conf2(char *time, int *day, int *hour, int *minute);
int validTimeZone(const char *name);
char *transTimeZone(char *window, int offset);

#endif
