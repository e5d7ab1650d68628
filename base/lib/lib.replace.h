// Whole-file replacement through a temporary beside the file, internal side.
#ifndef LIB_REPLACE_H
#define LIB_REPLACE_H

#include <string>

// Removes stale temporaries of path (see below), then creates a new empty
// one, "<path>.tmp" and six random characters, mode 0600, close-on-exec.
// Returns its descriptor with its name in temp, or -1 with errno set.
int replaceOpenTemp_(const char *path, std::string &temp);

// Ends a replacement whose temporary the caller has written, synced and
// closed: when ok, renames it over path and syncs the directory so that
// the new name survives a power loss; otherwise, or when the rename
// fails, removes it and leaves path as it was. 0, or -1.
int replaceInstall_(const std::string &temp, const char *path, bool ok);

// Removes the temporaries a killed writer of path left: regular files of
// the effective user, unchanged for a minute, named as replaceOpenTemp_
// names them or "<path>.tmp.<digits>". Links and other files stay.
void replaceSweep_(const char *path);

#endif
