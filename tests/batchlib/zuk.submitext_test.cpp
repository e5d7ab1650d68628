#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuk.h"

namespace {

// The pairs of a list in their stored order.
std::vector<std::pair<int, std::string>> pairsOf(const submit_ext *ext)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; ext != NULL && i < ext->count; i++)
        out.push_back({ext->ids[i], ext->values[i]});
    return out;
}

}  // namespace

TEST(SubmitExt, AddReplaceLookupAndNullValue)
{
    submit_ext *ext = NULL;
    add_pair2submit_ext(&ext, 7, "a");
    add_pair2submit_ext(&ext, 9, NULL);
    add_pair2submit_ext(&ext, 7, "b");
    EXPECT_EQ(pairsOf(ext), (std::vector<std::pair<int, std::string>>{{7, "b"}, {9, ""}}));
    ASSERT_NE(get_pairFromSubmit_ext(ext, 9), nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(ext, 9), "");
    EXPECT_EQ(get_pairFromSubmit_ext(ext, 8), nullptr);
    EXPECT_EQ(get_pairFromSubmit_ext(NULL, 7), nullptr);
    add_pair2submit_ext(NULL, 1, "ignored");
    freeSubmitExt(&ext);
    EXPECT_EQ(ext, nullptr);
    freeSubmitExt(&ext);
}

TEST(SubmitExt, RemovalMovesLastPairAndFreesEmptyList)
{
    submit_ext *ext = NULL;
    for (int id : {1, 2, 3})
        add_pair2submit_ext(&ext, id, std::to_string(id * 10).c_str());
    remove_pairFromSubmit_ext(&ext, 42);
    EXPECT_EQ(ext->count, 3);
    remove_pairFromSubmit_ext(&ext, 1);
    EXPECT_EQ(pairsOf(ext), (std::vector<std::pair<int, std::string>>{{3, "30"}, {2, "20"}}));
    remove_pairFromSubmit_ext(&ext, 2);
    remove_pairFromSubmit_ext(&ext, 3);
    EXPECT_EQ(ext, nullptr);
    remove_pairFromSubmit_ext(&ext, 3);
    remove_pairFromSubmit_ext(NULL, 3);
}

TEST(SubmitExt, CopyIsDeep)
{
    EXPECT_EQ(copySubmitExt(NULL), nullptr);
    submit_ext *ext = NULL;
    add_pair2submit_ext(&ext, 5, "x");
    add_pair2submit_ext(&ext, 6, "y");
    submit_ext *copy = copySubmitExt(ext);
    freeSubmitExt(&ext);
    EXPECT_EQ(pairsOf(copy), (std::vector<std::pair<int, std::string>>{{5, "x"}, {6, "y"}}));
    freeSubmitExt(&copy);

    submit_ext empty = {0, NULL, NULL};
    copy = copySubmitExt(&empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 0);
    EXPECT_EQ(copy->ids, nullptr);
    freeSubmitExt(&copy);
}

TEST(SubmitExt, HardMemoryLimitFlag)
{
    submit_ext *ext = NULL;
    EXPECT_EQ(isHardMemoryLimitJob(ext), 0);
    enableJobHardMemoryLimit(&ext);
    EXPECT_EQ(isHardMemoryLimitJob(ext), 1);
    EXPECT_STREQ(get_pairFromSubmit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT), "Y");
    disableJobHardMemoryLimit(&ext);
    EXPECT_EQ(isHardMemoryLimitJob(ext), 0);
    for (const char *v : {"y", "YES"}) {
        add_pair2submit_ext(&ext, SUBMIT_EXT_HARD_MEMLIMIT, v);
        EXPECT_EQ(isHardMemoryLimitJob(ext), 0) << v;
    }
    EXPECT_EQ(ext->count, 1);
    freeSubmitExt(&ext);
}

TEST(SubmitExt, QueryStringNumbersAndExtAtoi)
{
    EXPECT_EQ(getOptionsFromQueryString("a=1&options=12&options2=3"), 12);
    EXPECT_EQ(getOptionsFromQueryString("xoptions=4"), 4);
    EXPECT_EQ(getOptionsFromQueryString("a=1"), 0);
    EXPECT_EQ(getOptionsFromQueryString(""), 0);
    EXPECT_EQ(getOptionsFromQueryString(NULL), 0);
    EXPECT_EQ(getOptionsFromQueryStringExt("a=1&fields=7", "fields="), 7);
    EXPECT_EQ(getOptionsFromQueryStringExt("a=1", ""), 0);
    EXPECT_EQ(getOptionsFromQueryStringExt("a=1", NULL), 0);

    EXPECT_EQ(ext_atoi("-5"), -5);
    EXPECT_EQ(ext_atoi("12"), 12);
    for (const char *bad : {"12a", "", "99999999999"})
        EXPECT_EQ(ext_atoi(bad), (int)0x80000001) << bad;
    EXPECT_EQ(ext_atoi(NULL), (int)0x80000001);
}
