// Internal side of the log output: the opening step shared by the three
// log kinds.
#ifndef LIB_SYSLOG_H
#define LIB_SYSLOG_H

void __zo_openlog(char *path, int kind, const char *ident, const char *logdir, int toStderr,
                  const char *maskName);

#endif
