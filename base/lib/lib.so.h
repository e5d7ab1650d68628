// Shared-object functions of the plug-in look-ups (identity table, master
// name plug-in, instrumentation library).
#ifndef LIB_SO_H
#define LIB_SO_H

void *soOpen_(const char *path);
void *soSym_(void *handle, const char *symbol);
void soClose_(void *handle);

#endif
