// Process-wide hook settings of a submission, the fifth and sixth option
// words (decimal text in the record's extension list, read with an unsigned
// base-10 conversion), their reset-bit maps, and raising named exceptions.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"
#include "lib.table.h"

int packMode = 0;
char *additionMervotInfo = NULL;

char *setMervotAdditonal(const char *text)
{
    // Earlier callers may still hold the copy they were handed back, so the
    // previous text is not released.
    additionMervotInfo = putstr_(text != NULL ? text : "");
    return additionMervotInfo;
}

void setMervotAdditonal4PackJob(struct submit *rec, const char *text)
{
    if (rec == NULL)
        return;
    add_pair2submit_ext(&rec->submitExt, SUBMIT_EXT_PACK_ADDITIONAL, text != NULL ? text : "");
}

unsigned int getvalue4key(struct submit_ext *ext, int key)
{
    const char *text = get_pairFromSubmit_ext(ext, key);
    if (text == NULL || *text == '\0')
        return 0;
    return (unsigned int)strtoul(text, NULL, 10);
}

unsigned int getvalue4options5(struct submit_ext *ext)
{
    return getvalue4key(ext, SUBMIT_EXT_OPTIONS5);
}

static int storeExtWord(struct submit_ext **ext, int key, unsigned int word)
{
    char buf[512];
    snprintf(buf, sizeof(buf), "%u", word);
    add_pair2submit_ext(ext, key, buf);
    return 0;
}

int setbit4key(struct submit_ext **ext, unsigned int bit, int key)
{
    if (ext == NULL)
        return -1;
    return storeExtWord(ext, key, getvalue4key(*ext, key) | bit);
}

int clrbit4key(struct submit_ext **ext, unsigned int bit, int key)
{
    if (ext == NULL)
        return -1;
    return storeExtWord(ext, key, getvalue4key(*ext, key) & ~bit);
}

int setbit4options5(struct submit_ext **ext, unsigned int bit)
{
    return setbit4key(ext, bit, SUBMIT_EXT_OPTIONS5);
}

int clrbit4options5(struct submit_ext **ext, unsigned int bit)
{
    return clrbit4key(ext, bit, SUBMIT_EXT_OPTIONS5);
}

// A setting bit and the bit its reset form sets in modification mode.
struct resetBit {
    unsigned int set;
    unsigned int reset;
};

static const struct resetBit options5Resets[] = {
    {0x2, 0x8000000},  {0x4, 0x10000000}, {0x8, 0x20000000},
    {0x10, 0x40000000}, {0x20, 0x80000000}, {0x80, 0x4000000},
};

static const struct resetBit options6Resets[] = {
    {0x1, 0x2},
    {0x10, 0x20},
};

static unsigned int mapReset(const struct resetBit *table, size_t n, unsigned int bit)
{
    for (size_t i = 0; i < n; i++)
        if (table[i].set == bit)
            return table[i].reset;
    return 0;
}

unsigned int mapSub5_to_delSub5(unsigned int bit)
{
    return mapReset(options5Resets, sizeof(options5Resets) / sizeof(options5Resets[0]), bit);
}

int mapSub6_to_delSub6(int bit)
{
    return (int)mapReset(options6Resets, sizeof(options6Resets) / sizeof(options6Resets[0]), (unsigned int)bit);
}

int zuk_throw(const char *name, void *arg)
{
    if (name == NULL || *name == '\0' || bExceptionTab == NULL)
        return 0;
    hEnt *ent = h_getEnt_(bExceptionTab, name);
    if (ent == NULL || ent->data == NULL)
        return 0;
    struct zukException *exc = (struct zukException *)ent->data;
    if (exc->handler == NULL)
        return 0;
    return exc->handler(arg);
}
