// The date layouts of the character-set module, with the length of the
// text written, for callers that place the text themselves.
#ifndef LIB_I18N_H
#define LIB_I18N_H

#include <stddef.h>
#include <time.h>

// Writes the layout's text of *t into buf as i18n_ctime_r does and returns
// its length (0 where it writes none).
size_t ctimeLayoutText_(int layout, const time_t *t, char *buf, int size);

#endif
