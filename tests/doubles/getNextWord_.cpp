// Test double of the word scanner until the tokenizer lands: returns the
// next white-space separated word in a static buffer and advances the cursor.
#include <ctype.h>
#include <stddef.h>

char *getNextWord_(char **line)
{
    static char word[4096];
    if (!line || !*line)
        return NULL;
    char *p = *line;
    while (isspace((unsigned char)*p))
        p++;
    if (!*p)
        return NULL;
    size_t n = 0;
    while (*p && !isspace((unsigned char)*p) && n < sizeof(word) - 1)
        word[n++] = *p++;
    word[n] = '\0';
    *line = p;
    return word;
}
