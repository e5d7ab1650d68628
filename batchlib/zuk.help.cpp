// The built-in help printer of the commands: the synopsis, one category with
// its options, every option, or the full help of one option, from a static
// table of {option, categories, summary, long text} rows, to standard error.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.misc.h"

enum { H_OPTION, H_CATEGORIES, H_SUMMARY, H_TEXT };

int zukCmdHelpTableNullEntry(const char *row[4])
{
    return row[H_OPTION] == NULL && row[H_CATEGORIES] == NULL && row[H_TEXT] == NULL;
}

void zukStripAllWhiteSpaces(char **text)
{
    char *p = *text;
    while (*p == ' ')
        p++;
    char *end = strchr(p, ' ');
    if (end != NULL)
        *end = '\0';
    *text = p;
}

// 0 when the word equals one of the field's pieces split at sep, 1 when
// not, -1 (batch error 55) when a copy cannot be made.
static int pieceStrCmp(const char *field, const char *word, char sep)
{
    char *fieldCopy = putstr_(field);
    char *wordCopy = putstr_(word);
    if (fieldCopy == NULL || wordCopy == NULL) {
        free(fieldCopy);
        free(wordCopy);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    char *w = wordCopy;
    zukStripAllWhiteSpaces(&w);
    int result = 1;
    char *rest = fieldCopy;
    while (rest != NULL && result != 0) {
        char *piece = rest;
        char *next = strchr(rest, sep);
        if (next != NULL)
            *next++ = '\0';
        rest = next;
        zukStripAllWhiteSpaces(&piece);
        if (strcmp(piece, w) == 0)
            result = 0;
    }
    free(fieldCopy);
    free(wordCopy);
    return result;
}

int zukCmdCategoryStrCmp(const char *field, const char *word)
{
    return pieceStrCmp(field, word, ',');
}

int zukCmdOptionStrCmp(const char *field, const char *word)
{
    return pieceStrCmp(field, word, '|');
}

int zukPrintCommandHelpMsg(const char *cmd, const char *word, const char *table[][4])
{
    if (cmd == NULL)
        cmd = "";
    if (word == NULL) {
        if (table[0][H_TEXT] != NULL)
            fprintf(stderr, "\n%s\n%s", cmd, table[0][H_TEXT]);
        return 1;
    }
    int isDescription = strcasecmp(word, "description") == 0;
    int isAll = strcmp(word, "all") == 0;
    int category = 0;
    for (int r = 1; !zukCmdHelpTableNullEntry(table[r]); r++) {
        const char **row = table[r];
        if (row[H_OPTION] == NULL || row[H_OPTION][0] != '\0' || row[H_CATEGORIES] == NULL)
            continue;
        int cmp = zukCmdCategoryStrCmp(row[H_CATEGORIES], word);
        if (cmp < 0)
            return 0;
        if (cmp == 0) {
            fprintf(stderr, "\n%s%s\n%s", isDescription ? "" : "Category: ", row[H_CATEGORIES],
                    row[H_TEXT] != NULL ? row[H_TEXT] : "");
            category = 1;
            break;
        }
    }
    if (!category && !isAll) {
        int printed = 0;
        for (int r = 1; !zukCmdHelpTableNullEntry(table[r]); r++) {
            const char **row = table[r];
            if (row[H_OPTION] == NULL)
                continue;
            int cmp = zukCmdOptionStrCmp(row[H_OPTION], word);
            if (cmp < 0)
                return 0;
            if (cmp != 0)
                continue;
            fprintf(stderr, "\n%s %s\n\n", cmd, row[H_OPTION]);
            if (row[H_SUMMARY] != NULL)
                fprintf(stderr, "%s\n\n", row[H_SUMMARY]);
            if (row[H_CATEGORIES] != NULL)
                fprintf(stderr, "Category\n       %s\n\n", row[H_CATEGORIES]);
            if (row[H_TEXT] != NULL)
                fprintf(stderr, "%s", row[H_TEXT]);
            printed = 1;
        }
        if (printed)
            return 1;
        fprintf(stderr, "-help: unknown option %s\n\n", word);
        return 0;
    }
    for (int r = 1; !zukCmdHelpTableNullEntry(table[r]); r++) {
        const char **row = table[r];
        if (row[H_OPTION] == NULL || row[H_OPTION][0] == '\0')
            continue;
        int listed = isAll;
        if (!listed && row[H_CATEGORIES] != NULL) {
            int cmp = zukCmdCategoryStrCmp(row[H_CATEGORIES], word);
            if (cmp < 0)
                return 0;
            listed = cmp == 0;
        }
        if (listed)
            fprintf(stderr, "\t%s\t%s\n", row[H_OPTION], row[H_SUMMARY] != NULL ? row[H_SUMMARY] : "");
    }
    return 1;
}
