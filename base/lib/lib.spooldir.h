// Spool directory helpers, internal side.
#ifndef LIB_SPOOLDIR_H
#define LIB_SPOOLDIR_H

// Every missing directory of path made with mode: how many were made, or
// -1 with the reason in message and nothing of them left behind.
int createFullPathEx_(const char *path, char *message, int mode);

#endif
