// Small helpers that every area of the batch library and the command use:
// call-failure log formats, texts that may be absent, a pointer freed and
// cleared, parameter rows, a failure carrying the batch error, the display
// unit's switch and the finished job statuses.
#ifndef ZUK_UTIL_H
#define ZUK_UTIL_H

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "zuk.h"
#include "zuk.init.h"

// Log formats of a failed call, given the caller and the call: with the
// system's error text, alone, or with a further text.
inline constexpr char failedSysMsg_[] = "%s: %s() failed, %m.";
inline constexpr char failedMsg_[] = "%s: %s() failed.";
inline constexpr char failedItemMsg_[] = "%s: %s() failed, %s.";

// Whether a text is there and not empty.
inline bool present_(const char *s)
{
    return s != NULL && s[0] != '\0';
}

// The text, or "" for none.
inline const char *orEmpty_(const char *s)
{
    return s != NULL ? s : "";
}

// The length of a text, 0 for none.
inline size_t textLen_(const char *s)
{
    return s != NULL ? strlen(s) : 0;
}

// Frees a text and clears the pointer to it.
inline void freeStr_(char **s)
{
    free(*s);
    *s = NULL;
}

// Whether a text is one or more decimal digits and nothing else.
inline bool allDigits_(const char *s)
{
    if (*s == '\0')
        return false;
    for (; *s != '\0'; s++)
        if (!isdigit((unsigned char)*s))
            return false;
    return true;
}

// An environment variable's value, or NULL when it is unset or empty.
inline const char *nonEmptyEnv_(const char *name)
{
    const char *v = getenv(name);
    return present_(v) ? v : NULL;
}

// Whether a batch parameter is set to the given text, in any case.
bool zukParamIs_(int row, const char *text);

// Sets the batch error to code and answers -1.
inline int failWith_(int code)
{
    zukerrno = code;
    return -1;
}

// Whether a display unit for sizes is configured.
inline bool unifiedUnitSet_(void)
{
    return unifiedUnit != 0 && unifiedUnit != -1;
}

// Whether a job status is a finished one: done or exited, alone or with
// either finishing mark.
inline bool jobFinished_(int status)
{
    return status == JST_EXIT || status == JST_DONE || status == (JST_EXIT | JST_FINISH_A) ||
           status == (JST_DONE | JST_FINISH_A) || status == (JST_EXIT | JST_FINISH_B) ||
           status == (JST_DONE | JST_FINISH_B);
}

#endif
