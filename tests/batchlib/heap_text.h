// The text of a heap string that a test owns, freed on the way ("<null>"
// for NULL), so expectations can compare returned copies in one line.
#ifndef HEAP_TEXT_H
#define HEAP_TEXT_H

#include <stdlib.h>

#include <string>

inline std::string take(char *s)
{
    std::string out = s != NULL ? s : "<null>";
    free(s);
    return out;
}

#endif
