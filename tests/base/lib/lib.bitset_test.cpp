/*
 * Checks a set of integers kept as bits in 32-bit words, where an element is its own bit index
 * unless mapping functions translate it. Adding past the end widens the set, setNumElements
 * follows the changes, and iterators, set operations and observers work on the same bitSet.
 * Failures leave a code in the global bitseterrno, so tests reset it before a call whose code they
 * check. Diagnostics go to the log, which is captured from stderr.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zo.h"

namespace {

// Owns the set and destroys it at the end of the scope. It must not be copied, since both copies
// would destroy the same set.
struct Set {
    bitSet *s;
    explicit Set(int size, setDirectFn d = NULL, setInverseFn i = NULL)
        : s(setCreate(size, d, i, "test")) {}
    ~Set() { setDestroy(s); }
};

// Stops at the first 0 the iterator returns. That is the end mark, so a set containing element 0
// is listed as empty.
std::vector<int> members(bitSet *set)
{
    std::vector<int> out;
    setIterator it;
    setIteratorAttach(&it, set, "members");
    for (int e = setIteratorBegin(&it); e != 0; e = setIteratorGetNextElement(&it))
        out.push_back(e);
    return out;
}

// Captures what the log receives while the object lives.
struct LogCapture {
    // Member initialisers run before the constructor body, so these hold the settings from before
    // the capture.
    int savedMask = logmask;
    int savedDest = log_dest;
    LogCapture()
    {
        logmask = 0x7ff;
        log_dest = ZO_LOGDEST_STDERR;
        testing::internal::CaptureStderr();
    }
    // Ends the capture and restores the log settings. No destructor does this, so call it once for
    // each object.
    std::string text()
    {
        logmask = savedMask;
        log_dest = savedDest;
        return testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST(BitSet, SizesAndGrowth)
{
    // The width is the size divided by 32, rounded up, and at least one word, even for 0 or a
    // negative size.
    const struct { int size; unsigned words; } cases[] = {
        {0, 1}, {1, 1}, {32, 1}, {33, 2}, {4096, 128}, {-4, 1},
    };
    for (const auto &c : cases) {
        Set t(c.size);
        EXPECT_EQ(t.s->setWidth, c.words) << c.size;
        EXPECT_EQ(t.s->setSize, 32 * c.words);
        EXPECT_EQ(t.s->setNumElements, 0);
        EXPECT_STREQ(t.s->name, "test");
    }
    Set t(32);
    EXPECT_EQ(setAddElement(t.s, 100), 0);
    // Growth goes to the words needed plus two: bit 100 lies in the fourth word, so the width
    // becomes 6. Likewise 40 needs two words and gets 4.
    EXPECT_EQ(t.s->setWidth, 6u);
    EXPECT_EQ(t.s->setSize, 192u);
    EXPECT_EQ(setIsMember(t.s, 100), 1);
    Set u(32);
    setAddElement(u.s, 40);
    EXPECT_EQ(u.s->setWidth, 4u);
    bitseterrno = 0;
    EXPECT_EQ(setAddElement(u.s, -1), -1);  // would ask for 2^32 bits
    EXPECT_EQ(bitseterrno, 1);
    EXPECT_EQ(u.s->setWidth, 4u);
}

TEST(BitSet, MembershipAndCounts)
{
    Set t(32);
    bitseterrno = 0;
    EXPECT_EQ(setIsMember(t.s, 7), 0);
    // Asking an empty set is answered with 0 but also leaves code 2, unlike a plain miss in a set
    // that has elements.
    EXPECT_EQ(bitseterrno, 2);
    EXPECT_EQ(setAddElement(t.s, 5), 0);
    bitseterrno = 0;
    // A duplicate is refused with code 5 and not counted again.
    EXPECT_EQ(setAddElement(t.s, 5), -1);
    EXPECT_EQ(bitseterrno, 5);
    EXPECT_EQ(t.s->setNumElements, 1);
    // Removing an element that is absent succeeds while the set has others; on an empty set it
    // fails, as the last check of this block shows.
    EXPECT_EQ(setRemoveElement(t.s, 9), 0);
    EXPECT_EQ(t.s->setNumElements, 1);
    EXPECT_EQ(setRemoveElement(t.s, 5), 0);
    EXPECT_EQ(t.s->setNumElements, 0);
    bitseterrno = 0;
    EXPECT_EQ(setIsMember(t.s, 5), 0);
    EXPECT_EQ(bitseterrno, 2);
    EXPECT_EQ(setRemoveElement(t.s, 5), -1);

    setAddElement(t.s, 7);
    EXPECT_EQ(setIsMember(t.s, 7), 1);
    EXPECT_EQ(setIsMember(t.s, 8), 0);
    EXPECT_EQ(setIsMember(t.s, 1000), 0);
    EXPECT_EQ(setTestValue(t.s, 7), 1);
    EXPECT_EQ(setTestValue(t.s, 8), 0);
    LogCapture log;
    // Bit 64 would lie in word 2, but the set has 32 bits in one word. The log names both pairs.
    EXPECT_EQ(setTestValue(t.s, 64), 0);
    EXPECT_NE(log.text().find("setTestValue: 64 2 is over set boundary 32 1"), std::string::npos);

    for (int e : {0, 31, 3, 12})
        setAddElement(t.s, e);
    EXPECT_EQ(setGetNumElements(t.s), 5);
    EXPECT_EQ(getNum1BitsInWord(0xffffffffu), 32);
    EXPECT_EQ(getNum1BitsInWord(0x80000001u), 2);
    EXPECT_EQ(setClear(t.s), 0);
    EXPECT_EQ(setGetNumElements(t.s), 0);
    EXPECT_EQ(t.s->setNumElements, 0);
    EXPECT_EQ(setClear(NULL), -1);
    EXPECT_EQ(setGetNumElements(NULL), -1);
}

TEST(BitSet, MappingFunctions)
{
    // Elements are multiples of 10; 30 cannot be mapped; index 5 cannot be
    // mapped back.
    auto direct = [](int e) { return e == 30 ? -1 : e / 10; };
    // An inverse result of 0 means failure, as -1 does for the direct function. Elements 10, 20
    // and 70 use bits 1, 2 and 7.
    auto inverse = [](unsigned i) { return i == 5 ? 0 : (int)i * 10; };
    Set t(32, direct, inverse);
    bitseterrno = 0;
    EXPECT_EQ(setAddElement(t.s, 30), -1);
    EXPECT_EQ(bitseterrno, 4);
    for (int e : {10, 20, 70})
        EXPECT_EQ(setAddElement(t.s, e), 0);
    EXPECT_EQ(setIsMember(t.s, 20), 1);
    // setTestValue takes the bit index and not the element, so 2 stands for element 20.
    EXPECT_EQ(setTestValue(t.s, 2), 1);
    LogCapture log;
    EXPECT_EQ(setIsMember(t.s, 30), -1);
    EXPECT_NE(log.text().find("setIsMember() 5315 : User function failed"), std::string::npos);
    EXPECT_EQ(members(t.s), (std::vector<int>{10, 20, 70}));

    setAddElement(t.s, 50);  // index 5 has no element
    setIterator it;
    setIteratorAttach(&it, t.s, "t");
    EXPECT_EQ(setIteratorGetNextElement(&it), 10);
    EXPECT_EQ(setIteratorGetNextElement(&it), 20);
    bitseterrno = 0;
    // 0 is returned here for an error, not for the end; only bitseterrno tells the two apart. The
    // position stays at 5, so element 70 behind it is not reached.
    EXPECT_EQ(setIteratorGetNextElement(&it), 0);
    EXPECT_EQ(bitseterrno, 4);
    EXPECT_EQ(setIteratorGetNextElement(&it), 0);  // stuck on that bit
    EXPECT_EQ(it.position, 5u);

    // Without mapping functions, bit 5, set earlier through element 50, reads as element 5.
    setResetFunc(t.s, NULL, NULL);
    EXPECT_EQ(setIsMember(t.s, 5), 1);
}

TEST(BitSet, Iteration)
{
    Set t(128);
    for (int e : {3, 70, 127})
        setAddElement(t.s, e);
    EXPECT_EQ(members(t.s), (std::vector<int>{3, 70, 127}));
    setAddElement(t.s, 0);
    EXPECT_TRUE(members(t.s).empty());  // element 0 reads as the end

    // The iterator gets a duplicate because destroying it also destroys its set. Given t.s, the
    // set would be destroyed a second time when t goes out of scope.
    setIterator *own = setIteratorCreate(setDup(t.s));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->end, 128u);
    EXPECT_EQ(setIteratorIsEndOfSet(own), 0);
    EXPECT_EQ(setIteratorGetNextElement(own), 0);
    setIteratorDestroy(own);  // destroys the copy it walks

    Set e(32);
    setIterator it;
    setIteratorAttach(&it, e.s, "empty");
    bitseterrno = 0;
    EXPECT_EQ(setIteratorGetNextElement(&it), 0);
    EXPECT_EQ(bitseterrno, 2);
    setIteratorDetach(&it);
    EXPECT_EQ(it.set, nullptr);
    bitseterrno = 0;
    // Detaching clears the set pointer, so a second detach counts as a bad argument.
    setIteratorDetach(&it);
    EXPECT_EQ(bitseterrno, 1);
    EXPECT_EQ(setIteratorAttach(&it, NULL, "x"), -1);
    EXPECT_EQ(setIteratorCreate(NULL), nullptr);
}

TEST(BitSet, CombiningSets)
{
    auto make = [](std::initializer_list<int> elements, int size) {
        bitSet *s = simpleSetCreate(size, "s");
        for (int e : elements)
            setAddElement(s, e);
        return s;
    };
    // The source is one word narrower and its missing word counts as zero: AND and COPY clear the
    // destination's second word, OR and XOR keep it. Element 40 is bit 8 of that word, since 40 -
    // 32 = 8.
    const struct { int op; std::vector<int> want; unsigned secondWord; } cases[] = {
        {SET_AND, {1}, 0}, {SET_OR, {1, 2, 40}, 1u << 8}, {SET_XOR, {2, 40}, 1u << 8},
        {SET_COPY, {1, 2}, 0},
    };
    for (const auto &c : cases) {
        bitSet *dest = make({1, 40}, 64);
        bitSet *src = make({1, 2}, 32);
        setOperate(dest, src, c.op);
        EXPECT_EQ(members(dest), c.want) << c.op;
        EXPECT_EQ(dest->words[1], c.secondWord);
        EXPECT_EQ(dest->setNumElements, (int)c.want.size());
        setDestroy(dest);
        setDestroy(src);
    }
    bitSet *dest = make({1, 40}, 64), *src = make({1, 2}, 32);
    bitseterrno = 0;
    // An unknown operation sets code 6 and leaves the destination as it was.
    setOperate(dest, src, 3);
    EXPECT_EQ(bitseterrno, 6);
    EXPECT_EQ(members(dest), (std::vector<int>{1, 40}));
    setOperate(NULL, src, SET_OR);
    // A narrower destination grows to the source's width plus two.
    setOperate(src, dest, SET_OR);
    EXPECT_EQ(src->setWidth, 4u);
    EXPECT_EQ(members(src), (std::vector<int>{1, 2, 40}));
    EXPECT_EQ(setIsOverlap(dest, src), 1);
    setDestroy(dest);
    setDestroy(src);

    bitSet *a = make({3}, 32), *b = make({3}, 4096), *c = make({4}, 32);
    // Width does not matter for equality, only the elements do; 4000, added below in the wider
    // part, makes the sets differ.
    EXPECT_EQ(setIsEqual(a, b), 1);
    EXPECT_EQ(setIsEqual(a, c), 0);
    EXPECT_EQ(setIsOverlap(a, c), 0);
    EXPECT_EQ(setIsOverlap(a, NULL), 0);
    setAddElement(b, 4000);
    EXPECT_EQ(setIsEqual(a, b), 0);
    bitSet *e1 = make({}, 32), *e2 = make({}, 32);
    bitseterrno = 0;
    // Two empty sets are not reported as equal: the call returns 0 with code 2.
    EXPECT_EQ(setIsEqual(e1, e2), 0);
    EXPECT_EQ(bitseterrno, 2);
    for (bitSet *s : {a, b, c, e1, e2})
        setDestroy(s);
}

TEST(BitSet, ObserversHearAdds)
{
    // Static, so that the callback can reach it without a capture and stay convertible to a plain
    // function pointer. It is cleared because it outlives a run of the test.
    static std::vector<int> added;
    added.clear();
    Set t(32);
    // After the first three arguments come pairs of event code and callback, closed by
    // LIST_EV_END.
    listObserver *obs = setObserverCreate(
        "watch", NULL, NULL, LIST_EV_INSERT,
        +[](void *subject, void *, void *event) {
            EXPECT_NE(subject, nullptr);
            added.push_back(((setEvent *)event)->element);
            return 0;
        },
        LIST_EV_END);
    ASSERT_NE(obs, nullptr);
    bitseterrno = 0;
    // Attaching fails with code 7 until setAllowObservers has been called on the set.
    EXPECT_EQ(setObserverAttach(obs, t.s), -1);
    EXPECT_EQ(bitseterrno, 7);
    EXPECT_EQ(setAllowObservers(t.s), 0);
    EXPECT_EQ(setObserverAttach(obs, t.s), 0);
    EXPECT_EQ(obs->list, t.s);
    for (int e : {4, 9, 4, 200})
        setAddElement(t.s, e);
    setRemoveElement(t.s, 9);  // removals are not told
    // The second 4 is missing because a refused duplicate is not reported; 200 is reported even
    // though the set had to grow for it.
    EXPECT_EQ(added, (std::vector<int>{4, 9, 200}));

    // The copy has its own, empty observer list.
    bitSet *copy = setDup(t.s);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->observers, t.s->observers);
    EXPECT_EQ(copy->observers->numEnts, 0);
    EXPECT_EQ(members(copy), (std::vector<int>{4, 200}));
    EXPECT_NE(copy->words, t.s->words);
    setAddElement(copy, 5);
    // Still three: adding to the copy does not reach the original's observer.
    EXPECT_EQ(added.size(), 3u);
    setDestroy(copy);

    bitseterrno = 0;
    EXPECT_EQ(setObserverCreate("bad", NULL, NULL, 9, NULL, LIST_EV_END), nullptr);
    EXPECT_EQ(bitseterrno, 1);
    setEvent bogus = {7, 1};
    EXPECT_EQ(setNotifyObservers(t.s, &bogus), -1);
    setObserverDestroy(t.s);
    EXPECT_EQ(t.s->observers, nullptr);
    setDestoryObserverEnt(NULL);
}

TEST(BitSet, TextsCatAndDump)
{
    // Codes 0 to 8 carry the number 5311 plus the code, so 5 reads 5316. Other codes get a text
    // that names the number.
    const struct { int num; const char *text; } texts[] = {
        {0, "5311 : No Error"}, {1, "5312 : Bad Arguments"}, {5, "5316 : Object alredy in set"},
        {8, "5319 : Last Error (no error)"}, {9, " Unknown error number 9"},
        {-1, " Unknown error number -1"},
    };
    for (const auto &t : texts)
        EXPECT_STREQ(setPerror(t.num), t.text);

    Set t(32);
    for (int e : {3, 12, 31})
        setAddElement(t.s, e);
    // The buffer is static because the text must outlive the call, and each call overwrites it.
    auto text = [](int e, void *) {
        static char buf[16];
        snprintf(buf, sizeof(buf), "<%d>", e);
        return buf;
    };
    char buf[64];
    setCat(t.s, buf, sizeof(buf), text, NULL);
    EXPECT_STREQ(buf, "<3><12><31>");
    // "<3><12>" needs 7 characters plus the terminator, one more than fits, so the second element
    // is left out whole and not cut.
    char small[7];
    setCat(t.s, small, sizeof(small), text, NULL);
    EXPECT_STREQ(small, "<3>");

    Set d(32);
    setAddElement(d.s, 0);
    setAddElement(d.s, 9);
    LogCapture log;
    EXPECT_EQ(setDumpSet(d.s, "caller"), 0);
    std::string out = log.text();
    // 513 is 512 + 1, from elements 9 and 0. The bit text starts with bit 0.
    EXPECT_NE(out.find("word <0> decimal <513> bits: 10000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("setDumpSet Begin DumpMask"), std::string::npos);
    EXPECT_NE(out.find("setSize = 32 setWidth = 1 setNumElements = 2"), std::string::npos);

    // A mask longer than one line's buffer is split, not overrun.
    Set big(32 * 200);
    // This is bit 0 of word 199, the last one, so finding it in the log shows that the dump
    // reached the end.
    setAddElement(big.s, 32 * 199);
    // The first capture must have ended by now, as GoogleTest allows only one stderr capture at a
    // time.
    LogCapture log2;
    setDumpSet(big.s, "caller");
    out = log2.text();
    EXPECT_NE(out.find("word <199> decimal <1> bits: 10000000"), std::string::npos);
    EXPECT_EQ(setDumpSet(NULL, "caller"), -1);
}
