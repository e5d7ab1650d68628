// Host lists and array ranges of the records: compressed writing, expansion
// by version, range text, copies and every allocation failed in turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "zuk.evfield.h"

namespace {

// Owns a host array built on the C heap, as the library expects of lists it may replace. Tests
// pass count and hosts by address, and the destructor releases whatever they hold by then, so the
// two must stay in step.
struct HostList {
    int count = 0;
    char **hosts = nullptr;
    explicit HostList(const std::vector<const char *> &names)
    {
        count = (int)names.size();
        // The extra slot keeps the request above zero bytes for an empty list, where calloc may
        // otherwise return null.
        hosts = (char **)calloc(names.size() + 1, sizeof(char *));
        for (size_t i = 0; i < names.size(); i++)
            hosts[i] = names[i] != nullptr ? strdup(names[i]) : nullptr;
    }
    ~HostList() { freeHostList(count, hosts); }
    // Null slots are shown as a marker, since a std::string cannot be built from a null pointer.
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < count; i++)
            v.push_back(hosts[i] != nullptr ? hosts[i] : "(null)");
        return v;
    }
};

// Returns the exact text written, or a marker when the writer reports failure, whatever it had put
// out by then. The buffer is freed in both cases.
std::string written(int count, char **hosts)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int rc = writeHostList(fp, count, hosts);
    fclose(fp);
    std::string out = rc == 0 ? std::string(buf, len) : "(failed)";
    free(buf);
    return out;
}

// Sets the global flags for one scope. The member initialiser runs before the constructor body, so
// saved holds the old value, and the destructor puts it back even when an ASSERT leaves the test
// early.
struct Flags {
    int saved = extensionFlags;
    explicit Flags(int f) { extensionFlags = f; }
    ~Flags() { extensionFlags = saved; }
};

// Does the same for the global version, which uncompressHostList consults because it takes no
// version argument.
struct Version {
    float saved = version;
    explicit Version(float v) { version = v; }
    ~Version() { version = saved; }
};

TEST(EventHostList, CompressedOnlyWithTheShortEventFileBit)
{
    // The three a entries are not adjacent, yet they merge into one at the place of the first. The
    // count written is that of the entries, 3, not of the five hosts.
    HostList l({"a", "b", "a", "c", "a"});
    {
        Flags f(EXTENSION_SHORT_EVENTFILE);
        EXPECT_EQ(written(l.count, l.hosts), " 3 \"3*a\" \"b\" \"c\"");
        HostList plain({"x", "y"});
        EXPECT_EQ(written(plain.count, plain.hosts), " 2 \"x\" \"y\"");
        EXPECT_EQ(written(0, nullptr), " 0");
    }
    // The scope above has ended and restored the flags, so this setting does not overlap with it.
    Flags f(0);
    EXPECT_EQ(written(l.count, l.hosts), " 5 \"a\" \"b\" \"a\" \"c\" \"a\"");
    EXPECT_EQ(written(-1, l.hosts), "(failed)");
    EXPECT_EQ(written(2, nullptr), "(failed)");
}

TEST(EventHostList, ExpandedAfterVersion51)
{
    using V = std::vector<std::string>;
    {
        Version v(10.1f);
        HostList l({"3*a", "b", "c"});
        ASSERT_EQ(uncompressHostList(&l.count, &l.hosts), 0);
        EXPECT_EQ(l.names(), (V{"a", "a", "a", "b", "c"}));
        // A count beyond a long long is no count: the entry is a name.
        HostList keep({"*a", "3*", "0*a", "x3*a", "-2*a", "1*a", "2*b*c", "9223372036854775808*a"});
        // A prefix is a count if it is a plain positive number with a star and a name behind it;
        // other entries are kept whole. The first star splits, so "2*b*c" gives "b*c" twice, and
        // "1*a" loses its prefix. The last count is 2^63, one above the largest long long. Eight
        // entries become nine names.
        ASSERT_EQ(uncompressHostList(&keep.count, &keep.hosts), 0);
        EXPECT_EQ(keep.names(),
                  (V{"*a", "3*", "0*a", "x3*a", "-2*a", "a", "b*c", "b*c", "9223372036854775808*a"}));
        // Null entries are passed over; their slots stay at the end.
        HostList holes({nullptr, "a", nullptr});
        ASSERT_EQ(uncompressHostList(&holes.count, &holes.hosts), 0);
        EXPECT_EQ(holes.names(), (V{"a", "(null)", "(null)"}));
        // The name of a compressed entry is not cut to the 511 characters
        // its count is looked for in.
        std::string longName(600, 'n');
        std::string entry = "2*" + longName;
        HostList longList({entry.c_str()});
        ASSERT_EQ(uncompressHostList(&longList.count, &longList.hosts), 0);
        EXPECT_EQ(longList.names(), (V{longName, longName}));
        HostList empty({});
        EXPECT_EQ(uncompressHostList(&empty.count, &empty.hosts), 0);
        EXPECT_EQ(empty.count, 0);
    }
    // The literal 5.1000001f rounds to the same float as 5.1f, so both stand for the limit itself,
    // at which entries are still left as they are.
    for (float old : {5.1f, 5.1000001f, 4.0f}) {
        Version v(old);
        HostList l({"3*a", "b"});
        ASSERT_EQ(uncompressHostList(&l.count, &l.hosts), 0);
        EXPECT_EQ(l.names(), (V{"3*a", "b"})) << old;
    }
}

TEST(EventHostList, BadArgumentsAndHugeCounts)
{
    Version v(10.1f);
    HostList l({"a"});
    int negative = -1, two = 2;
    char **none = nullptr;
    EXPECT_EQ(uncompressHostList(nullptr, &l.hosts), ZUKE_BAD_ARG);
    EXPECT_EQ(uncompressHostList(&l.count, nullptr), ZUKE_BAD_ARG);
    EXPECT_EQ(uncompressHostList(&negative, &l.hosts), ZUKE_BAD_ARG);
    EXPECT_EQ(uncompressHostList(&two, &none), ZUKE_BAD_ARG);
    // Beyond 2^24 names, or beyond 2^28 bytes of copies made (a long name
    // repeated, the entry itself its first copy, or two entries that
    // together pass it): refused, list unchanged.
    const std::string of256(255, 'h'), of200(199, 'h');  // names whose copies take 256 and 200 bytes
    // The first list comes to 16777217 names, one above 2^24. In the second, 1048577 copies of 256
    // bytes are made besides the entry itself, 256 bytes above 2^28. In the third, each entry
    // needs about 140 million bytes, which passes alone, but the two together exceed 268435456.
    const std::vector<std::vector<std::string>> tooLarge = {
        {"16777216*a", "b"},
        {"1048578*" + of256},
        {"700000*" + of200, "700000*" + of200},
    };
    for (const std::vector<std::string> &entries : tooLarge) {
        std::vector<const char *> texts;
        for (const std::string &e : entries)
            texts.push_back(e.c_str());
        HostList huge(texts);
        // Comparing the array pointer as well as the count shows that the refusal came before the
        // caller's list was replaced.
        char **before = huge.hosts;
        EXPECT_EQ(uncompressHostList(&huge.count, &huge.hosts), ZUKE_NO_MEM) << entries[0].substr(0, 12);
        EXPECT_EQ(huge.hosts, before);
        EXPECT_EQ(huge.count, (int)entries.size());
    }
}

TEST(EventHostList, EveryAllocationFailedInTurn)
{
    Version v(10.1f);
    Flags f(EXTENSION_SHORT_EVENTFILE);
    // Expansion: a failure leaves the caller's list as it was.
    HostList l({"2*a", "b", "3*c"});
    EXPECT_GE(allocfail::eachFailure(
        [&] {
            int rc = uncompressHostList(&l.count, &l.hosts);
            if (rc == 0) {
                // Put the compressed list back for the next run.
                allocfail::Paused setUp;
                freeHostList(l.count, l.hosts);
                HostList again({"2*a", "b", "3*c"});
                // The list changes owner here: again must give up both its pointer and its count,
                // or its destructor would free the array that l now holds.
                l.count = again.count;
                l.hosts = again.hosts;
                again.hosts = nullptr;
                again.count = 0;
            }
        },
        [&](long n) {
            // Count and text are checked together, since a new count beside the old array would
            // make the later release run past its end.
            EXPECT_EQ(l.count, 3) << n;
            EXPECT_STREQ(l.hosts[0], "2*a") << n;
        }), 1);
    // Writing falls back to the plain list when compressing fails.
    HostList w({"a", "b", "a"});
    EXPECT_GE(allocfail::eachFailure(
        [&] {
            std::string out = written(w.count, w.hosts);
            // The text is compared when no allocation failed; otherwise the run has only to
            // finish, as the plain list may have been written instead.
            if (!allocfail::hit()) {
                EXPECT_EQ(out, " 2 \"2*a\" \"b\"");
            }
        },
        [](long) {}), 1);
}

TEST(EventArrayRange, TextCopyAndRelease)
{
    arrayRange r{2, nullptr, nullptr, nullptr};
    ASSERT_EQ(mallocArrayRange(&r), 0);
    int values[] = {1, 20, 10, 30, 1, 2};
    // One block holds all starts, then all ends, then all steps, which lets a single copy fill the
    // three arrays: starts 1 and 20, ends 10 and 30, steps 1 and 2. The pointer checks below pin
    // down this layout.
    memcpy(r.indexRangeStart, values, sizeof(values));
    EXPECT_EQ(r.indexRangeEnd, r.indexRangeStart + 2);
    EXPECT_EQ(r.indexRangeStep, r.indexRangeStart + 4);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    ASSERT_EQ(writeArrayRange(fp, &r), 0);
    arrayRange none{0, nullptr, nullptr, nullptr};
    ASSERT_EQ(writeArrayRange(fp, &none), 0);
    fclose(fp);
    // The text goes range by range, not array by array: the count 2, then 1 10 1, then 20 30 2.
    // The empty range adds just its count, 0.
    EXPECT_EQ(std::string(buf, len), " 2 1 10 1 20 30 2 0");
    free(buf);

    std::string text = "2 1 10 1 20 30 2";
    arrayRange back{};
    int consumed = -1;
    ASSERT_EQ(readArrayRange(text.data(), &back, &consumed), 0);
    // All 16 characters of the text are used up, so a caller can go on from there.
    EXPECT_EQ(consumed, 16);
    ASSERT_EQ(back.indexRangeCnt, 2);
    EXPECT_EQ(memcmp(back.indexRangeStart, r.indexRangeStart, sizeof(values)), 0);

    arrayRange copy{};
    ASSERT_EQ(copyArrayRange(&copy, &back), 0);
    // The source is released before the copy is read, so a copy that shared its memory would show
    // up here. The second release works because the first one cleared the pointers.
    freeArrayRange(&back);
    EXPECT_EQ(back.indexRangeStart, nullptr);
    freeArrayRange(&back);
    EXPECT_EQ(copy.indexRangeStep[1], 2);
    freeArrayRange(&copy);
    freeArrayRange(&r);

    arrayRange zero{};
    // The stale count of 5 has no arrays behind it, so copying an empty range must reset it to 0.
    arrayRange dst{5, nullptr, nullptr, nullptr};
    EXPECT_EQ(copyArrayRange(&dst, &zero), 0);
    EXPECT_EQ(dst.indexRangeCnt, 0);
    EXPECT_EQ(copyArrayRange(nullptr, &zero), -1);
}

TEST(EventArrayRange, ShortAndDishonestLines)
{
    struct { const char *text; int rc, count, consumed, start0; } cases[] = {
        {"1 5 6", 0, 1, 2, 5},          // a triple cut short keeps what it read
        {"0 7", 0, 0, 1, 0},
        {"99999 1 2 3", ZUKE_EVENT_FORMAT, 0, 0, 0},  // more ranges than the line can hold
        {"7 1 2", ZUKE_EVENT_FORMAT, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        arrayRange r{};
        int consumed = 0;
        // Cleared so that a message left by an earlier case cannot satisfy the check below.
        zukEventErrMsg[0] = '\0';
        ASSERT_EQ(readArrayRange(text.data(), &r, &consumed), c.rc) << c.text;
        if (c.rc != 0) {
            EXPECT_NE(strstr(zukEventErrMsg, ":2] indexRangeCnt"), nullptr) << zukEventErrMsg;
        }
        EXPECT_EQ(r.indexRangeCnt, c.count) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        char *cp = text.data();
        // A caller steps over the value and the blank behind it, hence the added 1. For the empty
        // text that asks for one character beyond the end, and the step has to stop at the
        // terminator.
        evAdvance_(&cp, consumed + 1);
        EXPECT_LE(cp, text.data() + text.size()) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(r.indexRangeStart[0], c.start0) << c.text;
        }
        freeArrayRange(&r);
    }
    EXPECT_GE(allocfail::eachFailure(
        [] {
            std::string text = "2 1 10 1 20 30 2";
            arrayRange r{};
            int consumed;
            int rc = readArrayRange(text.data(), &r, &consumed);
            // A failed allocation must leave a count of 0, since a reader of the record would
            // otherwise walk arrays that are not there.
            if (allocfail::hit()) {
                EXPECT_EQ(rc, ZUKE_NO_MEM);
                EXPECT_EQ(r.indexRangeCnt, 0);
            }
            freeArrayRange(&r);
        },
        [](long) {}), 1);
    arrayRange src{1, nullptr, nullptr, nullptr};
    ASSERT_EQ(mallocArrayRange(&src), 0);
    EXPECT_GE(allocfail::eachFailure(
        [&] {
            arrayRange c{};
            int rc = copyArrayRange(&c, &src);
            // The release after it runs for both outcomes, so a failed copy too must leave a range
            // that can be freed.
            EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0);
            freeArrayRange(&c);
        },
        [](long) {}), 1);
    freeArrayRange(&src);
}

}  // namespace
