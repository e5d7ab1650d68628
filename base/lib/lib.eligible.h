// Task eligibility lists: the process-wide remote and local task tables
// and the operations on task files behind the public zo_ task functions.
#ifndef LIB_ELIGIBLE_H
#define LIB_ELIGIBLE_H

#include "zo.h"

extern hTab rtask_table;   // remote tasks; data: the requirement or NULL
extern hTab ltask_table;   // local tasks

int inittasklists_(const char *cluster);
int readtaskfile_(const char *path, hTab *localRemovals, hTab *remoteRemovals, hTab *local,
                  hTab *remote, int recordRemovals);
int inserttask_(const char *task, hTab *table);
int deletetask_(const char *task, hTab *table);
int listtask_(char ***out, hTab *table, int sort);
int writetaskfile_(const char *path, hTab *localRemovals, hTab *remoteRemovals, hTab *local,
                   hTab *remote);
int safeCopyStr(char **buf, int *size, int *offset, const char *text);
int tcomp_(const void *a, const void *b);

#endif
