// The row forms beside the default one and the group records, on records
// made here: -aps, -prio, -fwd and -plan rows, the array, Vendrasil and Vmr
// summary rows, and the group view's rows and section breaks.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "tarvo.h"
#include "tarvo.jobtable.h"
#include "tarvo_support.h"
#include "zuk.init.h"
#include "tarvo.outbuf.h"

namespace {

// Owns every text and array that e points to. The constructor stores addresses of this object's
// own members, so a copied Rec would still point into the one it came from; the tests hand records
// around by pointer. Giving a string member a new value can move its characters, so the matching
// pointer in e has to be taken again afterwards.
struct Rec {
    struct jobInfoEnt e = {};
    std::string user = "u1", queue = "normal", from = "hostF", name, host = "hA", cluster, detail = "why";
    std::vector<char *> hosts;
    std::vector<struct jobExternalMsgReply> msgs;
    std::vector<struct jobExternalMsgReply *> msgPtrs;
    std::vector<std::string> texts;
    Rec(int64_t id, int status, const std::string &jobName = "myjob") : name(jobName)
    {
        e.jobId = id;
        e.status = status;
        // The array and group tests replace this type with 3 and 2 before they print.
        e.jType = 1;
        e.submitTime = 1700000000;
        e.userName = user.data();
        e.fromHost = from.data();
        e.submit.jobName = name.data();
        e.submit.queue = queue.data();
        e.apsDetail = detail.data();
        // A record with bit 0x1 or 0x2 in its status gets no execution host. Status 0x4 gives 0x4
        // & 0x3 = 0 and so runs on hA, while 0x1 leaves execHosts null and the count at 0.
        if (!(status & 0x3)) {
            hosts.push_back(host.data());
            e.execHosts = hosts.data();
            e.numExecHosts = 1;
        }
    }
    // Replaces the record's external messages with the given pairs of index and text, kept in the
    // order of the list and not sorted by index.
    void messages(std::vector<std::pair<int, std::string>> list)
    {
        texts.clear();
        // All texts are stored before an address is taken from them. A push_back may move the
        // strings, and a short string carries its characters inside itself, so an earlier data()
        // pointer would go stale.
        for (auto &m : list)
            texts.push_back(m.second);
        // The vector gets its full size here for the same reason: msgPtrs holds addresses of its
        // elements, and growing it later would break them.
        msgs.assign(list.size(), jobExternalMsgReply{});
        msgPtrs.clear();
        for (size_t i = 0; i < list.size(); i++) {
            msgs[i].msgIdx = list[i].first;
            msgs[i].desc = texts[i].data();
            msgPtrs.push_back(&msgs[i]);
        }
        e.numExternalMsg = (int)msgs.size();
        e.externalMsg = msgPtrs.data();
    }
};

// stdout of fn in a child.
std::string printed(const std::function<void()> &fn)
{
    std::string out, err;
    // What fn changes, such as Wflag or zukMode_, stays in the child, so the next call starts
    // again from the test process's own values.
    tarvotest::exitOf(
        [&] {
            fn();
            // The rows wait in the command's buffer until the listing ends.
            outFlush_();
            fflush(stdout);
        },
        &out, &err);
    // The text on stderr is collected as well but dropped, so a listing that ends in an error
    // message shows up here just as missing rows.
    return out;
}

// The two option words are not neighbours in the call below: displayJobs takes the display format
// between them.
std::string rows(std::vector<Rec *> recs, unsigned options, unsigned options2 = 0, int display = 0, int w = 0)
{
    return printed([&] {
        Wflag = w;
        for (Rec *r : recs)
            displayJobs(&r->e, NULL, options, display, options2);
    });
}

// Uses local time, so the expected text follows the machine's time zone. In UTC it is "Nov 14
// 22:13", 12 characters, one less than the heading SUBMIT_TIME with its trailing blanks takes.
std::string submitText()
{
    char buf[64];
    time_t when = 1700000000;
    strftime(buf, sizeof(buf), "%b %e %H:%M", localtime(&when));
    return buf;
}

// The text padded with blanks to the width.
std::string pad(const std::string &text, size_t width)
{
    // A text that is already as long as the width comes back whole, not cut; the tests write the
    // cut form of long values themselves.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The values on this line are passed as options; those on the next, whose names end in 2, are
// passed as options2.
const unsigned kAps = 0x1000000, kFwd = 0x40000, kVl = 0x20000000;
const unsigned kMr2 = 0x1, kPrio2 = 0x800, kPlan2 = 0x1000;

TEST(JobRows, AbsolutePriority)
{
    // The figure in parentheses is the system APS priority; the
    // administrator's factor is not shown in these rows.
    struct Case {
        int status;
        float aps, factor;
        const char *text;
        // Being last and having a default, this may be left out of a case. The last two cases
        // repeat earlier ones with 7.0 here and expect the same text.
        float admin = 0.0f;
    } cases[] = {
        {0x1, 12.5f, 0.0f, "12.50       "},
        {0x1, 3e9f, 0.0f, "> max "},
        {0x1, -3e9f, 0.0f, "< min "},
        {0x1, 12.5f, 1.5f, "(1.50)"},
        {0x1, 12.5f, 2147483648.0f, " - "},
        {0x40, 12.5f, 0.0f, " - "},   // finished: not shown
        {0x1, 2147483648.0f, 2147483648.0f, " - "},   // nothing set
        {0x1, 12.5f, 1.5f, "(1.50)", 7.0f},
        {0x1, 12.5f, 0.0f, "12.50       ", 7.0f},
    };
    // A system priority other than 0 takes the column over from the APS value: 12.5 with 1.5 gives
    // (1.50). When it is 2147483648 the column is a dash, even though 12.5 is there to show.
    std::string head = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   APS        \n";
    for (const Case &c : cases) {
        Rec r(51, c.status);
        r.e.apsValue = c.aps;
        r.e.apsSystemPriority = c.factor;
        r.e.apsAdminFactor = c.admin;
        // The table holds just the statuses 0x1 and 0x40, so one bit can choose both the host and
        // the status word. A case with another status needs its own word here.
        std::string hosts = c.status & 0x1 ? "" : "hA";
        std::string status = c.status & 0x1 ? "PEND" : "DONE";
        EXPECT_EQ(rows({&r}, kAps), head + "51      u1      " + pad(status, 5) + " normal     hostF       " +
                                        pad(hosts, 11) + " myjob      " + pad(submitText(), 13) + " " +
                                        pad(c.text, 13) + "\n")
            << c.aps << " " << c.factor;
    }
}

TEST(JobRows, PriorityDetailRow)
{
    // An element's id is kept whole, then cut to the column from the left.
    Rec el(((int64_t)12 << 32) | 1234567, 0x1);
    el.e.apsValue = 12.5f;
    EXPECT_EQ(rows({&el}, 0, kPrio2), "JOBID   APS      APS_DETAIL\n*67[12] 12.50    " + pad(" why ", 8) + "\n");
    // The detail only explains a value shown.
    Rec big(7, 0x1);
    // The record still carries the detail "why", but the value is out of range and prints as ">
    // max", so the detail column falls back to a dash.
    big.e.apsValue = 3e9f;
    EXPECT_EQ(rows({&big}, 0, kPrio2), "JOBID   APS      APS_DETAIL\n7       > max    " + pad(" - ", 8) + "\n");
    // A system APS priority is shown with its detail.
    Rec sys(8, 0x1);
    sys.e.apsValue = 12.5f;
    sys.e.apsSystemPriority = 1.5f;
    EXPECT_EQ(rows({&sys}, 0, kPrio2), "JOBID   APS      APS_DETAIL\n8       (1.50)   " + pad(" why ", 8) + "\n");
}

TEST(JobRows, ForwardAndPlanRows)
{
    std::string fwdHead = "JOBID   USER    STAT  QUEUE      EXEC_HOST   JOB_NAME   CLUSTER   FORWARD_TIME\n";
    // Neither a destination cluster nor a forward time is set. The cluster column is then nine
    // blanks and the time is empty, not a date made from 0.
    Rec never(61, 0x4);
    EXPECT_EQ(rows({&never}, kFwd), fwdHead + "61      u1      RUN   normal     hA          myjob      " +
                                        std::string(9, ' ') + " \n");
    Rec sent(62, 0x1);
    // The pointer is taken after the assignment, because assigning can move the string's
    // characters.
    sent.cluster = "remote";
    sent.e.dstCluster = sent.cluster.data();
    sent.e.fwdTime = 1700000000;
    EXPECT_EQ(rows({&sent}, kFwd),
              fwdHead + "62      u1      PEND  normal     " + std::string(11, ' ') + " myjob      remote    " +
                  submitText() + "\n");

    std::string planHead = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   "
                           "PLAN_START_TIME    PLAN_FINISH_TIME        \n";
    Rec none(71, 0x1);
    std::string lead = "71      u1      PEND  normal     hostF       " + std::string(11, ' ') + " myjob      " +
                       pad(submitText(), 13) + " ";
    // Without a plan both times are dashes. The finish text is padded to 13 characters, fewer than
    // its heading takes, so the row ends before the header does.
    std::string noPlan = lead + pad(" - ", 18) + " " + pad(" - ", 13) + "\n";
    EXPECT_EQ(rows({&none}, 0, kPlan2), planHead + noPlan);
    Rec open(71, 0x1);
    open.e.ext.futureAlloc.allocStartTime = 1700000000;
    // The largest 32-bit int as finish time prints as a dash, just like no finish time, while the
    // start is still shown as a date.
    open.e.ext.futureAlloc.allocFinishTime = 2147483647;
    EXPECT_EQ(rows({&open}, 0, kPlan2), planHead + lead + pad(submitText(), 18) + " " + pad(" - ", 13) + "\n");
    // With -W the forward time is the short date and the usage columns
    // follow the row.
    std::string wide = rows({&sent}, kFwd, 0, DISP_WIDE, 1);
    // rfind from position 0 tests for a prefix. The newline is taken off the header first, since
    // the usage headings continue the same line.
    EXPECT_EQ(wide.rfind(fwdHead.substr(0, fwdHead.size() - 1) + "  PROJ_NAME CPU_USED", 0), 0u) << wide;
    // In the wide form the pending job's host column holds a dash between blanks, where the plain
    // -fwd row above leaves it empty.
    EXPECT_NE(wide.find("\n62      u1      PEND  normal" + std::string(8, ' ') + "-" + std::string(8, ' ') + "myjob      remote    " +
                        std::string(Time2String(1700000000)) + std::string(12, ' ') + "000:00:00.00"),
              std::string::npos)
        << wide;
    // With -fwd too the header is the -fwd one and the row the plan's.
    EXPECT_EQ(rows({&none}, kFwd, kPlan2), fwdHead + noPlan);
}

TEST(JobRows, ArraySummaryRows)
{
    Rec arr(300, 0x4, "bigarray[1-1000]");
    arr.e.jType = 3;
    // The record's order differs from the row's, which runs NJOBS, PEND, DONE, RUN, EXIT, SSUSP,
    // USUSP, PSUSP. DONE, last in the record, is printed third, and PSUSP, third in the record, is
    // printed last.
    int counts[8] = {10, 2, 1, 3, 0, 0, 1, 3};   // total, PEND, PSUSP, RUN, SSUSP, USUSP, EXIT, DONE
    memcpy(arr.e.counter, counts, sizeof(counts));
    std::string counts8 = "     10    2    3    3    1     0     0     1\n";
    // The plain row cuts the name at its bracket, so bigarray[1-1000] shows as bigarray; the wide
    // row below keeps it whole.
    EXPECT_EQ(rows({&arr}, 0x1800), "JOBID    ARRAY_SPEC  OWNER   NJOBS PEND DONE  RUN EXIT SSUSP USUSP PSUSP\n"
                                    "300      bigarray       u1 " + counts8);
    std::string wide = rows({&arr}, 0x1800, 0, DISP_WIDE);
    EXPECT_EQ(wide.substr(wide.find('\n') + 1), "300      bigarray[1-1000] u1 " + counts8);
}

TEST(JobRows, VendrasilRows)
{
    Rec vl(42, 0x4, "averylongname");
    // The counts expected are those of the message with index 0, although it stands second in the
    // list. NTASKS is their sum, 3 + 2 + 10 + 1 = 16. The 13-letter name keeps its last nine
    // letters behind a star.
    vl.messages({{1, "Tasks: PEND=9 RUN=9 DONE=9 EXIT=9"}, {0, "Tasks: PEND=3 RUN=2 DONE=10 EXIT=1"}});
    EXPECT_EQ(rows({&vl}, kVl), "JOBID   OWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n"
                                "42      u1       *ylongname     16    3   10    2    1\n");
    int p, r, d, x;
    EXPECT_EQ(isVLJob(&vl.e, &p, &r, &d, &x), 1);
    // All four outputs have to be given: one null pointer makes the answer 0 for the very job that
    // was accepted just above.
    EXPECT_EQ(isVLJob(&vl.e, &p, &r, nullptr, &x), 0);
    // Zero counts, no counts or a refused text: not a Vendrasil job.
    for (const char *text : {"Tasks: PEND=0 RUN=0 DONE=0 EXIT=0", "hello", "Tasks: PEND=1"}) {
        Rec other(43, 0x4);
        other.messages({{0, text}});
        EXPECT_EQ(isVLJob(&other.e, &p, &r, &d, &x), 0) << text;
        // The header is printed even though the job is then left out, so the expected text is the
        // heading alone.
        EXPECT_EQ(rows({&other}, kVl), "JOBID   OWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n") << text;
    }
}

TEST(JobRows, VmrRows)
{
    Rec mr(77, 0x4);
    // One message describes three jobs, and each ID= starts a new one. For mr1 the map total is
    // 123456 + 2 + 3 = 123461 and the reduce total is 1.
    mr.messages({{0, "MRJobs: ID=mr1 MAPPEND=123456 MAPRUN=2 MAPDONE=3 REDUCEPEND=1 MAPPROGRESS=50% "
                     "REDUCEPROGRESS=10% ID=averyverylongid MAPDONE=1 ID=mr3"}});
    EXPECT_EQ(isVmrJob(&mr.e), 1);
    std::string out = rows({&mr}, 0, kMr2);
    std::string lead = "77      u1       myjob     ";
    std::vector<std::string> lines;
    // Takes the lines that end in a newline; text after the last newline would not be counted. One
    // header and three map-reduce jobs make four lines.
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "JOBID   OWNER    JOB_NAME   MR_JOBID   TOTAL(M/R) PEND(M/R) RUN(M/R) FINISHED(M/R) "
                        "PROGRESS(M/R)");
    // A map total of 123461 does not fit its five columns.
    EXPECT_EQ(lines[1], lead + " mr1       " + " 1234*/1   " + " 123*/1   " + "    2/0  " + "      3/0     " +
                            "    50%/10%")
        << out;
    // From the second map-reduce job on, the job's own columns are blank. The id averyverylongid
    // has 15 letters and keeps its last nine behind the star.
    EXPECT_EQ(lines[2].substr(0, lead.size() + 12), std::string(lead.size(), ' ') + " *erylongid ") << out;
    EXPECT_EQ(lines[3].substr(0, lead.size() + 5), std::string(lead.size(), ' ') + " mr3 ") << out;
    Rec plain(78, 0x4);
    plain.messages({{0, "Tasks: PEND=1 RUN=1 DONE=1 EXIT=1"}});
    EXPECT_EQ(isVmrJob(&plain.e), 0);
}

std::string groups(std::vector<Rec *> recs, int display = 0, bool longView = false)
{
    return printed([&] {
        // Both settings have to be in place before the first record is shown. Mode 2 is the one
        // that prints the Parent line; the test of mode 1 below therefore calls printed itself.
        zukMode_ = 2;
        unFormatSig = 1;
        for (Rec *r : recs) {
            if (longView)
                displayJgrpLong(&r->e);
            else
                displayJgrp(&r->e, display);
        }
    });
}

// Turns a Rec into a group record, using its cluster and host strings as storage for the group's
// name and parent path. The pointers are taken after the assignments so that they match the new
// texts.
void makeGroup(Rec &g, const char *name, const char *parent)
{
    g.e.jType = 2;
    g.cluster = name;
    g.host = parent;
    g.e.groupName = g.cluster.data();
    g.e.groupPath = g.host.data();
    // Three jobs, one pending and two running, in the record order used for the array counters
    // above.
    int counts[8] = {3, 1, 0, 2, 0, 0, 0, 0};
    memcpy(g.e.counter, counts, sizeof(counts));
}

TEST(JobGroups, RowsAndSectionBreaks)
{
    // The group's status is a plain number here: 1 shows as ACTIVE, 2 as HOLD, and 5, which has no
    // word, as UNKNOWN.
    Rec g1(0, 1), g2(0, 2), g3(0, 5);
    makeGroup(g1, "g1", "/");
    makeGroup(g2, "averylonggroup", "/");
    makeGroup(g3, "g3", "/");
    Rec j1(1, 0x4), j2(2, 0x4);
    // The two ordinary jobs print no row in this view; for both together one blank line is
    // expected after the group rows.
    j1.e.groupPath = j2.e.groupPath = (char *)"/";
    EXPECT_EQ(groups({&g1, &g2, &g3, &j1, &j2}),
              "Parent: /\n"
              "GROUP        STAT    OWNER NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n"
              "g1         ACTIVE       u1     3     1     0     2     0     0     0     0\n"
              "averylo*     HOLD       u1     3     1     0     2     0     0     0     0\n"
              "g3        UNKNOWN       u1     3     1     0     2     0     0     0     0\n"
              "\n");
    // The plain row cuts averylonggroup to its first seven letters and a star; the wide one shows
    // all of it.
    EXPECT_NE(groups({&g2}, DISP_WIDE).find("\naverylonggroup     HOLD       u1 "), std::string::npos);
    // Plain batch mode prints no parent line.
    EXPECT_EQ(printed([&] {
                  zukMode_ = 1;
                  displayJgrp(&g1.e, 0);
              }).rfind("GROUP ", 0),
              0u);
}

TEST(JobGroups, LongView)
{
    Rec top(0, 0), sub(0, 1);
    // The full name is the parent path joined to the group's name with a single slash: "/" and g1
    // give /g1, and /g1 and g2 give /g1/g2. Status 0 shows as INACTIVE. Because the parents
    // differ, each record opens its own Parent block.
    makeGroup(top, "g1", "/");
    makeGroup(sub, "g2", "/g1");
    sub.e.submit.timeEvent = (char *)"";
    sub.e.submit.dependCond = (char *)"done(5)";
    std::string out = groups({&top, &sub}, 0, true);
    std::string dashes(80, '-');
    EXPECT_EQ(out, "\nParent: /\n" + dashes + "\n\nGroup name</g1>, Owner<u1>, Status<INACTIVE>, Time Event<NULL>, "
                   "Dependency Condition<NULL>, \n Job counters:\n NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n"
                   "     3     1     0     2     0     0     0     0\n"
                   "\nParent: /g1\n" + dashes + "\n\nGroup name</g1/g2>, Owner<u1>, Status<ACTIVE>, Time Event<NULL>, "
                   "Dependency Condition<done(5)>, \n Job counters:\n NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n"
                   "     3     1     0     2     0     0     0     0\n")
        << out;
}

}  // namespace
