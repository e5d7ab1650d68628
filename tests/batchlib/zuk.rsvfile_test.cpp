/*
 * Checks the text form of reservation entries and the two files that hold them, the table and the
 * id counters beside it. The first tests turn entries into records with RsvEnt_ToString and back
 * with RsvEnt_newByString, and compare the bytes of a second writing with the first. They also
 * cover older versions, damaged records and the longest tokens the reader takes. The later tests
 * work on the files themselves: their contents, restoring from them, and what remains when the
 * disk is full or the writer is killed in the middle of a write.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kill_writer.h"
#include "rsv_fixture.h"

namespace {

using rsvtest::RsvTable;

// An entry with every field the record keeps.
struct RsvEnt *fullEntry()
{
    // The window runs from 10:00 to 12:00 on day 1, which is where the 7200 seconds checked after
    // reading come from; the record itself does not store the duration.
    struct RsvEnt *ent = RsvEnt_new(RSV_OPT_USER | RSV_OPT_RECUR, NULL, "1:10:0-1:12:0");
    ent->rsvReqTime = 1700000000;
    ent->uid = 501;
    ent->rsvId = strdup("alice#4");
    snprintf(ent->creator, sizeof ent->creator, "alice");
    ent->description = strdup("say \"hi\" twice");
    ent->rsvUnit = strdup("slot");
    ent->activeTime = 1700000300;
    // The names are given out of order on purpose: the record lists them as "alice zed", and alice
    // becomes the entry's name.
    RsvEnt_setUser(NULL, "zed alice", NULL, ent);
    ent->numAlloc = 2;
    ent->alloc = (struct ResAlloc *)calloc(2, sizeof(struct ResAlloc));
    // The names are heap copies because the entry is later torn down by RsvEnt_destroy.
    ent->alloc[0] = {strdup("A"), 3, 0, 0};
    ent->alloc[1] = {strdup("B"), 1, 0, 0};
    addDurationToDisabledList(ent, createRsvDisableDuration("2030:3:5-2030:3:7", 0));
    RsvKv_add_(ent->keyValues, "queues", "q1 q2");
    RsvKv_add_(ent->keyValues, "pre", "/bin/echo \"x\"");
    return ent;
}

// A mount namespace of our own; without root, inside a user namespace.
bool privateMounts()
{
    // Enough when the process has the privilege; otherwise a new user namespace supplies it.
    if (unshare(CLONE_NEWNS) == 0)
        return true;
    // The ids must be read before unshare, since inside a new user namespace they show as unmapped
    // until the maps below are written.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // The kernel lets an unprivileged process write gid_map only after setgroups has been denied,
    // so this line must stay ahead of it.
    testsupport::writeFile("/proc/self/setgroups", "deny");
    // Maps one id: with uid 1000 the text is "0 1000 1", so id 0 inside stands for 1000 outside.
    testsupport::writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    testsupport::writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    return true;
}

// RsvEnt_destroy gives up what the entry holds but not the struct, so the struct is freed
// separately afterwards.
void release(struct RsvEnt *ent)
{
    RsvEnt_destroy(ent);
    free(ent);
}

TEST_F(RsvTable, RecordsRoundTrip)
{
    struct RsvEnt *ent = fullEntry();
    char *text = RsvEnt_ToString(ent);
    ASSERT_NE(text, nullptr);
    // The options 9 are RSV_OPT_USER (1) plus RSV_OPT_RECUR (8). The 2 after the window counts the
    // name and count pairs that follow the uid 501. After the description, 1 counts the disabled
    // ranges, and each end is written as month day, weekday, month from zero and year: "5 2 2
    // 2030" is Tuesday, 5 March 2030. Quotes inside a quoted token are doubled.
    EXPECT_EQ(std::string(text),
              "10.108 1700000000 9 alice#4 alice 1:10:0-1:12:0 2 501 A 3 B 1 alice \"say \"\"hi\"\" twice\" 1 5 2 2 "
              "2030 7 4 2 2030 1700000300 \"slot\" \"alice zed\" 2 queues \"q1 q2\" pre \"/bin/echo \"\"x\"\"\"");
    struct RsvEnt *back = RsvEnt_newByString(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rsvReqTime, ent->rsvReqTime);
    EXPECT_EQ(back->options, ent->options);
    EXPECT_EQ(back->uid, 501);
    EXPECT_STREQ(back->rsvId, "alice#4");
    EXPECT_STREQ(back->name, "alice");
    ASSERT_EQ(back->numUsers, 2);
    EXPECT_STREQ(back->users[1], "zed");
    EXPECT_STREQ(back->timeWindow, "1:10:0-1:12:0");
    EXPECT_EQ(back->duration, 7200);
    ASSERT_EQ(back->numAlloc, 2);
    EXPECT_STREQ(back->alloc[1].resName, "B");
    EXPECT_EQ(back->alloc[0].count, 3);
    EXPECT_STREQ(back->creator, "alice");
    EXPECT_STREQ(back->description, "say \"hi\" twice");
    ASSERT_NE(back->disabledDurations, nullptr);
    EXPECT_EQ(back->disabledDurations->numEnts, 1);
    EXPECT_EQ(back->activeTime, 1700000300);
    EXPECT_STREQ(back->rsvUnit, "slot");
    EXPECT_STREQ(RsvKv_get_(back->keyValues, "pre"), "/bin/echo \"x\"");
    // Writing the entry that was read must give the same bytes, which also covers fields not
    // compared one by one above.
    char *again = RsvEnt_ToString(back);
    EXPECT_STREQ(again, text);

    // A reader nobody here wrote agrees on the tokens.
    std::string script = dir.write("read.py",
                                   "import sys, re\n"
                                   "line = open(sys.argv[1]).read()\n"
                                   "toks = re.findall(r'\"((?:[^\"]|\"\")*)\"|(\\S+)', line)\n"
                                   "vals = [q.replace('\"\"', '\"') if q or p == '' else p for q, p in toks]\n"
                                   "print(vals[3], vals[13], vals[24], vals[25], vals[-1], sep='|')\n");
    std::string rec = dir.write("rec.txt", text);
    int status = 0;
    // Tokens count from zero: 3 is the id, 13 the description, 24 the rsvUnit and 25 the user
    // list. The positions depend on this entry, because its two allocations take four tokens and
    // its disabled range takes eight.
    std::string got = testsupport::run("python3 " + script + " " + rec, &status);
    EXPECT_EQ(got, "alice#4|say \"hi\" twice|slot|alice zed|/bin/echo \"x\"\n");
    free(text);
    free(again);
    release(back);
    release(ent);
}

// Every token the writer gives "-" for an empty text reads back empty, so
// that write, read, write gives the same record.
TEST_F(RsvTable, DashTokensReadBackEmpty)
{
    // Mixes null and empty texts, as the name and one resource name are null while the id, the
    // window and the other resource name are "".
    struct RsvEnt *ent = RsvEnt_new(RSV_OPT_USER, NULL, "");
    ent->rsvReqTime = 1700000000;
    ent->uid = 7;
    ent->rsvId = strdup("");
    ent->numAlloc = 2;
    ent->alloc = (struct ResAlloc *)calloc(2, sizeof(struct ResAlloc));
    ent->alloc[0] = {strdup(""), 4, 0, 0};
    ent->alloc[1] = {NULL, 1, 0, 0};
    RsvKv_add_(ent->keyValues, "", "v");
    char *text = RsvEnt_ToString(ent);
    ASSERT_NE(text, nullptr);
    // Bare tokens need the dash, since an empty one would vanish between blanks and shift the
    // tokens after it. Quoted tokens can show emptiness as "" and so get no dash.
    EXPECT_STREQ(text, "10.108 1700000000 1 - - - 2 7 - 4 - 1 - \"\" 0 0 \"\" \"\" 1 - \"v\"");
    struct RsvEnt *back = RsvEnt_newByString(text);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->rsvId, "");
    // The name comes back as null, unlike a null resource name, which comes back as "".
    EXPECT_EQ(back->name, nullptr);
    EXPECT_STREQ(back->timeWindow, "");
    ASSERT_EQ(back->numAlloc, 2);
    EXPECT_STREQ(back->alloc[0].resName, "");
    EXPECT_STREQ(back->alloc[1].resName, "");
    EXPECT_STREQ(back->creator, "");
    ASSERT_EQ(back->keyValues->num, 1);
    EXPECT_STREQ(back->keyValues->param[0].key, "");
    EXPECT_STREQ(back->keyValues->param[0].value, "v");
    char *again = RsvEnt_ToString(back);
    EXPECT_STREQ(again, text);
    free(text);
    free(again);
    release(back);
    release(ent);
}

TEST_F(RsvTable, OlderAndDamagedRecords)
{
    // The version at the front decides which tokens are expected. The 5.0 record has no uid and no
    // creator, so they read as 0 and "". The uid appears in the 9.12 record, and the 10.108
    // records add a unit, a user list and counted key and value pairs. A record is refused when a
    // count promises more than follows, as with two allocations and only "A 2" given.
    struct Case {
        const char *record;
        bool read;
        int uid;
        const char *creator;
        const char *unit;
    } cases[] = {
        {"5.0 1 1 bob#1 bob 100-200 1 A 2", true, 0, "", ""},
        {"9.12 1 1 bob#1 bob 100-200 1 7 A 2 carl \"\" 0 0", true, 7, "carl", ""},
        {"9.13 1 1 bob#1 bob 100-200 1 7 A 2 carl \"\" 0 0", true, 7, "carl", ""},   // missing unit
        {"9.13 1 1 bob#1 bob 100-200 1 7 A 2 carl \"\" 0", false, 0, "", ""},        // no active time
        {"10.108 1 1 bob#1 bob 100-200 0 7 carl \"\" 0 0 \"host\" \"bob\"", true, 7, "carl", "host"},
        {"10.108 1 1 bob#1 bob - 0 7 carl \"\" 0 0 \"\" \"bob\" 1 queues", false, 0, "", ""},
        {"10.108 1 1", false, 0, "", ""},
        {"10.108 1 1 bob#1 bob 100-200 2 7 A 2", false, 0, "", ""},
        {"10.108 1 1 bob#1 bob 100-200 0 7 0123456789012345678901234567890123456789 \"\"", false, 0, "", ""},
    };
    for (const Case &c : cases) {
        struct RsvEnt *ent = RsvEnt_newByString(c.record);
        EXPECT_EQ(ent != NULL, c.read) << c.record;
        if (ent == NULL)
            continue;
        EXPECT_EQ(ent->uid, c.uid) << c.record;
        EXPECT_STREQ(ent->creator, c.creator) << c.record;
        EXPECT_STREQ(ent->rsvUnit != NULL ? ent->rsvUnit : "", c.unit) << c.record;
        // Older records carry no user list, so the single user must come from the name token.
        ASSERT_EQ(ent->numUsers, 1) << c.record;
        EXPECT_STREQ(ent->users[0], "bob");
        // An entry takes the current version once it is read, whatever its record said, so writing
        // it again upgrades it.
        EXPECT_STREQ(ent->version, "10.108");
        release(ent);
    }
    struct RsvEnt *empty = RsvEnt_newByString("10.108 1 8388609 bob#2 bob - 0 7 bob \"\" 0 0 \"\" \"bob\" 0");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->timeWindow, "");
    release(empty);
    // The window token is 202 characters long, well past the 79 that the reader takes.
    std::string huge = "10.108 1 1 bob#1 bob " + std::string(200, '1') + "-2 0 7";
    EXPECT_EQ(RsvEnt_newByString(huge.c_str()), nullptr);
}

// Host names as a daemon's lookup may give them: some official names the
// writer could not put back as one token that reads.
char *lookedUpName(const char *host)
{
    std::string h = host;
    // The three special names each break a different rule: 1024 characters is one over the
    // reader's limit, a blank would split the name into two tokens, and a lone dash would read
    // back as an empty name.
    if (h == "wide")
        return strdup(std::string(1024, 'w').c_str());
    if (h == "blank")
        return strdup("blank host");
    if (h == "dash")
        return strdup("-");
    return rsvtest::officialName(host);
}

// At each of the reader's bounds a record keeps its bytes when written
// again; one character more, or an entry that would be written past a
// bound, and it is refused as wrongly formatted.
TEST_F(RsvTable, RecordsAtAndPastTheReaderBounds)
{
    // Starts from the helpers in use, so that only the host lookup changes and the other callbacks
    // stay as they were.
    struct rsvMiscFuncs f = *Rsv_getHelperFuncs();
    f.officialName = lookedUpName;
    RsvMod_init(&f);
    // The defaults form a record that reads, with one host, uid 0, no disabled ranges, no unit and
    // no key values. A case changes one part, so a refusal can be put down to that part.
    struct Rec {
        std::string version = "10.108", id = "alice#1", first = "alice", window = "1700000000-1700003600",
                    host = "A", creator = "alice", users = "alice";
        std::string text() const
        {
            return version + " 1700000000 0 " + id + " " + first + " " + window + " 1 0 " + host + " 1 " + creator +
                   " \"\" 0 0 \"\" \"" + users + "\" 0";
        }
    };
    // The setters capture nothing, which is what lets them convert to the plain function pointer
    // taken here.
    auto with = [](void (*set)(Rec &, std::string), std::string value) {
        Rec r;
        set(r, value);
        return r;
    };
    auto version = [](Rec &r, std::string v) { r.version = v; };
    auto id = [](Rec &r, std::string v) { r.id = v; };
    // The first user stands in the record twice, as the name and at the head of the user list, so
    // both have to change together.
    auto first = [](Rec &r, std::string v) { r.first = r.users = v; };
    auto window = [](Rec &r, std::string v) { r.window = v; };
    auto host = [](Rec &r, std::string v) { r.host = v; };
    auto creator = [](Rec &r, std::string v) { r.creator = v; };
    auto users = [](Rec &r, std::string v) { r.users = v; };
    const std::string u1023(1023, 'u'), u1024(1024, 'u');
    // Cases come mostly in pairs around a limit: 6 characters of "10.108" plus 73 zeros make 79,
    // which is read, and one more zero makes 80, which is not. The last three hosts are short in
    // the record and fail only through the name that the lookup returns.
    struct Case {
        const char *what;
        Rec rec;
        bool read;
    } cases[] = {
        {"version 79", with(version, "10.108" + std::string(73, '0')), true},
        {"version 80", with(version, "10.108" + std::string(74, '0')), false},
        {"window 79", with(window, std::string(79, 'w')), true},
        {"window 80", with(window, std::string(80, 'w')), false},
        {"id 1023", with(id, std::string(1023, 'i')), true},
        {"id 1024", with(id, std::string(1024, 'i')), false},
        {"first user 1023", with(first, "a" + u1023.substr(1)), true},
        {"first user 1024", with(first, "a" + u1024.substr(1)), false},
        {"host 1023", with(host, std::string(1023, 'h')), true},
        {"host 1024", with(host, std::string(1024, 'h')), false},
        {"creator 39", with(creator, std::string(39, 'c')), true},
        {"creator 40", with(creator, std::string(40, 'c')), false},
        {"listed user 1023", with(users, "alice " + u1023), true},
        {"listed user 1024, not first", with(users, "alice " + u1024), false},
        {"listed user 1030 alone", with(users, std::string(1030, 'u')), false},
        {"official name 1024", with(host, "wide"), false},
        {"official name with a blank", with(host, "blank"), false},
        {"official name the empty token", with(host, "dash"), false},
    };
    for (const Case &c : cases) {
        std::string record = c.rec.text();
        // Made anew for each case, before the read, so the message found belongs to this record.
        testsupport::LogCapture log;
        struct RsvEnt *ent = RsvEnt_newByString(record.c_str());
        std::string logged = log.text();
        EXPECT_EQ(ent != NULL, c.read) << c.what;
        if (!c.read) {
            EXPECT_NE(logged.find("has the wrong format"), std::string::npos) << c.what << ": " << logged;
        }
        // A refused record arrives here with a null entry, so release() and RsvEnt_destroy must
        // accept null.
        if (ent == NULL || !c.read) {
            release(ent);
            continue;
        }
        Rec current = c.rec;
        // The writer puts the current version in place of the padded one, so the expected text has
        // to do the same.
        current.version = RSV_VERSION;
        char *once = RsvEnt_ToString(ent);
        EXPECT_EQ(std::string(once), current.text()) << c.what;
        struct RsvEnt *back = RsvEnt_newByString(once);
        ASSERT_NE(back, nullptr) << c.what;
        char *twice = RsvEnt_ToString(back);
        EXPECT_STREQ(twice, once) << c.what;
        free(once);
        free(twice);
        release(back);
        release(ent);
    }
}

TEST_F(RsvTable, TableAndIdFiles)
{
    EXPECT_EQ(std::string(tbl->idFile), dir.file("rsv.ids"));
    struct RsvTimeTbl *plain = RsvTimeTbl_new("/x.y/file");
    EXPECT_STREQ(plain->idFile, "/x.ids");   // what follows the last '.'
    RsvTimeTbl_destroy(plain);

    RsvId_setCur("alice#4");
    RsvId_setCur("system#12");
    RsvTimeTbl_logId(tbl);
    int status = 0;
    std::string od = testsupport::run("od -An -c " + dir.file("rsv.ids") + " | tr -s ' \\n' ' '", &status);
    // The file holds the version, the number of lines to come, and then a name with its last
    // number; system ids go under a dash. A blank byte prints as blanks, which tr squeezes, so the
    // expected text does not show how a name and its number are spaced.
    EXPECT_EQ(od, " 1 0 . 1 0 8 \\n 2 \\n a l i c e 4 \\n - 1 2 \\n ");

    // Drops the counters set above, so that the ids made below can only come from back.ids.
    RsvId_reset();
    dir.write("back.ids", "10.108\n3\n bob 7 \n alice\n - 3 \n");
    testsupport::LogCapture log;
    initRsvIdTbl(dir.file("back.ids").c_str());
    EXPECT_NE(log.text().find("failed to convert line 4 < alice>, skip the line"), std::string::npos) << log.text();
    struct addRsvRequest r;
    memset(&r, 0, sizeof r);
    r.options = RSV_OPT_USER;
    char *id = RsvId_new(tbl, &r, "bob");
    // The file gives the last number used, so 7 for bob leads to 8, and 3 under the dash leads to
    // system#4.
    EXPECT_STREQ(id, "bob#8");
    free(id);
    r.options = RSV_OPT_SYSTEM;
    id = RsvId_new(tbl, &r, NULL);
    EXPECT_STREQ(id, "system#4");
    free(id);
    // A counter file that does not exist must not bring the reader down; no result is checked.
    initRsvIdTbl(dir.file("none.ids").c_str());

    ASSERT_NE(add(RSV_OPT_USER, "alice", 2, oneTime(0, 3600)), nullptr);
    std::string table = testsupport::readFile(path);
    EXPECT_EQ(table.find("10.108 "), 0u);
    EXPECT_EQ(table.back(), '\n');
    // Restoring the file gives the same planner counts.
    struct RsvTimeTbl *other = RsvTimeTbl_new(NULL);
    // The table holds a single record, so cutting the final newline leaves the bare text that the
    // reader expects.
    struct RsvEnt *back = RsvEnt_newByString(table.substr(0, table.size() - 1).c_str());
    ASSERT_NE(back, nullptr);
    // From here the entry is left to the table: the test destroys other and does not release back
    // itself.
    RsvTimeTbl_restoreEntry(other, back);
    int max = 0;
    std::string w = back->timeWindow;
    ResPlannerList_map(RsvTimeTbl_getPlannerList(other, "A"), other, "A", w.c_str(), 0, ResPlannerEnt_getMaxRsv,
                       &max, 0, NULL);
    // The entry reserved 2 of A for the whole window, so the planner rebuilt from the file must
    // peak at 2.
    EXPECT_EQ(max, 2);
    RsvTimeTbl_destroy(other);
}

TEST_F(RsvTable, FullDiskLeavesBothFiles)
{
    // Leaving the mount namespace and swapping tbl would upset later tests, so the work is done in
    // a child process.
    testsupport::expectInChild([&] {
        // Marking the whole tree private keeps the tmpfs mounted below from spreading to the
        // namespace outside.
        if (!privateMounts() || mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) {
            fprintf(stderr, "no mount namespace here, not checked\n");
            return;
        }
        std::string small = dir.file("small");
        ASSERT_EQ(mkdir(small.c_str(), 0700), 0);
        ASSERT_EQ(mount("none", small.c_str(), "tmpfs", 0, "size=64k"), 0);
        struct RsvTimeTbl *t = RsvTimeTbl_new((small + "/rsv.dat").c_str());
        ASSERT_NE(add(RSV_OPT_USER, "alice", 1, oneTime(0, 3600)), nullptr);
        // The fixture's tbl is replaced so that the next add() writes to the small file system.
        RsvTimeTbl_destroy(tbl);
        tbl = t;
        ASSERT_NE(add(RSV_OPT_USER, "alice", 1, oneTime(0, 3600)), nullptr);
        std::string before = testsupport::readFile(small + "/rsv.dat");
        std::string ids = testsupport::readFile(small + "/rsv.ids");
        ASSERT_FALSE(before.empty());
        // Fill the file system, then make a change that rewrites both files.
        int fd = open((small + "/fill").c_str(), O_CREAT | O_WRONLY, 0600);
        std::string block(4096, 'x');
        // Ends when write() reports an error, which on a full tmpfs is ENOSPC; a short write only
        // leads to another try.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        std::string desc(60000, 'd');
        // The add must succeed in memory even though the files can no longer be rewritten.
        struct RsvEnt *e = add(RSV_OPT_USER, "bob", 1, oneTime(7200, 9000));
        ASSERT_NE(e, nullptr);
        free(e->description);
        e->description = strdup(desc.c_str());
        RsvTimeTbl_logStat(tbl);
        EXPECT_EQ(testsupport::readFile(small + "/rsv.dat"), before);
        EXPECT_EQ(testsupport::readFile(small + "/rsv.ids"), ids);
        // The exact listing shows that the failed writes left no temporary file behind.
        std::string left = testsupport::run("ls " + small, NULL);
        EXPECT_EQ(left, "fill\nrsv.dat\nrsv.ids\n");
    });
}

// A writer killed at any moment leaves each file old or new, whole, and at
// most one temporary of each, which the next writer removes once it is
// stale; the next writer always succeeds.
TEST_F(RsvTable, KilledWriterLeavesOldOrNewFiles)
{
    struct RsvEnt *e = add(RSV_OPT_USER, "alice", 1, oneTime(0, 3600));
    ASSERT_NE(e, nullptr);
    std::string tables[2], ids[2];
    // State i: a description long enough for several pages, counter 4 + i.
    auto state = [&](int i) {
        free(e->description);
        e->description = strdup(std::string(100000 + i * 50000, (char)('a' + i)).c_str());
        RsvId_setCur(i == 0 ? "alice#4" : "alice#5");
        RsvTimeTbl_logStat(tbl);
    };
    // Runs from 1 down to 0, recording the exact bytes of both files for each state and leaving
    // the entry in state 0.
    for (int i = 1; i >= 0; i--) {
        state(i);
        tables[i] = testsupport::readFile(path);
        ids[i] = testsupport::readFile(dir.file("rsv.ids"));
    }
    // If the two states gave equal files, the old-or-new checks below would prove nothing.
    ASSERT_NE(tables[0], tables[1]);
    ASSERT_NE(ids[0], ids[1]);
    killwriter::killRounds(
        100, std::chrono::milliseconds(3000), 10000,
        [&](int) {
            // Flips between states 1 and 0 without end, so the writer stops only by being killed.
            for (int i = 1;; i ^= 1)
                state(i);
        },
        [&](int round) {
            std::string table = testsupport::readFile(path), id = testsupport::readFile(dir.file("rsv.ids"));
            // The two files are judged separately, because a kill between their writes may leave
            // one new and the other old.
            ASSERT_TRUE(table == tables[0] || table == tables[1]) << "round " << round << ": " << table.size();
            ASSERT_TRUE(id == ids[0] || id == ids[1]) << "round " << round << ": " << id;
            std::vector<std::string> left[2] = {killwriter::namesWith(dir.path(), "rsv.dat.tmp"),
                                                killwriter::namesWith(dir.path(), "rsv.ids.tmp")};
            for (const auto &names : left) {
                ASSERT_LE(names.size(), 1u) << "round " << round;
                // Makes the leftovers old enough to count as stale, so the next write has to
                // remove them.
                killwriter::ageFiles(dir.path(), names);
            }
            // This write follows the kill directly and must bring both files to state 0, whatever
            // was left behind.
            state(0);
            EXPECT_EQ(testsupport::readFile(path), tables[0]) << "round " << round;
            EXPECT_EQ(testsupport::readFile(dir.file("rsv.ids")), ids[0]) << "round " << round;
            EXPECT_EQ(killwriter::namesWith(dir.path(), ".tmp").size(), 0u) << "round " << round;
        });
}

}  // namespace
