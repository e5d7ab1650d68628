// The default job table and the no-job messages, on records made here.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "lib.id.h"
#include "tarvo.h"
#include "tarvo.flexiblevalues.h"
#include "tarvo.jobtable.h"
#include "tarvo_support.h"
#include "tarvo.outbuf.h"

namespace {

// Owns the texts behind e. The pointers go into the object's own members, so records are passed by
// address and not copied, and a test that changes a string must set its pointer again.
struct Job {
    struct jobInfoEnt e = {};
    std::vector<std::string> hosts;
    std::vector<char *> hostPtrs;
    std::string name, user = "u1", queue = "normal", from = "hostF", project = "proj";
    // The list has one entry per slot, so a host named twice holds two slots. It is attached
    // whatever the status, which lets a test give a pending job a host that its row must not show.
    Job(int64_t id, int status, const std::string &jobName, std::vector<std::string> h)
        : hosts(std::move(h)), name(jobName)
    {
        e.jobId = id;
        e.status = status;
        e.submitTime = 1700000000;
        e.jType = 1;
        // The reference matters: the pointers must lead to the stored strings, not to a loop copy
        // that is gone after each round.
        for (auto &x : hosts)
            hostPtrs.push_back(x.data());
        e.execHosts = hostPtrs.data();
        e.numExecHosts = (int)hosts.size();
        e.userName = user.data();
        e.fromHost = from.data();
        e.submit.jobName = name.data();
        e.submit.queue = queue.data();
        e.submit.projectName = project.data();
    }
};

std::string submitText(int t)
{
    char buf[64];
    time_t when = t;
    strftime(buf, sizeof(buf), "%b %e %H:%M", localtime(&when));
    return buf;
}

// Sets one configuration value by its key; a null value leaves it unset. table calls this inside
// the child, so a setting does not reach the next listing.
void setParam(int key, const char *value)
{
    zukParams[key].paramValue = value != NULL ? strdup(value) : NULL;
}

// stdout of displayJobs over the records, in a child.
std::string table(std::vector<Job *> jobs, int displayFormat = 0, const char *shortList = NULL,
                  const char *idWidth = NULL, int w = 0)
{
    std::string out, err;
    tarvotest::exitOf(
        [&] {
            // The settings come before the first displayJobs call because the header already
            // depends on the id width.
            setParam(ZP_ZUK_SHORT_HOSTLIST, shortList);
            setParam(ZP_ZUK_JOBID_DISP_LENGTH, idWidth);
            Wflag = w;
            // All records go through the same child, so the header is printed once, before the
            // first row.
            for (Job *j : jobs)
                displayJobs(&j->e, NULL, 0, displayFormat, 0);
            // The rows wait in the command's buffer until the listing ends.
            outFlush_();
            fflush(stdout);
        },
        &out, &err);
    return out;
}

const std::string kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

TEST(JobTable, DefaultRowsAndContinuationLines)
{
    Job run(1234, 0x4, "myjob", {"hA", "hB", "hC"});
    Job pend(12345678, 0x1, "abcdefghijk", {});
    // An ended job without a host shows a dash in the host column, where the pending job's column
    // stays blank.
    Job never(77, 0x20, "x", {});
    std::string d = submitText(1700000000);
    // The host column starts after 45 characters: 8 for the id, 8 for the user, 6 for the status,
    // 11 for the queue and 12 for the submitting host, each with its separating blank. Further
    // hosts go there on lines of their own.
    std::string blanks(45, ' ');
    EXPECT_EQ(table({&run, &pend, &never}),
              kHeader + "1234    u1      RUN   normal     hostF       hA          myjob      " + d + "\n" + blanks +
                  "hB\n" + blanks + "hC\n" + "*345678 u1      PEND  normal     hostF                   *cdefghijk " +
                  d + "\n" + "77      u1      EXIT  normal     hostF          -        x          " + d + "\n");
}

// The default row is built in place; printf's "%-W.Ws" columns over the
// same texts are its oracle: empty texts, texts of the column's width and
// longer, ids and names cut behind a star, every id width, owners converted
// and kept.
TEST(JobTable, DefaultRowMatchesPrintfColumns)
{
    // Keeps the last w - 1 characters behind the star, so 12345678 in a width of 7 becomes
    // *345678.
    auto starred = [](const std::string &t, size_t w) { return t.size() <= w ? t : "*" + t.substr(t.size() - (w - 1)); };
    struct {
        int64_t id;
        int status;
        const char *user, *queue, *from, *host, *name;
    } cases[] = {
        {1, 0x4, "", "", "", "h", ""},
        {1234567, 0x4, "u1234567", "q123456789", "f1234567890", "h1234567890", "n123456789"},
        {12345678, 0x4, "u12345678", "q1234567890", "f12345678901", "h12345678901xyz", "n1234567890"},
        {123456789, 0x1, "u", "q", "f", "unused", "a-longer-job-name"},
        {2147483647, 0x2, "usr", "normal", "hostF", "hA", "x"},
        {4242, 0x40, "usr", "normal", "hostF", "", "j"},
    };
    // The middle width lets 12345678 appear whole, which 7 does not, and 10 is enough for the
    // longest id in the table, 2147483647.
    for (const char *idWidth : {"7", "8", "10"}) {
        int w = atoi(idWidth);
        for (auto &c : cases) {
            Job job(c.id, c.status, c.name, {c.host});
            // The constructor's pointers were taken from the default texts, so they are set again
            // after these assignments.
            job.user = c.user, job.queue = c.queue, job.from = c.from;
            job.e.userName = job.user.data(), job.e.submit.queue = job.queue.data();
            job.e.fromHost = job.from.data();
            // The id shifts the time so that the cases differ: 12345678 adds 45678 seconds. The
            // remainder stays below 100000, which keeps the sum inside an int.
            job.e.submitTime = 1700000000 + (int)c.id % 100000;
            char owner[512];
            // When the conversion fails, the column shows the record's own name.
            if (getOSUserName_(c.user, owner, sizeof owner) != 0)
                snprintf(owner, sizeof owner, "%s", c.user);
            const char *status = get_status(&job.e);
            // Status bits 0x1 and 0x2 empty the host column even though the record holds a host.
            std::string host = (c.status & 0x3) != 0 ? "" : c.host;
            char want[512];
            // Width and precision are equal, so printf both pads and cuts at the column. The id
            // and the job name are starred beforehand and then fit; the other texts just lose
            // their end.
            snprintf(want, sizeof want, "%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-11.11s %-10.10s %-12.12s\n", w, w,
                     starred(std::to_string(c.id), (size_t)w).c_str(), owner, status, c.queue, c.from,
                     host.c_str(), starred(c.name, 10).c_str(), submitText((int)job.e.submitTime).c_str());
            // The second row shows the owner's name as kept by the first.
            std::string out = table({&job, &job}, 0, NULL, idWidth);
            // The header changes with the id width, so the comparison starts after its newline.
            size_t rowAt = out.find('\n') + 1;
            EXPECT_EQ(out.substr(rowAt), std::string(want) + want) << idWidth << " " << c.id;
        }
    }
}

TEST(JobTable, ShortHostListCondensesSlots)
{
    // Three slots on hA become 3*hA on the row itself. hB goes to a continuation line and keeps
    // its count although it is just 1.
    Job run(1234, 0x4, "myjob", {"hA", "hA", "hA", "hB"});
    std::string out = table({&run}, 0, "1");
    EXPECT_NE(out.find(" 3*hA "), std::string::npos) << out;
    EXPECT_NE(out.find("\n" + std::string(45, ' ') + "1*hB\n"), std::string::npos) << out;
}

TEST(JobTable, IdWidthSetting)
{
    struct {
        const char *value;
        const char *header;
    } cases[] = {{"10", "JOBID      USER"}, {"11", "JOBID   USER"}, {"abc", "JOBID   USER"}, {NULL, "JOBID   USER"}};
    for (auto &c : cases) {
        Job run(1234, 0x4, "myjob", {"hA"});
        std::string out = table({&run}, 0, NULL, c.value);
        EXPECT_EQ(out.rfind(c.header, 0), 0u) << (c.value ? c.value : "unset") << out;
    }
}

TEST(JobTable, ArrayElementNameIsMadeForTheRowOnly)
{
    // Index 7 is in the upper half of the id, so the range in the name gives way to it: arr[1-100]
    // is shown as arr[7].
    Job el(((int64_t)7 << 32) | 500, 0x4, "arr[1-100]", {"hA"});
    std::string out = table({&el}, 2);
    EXPECT_NE(out.find(" arr[7] "), std::string::npos) << out;
    EXPECT_STREQ(el.e.submit.jobName, "arr[1-100]");

    // With Shift-JIS input on, a two-byte character whose second byte is
    // '[' is not the cut.
    vyd_set_shift_jis(1);
    // The first bracket belongs to the two-byte character begun by 0x81. The cut has to come at
    // the second one, leaving the first in the shown name.
    Job wide(((int64_t)7 << 32) | 501, 0x4, "\x81[w[1-9]", {"hA"});
    out = table({&wide}, 2);
    vyd_set_shift_jis(0);
    EXPECT_NE(out.find(" \x81[w[7] "), std::string::npos) << out;
}

TEST(JobTable, WideAndUsageColumns)
{
    Job done(42, 0x40, "j", {"hA", "hB"});
    // 3725.5 seconds are 3600 + 120 + 5.5, so the column reads 001:02:05.50. Memory, swap and
    // process ids are not set and show as dashes.
    done.e.cpuTime = 3725.5f;
    done.e.startTime = 1700000100;
    done.e.endTime = 1700000200;
    std::string out = table({&done}, 2, NULL, NULL, 1);
    EXPECT_NE(out.find("PROJ_NAME CPU_USED MEM SWAP PIDS START_TIME FINISH_TIME\n"), std::string::npos) << out;
    // With -W the hosts are joined by a colon in the row, not put on continuation lines.
    EXPECT_NE(out.find(" hA:hB "), std::string::npos) << out;
    EXPECT_NE(out.find(" proj       001:02:05.50 -  -  -  " + std::string(Time2String(1700000100))), std::string::npos)
        << out;
    Job pend(43, 0x1, "j", {});
    EXPECT_NE(table({&pend}, 2).find("hostF          -        j "), std::string::npos);
}

TEST(JobTable, DurationAndTaskCounts)
{
    EXPECT_STREQ(Timer2String(3725.5f), "001:02:05.50");
    EXPECT_STREQ(Timer2String(0), "000:00:00.00");
    int p = 0, r = 0, d = 0, x = 0;
    // Other text may stand before the word Tasks:, but that word and all four counts are required,
    // as the two refused texts below show.
    EXPECT_EQ(parseTaskStatus("state Tasks: PEND=1 RUN=2 DONE=3 EXIT=4", &p, &r, &d, &x), 0);
    // Each count becomes one digit of 1234, so a mixed-up pair of outputs would change the number.
    EXPECT_EQ(p * 1000 + r * 100 + d * 10 + x, 1234);
    EXPECT_EQ(parseTaskStatus("Tasks: PEND=1 RUN=2 DONE=3", &p, &r, &d, &x), -1);
    EXPECT_EQ(parseTaskStatus("PEND=1 RUN=2 DONE=3 EXIT=4", &p, &r, &d, &x), -1);
}

// The kept OS names against getOSUserName_ itself: names that come back
// after others, more names than are kept, names too long to keep, and
// names whose conversion fails.
TEST(JobTable, TableUserNamesMatchTheLibraryNames)
{
    std::vector<std::string> names;
    // Positions 6 and 13 give user106 and user113; the others run through user0 to user4 again and
    // again, so known names return after different ones.
    for (int i = 0; i < 20; i++)
        names.push_back("user" + std::to_string(i % 7 == 6 ? 100 + i : i % 5));
    // Names told apart by their first two bytes, and ones that share them,
    // beyond the slots kept.
    for (int i = 0; i < 20; i++)
        names.push_back("u" + std::to_string(i));
    names.push_back(std::string(70, 'x'));
    names.push_back(std::string(63, 'y'));
    names.push_back("dom\\u1");
    names.push_back("");
    // The first round meets the names for the first time. The later ones ask again, when a name
    // may still be kept or may have been pushed out by another, and the answer must be the same
    // either way.
    for (int round = 0; round < 3; round++) {
        for (const std::string &n : names) {
            char want[512], got[512];
            int wantRc = getOSUserName_(n.c_str(), want, sizeof want);
            // The filler makes a missing end of string, or a result that was not written, visible
            // in the comparison.
            memset(got, '#', sizeof got);
            int gotRc = tableOSUserName(n.c_str(), got, sizeof got);
            ASSERT_EQ(gotRc, wantRc) << n;
            if (wantRc == 0) {
                EXPECT_STREQ(got, want) << n;
            }
            // The user column shows the same name, or the record's name
            // when it has none; a small buffer takes what fits.
            struct jobInfoEnt job = {};
            job.userName = const_cast<char *>(n.c_str());
            std::string shown = wantRc == 0 ? want : n;
            for (int size : {4096, 64, 6}) {
                char column[4096];
                memset(column, '#', sizeof column);
                // As with snprintf, the return value is the full length even when the buffer is
                // too small. If the shown name is user106, a size of 6 returns 7 and stores
                // "user1".
                EXPECT_EQ(getValue_user(&job, column, size), (int)shown.size()) << n << "/" << size;
                EXPECT_EQ(std::string(column), shown.substr(0, (size_t)size - 1)) << n << "/" << size;
            }
        }
    }
}

// One external message with its own text. desc points into this object, so it must outlive the
// call that reads it and must not be copied.
struct ExtMsg {
    struct jobExternalMsgReply m = {};
    std::string text;
    ExtMsg(int index, std::string t) : text(std::move(t))
    {
        m.msgIdx = index;
        m.desc = text.data();
    }
};

// The room is the number of records allocated, not of those filled. Each id is its own allocation,
// and unused records have a null id, which free accepts.
void freeRecords(struct mrStatusRec *recs, int room)
{
    for (int i = 0; i < room; i++)
        free(recs[i].id);
    free(recs);
}

// Progress pieces of map-reduce jobs: one record per piece that names an
// id, messages in index order, the last record of the room always empty.
TEST(JobTable, ExternalMessagesGiveProgressRecords)
{
    // The message with index 5 is listed first and a null entry stands between the two, yet the
    // records must come out as j1, j3, j2.
    ExtMsg late(5, "ID=j2 MAPPEND=4"), early(1, "head ID=j1 PEND=1 RUN=2 ID=j3 MAPDONE=7 MSGDONE ID=j9");
    std::vector<struct jobExternalMsgReply *> msgs = {&late.m, nullptr, &early.m};
    struct mrStatusRec *recs = processExternalMessage(3, msgs.data());
    ASSERT_NE(recs, nullptr);
    ASSERT_NE(recs[0].id, nullptr);
    EXPECT_STREQ(recs[0].id, "j1");
    EXPECT_EQ(recs[0].pend * 10 + recs[0].run, 12);
    EXPECT_STREQ(recs[1].id, "j3");   // MSGDONE ends the message's pieces
    EXPECT_EQ(recs[1].mapDone, 7);
    EXPECT_STREQ(recs[2].id, "j2");
    // A record with a null id marks the end of the list.
    EXPECT_EQ(recs[3].id, nullptr);
    // There are 60 records for each message passed in, and the null entry counts too, so three
    // entries make 180.
    freeRecords(recs, 3 * 60);

    // 61 pieces in one message fill the room of 60 but its last record.
    std::string text;
    for (int i = 0; i < 61; i++)
        text += "ID=" + std::to_string(i) + " RUN=1 ";
    ExtMsg crowded(0, text);
    struct jobExternalMsgReply *one[] = {&crowded.m};
    recs = processExternalMessage(1, one);
    // Ids 0 to 58 fill 59 records. The pieces numbered 59 and 60 are dropped, because the last
    // record has to stay empty as the end mark.
    EXPECT_STREQ(recs[58].id, "58");
    EXPECT_EQ(recs[59].id, nullptr);
    freeRecords(recs, 60);
}

// stderr of one jobInfoErr call with batch error 1.
std::string noJob(int64_t id, const char *name, const char *queue, unsigned options, unsigned options2,
                  const char *rusage = NULL)
{
    std::string out, err;
    tarvotest::exitOf(
        [&] {
            // The error number has to be set before the call, since jobInfoErr takes it from this
            // global and not from an argument.
            zukerrno = ZUKE_NO_JOB;
            jobInfoErr(id, name, NULL, queue, NULL, options, NULL, NULL, NULL, options2, rusage, NULL);
            fflush(stderr);
        },
        &out, &err);
    return err;
}

TEST(NoJobMessages, ChosenByIdOptionsAndFilters)
{
    // Index 2 in the upper 32 bits and job 123 below it, printed as 123[2].
    int64_t element = ((int64_t)2 << 32) | 123;
    struct {
        int64_t id;
        const char *name, *queue;
        unsigned options, options2;
        const char *rusage, *line;
    } cases[] = {
        {0, NULL, "night", 0x20, 0, NULL, "No unfinished job found in queue <night>\n"},
        {123, NULL, NULL, 0x40000, 0, NULL, "Job <123> is not in forwarded state or does not exist.\n"},
        {123, NULL, "night", 0x40000, 0, NULL, "Forwarded job <123> is not found in queue <night>\n"},
        {element, NULL, NULL, 0x1000, 0, NULL, "Job <123[2]> is not a job array\n"},
        {123, NULL, NULL, 0x1000, 0, NULL, "Job array <123> is not found\n"},
        {0, NULL, NULL, 0x20, 0x80, "mem>100", "No unfinished job found that requires the resource (mem>100).\n"},
        {123, NULL, NULL, 0, 0x200, NULL, ""},
        {0, "/", NULL, 0x400, 0, NULL, "Job group is not found\n"},
        {6, NULL, NULL, 0x20, 0, NULL, "Job <6> is not found\n"},
        {0, NULL, NULL, 0, 0, NULL, "No job found\n"},
    };
    for (auto &c : cases)
        EXPECT_EQ(noJob(c.id, c.name, c.queue, c.options, c.options2, c.rusage), c.line) << c.line;
}

TEST(NoJobMessages, OtherBatchErrorPrintsItsText)
{
    std::string out, err;
    tarvotest::exitOf(
        [&] {
            // For an error other than the no-job one, the error's own text is printed and the id
            // and filters play no part.
            zukerrno = 18;
            jobInfoErr(0, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL, 0, NULL, NULL);
            fflush(stderr);
        },
        &out, &err);
    EXPECT_EQ(err, "No such queue\n");
}

// The counters' form names the id as given and tests the whole host list
// as a cluster name; jobInfoErr tests its first word.
TEST(NoJobMessages, CountersFormOfTheNotFoundLine)
{
    std::string out, err;
    tarvotest::exitOf(
        [&] {
            // The cluster names must be available before the first message, because they decide
            // whether a host argument is called a cluster or a host/group.
            tarvotest::Li li;   // clusters cluster1, cA, cB, cR
            // The id is a string here and is printed unchanged, brackets included. Several filters
            // are joined by a comma in one line.
            jobInfoErrFortarvoSum("12[3]", NULL, NULL, "night", NULL, 0, "app1", NULL, 0);
            // The whole text "cA hostB" is no cluster name, so the line says host/group; the next
            // call passes cA alone and gets the cluster wording.
            jobInfoErrFortarvoSum("12", NULL, NULL, NULL, "cA hostB", 0x40000, NULL, NULL, 0);
            jobInfoErrFortarvoSum("13", NULL, NULL, NULL, "cA", 0, NULL, NULL, 0);
            // 0x200 silences this form too, so the five calls leave four lines.
            jobInfoErrFortarvoSum("14", NULL, NULL, NULL, NULL, 0, NULL, NULL, 0x200);
            zukerrno = ZUKE_NO_JOB;
            // The same host list as in the second call, but here its first word cA is tested and
            // found to be a cluster. The line still prints the full list.
            jobInfoErr(15, NULL, NULL, NULL, "cA hostB", 0, NULL, NULL, NULL, 0, NULL, NULL);
            fflush(stderr);
        },
        &out, &err);
    EXPECT_EQ(err, "Job <12[3]> is not found in queue <night>, for application profile <app1>\n"
                   "Forwarded job <12> is not found on host/group <cA hostB>\n"
                   "Job <13> is not found in cluster <cA>\n"
                   "Job <15> is not found in cluster <cA hostB>\n");
}

}  // namespace
