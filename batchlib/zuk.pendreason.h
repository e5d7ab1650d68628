// Internal side of the pending reason table: the customised-text lookups
// and the query head's custom-text dictionaries they read.
#ifndef ZUK_PENDREASON_H
#define ZUK_PENDREASON_H

#include "zuk.h"

// Customised texts of the current query head, filled by the job query
// opening: decimal code -> text, and resource name -> text. Either may be
// NULL.
extern hTab *reasonMsgTab;
extern hTab *rsrcMsgTab;

// Shared strings of the current query head (strTabCnt, strRefTab,
// strRefTabAddr) live with the head's other dictionaries.
#include "zuk.jobhead.h"

enum {
    PEND_OBJ_TEXT_SIZE = 4096,
    PEND_RSRC_FIRST = 2601,
    PEND_RSRC_LAST = 2900,
    PEND_CUSTOM_FIRST = 20001,
    PEND_CUSTOM_LAST = 25000,
};

// The text of a code; a NULL table means the built-in one. The result is a
// row's text or a static buffer that the next call overwrites.
const char *getMsg(const struct pendMsgEnt *table, int code);

// The head's customised text of a code, or NULL. With a resource name the
// object text "Resource: <name>" goes to *objTextBuf, allocated here (4096
// bytes) while still NULL.
const char *getCustomReasonMsg(int code, const char *rsrcName, char **objTextBuf);

#endif
