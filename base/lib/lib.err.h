// Internal side of the error texts and log-line writers: the format
// expansion and the two writers that the log output calls.
#ifndef LIB_ERR_H
#define LIB_ERR_H

#include <stdarg.h>
#include <stdio.h>

#define ZOE_ERRMSG_COUNT 152        /* codes with a text: 0 to 151 */
#define ZO_ERRSTR_BUFSIZE 4096      /* output buffer of err_str_ */
#define ZO_LOG_REPEAT_WINDOW 600    /* seconds within which a repeat is only counted */

const char *err_str_(int errnum, const char *fmt, char *buf);
void verrlog_(int level, FILE *fp, const char *fmt, va_list ap);
int verrlogQuery_(FILE *fp, const char *fmt, va_list ap);
// Expands the directives with errnum (the errno of the log call's start) and
// formats the message into msg, cut at size; fmtBuf holds ZO_ERRSTR_BUFSIZE.
void formatLogMsg_(int errnum, const char *fmt, va_list ap, char *fmtBuf, char *msg, size_t size);

// Log formats with "%M", which the log output expands: they go by pointer
// so that the printf checker does not misread them.
extern const char failedZoFmt_[];     // "%s: %s() failed. %M."
extern const char failedNameZoFmt_[]; // "%s: %s(%s) failed. %M"

#endif
