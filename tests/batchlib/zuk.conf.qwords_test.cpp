// Word buffers of the queue reader and the PREEMPTION and HOSTS word checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.xdruser.h"

using testsupport::LogCapture;

// Long lists and lists the caller changed in between: every duplicate is
// still found, every new word kept, in order.
TEST(QueueWords, DuplicatesFoundInLongAndChangedLists)
{
    LogCapture log;
    char *list = NULL;
    // The list and its capacity belong together: putIntoList gets both by address, so it can
    // replace the buffer while growing it, and the same pair has to be passed on each call.
    int size = 0;
    std::string want;
    for (int i = 0; i < 20000; i++) {
        std::string w = "h" + std::to_string(i);
        putIntoList(&list, &size, w.c_str(), "x");
        want += w + " ";
    }
    // The last and the first of the 20000 words are repeated, so the duplicate check has to reach
    // both ends. The expected text stays as it was.
    putIntoList(&list, &size, "h19999", "x");
    putIntoList(&list, &size, "h0", "x");
    EXPECT_EQ(std::string(list), want);
    // The caller empties the buffer and starts again: old words are gone.
    list[0] = '\0';
    // Only the text was cleared; size still tells the capacity. Since h0 is accepted again, the
    // duplicate check has to follow the buffer's present text, not what earlier calls put in.
    putIntoList(&list, &size, "h0", "x");
    EXPECT_STREQ(list, "h0 ");
    // A list written by the caller itself is read as it stands.
    char *other = strdup("a b ");
    // Capacity counts the terminating NUL: "a b " is four characters, so strdup allocated five
    // bytes. Adding c needs seven and forces the buffer to grow.
    int otherSize = 5;
    putIntoList(&other, &otherSize, "b", "x");
    putIntoList(&other, &otherSize, "c", "x");
    // The word c has just gone into the other list. It must still be new here, so nothing
    // remembered for one buffer may be applied to another.
    putIntoList(&list, &size, "c", "x");
    EXPECT_STREQ(other, "a b c ");
    EXPECT_STREQ(list, "h0 c ");
    free(other);
    free(list);
}

TEST(QueueWords, BufferKeepsEachWordOnce)
{
    char *list = NULL;
    int size = 0;
    LogCapture log;
    ASSERT_NE(putIntoList(&list, &size, "hostA", "in queue's HOSTS list"), nullptr);
    putIntoList(&list, &size, "hostB", "in queue's HOSTS list");
    putIntoList(&list, &size, "hostA", "in queue's HOSTS list");
    EXPECT_STREQ(list, "hostA hostB ");
    // The fourth argument of putIntoList only supplies the tail of this message, which says where
    // the repeated word was found.
    EXPECT_NE(log.text().find("putIntoList: hostA is repeatedly specified in queue's HOSTS list; ignoring"),
              std::string::npos);
    // a word longer than the whole capacity: the buffer doubles until it fits
    std::string longWord(300, 'h');
    int before = size;
    putIntoList(&list, &size, longWord.c_str(), "x");
    EXPECT_GT(size, before);
    EXPECT_EQ(std::string(list), "hostA hostB " + longWord + " ");
    EXPECT_GT((size_t)size, strlen(list) + 1);
    // Matching is by whole word and by case: neither the prefix "host" nor "hosta" counts as
    // hostA.
    EXPECT_EQ(isInList(list, "hostB"), 1);
    EXPECT_EQ(isInList(list, "host"), 0);
    EXPECT_EQ(isInList(list, "hosta"), 0);
    EXPECT_EQ(isInList(NULL, "hostA"), 0);
    // A NULL word leaves the list alone and returns it, whereas a NULL list address has nothing to
    // return but NULL.
    EXPECT_EQ(putIntoList(&list, &size, NULL, "x"), list);
    EXPECT_EQ(putIntoList(NULL, &size, "w", "x"), nullptr);
    free(list);
}

TEST(QueueWords, TrimsAndKeywordChecks)
{
    char *s = stripStrDup("  a b \t ");
    // Both leading blanks go, but at the end only the blank after the tab does. The tab stays and
    // ends the trimming, so the blank before it survives too.
    EXPECT_STREQ(s, "a b \t");
    free(s);
    EXPECT_EQ(stripStrDup(NULL), nullptr);

    struct {
        const char *value;
        const char *keyword;
        int want;
    } cases[] = {
        {"PREEMPTIVE[q1]", "PREEMPTIVE", 0},
        {"PREEMPTABLE PREEMPTIVE", "PREEMPTIVE", 0},
        {"x]PREEMPTIVE", "PREEMPTIVE", 0},
        {"NOPREEMPTIVE", "PREEMPTIVE", -1},
        {"PREEMPTIVEX", "PREEMPTIVE", -1},
    };
    for (const auto &c : cases) {
        // The check gets the whole value as well as the match, because it must see the character
        // before the keyword: the O in NOPREEMPTIVE rules the match out, while a blank or "]" does
        // not.
        const char *at = strstr(c.value, c.keyword);
        EXPECT_EQ(isPreemptionKeyword(c.value, at, (int)strlen(c.keyword)), c.want) << c.value;
    }
    struct {
        const char *name;
        int want;
        const char *after;
    } prefs[] = {
        {"normal", 1, "normal"}, {"normal+2", 1, "normal"}, {"normal+", 1, "normal"},
        {"normal+x", 0, "normal+x"}, {"normal+1+2", 0, "normal+1+2"},
    };
    for (const auto &p : prefs) {
        // A writable copy is needed because an accepted name is cut at its plus sign: "normal+2"
        // becomes "normal". A rejected one such as "normal+x" keeps its full text.
        char *name = strdup(p.name);
        EXPECT_EQ(checkForQueuePreference(name), p.want) << p.name;
        EXPECT_STREQ(name, p.after);
        free(name);
    }
}

TEST(QueueWords, HostsWordsAgainstGroupsAndPartitions)
{
    // The group table is global, so groups left in it would take part in the lookups below.
    // freeGroupInfo releases a group's contents; the record itself needs its own free.
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
    }
    numofhgroups = 0;
    struct groupInfoEnt *all1 = addGroup(hostgroups, "hgall", &numofhgroups, 0);
    struct groupInfoEnt *all2 = addGroup(hostgroups, "hgall2", &numofhgroups, 0);
    struct groupInfoEnt *g = addGroup(hostgroups, "hgb", &numofhgroups, 0);
    ASSERT_TRUE(all1 && all2 && g);
    all1->memberList = strdup("all");
    all2->memberList = strdup("all");
    g->memberList = strdup("hostB hostC");
    int others = 0;
    // The counter runs through all three calls, so their order matters: hgall raises it to 1, hgb
    // with its explicit members is accepted, and hgall2 fails as the second group that means all
    // hosts.
    EXPECT_EQ(checkAllOthers("hgall", &others), 0);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(checkAllOthers("hgb", &others), 0);
    EXPECT_EQ(checkAllOthers("hgall2", &others), -1);

    struct hostPartInfoEnt part = {};
    char hostsAB[] = "hostA hostB", all[] = "all";
    // These host lists are arrays on the stack, so this record must not be handed to
    // freeHostPartInfo.
    part.hostList = hostsAB;
    // One shared member is enough for a group: hgb holds hostB and hostC, and hostB is in the
    // partition. With the list "all", even the unknown hostZ belongs, but the word allremote does
    // not.
    EXPECT_EQ(isInHpart("hgb", &part), 1);
    EXPECT_EQ(isInHpart("hostC", &part), 0);
    EXPECT_EQ(isInHpart("hostA", &part), 1);
    part.hostList = all;
    EXPECT_EQ(isInHpart("allremote", &part), 0);
    EXPECT_EQ(isInHpart("hostZ", &part), 1);
    EXPECT_EQ(isInHpart(NULL, &part), 0);
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
        hostgroups[i] = NULL;
    }
    numofhgroups = 0;
}

namespace {

// Empties the global queue table when a test's scope ends, even if a failed ASSERT leaves the test
// early. Resetting the capacity along with the count lets the next test see growth from zero.
struct QueueTable {
    ~QueueTable()
    {
        for (int i = 0; i < numofqueues; i++) {
            freeQueueInfoEnt(queues[i]);
            free(queues[i]);
        }
        free(queues);
        queues = NULL;
        numofqueues = queuesize = 0;
    }
};

void addNamed(const char *name, int priority)
{
    struct queueInfoEnt q;
    memset(&q, 0, sizeof(q));
    q.queueName = strdup(name);
    q.priority = priority;
    // ASSERT_EQ returns from this helper only; the calling test carries on after a failure here.
    ASSERT_EQ(addQueue(&q), 1);
}

}  // namespace

TEST(QueueTable, GrowsFiveThenDoubles)
{
    QueueTable t;
    // A NULL record yields the same 1 as a successful add, so only the unchanged count shows that
    // nothing was stored.
    EXPECT_EQ(addQueue(NULL), 1);
    EXPECT_EQ(numofqueues, 0);
    for (int i = 0; i < 5; i++)
        addNamed(("q" + std::to_string(i)).c_str(), i);
    // Five queues exactly fill the first allocation; the sixth doubles it to 10.
    EXPECT_EQ(queuesize, 5);
    addNamed("sixth", 6);
    EXPECT_EQ(queuesize, 10);
    EXPECT_EQ(numofqueues, 6);
    ASSERT_NE(zuk_getQueueData("sixth"), nullptr);
    EXPECT_EQ(zuk_getQueueData("sixth")->priority, 6);
    EXPECT_EQ(zuk_getQueueData("SIXTH"), nullptr);
}

TEST(QueueTable, PreemptionQueueLists)
{
    QueueTable t;
    addNamed("low", 10);
    addNamed("same", 40);
    addNamed("high", 90);
    struct queueInfoEnt self;
    memset(&self, 0, sizeof(self));
    // This queue is never added to the table, so its name may be a literal that nobody frees.
    self.queueName = (char *)"mid";
    self.priority = 40;
    struct Case {
        const char *text;
        int preemptive;
        int rc;
        const char *out;
        const char *message;
    };
    // With self at priority 40, a preemptive queue may list only lower priorities and a
    // preemptable one only higher, so "same" is dropped either way. Dropping some names still
    // gives 0 if one remains, as in "[high same]"; "[same]" leaves none and gives -1. A NULL
    // message skips the log check.
    const Case cases[] = {
        {" [low+2 missing]", 1, 0, "[low+2] ",
         "copyPreemptionQueues: Bad queue name <missing> in PREEMPTION for queue <mid>; ignored"},
        {"[same]", 1, -1, "",
         "copyPreemptionQueues: The priority of queue <same> is <40>, which is equal to or greater than <40> -- the "
         "priority of the preemptive queue <mid>; The queue name will be ignored."},
        {"[high same]", 0, 0, "[high] ", "which is equal to or less than <40> -- the priority of the preemptable queue"},
        {"[low+x]", 1, -1, "", "copyPreemptionQueues: Bad format queue name  <low+x> in PREEMPTION for queue <mid>"},
        {"  PREEMPTABLE", 1, 0, "", NULL},
        {"[low", 1, -1, "",
         "copyPreemptionQueues: Missing <]> in <PREEMPTION> specification for queue <mid>; The line will be ignored"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        // The zero fill makes the output read as an empty string when nothing is written to it.
        std::string buffer(text.size() + 100, '\0');
        char *out = &buffer[0];
        testsupport::spendLogRepeats();
        LogCapture log;
        EXPECT_EQ(copyPreemptionQueues(&text[0], &out, &self, c.preemptive), c.rc) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
        if (c.message != NULL) {
            EXPECT_NE(log.text().find(c.message), std::string::npos) << c.text << "\n" << log.text();
        }
        // The parser may alter the text while it works, but on success it has to restore it.
        if (c.rc == 0) {
            EXPECT_EQ(text, c.text) << "the list is put back";
        }
    }
}

TEST(QueueTable, HostPartitionsAndTheirRelease)
{
    struct hostPartInfoEnt *saved = hostparts;
    int savedCount = numofhparts;
    hostparts = NULL;
    numofhparts = 0;
    for (int i = 0; i < 6; i++) {
        struct hostPartInfoEnt part = {};
        snprintf(part.partName, sizeof(part.partName), "p%d", i);
        part.hostList = strdup("hA hB");
        ASSERT_EQ(addHpart(&part, "zuk.hosts", i), 1);
    }
    EXPECT_EQ(numofhparts, 6);
    ASSERT_NE(getHpartData("p5"), nullptr);
    EXPECT_STREQ(getHpartData("p5")->hostList, "hA hB");
    // The user count must match the array, and every pointer set here comes from the heap because
    // freeHostPartInfo releases it.
    hostparts[0].numUsers = 2;
    hostparts[0].users = (struct hostPartUserInfo *)calloc(2, sizeof(struct hostPartUserInfo));
    hostparts[0].users[0].user = strdup("u1");
    hostparts[0].users[1].user = strdup("g1");
    hostparts[0].hostsText = strdup("hA hB ~hC");
    for (int i = 0; i < numofhparts; i++)
        freeHostPartInfo(&hostparts[i]);
    EXPECT_EQ(hostparts[0].hostList, nullptr);
    EXPECT_EQ(hostparts[0].users, nullptr);
    EXPECT_EQ(hostparts[0].numUsers, 0);
    EXPECT_EQ(hostparts[0].hostsText, nullptr);
    // Release clears the contents but not the record: the name is an array inside it and stays
    // readable.
    EXPECT_STREQ(hostparts[0].partName, "p0");
    // A second release must do no harm, which works because the first one left the pointers NULL
    // and the count 0.
    freeHostPartInfo(&hostparts[0]);
    freeHostPartInfo(NULL);
    free(hostparts);
    hostparts = saved;
    numofhparts = savedCount;
}

TEST(QueueTable, NoRecordAddsNoPartition)
{
    int count = numofhparts;
    // Unlike addQueue, which returns 1 for NULL, addHpart reports 0 here.
    EXPECT_EQ(addHpart(NULL, "zuk.hosts", 1), 0);
    EXPECT_EQ(numofhparts, count);
}

TEST(QueueWords, ExitValueWordsAndWarningValues)
{
    // Both spellings must give the same words: "EXCLUDE(" keeps its bracket, and the closing
    // bracket stands alone even when it touches the 4.
    for (const char *list : {"1 2 EXCLUDE( 3 4 )", "1 2 EXCLUDE(3 4)"}) {
        std::string text = list;
        char *cursor = &text[0];
        std::string words;
        for (char *w; (w = a_getNextWord_(&cursor)) != NULL;)
            words += std::string(w) + "|";
        EXPECT_EQ(words, "1|2|EXCLUDE(|3|4|)|") << list;
    }
    std::string odd = "a(b(c )x";
    char *cursor = &odd[0];
    EXPECT_STREQ(a_getNextWord_(&cursor), "a(");
    // The piece "b(" is not returned; the word after its bracket is. The closing bracket then
    // stays joined to the x that follows it.
    EXPECT_STREQ(a_getNextWord_(&cursor), "c");
    EXPECT_STREQ(a_getNextWord_(&cursor), ")x");

    // A plain number is minutes and a pair is hours and minutes, so "1:30" is 90 * 60 = 5400
    // seconds. A leading zero value gives -1, even in "0:30". The largest accepted hour count is
    // 596522, or 2147479200 seconds, just below the limit of a 32-bit int.
    const struct {
        const char *text;
        int seconds;
    } periods[] = {{"30", 1800}, {"1:30", 5400}, {"0:30", -1}, {"0", -1}, {"1:", -1},
                   {":30", -1},  {"abc", -1},    {"596523:0", -1}, {"596522:0", 596522 * 3600}};
    for (const auto &p : periods)
        EXPECT_EQ(parseWarningPeriod(p.text), p.seconds) << p.text;
    // A bare CHKPNT gains the SIG_ prefix, while SIGUSR1 comes back unchanged. The caller frees
    // the result in both cases.
    char *action = parseWarningAction("CHKPNT");
    EXPECT_STREQ(action, "SIG_CHKPNT");
    free(action);
    action = parseWarningAction("SIGUSR1");
    EXPECT_STREQ(action, "SIGUSR1");
    free(action);
}
