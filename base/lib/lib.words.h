// Internal word and value scanners. Each takes the address of the caller's
// text pointer, advances it past what it returns, and keeps its result in
// its own buffer until its next call.
#ifndef LIB_WORDS_H
#define LIB_WORDS_H

#include <stddef.h>

#include <string>

char *getNextWord_(char **cursor);
char *getNextWord1_(char **cursor);
char *getNextWord2_(char **cursor);
char *getNextWordNoStrip_(char **cursor);
char *getNextStr_(char **cursor, const char *quotes);
char *getNextValueQ_(char **cursor, char open, char close);
char *getNextValueQ2_(char **cursor, char open, char close);
char *getNextValueQEx_(char **cursor, char open, char close);
char *getNextValueQLong_(char **cursor, char open, char close);

// A heap buffer owned by one scanner or reader between its calls; grown
// parts are zeroed.
struct growBuf_ {
    char *data;
    size_t size;
};
int growBufTo_(growBuf_ *b, size_t need);
int growBufStep_(growBuf_ *b, size_t step);
void growBufFree_(growBuf_ *b);

// The text without the white space at its two ends.
std::string stripWhite_(const std::string &s);

#endif
