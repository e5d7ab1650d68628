/*
 * Exercises the key-value list calls of zuk.h, from ordinary edits to refusals and ownership. A
 * list is a heap array with a separate count; the tests build one in a holder, pass the addresses
 * of both fields to the call under test, and compare a copy of the contents with the expected
 * pairs in order. The plain list calls give 0 or -1, while the named parameter list copy gives 1
 * or 0.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zuk.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the entries into strings so that lists compare by content and order, not by address. Keys
// and values must not be NULL, because std::string cannot be built from one.
Pairs pairsOf(const keyValue *array, int count)
{
    Pairs out;
    for (int i = 0; i < count; i++)
        out.push_back({array[i].key, array[i].value});
    return out;
}

// A list built with addKeyValue from the given pairs.
struct List {
    keyValue *array = NULL;
    int count = 0;
    List() = default;
    // Copying is deleted because two holders of one array would both free it.
    List(const List &) = delete;
    explicit List(std::initializer_list<std::pair<std::string, std::string>> pairs)
    {
        for (auto &p : pairs)
            EXPECT_EQ(addKeyValue(&array, &count, p.first.c_str(), p.second.c_str()), 0);
    }
    ~List()
    {
        // freeKeyValue leaves the array block itself to the free below. It answers -1 for a NULL
        // array, so an emptied list skips it.
        if (array != NULL)
            freeKeyValue(array, count);
        free(array);
    }
    Pairs pairs() const { return pairsOf(array, count); }
};

}  // namespace

TEST(KeyValueLists, AddMergeAndLookUp)
{
    List list({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(mergeKeyValue(&list.array, &list.count, "a", "9"), 0);
    EXPECT_EQ(mergeKeyValue(&list.array, &list.count, "c", "3"), 0);
    EXPECT_EQ(list.pairs(), (Pairs{{"a", "9"}, {"b", "2"}, {"c", "3"}}));

    // A missing key also gives 0 and leaves the pointer as it was, so presetting it is how a
    // caller tells found from not found.
    char *value = (char *)"untouched";
    EXPECT_EQ(getSpecKeyValue(list.array, list.count, "b", &value), 0);
    EXPECT_STREQ(value, "2");
    // The lookup hands back the list's own pointer, so the caller must not free it.
    EXPECT_EQ(value, list.array[1].value);
    value = (char *)"untouched";
    EXPECT_EQ(getSpecKeyValue(list.array, list.count, "zz", &value), 0);
    EXPECT_STREQ(value, "untouched");
    EXPECT_EQ(getSpecKeyValue(list.array, 0, "b", &value), -1);
    EXPECT_EQ(getSpecKeyValue(list.array, list.count, NULL, &value), -1);

    EXPECT_EQ(addKeyValue(&list.array, &list.count, NULL, "x"), -1);
    EXPECT_EQ(freeKeyValue(NULL, 1), -1);

    List empty;
    // Merging needs a list that already holds a pair; the first one has to go in through
    // addKeyValue.
    EXPECT_EQ(mergeKeyValue(&empty.array, &empty.count, "a", "1"), -1);
    EXPECT_EQ(empty.count, 0);
}

TEST(KeyValueLists, RemoveEveryPairWithTheKey)
{
    List list({{"a", "1"}, {"x", "2"}, {"b", "3"}, {"x", "4"}});
    EXPECT_EQ(removeKeyValue(&list.array, &list.count, "x"), 0);
    EXPECT_EQ(list.pairs(), (Pairs{{"a", "1"}, {"b", "3"}}));
    EXPECT_EQ(removeKeyValue(&list.array, &list.count, "zz"), 0);
    EXPECT_EQ(list.count, 2);

    List one({{"a", "1"}});
    EXPECT_EQ(removeKeyValue(&one.array, &one.count, "a"), 0);
    // Removing the last pair also resets the array to NULL, and a further removal on the empty
    // list is refused.
    EXPECT_EQ(one.array, nullptr);
    EXPECT_EQ(one.count, 0);
    EXPECT_EQ(removeKeyValue(&one.array, &one.count, "a"), -1);

    List same({{"x", "1"}, {"x", "2"}});
    EXPECT_EQ(removeKeyValue(&same.array, &same.count, "x"), 0);
    EXPECT_EQ(same.count, 0);
    EXPECT_EQ(same.array, nullptr);
}

TEST(KeyValueLists, DuplicateAndReplace)
{
    List src({{"a", "1"}, {"b", "2"}});
    List dst({{"old", "0"}});
    EXPECT_EQ(dupKeyValuePair(&dst.array, &dst.count, src.array, src.count), -1);
    EXPECT_EQ(dst.pairs(), (Pairs{{"old", "0"}}));
    EXPECT_EQ(freeOldandDupNewKeyValuePair(&dst.array, &dst.count, src.array, src.count), 0);
    EXPECT_EQ(dst.pairs(), src.pairs());
    EXPECT_NE(dst.array[0].key, src.array[0].key);

    List fresh;
    keyValue holed[2] = {{(char *)"a", (char *)"1"}, {(char *)"b", NULL}};
    // A NULL value makes this call fail, yet copyKeyValuePair below turns the same entry into an
    // empty string.
    EXPECT_EQ(dupKeyValuePair(&fresh.array, &fresh.count, holed, 2), -1);
    EXPECT_EQ(fresh.array, nullptr);
    EXPECT_EQ(dupKeyValuePair(&fresh.array, &fresh.count, src.array, 0), -1);
    // The old pairs are gone even though the call fails for lack of a source.
    EXPECT_EQ(freeOldandDupNewKeyValuePair(&dst.array, &dst.count, NULL, 0), -1);
    EXPECT_EQ(dst.array, nullptr);

    keyValue *copy = copyKeyValuePair(holed, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pairsOf(copy, 2), (Pairs{{"a", "1"}, {"b", ""}}));
    freeKeyValue(copy, 2);
    free(copy);
    EXPECT_EQ(copyKeyValuePair(NULL, 2), nullptr);
}

TEST(KeyValueLists, LatestSignalReasonAndHost)
{
    keyValue both[3] = {{(char *)"KILL_REASON", (char *)"r1"},
                        {(char *)"KILL_ISSUE_HOST", (char *)"h1"},
                        {(char *)"KILL_REASON", (char *)"r2"}};
    List list;
    // The later of two reasons wins: r2 replaces r1.
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&list.array, &list.count, both, 3, SIG_REASON_KILL), 0);
    EXPECT_EQ(list.pairs(), (Pairs{{"KILL_REASON", "r2"}, {"KILL_ISSUE_HOST", "h1"}}));

    // The stored reason goes although the new pairs bring just a host, so a reason from an earlier
    // signal cannot be paired with a later host.
    List susp({{"SUSPEND_REASON", "old"}, {"a", "1"}});
    keyValue hostOnly[1] = {{(char *)"SUSPEND_ISSUE_HOST", (char *)"h2"}};
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&susp.array, &susp.count, hostOnly, 1, SIG_REASON_SUSPEND), 0);
    EXPECT_EQ(susp.pairs(), (Pairs{{"a", "1"}, {"SUSPEND_ISSUE_HOST", "h2"}}));

    List res({{"RESUME_REASON", "r"}, {"RESUME_ISSUE_HOST", "h"}});
    keyValue reasonOnly[1] = {{(char *)"RESUME_REASON", (char *)"r9"}};
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&res.array, &res.count, reasonOnly, 1, SIG_REASON_RESUME), 0);
    EXPECT_EQ(res.pairs(), (Pairs{{"RESUME_REASON", "r9"}}));
    keyValue other[1] = {{(char *)"x", (char *)"y"}};
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&res.array, &res.count, other, 1, SIG_REASON_RESUME), 0);
    EXPECT_EQ(res.count, 0);

    EXPECT_EQ(mergeNewKeyValuePair4Sig(&res.array, &res.count, other, 1, 4), -1);
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&res.array, &res.count, other, 0, 1), -1);
}

TEST(KeyValueLists, NamedParameterListCopy)
{
    param_entry entries[2] = {{3, (char *)"k1", (char *)"v1", (char *)"e1"},
                              {0, (char *)"k2", NULL, NULL}};
    PKVPs from = {2, (char *)"src", entries};
    PKVPs to = {};
    to.name = strdup("stale");
    EXPECT_EQ(dup_PKVPs(&to, &from), 1);
    ASSERT_EQ(to.num, 2);
    EXPECT_STREQ(to.param[0].value2, "e1");
    // The mask is reset in the copy: the source entry has 3.
    EXPECT_EQ(to.param[0].mask, 0);
    EXPECT_EQ(to.param[1].value, nullptr);
    ASSERT_NE(to.name, nullptr);
    EXPECT_EQ(strchr(to.name, '\n'), nullptr);
    EXPECT_GT(strlen(to.name), 10u);

    PKVPs empty = {0, NULL, NULL};
    EXPECT_EQ(dup_PKVPs(&to, &empty), 1);
    EXPECT_EQ(to.num, 0);
    EXPECT_NE(to.name, nullptr);
    free_PKVPs(&to);
    EXPECT_EQ(dup_PKVPs(NULL, &empty), 0);
}

TEST(KeyValueLists, FreeGpuUsage)
{
    int count = 2;
    gRusage *array = (gRusage *)calloc(2, sizeof(gRusage));
    array[0].hostName = strdup("hostA");
    List pairs({{"gpu0", "50"}});
    array[0].kvs = pairs.array;
    array[0].numkvs = pairs.count;
    // The usage record now owns the array. Without this reset the holder's destructor would free
    // it a second time.
    pairs.array = NULL;
    pairs.count = 0;
    array[1].hostName = strdup("hostB");
    freegRusage(&count, &array);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    // A repeated call on the cleared count and NULL array must do no harm.
    freegRusage(&count, &array);
}
