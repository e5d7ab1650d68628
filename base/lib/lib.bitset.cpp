// Named bit sets: members are bits of a growable array of 32-bit words,
// reached through optional functions that map elements to indexes and
// back. Observers (list records) hear of every element added.
#include "zo.h"
#include "lib.misc.h"
#include "list.h"

#include <array>
#include <stdlib.h>
#include <string.h>

// Holds the reason for the most recent failure. A successful call leaves the old value in place,
// so it means something only after a return value has signalled trouble. Some lookups set it on a
// plain 0 as well: setIsMember on an empty set leaves SET_ERR_EMPTY here.
int bitseterrno = 0;

// The values double as row numbers of bitSetErrList, so they must stay consecutive from 0 and in
// the order of that table.
enum {
    SET_ERR_NOERR = 0,
    SET_ERR_BADARG = 1,
    SET_ERR_EMPTY = 2,
    SET_ERR_NOMEM = 3,
    SET_ERR_FUNC = 4,
    SET_ERR_DUPLICATE = 5,
    SET_ERR_OPERATION = 6,
    SET_ERR_PERM = 7,
    SET_ERR_LAST = 8
};

// Row n describes error code n, because setPerror indexes the table with the code itself. A new
// code needs its row at the same position, ahead of SET_ERR_LAST, which is also the upper bound
// setPerror accepts.
static const struct {
    int catalogueId;
    const char *text;
} bitSetErrList[] = {
    {5311, "No Error"},
    {5312, "Bad Arguments"},
    {5313, "Set Is Empty"},
    {5314, "Memory allocation failed"},
    {5315, "User function failed"},
    {5316, "Object alredy in set"},
    {5317, "Invalid set operation"},
    {5318, "Observer permission denied"},
    {5319, "Last Error (no error)"},
};

// Bits per element of the words array. An index splits into word index / 32 and bit index % 32, so
// index 70 is bit 6 of word 2.
static const unsigned int wordlength = 32;

// One bits of every byte value.
static constexpr std::array<unsigned char, 256> bitsInByte = [] {
    std::array<unsigned char, 256> t{};
    // Each entry builds on one already filled, as i / 2 is less than i: the low bit of i plus the
    // count for the remaining bits. For 13 (binary 1101) that is 1 + t[6], t[6] is 0 + t[3], and
    // t[3] is 2, giving 3.
    for (int i = 1; i < 256; i++)
        t[i] = (unsigned char)((i & 1) + t[i / 2]);
    return t;
}();

// Shared answer to a missing set: logs under the caller's name and leaves SET_ERR_BADARG. The
// caller still has to return its own failure value.
static void nullSet(const char *fn)
{
    zo_syslog(LOG_ERR, "%s: expected a non-NULL set pointer but got a NULL one", fn);
    bitseterrno = SET_ERR_BADARG;
}

// Formats into one static buffer, so the text lasts until the next call and must be copied to be
// kept; threads would overwrite each other's text. Code 3 gives "5314 : Memory allocation failed".
// A number outside the table gets the unknown-error text instead of reading past the rows.
const char *setPerror(int errnum)
{
    static char text[128];
    if (errnum >= SET_ERR_NOERR && errnum <= SET_ERR_LAST)
        snprintf(text, sizeof(text), "%d : %s", bitSetErrList[errnum].catalogueId,
                 bitSetErrList[errnum].text);
    else
        snprintf(text, sizeof(text), " Unknown error number %d", errnum);
    return text;
}

// Capacity is rounded up to whole words: a size of 33 gives 2 words and a setSize of 64, and a
// size of zero or less gives one word. Either function may be NULL; without a direct function the
// element is its own bit index, and without an inverse the iterator returns the index. The caller
// owns the result and releases it with setDestroy.
bitSet *setCreate(int size, setDirectFn direct, setInverseFn inverse, const char *name)
{
    bitSet *set = (bitSet *)calloc(1, sizeof(bitSet));
    if (set == NULL) {
        bitseterrno = SET_ERR_NOMEM;
        zo_syslog(LOG_ERR, "%s %s", __func__, setPerror(bitseterrno));
        return NULL;
    }
    // Kept in 64 bits so that adding 31 to a size near INT_MAX cannot overflow.
    int64_t bits = size > 0 ? size : (int64_t)wordlength;
    set->setWidth = (unsigned int)((bits + wordlength - 1) / wordlength);
    set->setSize = set->setWidth * wordlength;
    set->name = putstr_(name);
    set->words = (unsigned int *)calloc(set->setWidth, sizeof(unsigned int));
    // Both allocations are tested together. Whichever one failed is NULL, and free accepts NULL,
    // so the same clean-up serves both cases.
    if (set->name == NULL || set->words == NULL) {
        free(set->name);
        free(set->words);
        free(set);
        bitseterrno = SET_ERR_NOMEM;
        return NULL;
    }
    set->directFunction = direct;
    set->inverseFunction = inverse;
    return set;
}

// Builds a set whose elements are their own bit indexes, which is why setAddElement refuses
// negative elements for it.
bitSet *simpleSetCreate(int size, const char *name)
{
    return setCreate(size, NULL, NULL, name);
}

// The observers have to go first, because setObserverDestroy finds their list through fields of
// the set that is about to be freed.
int setDestroy(bitSet *set)
{
    if (set == NULL) {
        nullSet(__func__);
        return -1;
    }
    setObserverDestroy(set);
    free(set->name);
    free(set->words);
    free(set);
    return 0;
}

// Makes an independent copy: the name and the words are duplicated, while the mapping functions
// and the element count come over with the structure assignment. A NULL source gives NULL without
// touching bitseterrno.
bitSet *setDup(bitSet *set)
{
    if (set == NULL)
        return NULL;
    bitSet *copy = (bitSet *)calloc(1, sizeof(bitSet));
    if (copy == NULL) {
        bitseterrno = SET_ERR_NOMEM;
        zo_syslog(LOG_ERR, "%s %s", __func__, setPerror(bitseterrno));
        return NULL;
    }
    *copy = *set;
    // The copy never shares the source's observers: it gets its own list.
    copy->observers = NULL;
    // Must be cleared before setAllowObservers runs on the copy. With the flag inherited from the
    // source that call would return early, and the copy would claim to accept observers while
    // having no list.
    copy->allowObservers = 0;
    copy->name = putstr_(set->name);
    copy->words = (unsigned int *)malloc(set->setWidth * sizeof(unsigned int));
    if (copy->name == NULL || copy->words == NULL
        || (set->allowObservers && setAllowObservers(copy) < 0)) {
        free(copy->name);
        free(copy->words);
        free(copy);
        bitseterrno = SET_ERR_NOMEM;
        return NULL;
    }
    memcpy(copy->words, set->words, set->setWidth * sizeof(unsigned int));
    return copy;
}

// Bits already set are not remapped. From here on they are read through the new functions, so
// swapping the mapping of a filled set changes which elements it appears to hold.
void setResetFunc(bitSet *set, setDirectFn direct, setInverseFn inverse)
{
    if (set == NULL)
        return;
    set->directFunction = direct;
    set->inverseFunction = inverse;
}

// The bit index of an element; -1 when the direct function refuses it.
static int64_t bitIndexOf(const bitSet *set, int element)
{
    // Without a direct function a negative element passes through as it is. setAddElement rejects
    // it beforehand; removal and lookup turn it into an index of 2^31 or more, where setAddElement
    // never sets a bit.
    if (set->directFunction == NULL)
        return element;
    int index = set->directFunction(element);
    return index < 0 ? -1 : index;
}

// Grows the word array to width words, the new ones clear. -1 (set
// unchanged) when memory runs out.
static int enlarge(bitSet *set, uint64_t width)
{
    // Keeps setWidth * 32 within 32 bits, since setSize is an unsigned int.
    if (width > UINT32_MAX / wordlength)
        return -1;
    // The result goes into a separate pointer, so that on failure the set still owns its old,
    // intact array.
    unsigned int *words = (unsigned int *)realloc(set->words, width * sizeof(unsigned int));
    if (words == NULL)
        return -1;
    // realloc leaves the added words undefined, and stray ones there would count as members. This
    // needs the old setWidth, so it has to run before the width is updated.
    memset(words + set->setWidth, 0, (width - set->setWidth) * sizeof(unsigned int));
    set->words = words;
    set->setWidth = (unsigned int)width;
    set->setSize = set->setWidth * wordlength;
    return 0;
}

// The range test comes first, so an index beyond the array reads as clear. Queries therefore never
// need to grow the set.
static bool bitIsSet(const bitSet *set, uint64_t index)
{
    return index < set->setSize && (set->words[index / wordlength] >> (index % wordlength) & 1u);
}

// Returns 0 only when the element was really added. A duplicate gives -1 with SET_ERR_DUPLICATE,
// changes nothing and is not announced to observers. The set grows by itself when the index lies
// beyond its capacity.
int setAddElement(bitSet *set, int element)
{
    if (set == NULL) {
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    if (set->directFunction == NULL && element < 0) {
        // Taken as unsigned it would ask for gigabytes of words.
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    int64_t index = bitIndexOf(set, element);
    if (index < 0) {
        bitseterrno = SET_ERR_FUNC;
        return -1;
    }
    if (bitIsSet(set, (uint64_t)index)) {
        bitseterrno = SET_ERR_DUPLICATE;
        return -1;
    }
    if ((uint64_t)index >= set->setSize) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: realloc set when size=%d", __func__, (int)index);
        // The first part is the number of words needed to reach the index, and two spare words
        // save a reallocation on the next few adds. Index 70 in a set of 64 bits gives (70 + 32) /
        // 32 + 2 = 5 words, a setSize of 160.
        if (enlarge(set, ((uint64_t)index + wordlength) / wordlength + 2) < 0) {
            bitseterrno = SET_ERR_NOMEM;
            return -1;
        }
    }
    set->words[index / wordlength] |= 1u << (index % wordlength);
    // The count must follow the bits exactly: removal, lookup, comparison and iteration all take a
    // count of 0 as proof of an empty set and do not look at the words.
    set->setNumElements++;
    if (set->allowObservers) {
        // Observers are told after the bit and the count are in place, so a callback that queries
        // the set already finds the element. The event lives on this stack frame and must not be
        // kept past the call.
        setEvent event = {LIST_EV_INSERT, element};
        setNotifyObservers(set, &event);
    }
    return 0;
}

// Removing an element that is not a member succeeds with 0 and leaves the count alone, but
// removing from an empty set is an error. Observers are not told of removals.
int setRemoveElement(bitSet *set, int element)
{
    if (set == NULL) {
        nullSet(__func__);
        return -1;
    }
    if (set->setNumElements == 0) {
        bitseterrno = SET_ERR_EMPTY;
        return -1;
    }
    int64_t index = bitIndexOf(set, element);
    if (index < 0 && set->directFunction != NULL) {
        bitseterrno = SET_ERR_FUNC;
        return -1;
    }
    // The narrowing cast turns a negative index into a large one: -1 becomes 4294967295, which
    // bitIsSet reports as clear, so the call ends as for a non-member.
    uint64_t bit = (uint64_t)(uint32_t)index;
    if (!bitIsSet(set, bit))
        return 0;
    set->words[bit / wordlength] &= ~(1u << (bit % wordlength));
    set->setNumElements--;
    return 0;
}

// Has three answers: 1 for a member, 0 for a non-member or an empty or NULL set, and -1 when the
// direct function refuses the element. Compare with 1, because -1 is also true in a plain
// condition.
int setIsMember(bitSet *set, int element)
{
    if (set == NULL) {
        bitseterrno = SET_ERR_BADARG;
        return 0;
    }
    if (set->setNumElements == 0) {
        bitseterrno = SET_ERR_EMPTY;
        return 0;
    }
    int64_t index = bitIndexOf(set, element);
    if (index < 0 && set->directFunction != NULL) {
        bitseterrno = SET_ERR_FUNC;
        zo_syslog(LOG_ERR, "%s %s", "setIsMember()", setPerror(bitseterrno));
        return -1;
    }
    return bitIsSet(set, (uint64_t)(uint32_t)index) ? 1 : 0;
}

// Takes a raw bit index and bypasses the direct function, unlike setIsMember. An index beyond the
// capacity, which includes negative ones, is logged and answered with 0.
int setTestValue(bitSet *set, int index)
{
    if (set == NULL)
        return 0;
    uint64_t bit = (uint32_t)index;
    if (bit / wordlength >= set->setWidth) {
        zo_syslog(LOG_WARNING, "%s: %d %d is over set boundary %d %d", __func__, index,
                  (int)(bit / wordlength), (int)set->setSize, (int)set->setWidth);
        return 0;
    }
    return bitIsSet(set, bit) ? 1 : 0;
}

// Empties the set but keeps its capacity, functions and observers; the observers are not notified.
int setClear(bitSet *set)
{
    if (set == NULL) {
        zo_syslog(LOG_ERR, "setClear: expected a non-NULL set pointer but got a NULL one");
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    memset(set->words, 0, set->setWidth * sizeof(unsigned int));
    set->setNumElements = 0;
    return 0;
}

// Adds the table's counts for the four bytes of the word. 0x80000003 gives 2 + 0 + 0 + 1 = 3. The
// top byte needs no mask, since an unsigned shift fills with zeros.
int getNum1BitsInWord(unsigned int word)
{
    return bitsInByte[word & 0xff] + bitsInByte[(word >> 8) & 0xff]
         + bitsInByte[(word >> 16) & 0xff] + bitsInByte[word >> 24];
}

// Counts the bits afresh instead of returning setNumElements, at a cost proportional to the width.
// That is what lets setOperate restore the stored count after changing whole words.
int setGetNumElements(bitSet *set)
{
    if (set == NULL) {
        nullSet(__func__);
        return -1;
    }
    int count = 0;
    for (unsigned int i = 0; i < set->setWidth; i++)
        count += getNum1BitsInWord(set->words[i]);
    return count;
}

// Combines the sets word by word into dest and leaves src unchanged. The mapping functions are not
// consulted, so the result makes sense only if both sets map elements to indexes in the same way.
// Observers hear nothing of members that arrive this way.
void setOperate(bitSet *dest, bitSet *src, int operation)
{
    if (dest == NULL || src == NULL
        || (operation != SET_OR && operation != SET_AND && operation != SET_XOR
            && operation != SET_COPY)) {
        bitseterrno = SET_ERR_OPERATION;
        return;
    }
    // The loop below writes one dest word for each src word, so dest must be at least as wide. A
    // dest of 1 word and a src of 3 give a dest of 5 words.
    if (dest->setWidth < src->setWidth && enlarge(dest, (uint64_t)src->setWidth + 2) < 0) {
        bitseterrno = SET_ERR_NOMEM;
        return;
    }
    for (unsigned int i = 0; i < src->setWidth; i++) {
        switch (operation) {
        case SET_OR: dest->words[i] |= src->words[i]; break;
        case SET_AND: dest->words[i] &= src->words[i]; break;
        case SET_XOR: dest->words[i] ^= src->words[i]; break;
        case SET_COPY: dest->words[i] = src->words[i]; break;
        }
    }
    // Words that src lacks count as zero, so an intersection or a copy must clear dest's surplus,
    // while OR and XOR with zero leave it as it is. With equal widths the length here is 0.
    if (operation == SET_AND || operation == SET_COPY)
        memset(dest->words + src->setWidth, 0,
               (dest->setWidth - src->setWidth) * sizeof(unsigned int));
    dest->setNumElements = setGetNumElements(dest);
}

// Words that only the wider set has cannot overlap with anything, so comparing the common width is
// enough.
int setIsOverlap(bitSet *a, bitSet *b)
{
    if (a == NULL || b == NULL)
        return 0;
    unsigned int width = a->setWidth < b->setWidth ? a->setWidth : b->setWidth;
    for (unsigned int i = 0; i < width; i++)
        if (a->words[i] & b->words[i])
            return 1;
    return 0;
}

// Two empty sets are not reported as equal: an empty set on either side gives 0 with
// SET_ERR_EMPTY.
int setIsEqual(bitSet *a, bitSet *b)
{
    if (a == NULL || b == NULL) {
        bitseterrno = SET_ERR_BADARG;
        return 0;
    }
    if (a->setNumElements == 0 || b->setNumElements == 0) {
        bitseterrno = SET_ERR_EMPTY;
        return 0;
    }
    if (a->setNumElements != b->setNumElements)
        return 0;
    // Sets with the same members may differ in width after growing, so the words one of them lacks
    // are read as 0.
    unsigned int width = a->setWidth > b->setWidth ? a->setWidth : b->setWidth;
    for (unsigned int i = 0; i < width; i++) {
        unsigned int wa = i < a->setWidth ? a->words[i] : 0;
        unsigned int wb = i < b->setWidth ? b->words[i] : 0;
        if (wa != wb)
            return 0;
    }
    return 1;
}

// The iterator refers to the set itself, not to a copy, so the set must outlive its use.
setIterator *setIteratorCreate(bitSet *set)
{
    if (set == NULL) {
        nullSet("setIteratorcreate");
        return NULL;
    }
    setIterator *iter = (setIterator *)calloc(1, sizeof(setIterator));
    if (iter == NULL) {
        bitseterrno = SET_ERR_NOMEM;
        return NULL;
    }
    setIteratorAttach(iter, set, __func__);
    return iter;
}

// Starts the walk at bit 0. The end is recorded here, whereas setIteratorGetNextElement tests the
// set's current size, so attach again after the set has grown to bring the two back in step.
int setIteratorAttach(setIterator *iter, bitSet *set, const char *caller)
{
    if (iter == NULL || set == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: expected a non-NULL set pointer but got a NULL one. caller func name <%s> ",
                  "setIteratorAttach()", caller != NULL ? caller : "");
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    iter->set = set;
    iter->position = 0;
    iter->end = set->setSize;
    return 0;
}

// Returns the next member in index order. A 0 can mean the end, an empty set, a failed inverse
// function or a member whose value is 0, and the return value alone does not tell them apart.
int setIteratorGetNextElement(setIterator *iter)
{
    bitSet *set = iter->set;
    if (set == NULL) {
        nullSet(__func__);
        return 0;
    }
    if (set->setNumElements == 0) {
        bitseterrno = SET_ERR_EMPTY;
        return 0;
    }
    uint64_t i = iter->position;
    while (i < set->setSize) {
        // A clear word is skipped whole, but only from its first bit; inside a word the walk goes
        // bit by bit. With members at 3 and 70 the second call steps from 4 to 32, skips word 1,
        // and steps from 64 to 70.
        if (i % wordlength == 0 && set->words[i / wordlength] == 0) {
            i += wordlength;
            continue;
        }
        if (bitIsSet(set, i))
            break;
        i++;
    }
    if (i >= set->setSize)
        return 0;
    int element = (int)i;
    if (set->inverseFunction != NULL) {
        element = set->inverseFunction((unsigned int)i);
        // An inverse result of 0 counts as failure. The position stays on the bit, so another call
        // tries the same one again.
        if (element == 0) {
            iter->position = (unsigned int)i;
            bitseterrno = SET_ERR_FUNC;
            return 0;
        }
    }
    iter->position = (unsigned int)i + 1;
    return element;
}

// Does not rewind: it fetches the next element from wherever the iterator stands. To start over,
// attach the iterator again.
int setIteratorBegin(setIterator *iter)
{
    return setIteratorGetNextElement(iter);
}

// Becomes true only after a member on the last bit has been returned, because a walk that runs out
// over clear bits leaves the position behind its last member. A loop must therefore stop on a 0
// element as well.
int setIteratorIsEndOfSet(setIterator *iter)
{
    if (iter->set == NULL) {
        nullSet(__func__);
        return 0;
    }
    return iter->position >= iter->end;
}

// Lets go of the set without destroying it; the set stays with its owner.
void setIteratorDetach(setIterator *iter)
{
    if (iter->set == NULL) {
        bitseterrno = SET_ERR_BADARG;
        return;
    }
    iter->set = NULL;
    iter->position = 0;
    iter->end = 0;
}

// Destroys the attached set together with the iterator, so the set must not be used or destroyed
// again afterwards.
void setIteratorDestroy(setIterator *iter)
{
    if (iter->set == NULL) {
        nullSet(__func__);
        return;
    }
    setDestroy(iter->set);
    free(iter);
}

// Joins the texts of the members in index order, with no separator of its own. The buffer holds a
// terminated string after every step; a text that does not fit is left out whole and ends the
// walk. The callback keeps ownership of the strings it returns, as nothing here frees them.
void setCat(bitSet *set, char *buffer, size_t bufferSize,
            char *(*text)(int element, void *hint), void *hint)
{
    if (set == NULL || text == NULL) {
        zo_syslog(LOG_ERR, "%s: expected a non-NULL set but get a NULL one", __func__);
        return;
    }
    if (buffer == NULL || bufferSize == 0)
        return;
    buffer[0] = 0;
    size_t used = 0;
    // Lives on the stack and simply goes out of scope; setIteratorDestroy would free it and
    // destroy the caller's set.
    setIterator iter;
    setIteratorAttach(&iter, set, __func__);
    // The end is tested before each fetch, so a member on the last bit is
    // rendered too; element 0 still ends the walk.
    for (int element = setIteratorBegin(&iter); element != 0;
         element = setIteratorIsEndOfSet(&iter) ? 0 : setIteratorGetNextElement(&iter)) {
        const char *piece = text(element, hint);
        if (piece == NULL) {
            zo_syslog(LOG_ERR, "%s: catFunc returned NULL string", __func__);
            continue;
        }
        size_t len = strlen(piece);
        // One byte stays reserved for the terminator. With a buffer of 8 and 5 bytes used, a text
        // of 2 fits and a text of 3 does not.
        if (used + len > bufferSize - 1) {
            zo_syslog(LOG_ERR, "%s: the provided buffer is not big enough", __func__);
            break;
        }
        memcpy(buffer + used, piece, len + 1);
        used += len;
    }
}

int setDumpSet(bitSet *set, const char *caller)
{
    static const char fn[] = "setDumpSet";
    if (set == NULL) {
        bitseterrno = SET_ERR_BADARG;
        zo_syslog(LOG_ERR, "%s caller %s %s", fn, caller != NULL ? caller : "",
                  setPerror(bitseterrno));
        return -1;
    }
    zo_syslog(LOG_ERR, "%s Dumping set <%lx> <%s>", fn, (unsigned long)set,
              set->name != NULL ? set->name : "");
    zo_syslog(LOG_ERR,
              "%s setSize = %u setWidth = %u setNumElements = %u directFunction = %lx "
              "inverseFunction = %lx",
              fn, set->setSize, set->setWidth, (unsigned int)set->setNumElements,
              (unsigned long)set->directFunction, (unsigned long)set->inverseFunction);
    zo_syslog(LOG_ERR, "%s Begin DumpMask", fn);
    // The mask goes out in lines of at most one buffer; a set too large for
    // one line continues on the next.
    char mask[3072];
    size_t used = 0;
    mask[0] = 0;
    for (unsigned int w = 0; w < set->setWidth; w++) {
        // The fixed text and two numbers of up to 11 characters take at most 47 bytes; eight
        // digits, the newline and the terminator bring that to 57.
        char piece[80];
        int len = snprintf(piece, sizeof(piece), "word <%d> decimal <%d> bits: ", (int)w,
                           (int)set->words[w]);
        // Draws the low eight bits with the lowest first, so a word of 5 shows as 10100000.
        for (unsigned int b = 0; b < 8; b++)
            piece[len++] = (set->words[w] >> b & 1u) ? '1' : '0';
        piece[len++] = '\n';
        piece[len] = 0;
        // Sends the collected lines out before one would overflow the buffer. Using >= leaves room
        // for the terminator copied along with the piece.
        if (used + (size_t)len >= sizeof(mask)) {
            zo_syslog(LOG_ERR, "%s", mask);
            used = 0;
        }
        memcpy(mask + used, piece, (size_t)len + 1);
        used += (size_t)len;
    }
    zo_syslog(LOG_ERR, "%s", mask);
    zo_syslog(LOG_ERR, "%s End DumpMask", fn);
    return 0;
}

// Has to succeed before setObserverAttach accepts anything. Calling it again is harmless and keeps
// the existing list.
int setAllowObservers(bitSet *set)
{
    if (set == NULL) {
        zo_syslog(LOG_ERR, "%s: expected a non null set but got a null one", __func__);
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    if (set->allowObservers)
        return 0;
    set->observers = listCreate("Observer list");
    if (set->observers == NULL)
        return -1;
    set->allowObservers = 1;
    return 0;
}

listObserver *setObserverCreate(const char *name, void *entity, listSelectFn select, ...)
{
    va_list ap;
    va_start(ap, select);
    int reason = 0;
    listObserver *obs = newObserver_(__func__, name, entity, select, ap, &reason);
    va_end(ap);
    // The reason separates a caller's mistake in the event list from a failed allocation, which
    // are reported as SET_ERR_BADARG and SET_ERR_NOMEM.
    if (obs == NULL && reason == OBSERVER_BAD_EVENT) {
        bitseterrno = SET_ERR_BADARG;
    } else if (obs == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__,
                  reason == OBSERVER_NO_NAME ? "putstr_" : "calloc");
        bitseterrno = SET_ERR_NOMEM;
    }
    return obs;
}

// After success the observer sits on the set's list, and setObserverDestroy releases it with that
// list, so the caller must not destroy it separately while it is attached.
int setObserverAttach(listObserver *observer, bitSet *set)
{
    if (observer == NULL || set == NULL) {
        zo_syslog(LOG_ERR, "%s: expected a non-null set but got a null one", __func__);
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    if (!set->allowObservers || set->observers == NULL) {
        zo_syslog(LOG_ERR, "%s: list \"%s\" does not accept observers", __func__,
                  set->name != NULL ? set->name : "");
        bitseterrno = SET_ERR_PERM;
        return -1;
    }
    int rc = listInsertEntryBefore(set->observers, (listEntry *)set->observers,
                                   (listEntry *)observer);
    if (rc == 0)
        observer->list = set;
    return rc;
}

// Also withdraws the permission, so the set refuses observers until setAllowObservers is called
// again.
void setObserverDestroy(bitSet *set)
{
    if (set == NULL || !set->allowObservers || set->observers == NULL)
        return;
    listDestroy(set->observers, destroyObserverEntry_);
    // Nothing is left to point at the released list.
    set->observers = NULL;
    set->allowObservers = 0;
}

// Frees the record without unlinking it from a list, so it suits an observer that is not attached.
// The pointer must not be NULL; setDestoryObserverEnt is the form that tolerates NULL.
void observerDestroy(listObserver *observer)
{
    free(observer->name);
    free(observer);
}

void setDestoryObserverEnt(listObserver *observer)
{
    if (observer != NULL)
        observerDestroy(observer);
}

// A set without an observer list counts as success with nobody to tell.
int setNotifyObservers(bitSet *set, setEvent *event)
{
    if (set == NULL || event == NULL) {
        zo_syslog(LOG_ERR, "%s: expected a non-null set but got a null one", __func__);
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    if (set->observers == NULL)
        return 0;
    if (notifyObservers_(__func__, set->observers, set, event->type, event) < 0) {
        bitseterrno = SET_ERR_BADARG;
        return -1;
    }
    return 0;
}
