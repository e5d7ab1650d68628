// The date layouts of the character-set module, with the length of the
// text written, for callers that place the text themselves.
#ifndef LIB_I18N_H
#define LIB_I18N_H

#include "lib.datecache.h"

#endif
