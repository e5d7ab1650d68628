// Scrambled event lines: "_" + the scrambled header word, a blank, the
// scrambled rest. The character chaining hides a record from a glance at the
// file; it is obfuscation, not protection.
#ifndef ZUK_EVSCRAMBLE_H
#define ZUK_EVSCRAMBLE_H

#include "zuk.h"

#include <stdint.h>

// The key of the header word, fixed for writer and reader alike: files
// written with one value read back only with the same one.
#define EVENT_HEADER_SCRAMBLE_KEY ((int32_t)0x2b5e1d37)
// The longest plain header "\"version\" time" that a reader takes.
#define EVENT_SCRAMBLED_HEADER_MAX 19

// In place; 1, or -1 for a null or empty text (encrypt) or a null one.
int encryptRecord(char *text, int32_t key);
int decryptRecord(char *text, int32_t key, int count);

// Unscrambles a line that begins with "_" in place: the record's version,
// type and time are set and *line left on the first per-type field for
// readEventRecord. 1, or -1 with the batch error number (46, 45, 55).
int decryptLine(char **line, struct eventRec *logRec);

#endif
