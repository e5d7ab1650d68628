// What the external-scheduler checkers share: the rule that tells a section
// start from an occurrence of its keyword inside other text, the extractor
// of the PSET, X1 and CRAYLINUX sections and in-place trimming.
#ifndef ZUK_EXTSCHED_H
#define ZUK_EXTSCHED_H

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "zuk.h"

// Codes of extractBracketSection_, as the PSET, X1 and CRAYLINUX tables
// number them.
#define EXT_SECTION_NO_MEMORY (-1)
#define EXT_SECTION_NO_CLOSE (-2)
#define EXT_SECTION_BAD_ARGS (-3)
#define EXT_SECTION_LOST (-100)

// 1 when the keyword at `at` starts a section of str: nothing but white
// space before it, or ';' as the nearest other character.
int extSectionStart_(const char *str, const char *at);
// The first section of pattern ("PSET[") under the section start rule; a
// rejected occurrence resumes the search after the next ']'. 1 with a copy
// of the text up to the first ']' in *text, 0 when there is none, or one of
// the codes above.
int extractBracketSection_(const char *extsched, const char *pattern, char **text);
// Cuts surrounding white space in place; returns the first kept character.
char *extTrim_(char *s);
// The limit in a configuration row, or the default when the row holds no
// decimal value of at least 1.
int extLimit_(struct config_param *table, const char *name, int dflt);

// The common shape of the section checkers: extract, parse into a zeroed
// scratch record, copy out on success, release.
template <typename Rec, typename Extract, typename Parse, typename Set, typename Release>
inline int checkSection_(const char *extsched, Rec *out, Extract extract, Parse parse, Set set, Release release)
{
    if (extsched == NULL)
        return 0;
    Rec scratch;
    memset(&scratch, 0, sizeof(scratch));
    char *text = NULL;
    int rc = extract(extsched, &text);
    if (rc <= 0)
        return rc;
    rc = parse(text, &scratch);
    if (rc == 1 && out != NULL)
        set(out, &scratch);
    free(text);
    release(&scratch);
    return rc;
}

// White space as the C library's isspace sees it.
inline bool isSpaceChar_(char c)
{
    return isspace((unsigned char)c) != 0;
}

#endif
