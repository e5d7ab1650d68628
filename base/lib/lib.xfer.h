// Internal helpers of the file transfer shared with the job spooling.
#ifndef LIB_XFER_H
#define LIB_XFER_H

#include <string>

// A path as one word for sh and csh alike ('\'' for a quote, '\!' for
// "!"); false for what no quoting carries through both (a newline).
bool quoteForShell_(const char *path, std::string *out);

#endif
