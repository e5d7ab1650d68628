// Master candidates and the extension words of the batch library: the
// internal operations (the public switches are declared in zo.h).
#ifndef LIB_MASTER_H
#define LIB_MASTER_H

int initMasterList_(void);
short getMasterCandidateNoByName_(const char *name);
char *getMasterCandidateNameByNo_(int index);
int getNumMasterCandidates_(void);
int getIsMasterCandidate_(void);
void freeupMasterCandidate_(int index);
int getZORHPCExtensions_(const char *text);

#endif
