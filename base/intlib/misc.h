// Internal helpers of base/intlib/misc shared with other files.
#ifndef INTLIB_MISC_H
#define INTLIB_MISC_H

char *argvmsg_(int argc, char **argv);

#endif
