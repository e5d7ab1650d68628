/*
 * Follows configuration settings from the parameter tables to their display. collect_conf_params
 * gathers the set rows of a caller's table and then of genParams_ into a record,
 * simplify_confparams_to_hTab indexes that record by key with the first entry winning, and the
 * filter, display and sort calls work on the index. Who owns the strings decides the release:
 * collected records borrow them from the tables and go through freeCollected, while decoded
 * records own them and go through free_PKVPs. The index is released before the record it was built
 * from.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zo.h"
#include "lib.param.h"
#include "lib.table.h"

namespace {

// Releases a record made by collect_conf_params: its strings belong to
// the tables.
void freeCollected(PKVPs *rec)
{
    // Just the name and the array are blocks of the record itself. Clearing the fields makes a
    // second call harmless, which matters as TearDown also runs for a test that stopped early.
    free(rec->name);
    free(rec->param);
    rec->name = NULL;
    rec->param = NULL;
    rec->num = 0;
}

// Expected counts are worked out from this, so the tests do not depend on which other parameters
// happen to be set.
int setGenRows()
{
    int n = 0;
    for (int i = 0; i < GP_NROWS; i++)
        n += genParams_[i].paramValue != NULL;
    return n;
}

// ZOR_LOGDIR is set both in the caller's table and in genParams_, with different values, so that
// each test can see which one wins. MY_UNSET has no value and the NULL name ends the table.
class ConfDisplay : public ::testing::Test {
protected:
    char callerLog[16] = "/caller";
    char myKey[4] = "1";
    struct config_param table[4] = {
        {"ZOR_LOGDIR", callerLog},
        {"MY_KEY", myKey},
        {"MY_UNSET", NULL},
        {NULL, NULL},
    };
    PKVPs rec = {0, NULL, NULL};
    hTab index = {};

    void SetUp() override
    {
        ASSERT_EQ(setConfParam("ZOR_LOGDIR", "/gen"), 0);
        ASSERT_EQ(setConfParam("ZOR_TMPDIR", "/tmp2"), 0);
    }
    void TearDown() override
    {
        // The index goes first, as it was built from the record. The two global parameters are
        // then unset so that later tests do not inherit them.
        h_freeRefTab_(&index);
        freeCollected(&rec);
        setConfParam("ZOR_LOGDIR", NULL);
        setConfParam("ZOR_TMPDIR", NULL);
    }
};

TEST_F(ConfDisplay, CallerTableWinsOverGenParams)
{
    time_t before = time(NULL);
    ASSERT_EQ(collect_conf_params(&rec, table), 0);
    // Two of the three named rows in the caller's table have a value; MY_UNSET adds nothing.
    EXPECT_EQ(rec.num, 2 + setGenRows());
    // Entries point at the tables' strings, with no presence flags.
    EXPECT_STREQ(rec.param[0].key, "ZOR_LOGDIR");
    EXPECT_EQ(rec.param[0].value, callerLog);
    EXPECT_EQ(rec.param[0].mask, 0);
    EXPECT_EQ(rec.param[1].value, myKey);
    // Then the set rows of genParams_ in row order: ZOR_TMPDIR (21) before
    // ZOR_LOGDIR (22).
    int tmpAt = -1, logAt = -1;
    // Starts behind the caller's two entries. Matching is by pointer and not by text, because
    // ZOR_LOGDIR is in the record twice and only the entry from genParams_ is wanted.
    for (int i = 2; i < rec.num; i++) {
        if (rec.param[i].key == genParams_[GP_ZOR_TMPDIR].paramName)
            tmpAt = i;
        if (rec.param[i].value == genParams_[GP_ZOR_LOGDIR].paramValue)
            logAt = i;
    }
    EXPECT_GE(tmpAt, 2);
    // The two rows are neighbours and both are set, so no other entry can come between them.
    EXPECT_EQ(logAt, tmpAt + 1);

    // The name is the ctime text of the collection.
    ASSERT_NE(rec.name, nullptr);
    EXPECT_EQ(strlen(rec.name), 25u);
    EXPECT_EQ(rec.name[24], '\n');
    struct tm tm = {};
    ASSERT_NE(strptime(rec.name, "%a %b %e %H:%M:%S %Y", &tm), nullptr) << rec.name;
    // The text does not say whether summer time applied, so mktime is left to find out; a wrong
    // guess would shift the stamp by an hour.
    tm.tm_isdst = -1;
    time_t stamp = mktime(&tm);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, time(NULL));

    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    EXPECT_EQ(index.size, 331);   // 277 slots asked, the next listed prime
    // One less than the record holds, since the two ZOR_LOGDIR entries share one key.
    EXPECT_EQ(index.numEnts, 2 + setGenRows() - 1);
    hEnt *ent = h_getEnt_(&index, "ZOR_LOGDIR");
    ASSERT_NE(ent, nullptr);
    EXPECT_STREQ(((struct param_entry *)ent->data)->value, "/caller");
    EXPECT_EQ(h_getEnt_(&index, "MY_UNSET"), nullptr);

    testing::internal::CaptureStdout();
    // Given names print in the order asked for, and the unknown NOPE is passed over without an
    // error.
    char *names[] = {(char *)"ZOR_TMPDIR", (char *)"NOPE", (char *)"ZOR_LOGDIR", (char *)"MY_KEY", NULL};
    EXPECT_EQ(display_confparams_in_hTab(&index, names), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tZOR_TMPDIR = /tmp2\n\tZOR_LOGDIR = /caller\n\tMY_KEY = 1\n");

    // Without names every indexed key prints once, in the index's order.
    testing::internal::CaptureStdout();
    EXPECT_EQ(display_confparams_in_hTab(&index, NULL), 0);
    std::string all = testing::internal::GetCapturedStdout();
    std::string walked;
    hTabIter iter;
    // The expected text comes from the same walk over the index, so the test does not fix a hash
    // order.
    for (hEnt *e = h_firstEnt_(&index, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        auto *p = (struct param_entry *)e->data;
        walked += std::string("\t") + p->key + " = " + p->value + "\n";
    }
    EXPECT_EQ(all, walked);
    EXPECT_NE(all.find("\tZOR_LOGDIR = /caller\n"), std::string::npos);
    EXPECT_EQ(all.find("/gen"), std::string::npos);

    int n = -1;
    struct param_entry **sorted = sort_confparams_from_hTab(&index, &n);
    ASSERT_NE(sorted, nullptr);
    ASSERT_EQ(n, index.numEnts);
    // Strictly smaller, not just sorted: a key that appeared twice would fail here.
    for (int i = 1; i < n; i++)
        EXPECT_LT(strcmp(sorted[i - 1]->key, sorted[i]->key), 0);
    testing::internal::CaptureStdout();
    display_params_array(sorted, n);
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(lines.find("\tMY_KEY = 1\n\tZOR_LOGDIR = /caller\n\tZOR_TMPDIR = /tmp2\n"), std::string::npos);
    // Only the array of pointers belongs to the caller; the entries it points to are still in use
    // by the index and the record.
    free(sorted);
}

TEST_F(ConfDisplay, FilterOnACollectedRecordRemovesNames)
{
    ASSERT_EQ(collect_conf_params(&rec, table), 0);
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    int before = index.numEnts;
    char *names[] = {(char *)"MY_KEY", (char *)"ABSENT", NULL};
    // ABSENT is not in the index and is no error, so the count drops by one and not by two.
    EXPECT_EQ(filter_confparams_from_hTab(names, &index, 1), 0);
    EXPECT_EQ(index.numEnts, before - 1);
    EXPECT_EQ(h_getEnt_(&index, "MY_KEY"), nullptr);
    EXPECT_EQ(rec.param[1].value, myKey);   // the record keeps its entry

    zoerrno = 0;
    EXPECT_EQ(filter_confparams_from_hTab(NULL, &index, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
}

// zoerrno is cleared before each call, so a value left by the previous one cannot satisfy the
// check.
TEST(ConfDisplayArgs, MissingArgumentsAreBadArgs)
{
    struct config_param empty[1] = {{NULL, NULL}};
    PKVPs rec = {0, NULL, NULL};
    hTab index = {};
    char *names[] = {NULL};
    int n;

    zoerrno = 0;
    EXPECT_EQ(collect_conf_params(NULL, empty), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(collect_conf_params(&rec, NULL), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(simplify_confparams_to_hTab(NULL, &index), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(simplify_confparams_to_hTab(&rec, NULL), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(filter_confparams_from_hTab(names, NULL, 1), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(display_confparams_in_hTab(NULL, names), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    zoerrno = 0;
    EXPECT_EQ(sort_confparams_from_hTab(NULL, &n), nullptr);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
}

// A record as the codecs decode it: it owns every string.
PKVPs decoded(const std::vector<std::pair<std::string, std::string>> &kv, int mask)
{
    PKVPs rec;
    rec.num = (int)kv.size();
    rec.name = strdup("decoded");
    // Asks for at least one element, because calloc with a count of 0 may return NULL.
    rec.param = (struct param_entry *)calloc(kv.size() > 0 ? kv.size() : 1, sizeof(struct param_entry));
    for (size_t i = 0; i < kv.size(); i++) {
        rec.param[i].mask = mask;
        rec.param[i].key = strdup(kv[i].first.c_str());
        rec.param[i].value = strdup(kv[i].second.c_str());
    }
    return rec;
}

TEST(ConfDisplayDecoded, VoqSwitchOffKeepsEverything)
{
    PKVPs rec = decoded({{"ZOR_ENABLE_VOQ", "n"}, {"VOQ_LOGDIR", "/v"}, {"ZOR_ENABLE_VOQ", "y"}},
                        PKVP_VALUE_PRESENT);
    hTab index = {};
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    EXPECT_EQ(index.numEnts, 2);   // the first ZOR_ENABLE_VOQ wins
    char *names[] = {(char *)"VOQ_LOGDIR", NULL};
    // With a nonzero last argument, a ZOR_ENABLE_VOQ of "n" turns the filter off: the call
    // succeeds and removes nothing. This is why even a NULL list is accepted next, while a last
    // argument of 0 ignores the switch and filters.
    EXPECT_EQ(filter_confparams_from_hTab(names, &index, 1), 0);
    EXPECT_NE(h_getEnt_(&index, "VOQ_LOGDIR"), nullptr);
    EXPECT_EQ(filter_confparams_from_hTab(NULL, &index, 1), 0);   // no list needed then
    EXPECT_EQ(filter_confparams_from_hTab(names, &index, 0), 0);
    EXPECT_EQ(h_getEnt_(&index, "VOQ_LOGDIR"), nullptr);
    // The same index is filled again below, so releasing it has to leave it ready for use.
    h_freeRefTab_(&index);
    free_PKVPs(&rec);

    // Without the value-present flag the switch is not believed.
    rec = decoded({{"ZOR_ENABLE_VOQ", "N"}, {"VOQ_LOGDIR", "/v"}}, 0);
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    EXPECT_EQ(filter_confparams_from_hTab(names, &index, 1), 0);
    EXPECT_EQ(h_getEnt_(&index, "VOQ_LOGDIR"), nullptr);
    h_freeRefTab_(&index);
    free_PKVPs(&rec);
}

TEST(ConfDisplayDecoded, SortGrowsPastHundreds)
{
    std::vector<std::pair<std::string, std::string>> kv;
    for (int i = 0; i < 250; i++) {
        char key[16];
        // Three digits with leading zeros make text order equal to number order; without them
        // KEY_10 would sort before KEY_2.
        snprintf(key, sizeof(key), "KEY_%03d", i);
        kv.push_back({key, std::to_string(i)});
    }
    std::vector<std::pair<std::string, std::string>> shuffled = kv;
    // The fixed seed gives the same shuffle on each run, so a failure can be repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    PKVPs rec = decoded(shuffled, PKVP_VALUE_PRESENT);
    hTab index = {};
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    int n = 0;
    struct param_entry **sorted = sort_confparams_from_hTab(&index, &n);
    ASSERT_NE(sorted, nullptr);
    ASSERT_EQ(n, 250);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(sorted[i]->key, kv[i].first);
        EXPECT_EQ(sorted[i]->value, kv[i].second);
    }
    free(sorted);

    // Exactly 100 entries fill the first block.
    h_freeRefTab_(&index);
    // Lowering the count makes the index see only the first 100 entries. It must go back to 250
    // before free_PKVPs, or the strings of the other 150 would leak.
    rec.num = 100;
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &index), 0);
    sorted = sort_confparams_from_hTab(&index, &n);
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(n, 100);
    free(sorted);
    rec.num = 250;

    h_freeRefTab_(&index);
    free_PKVPs(&rec);
    EXPECT_EQ(rec.num, 0);
    EXPECT_EQ(rec.name, nullptr);
    EXPECT_EQ(rec.param, nullptr);
}

TEST(ConfDisplayDecoded, FreeReleasesAllThreeStrings)
{
    PKVPs rec = decoded({{"A", "1"}, {"B", "2"}}, PKVP_VALUE_PRESENT | PKVP_VALUE2_PRESENT);
    // decoded does not fill value2, so it is set by hand to give the release a third string per
    // entry.
    rec.param[0].value2 = strdup("extra");
    rec.param[1].value2 = strdup("more");
    free_PKVPs(&rec);   // a leak fails the sanitised run
    EXPECT_EQ(rec.num, 0);

    // A count of 0 does not mean that there is nothing to free: the name and the array are still
    // allocated.
    PKVPs empty = {0, strdup("name"), (struct param_entry *)calloc(1, sizeof(struct param_entry))};
    free_PKVPs(&empty);
    EXPECT_EQ(empty.name, nullptr);
    EXPECT_EQ(empty.param, nullptr);
    free_PKVPs(NULL);
}

TEST(ConfDisplaySecrets, SudoersCredentialsAreNeverCollected)
{
    // The third row is the control: finding ZOR_STARTUP_USERS shows that the table really was read
    // and that only the two credentials were left out.
    sudoParams_[SP_ZOR_TRIVAK_KEY].paramValue = strdup("s3cret-key");
    sudoParams_[SP_ZOR_VOQ_ADMIN_PASSWD].paramValue = strdup("hunter2");
    sudoParams_[SP_ZOR_STARTUP_USERS].paramValue = strdup("alice");
    PKVPs rec = {0, NULL, NULL};
    ASSERT_EQ(collect_conf_params(&rec, sudoParams_), 0);
    std::set<std::string> keys;
    for (int i = 0; i < rec.num; i++) {
        keys.insert(rec.param[i].key);
        EXPECT_STRNE(rec.param[i].value, "s3cret-key");
        EXPECT_STRNE(rec.param[i].value, "hunter2");
    }
    EXPECT_EQ(keys.count("ZOR_STARTUP_USERS"), 1u);
    EXPECT_EQ(keys.count("ZOR_TRIVAK_KEY"), 0u);
    EXPECT_EQ(keys.count("ZOR_VOQ_ADMIN_PASSWD"), 0u);
    freeCollected(&rec);
    // Runs after the record is released, since its entries point at these strings. The rows are
    // set to NULL so that the global table keeps no freed pointers.
    for (int row : {SP_ZOR_TRIVAK_KEY, SP_ZOR_VOQ_ADMIN_PASSWD, SP_ZOR_STARTUP_USERS}) {
        free(sudoParams_[row].paramValue);
        sudoParams_[row].paramValue = NULL;
    }
}

} // namespace
