// Small data structures and encodings: growable bit sets, standard Base64,
// owned string key/value pairs, string arrays, host-list expansion, quoted
// splitting and the message-broker settings. No state is kept between calls.
#include "zo.h"
#include "lib.misc.h"
#include "lib.words.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Bits of a set made without a size.
static const int ZO_BITSET_DEFAULT_BITS = 2048;
// Bit b lives in word b / 32 at position b % 32, so bit 37 is position 5 of word 1. The words are
// unsigned int and must be at least this wide.
static const int ZO_BITSET_WORD_BITS = 32;

// Makes an empty set whose capacity is rounded up to whole words: 33 bits take 2 words, and the
// default of 2048 takes 64. The caller releases it with freeZOBitSet.
ZOBitSet *newZOBitSet(int bits)
{
    if (bits < 1)
        bits = ZO_BITSET_DEFAULT_BITS;
    ZOBitSet *set = (ZOBitSet *)calloc(1, sizeof(ZOBitSet));
    if (set != NULL) {
        // The sum is made in 64 bits because rounding up a count near INT_MAX would overflow an
        // int.
        set->numWords = (int)(((int64_t)bits + ZO_BITSET_WORD_BITS - 1) / ZO_BITSET_WORD_BITS);
        set->words = (unsigned int *)calloc((size_t)set->numWords, sizeof(unsigned int));
        if (set->words == NULL) {
            free(set);
            set = NULL;
        }
    }
    if (set == NULL)
        zoerrno = ZOE_NO_MEM;
    return set;
}

void freeZOBitSet(ZOBitSet *set)
{
    if (set == NULL)
        return;
    free(set->words);
    free(set);
}

// Returns the bit's mask, not 1: bit 5 gives 32, and bit 31 gives a negative int. Callers must
// compare with 0. Bits beyond the capacity read as clear.
int zoBitIsSet(ZOBitSet *set, unsigned int bit)
{
    if (set == NULL || bit / ZO_BITSET_WORD_BITS >= (unsigned int)set->numWords)
        return 0;
    return (int)(set->words[bit / ZO_BITSET_WORD_BITS] & (1u << (bit % ZO_BITSET_WORD_BITS)));
}

int zoAddBit(ZOBitSet *set, int bit)
{
    if (set == NULL || bit < 0)
        return -1;
    if (bit / ZO_BITSET_WORD_BITS >= set->numWords) {
        // Rounds up and adds two spare words, so that adding neighbouring bits does not reallocate
        // each time. Bit 64 in a set of 2 words asks for (64 + 31) / 32 + 2 = 4 words.
        int64_t want = ((int64_t)bit + ZO_BITSET_WORD_BITS - 1) / ZO_BITSET_WORD_BITS + 2;
        unsigned int *words = (unsigned int *)realloc(set->words, (size_t)want * sizeof(unsigned int));
        // realloc leaves the old block valid when it fails, so the set keeps its bits and its
        // size.
        if (words == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        // realloc does not clear the added words, and stale bits there would read as members of
        // the set.
        memset(words + set->numWords, 0, (size_t)(want - set->numWords) * sizeof(unsigned int));
        set->words = words;
        set->numWords = (int)want;
    }
    set->words[bit / ZO_BITSET_WORD_BITS] |= 1u << (bit % ZO_BITSET_WORD_BITS);
    return 0;
}

// A bit beyond the capacity is already clear, so nothing is done. The set never shrinks.
void zoRemoveBit(ZOBitSet *set, int bit)
{
    if (set == NULL || bit < 0 || bit / ZO_BITSET_WORD_BITS >= set->numWords)
        return;
    set->words[bit / ZO_BITSET_WORD_BITS] &= ~(1u << (bit % ZO_BITSET_WORD_BITS));
}

void zoZeroBitSet(ZOBitSet *set)
{
    if (set == NULL)
        return;
    memset(set->words, 0, (size_t)set->numWords * sizeof(unsigned int));
}

static const char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Room the encoder wants before each group of three bytes.
static const size_t BASE64_GROUP_ROOM = 6;

// Returns the length with the terminator, or -1. The single byte 0x4D becomes "TQ==" and returns
// 5; no bytes at all return 1. After a failure for lack of room, out holds the groups written so
// far.
int encodeBase64(const unsigned char *bytes, size_t count, char *out, size_t size)
{
    if (out == NULL || (bytes == NULL && count > 0))
        return -1;
    if (size > 0)
        out[0] = 0;
    size_t used = 0;
    for (size_t i = 0; i < count; i += 3) {
        // A group writes four characters and a terminator but asks for 6 bytes, so three input
        // bytes need a size of 6 and six need 10. The second test keeps the returned length within
        // an int.
        if (used + BASE64_GROUP_ROOM > size || used + 4 > (size_t)INT_MAX - 1)
            return -1;
        size_t left = count - i;
        uint32_t group = (uint32_t)bytes[i] << 16;
        if (left > 1)
            group |= (uint32_t)bytes[i + 1] << 8;
        if (left > 2)
            group |= bytes[i + 2];
        out[used++] = base64Alphabet[group >> 18 & 0x3f];
        out[used++] = base64Alphabet[group >> 12 & 0x3f];
        // Missing input bytes count as zero bits in group; '=' marks the characters that carry
        // none of the input.
        out[used++] = left > 1 ? base64Alphabet[group >> 6 & 0x3f] : '=';
        out[used++] = left > 2 ? base64Alphabet[group & 0x3f] : '=';
        out[used] = 0;
    }
    return (int)used + 1;
}

static int base64Value(char c)
{
    // strchr also finds the terminator, so a zero character has to be excluded or it would get the
    // value 64.
    const char *p = c != 0 ? strchr(base64Alphabet, c) : NULL;
    return p != NULL ? (int)(p - base64Alphabet) : -1;
}

// Skips white space; the next character or the terminator.
static const char *skipSpace(const char *p)
{
    while (*p != 0 && isspace((unsigned char)*p))
        p++;
    return p;
}

// Returns the number of decoded bytes, or -1 for malformed text or too little room. White space is
// skipped wherever it stands. With a NULL out nothing is stored and the bytes are only counted.
int decodeBase64(const char *text, unsigned char *out, size_t size)
{
    if (text == NULL)
        return -1;
    size_t n = 0;  // bytes of the complete groups so far
    int pos = 0;   // characters of the current group
    for (const char *p = skipSpace(text); *p != 0; p = skipSpace(p + 1)) {
        if (*p == '=') {
            // One character holds 6 bits, less than a byte, so padding can start only after two or
            // three characters of a group.
            if (pos < 2)
                return -1;
            size_t partial = n + (size_t)pos - 1;  // the byte holding the leftover bits
            if (pos == 2) {
                p = skipSpace(p + 1);
                if (*p != '=')
                    return -1;
            }
            if (*skipSpace(p + 1) != 0)
                return -1;
            // The leftover bits must be zero. "TQ==" leaves out[1] at 0 and gives one byte; "TR=="
            // leaves 16 there and is refused.
            if (out != NULL && out[partial] != 0)
                return -1;
            size_t total = n + (size_t)pos - 1;
            return total > INT_MAX ? -1 : (int)total;
        }
        int v = base64Value(*p);
        if (v < 0)
            return -1;
        if (out != NULL) {
            // Each character completes one byte and starts the next.
            size_t need = pos == 0 ? n : n + (size_t)(pos < 3 ? pos : 2);
            // The byte started by a character needs room even if it only receives leftover bits,
            // so "TQ==" needs a size of 2 for its one byte.
            if (need >= size)
                return -1;
            switch (pos) {
            case 0: out[n] = (unsigned char)(v << 2); break;
            case 1:
                out[n] |= (unsigned char)(v >> 4);
                out[n + 1] = (unsigned char)((v & 0xf) << 4);
                break;
            case 2:
                out[n + 1] |= (unsigned char)(v >> 2);
                out[n + 2] = (unsigned char)((v & 0x3) << 6);
                break;
            case 3: out[n + 2] |= (unsigned char)v; break;
            }
        }
        if (++pos == 4) {
            pos = 0;
            n += 3;
        }
    }
    // A last group without its padding is refused, so "TQ" fails where "TQ==" is accepted.
    if (pos != 0 || n > INT_MAX)
        return -1;
    return (int)n;
}

// Appends copies of both strings. Empty keys or values are ignored, and a key already present is
// not replaced but gets a second pair.
void addKVPairs(KVPairs *kvs, const char *key, const char *value)
{
    if (kvs == NULL || key == NULL || key[0] == 0 || value == NULL || value[0] == 0)
        return;
    char *k = strdup(key), *v = strdup(value);
    kvPair *pairs = k != NULL && v != NULL
        ? (kvPair *)realloc(kvs->pairs, ((size_t)kvs->count + 1) * sizeof(kvPair)) : NULL;
    if (pairs == NULL) {
        // Out of memory: the pairs stay as they were.
        free(k);
        free(v);
        zoerrno = ZOE_NO_MEM;
        return;
    }
    pairs[kvs->count].key = k;
    pairs[kvs->count].value = v;
    kvs->pairs = pairs;
    kvs->count++;
}

// Removes the first pair with this key; a later duplicate stays and becomes the first match.
void removeKVPairs(KVPairs *kvs, const char *key)
{
    if (kvs == NULL || key == NULL || key[0] == 0)
        return;
    for (int i = 0; i < kvs->count; i++) {
        if (kvs->pairs[i].key == NULL || strcmp(kvs->pairs[i].key, key) != 0)
            continue;
        free(kvs->pairs[i].key);
        free(kvs->pairs[i].value);
        memmove(&kvs->pairs[i], &kvs->pairs[i + 1], (size_t)(kvs->count - i - 1) * sizeof(kvPair));
        // The block is not reduced on removal, but the last pair takes it along, so an empty list
        // has a NULL pairs pointer.
        if (--kvs->count == 0) {
            free(kvs->pairs);
            kvs->pairs = NULL;
        }
        return;
    }
}

void freeKVPairs(KVPairs *kvs)
{
    if (kvs == NULL)
        return;
    for (int i = 0; i < kvs->count && kvs->pairs != NULL; i++) {
        free(kvs->pairs[i].key);
        free(kvs->pairs[i].value);
    }
    free(kvs->pairs);
    kvs->pairs = NULL;
    kvs->count = 0;
}

// Replaces the contents of dest with copies. dest must be initialised, since its old pairs are
// freed. An empty src leaves dest as it was and does not clear it.
void copyKVPairs(KVPairs *dest, KVPairs *src)
{
    if (dest == NULL || src == NULL || src->count <= 0 || src->pairs == NULL || dest == src)
        return;
    // The zeroed array lets freeKVPairs clean up after a failed strdup: the pairs not yet copied
    // hold NULL pointers.
    KVPairs copy = {src->count, (kvPair *)calloc((size_t)src->count, sizeof(kvPair))};
    if (copy.pairs == NULL) {
        zoerrno = ZOE_NO_MEM;
        return;
    }
    for (int i = 0; i < src->count; i++) {
        const kvPair *from = &src->pairs[i];
        kvPair *to = &copy.pairs[i];
        if ((from->key != NULL && (to->key = strdup(from->key)) == NULL)
            || (from->value != NULL && (to->value = strdup(from->value)) == NULL)) {
            freeKVPairs(&copy);
            zoerrno = ZOE_NO_MEM;
            return;
        }
    }
    // The old pairs go only after the copy is complete, so a failure leaves dest unchanged.
    freeKVPairs(dest);
    *dest = copy;
}

// Frees the strings and the array and clears both variables. Without a count only the array is
// freed, which suits arrays that borrow their strings.
void free_strArray(char ***array, int *count)
{
    if (array == NULL)
        return;
    if (*array != NULL)
        for (int i = 0; count != NULL && i < *count; i++)
            free((*array)[i]);
    free(*array);
    *array = NULL;
    if (count != NULL)
        *count = 0;
}

// Appends names[0..n) to the growing host array; the array takes the
// names. -1 (nothing taken) when it cannot grow.
static int takeNames(char ***array, int *room, int *used, char **names, int n)
{
    if (*used + n > *room) {
        // Ten spare slots spare the next few calls a realloc: with 12 slots in use and 3 names to
        // add, the room becomes 25.
        int64_t want = (int64_t)*room + n + 10;
        if (want > INT_MAX)
            return -1;
        char **grown = (char **)realloc(*array, (size_t)want * sizeof(char *));
        if (grown == NULL)
            return -1;
        memset(grown + *room, 0, (size_t)(want - *room) * sizeof(char *));
        *array = grown;
        *room = (int)want;
    }
    memcpy(*array + *used, names, (size_t)n * sizeof(char *));
    *used += n;
    return 0;
}

// Expands one condensed element word by word, appending every name.
static int expandElement(const char *element, char ***array, int *room, int *used,
                         int *result)
{
    char *text = strdup(element);
    if (text == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // cursor moves along the copy while text keeps its start for free.
    char *cursor = text;
    int rc = 0;
    for (char *word; rc == 0 && (word = getNextWord2_(&cursor)) != NULL;) {
        int n = 0;
        char **names;
        if (vyd_strchr(word, '[') == NULL) {
            names = (char **)malloc(sizeof(char *));
            if (names != NULL && (names[0] = putstr_(word)) != NULL)
                n = 1;
        } else {
            names = expandCondensedHosts_ext(word, &n, INT_MAX, result);
            if (names == NULL) {
                if (logclass & LC_TRACE)
                    zo_syslog(LOG_DEBUG, "%s: expand %s failed, result=%d, zoerrno=%d",
                              "expandHostlist", word, result != NULL ? *result : 0, zoerrno);
                rc = -1;
                break;
            }
        }
        // No names, or no room for them, ends the expansion. The names not yet handed over are
        // freed here; those already in the array are left for expandHostlist to free.
        if (n == 0 || takeNames(array, room, used, names, n) < 0) {
            free_strArray(&names, &n);
            zoerrno = ZOE_NO_MEM;
            rc = -1;
        }
        // After a successful takeNames the strings belong to the array, so only the block that
        // held them is freed.
        free(names);
    }
    free(text);
    return rc;
}

// Returns the number of names and hands the array to the caller, to be freed with free_strArray.
// On failure it returns -1, stores the position of the failing element in *failIndex and leaves
// *newNames NULL. Elements without '[' are copied whole, even if they contain blanks.
int expandHostlist(char **names, int count, char ***newNames, int *failIndex, int *result)
{
    if (newNames != NULL)
        *newNames = NULL;
    if (count < 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (count == 0 || names == NULL || newNames == NULL)
        return 0;
    int room = count + 10, used = 0;
    char **array = (char **)calloc((size_t)room, sizeof(char *));
    if (array == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    for (int i = 0; i < count; i++) {
        int rc = 0;
        if (names[i] == NULL) {
            // A NULL element keeps its place in the result as a NULL entry.
            char *none = NULL;
            rc = takeNames(&array, &room, &used, &none, 1);
        } else if (vyd_strchr(names[i], '[') == NULL) {
            char *copy = putstr_(names[i]);
            rc = copy != NULL ? takeNames(&array, &room, &used, &copy, 1) : -1;
            if (rc < 0)
                free(copy);
        } else {
            rc = expandElement(names[i], &array, &room, &used, result);
        }
        if (rc < 0) {
            if (zoerrno == 0)
                zoerrno = ZOE_NO_MEM;
            free_strArray(&array, &used);
            if (failIndex != NULL)
                *failIndex = i;
            return -1;
        }
    }
    *newNames = array;
    return used;
}

// Cuts s in place and returns pointers into it, so s must outlive the result and the caller frees
// only the array. Separators between single quotes do not split, the quotes stay in the piece, and
// empty pieces are dropped: "a  'b c'" split at blanks gives "a" and "'b c'".
char **splitString(char *s, char separator, int *count)
{
    static const char fn[] = "splitString()";
    if (s == NULL || s[0] == 0 || count == NULL) {
        if (count != NULL)
            *count = 0;
        zo_syslog(LOG_DEBUG, "%s: invalid parameter", fn);
        return NULL;
    }
    size_t len = strlen(s);
    // A text of len characters has fewer than len + 1 pieces, so the zeroed array always ends with
    // a NULL pointer.
    char **pieces = (char **)calloc(len + 1, sizeof(char *));
    if (pieces == NULL) {
        zo_syslog(LOG_DEBUG, "%s: calloc() failed", fn);
        *count = 0;
        return NULL;
    }
    int n = 0;
    bool quoted = false;
    char *start = s;
    for (char *p = s; *p != 0; p++) {
        if (*p == '\'') {
            quoted = !quoted;
        } else if (*p == separator && !quoted) {
            *p = 0;
            if (*start != 0)
                pieces[n++] = start;
            start = p + 1;
        }
    }
    if (*start != 0)
        pieces[n++] = start;
    // An unmatched quote fails the whole call, though s has already been cut at the separators
    // before it.
    if (quoted || n == 0) {
        if (quoted)
            zo_syslog(LOG_DEBUG, "Unmatched '");
        else
            zo_syslog(LOG_DEBUG, "%s: there is no valid parameters", fn);
        free(pieces);
        *count = 0;
        return NULL;
    }
    *count = n;
    return pieces;
}

// The port of a broker given without one, and the range a given one must lie in.
static const int MQTT_DEFAULT_PORT = 1883;
static const int MQTT_MIN_PORT = 1024;
static const int MQTT_MAX_PORT = 65535;

// A host list takes precedence over host, and portText is then not read. The entries of *hosts
// point into the caller's strings, and hostList is cut up by splitString, so the caller frees only
// the array and keeps the strings alive.
int get_broker_info(char *hostList, char *host, const char *portText, char ***hosts,
                    int *count, int *port)
{
    static const char fn[] = "get_broker_info";
    if (hosts == NULL || count == NULL || port == NULL)
        return -1;
    *hosts = NULL;
    *count = 0;
    if (hostList == NULL && host == NULL)
        return -1;
    if (hostList != NULL) {
        int n = 0;
        char **pieces = splitString(hostList, ' ', &n);
        if (pieces == NULL) {
            zo_syslog(LOG_ERR, "%s: The value of ZOR_MQ_BROKER_HOSTS is invalid.", fn);
            return -1;
        }
        *hosts = pieces;
        *count = n;
        *port = MQTT_DEFAULT_PORT;
        return 0;
    }
    int p = MQTT_DEFAULT_PORT;
    if (portText != NULL) {
        // atoi gives 0 for a text that does not start with a number, which the range test then
        // rejects.
        p = atoi(portText);
        if (p < MQTT_MIN_PORT || p > MQTT_MAX_PORT) {
            zo_syslog(LOG_ERR,
                      "%s: Invalid port number <%s> specified for MQTT_BROKER_PORT. Fatal"
                      "                         error. Change the MQTT_BROKER_PORT setting in the zor.conf"
                      "                         file. The port must be between 1024 and 65535",
                      fn, portText);
            return -1;
        }
    }
    char **one = (char **)malloc(sizeof(char *));
    if (one == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // host is stored as it is, without a copy, like the pieces of a list.
    one[0] = host;
    *hosts = one;
    *count = 1;
    *port = p;
    return 0;
}
