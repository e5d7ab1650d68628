// Provisioning-host and data staging lines: host names never compressed,
// the embedded start record (written whenever it is read), the
// state-selected fields of a staging step, the stage-in file list and the
// failures the readers name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::joined;
using evlines::readLine;
using evlines::writeLine;

namespace {

// Heap copies, since freeLogRec releases the array and its strings along with the record. The
// array has no end mark, so the caller must set the matching count itself.
char **names(std::initializer_list<const char *> list)
{
    char **out = (char **)calloc(list.size(), sizeof(char *));
    int i = 0;
    for (const char *n : list)
        out[i++] = strdup(n);
    return out;
}

// A std::string copy of the last reader message, so that the checks can search it with find.
std::string msg()
{
    return zukEventErrMsg;
}

TEST(EventJobProvHost, HostsAreNeverCompressedAndTheStartRecordRidesAlong)
{
    eventRec rec = blankRecord(EVENT_JOB_PROV_HOST);
    jobProvHostLog &p = rec.typeData.jobProvHostLog;
    p.jobId = 7;
    p.idx = 1;
    p.status = 3;
    // After job 7, idx 1 and status 3 come a host count of 0 and a start record flag of 0. With no
    // hosts neither names nor statuses are written.
    EXPECT_EQ(writeLine(&rec), "\"JOB_PROV_HOST\" \"10.108\" 1000 7 1 3 0 0\n");
    p.numHost = 2;
    // Two equal neighbours are what a compressed list would write as the single word "2*h".
    p.hosts = names({"h", "h"});
    p.hostStatusList = (int *)calloc(2, sizeof(int));
    p.hostStatusList[0] = 4;
    p.hostStatusList[1] = 5;
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    // The names come first as a block and then the statuses as a block, not in pairs. The last 0
    // says that no start record follows.
    EXPECT_EQ(writeLine(&rec), "\"JOB_PROV_HOST\" \"10.108\" 1000 7 1 3 2 \"h\" \"h\" 4 5 0\n");
    // The flags outlive this test, so they are put back before anything else is written.
    setExtensionFlags(0);

    // With the start record: its fields as the start line carries them.
    eventRec start;
    // Reading a start line is the short way to a start record with its fields filled.
    ASSERT_EQ(readLine("\"JOB_START\" \"10.108\" 1000 7 4 99 98 2.0 1 \"hA\" \"pre\" \"post\" 0 "
                       "\"g\" 1 \"\" 7 0 \"\" \"\" 0 \"\" 0 0 \"\" -1 5 0 0 0 0 0 0 0 0 0 0 0",
                       &start),
              0)
        << msg();
    std::string startLine = writeLine(&start);
    p.hasJobStartLog = 1;
    // A plain struct copy: the strings and lists now belong to rec too. Only rec is freed below;
    // freeing start as well would release them twice.
    p.jobStartLog = start.typeData.jobStartLog;
    std::string line = writeLine(&rec);
    // Cuts off type, version and time, so the rest begins with the blank before the job id and
    // ends with the line feed. That is just what must follow the flag 1.
    std::string body = startLine.substr(strlen("\"JOB_START\" \"10.108\" 1000"));
    EXPECT_EQ(line, "\"JOB_PROV_HOST\" \"10.108\" 1000 7 1 3 2 \"h\" \"h\" 4 5 1" + body);
    freeLogRec(&rec);

    // p refers into rec, so it shows the newly read values once rec is filled again.
    ASSERT_EQ(readLine(line, &rec), 0) << msg();
    EXPECT_EQ(joined(p.numHost, p.hosts), "h,h");
    EXPECT_EQ(p.hostStatusList[1], 5);
    EXPECT_STREQ(p.jobStartLog.execHosts[0], "hA");
    EXPECT_EQ(writeLine(&rec), line);
    freeLogRec(&rec);

    // Any hasJobStartLog but 0 has the reader take the start record: the
    // writer writes it along, so that the line reads back as it was.
    std::string four = line;
    // In " 4 5 1 " the flag is at index 5, after the two host statuses, so this changes the 1 to a
    // 4 and nothing else.
    four.replace(four.find(" 4 5 1 ") + 5, 1, "4");
    ASSERT_EQ(readLine(four, &rec), 0) << msg();
    EXPECT_STREQ(p.jobStartLog.execHosts[0], "hA");
    EXPECT_EQ(writeLine(&rec), four);
    freeLogRec(&rec);

    // A run "2*h" stays one name; a count of 0 or -1 reads no names.
    ASSERT_EQ(readLine("\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 1 \"2*h\" 4 0 junk", &rec), 0) << msg();
    // One name goes with one status, the 4. The 0 after it ends the record, and the word behind it
    // is left unread without a fault.
    EXPECT_EQ(joined(p.numHost, p.hosts), "2*h");
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 -1 0", &rec), 0) << msg();
    // The count is kept as read, not turned into 0, so code that walks the hosts must cope with a
    // negative count and a null list.
    EXPECT_EQ(p.numHost, -1);
    EXPECT_EQ(p.hosts, nullptr);
    freeLogRec(&rec);
}

TEST(EventJobProvHost, ReaderFailures)
{
    // hosts is the numHost that the failed read leaves behind. It counts the names really read:
    // with "b" cut off it is 1 although the line said 2, and it stays 2 when only the statuses are
    // short.
    struct {
        const char *line, *why;
        int hosts;
    } bad[] = {
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3", "offset[28:4]: jodId idx status numHost", 0},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 2 \"a\" \"b", "offset[40:1]: hosts[1]", 1},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 2 \"a\" \"b\" 4", "hostStatusList", 2},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 0", "hasJobStartLog", 0},
        // A count beyond the characters left is refused before allocating.
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 1000000000 \"a\"", "jodId idx status numHost", 0},
        // The start record's own literal, its column counted from the line's start.
        {"\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 0 1 7 x", "offset[38:2]: First 6 fields", 0},
    };
    for (const auto &b : bad) {
        eventRec rec;
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT) << b.line;
        // The columns count from 1. The job id starts at column 28, so offset[28:4] names the
        // fourth word from there, the missing host count.
        EXPECT_NE(msg().find(b.why), std::string::npos) << b.line << ": " << msg();
        EXPECT_EQ(rec.typeData.jobProvHostLog.numHost, b.hosts) << b.line;
        // A failed read must still leave a record that can be released, so each round frees it.
        freeLogRec(&rec);
    }
    evlines::readAndCopyUnderEachFailure("\"JOB_PROV_HOST\" \"10.108\" 1 7 1 3 2 \"a\" \"b\" 4 5 0");
}

TEST(EventJobDataStage, StateSelectsTheFields)
{
    eventRec rec = blankRecord(EVENT_JOB_DATA_STAGE);
    jobDataStageLog &d = rec.typeData.jobDataStageLog;
    d.jobId = 9;
    d.idx = 0;
    d.id = 2;
    d.flags = 1;
    d.state = 1;
    d.stageJobId = 5000000000LL;
    d.exitStatus = -1;
    // State 1 takes the shortest form: job, idx, id, flags and state, then the stage job's id, its
    // exit status and the exit status. The id 5000000000 needs more than 32 bits.
    EXPECT_EQ(writeLine(&rec), "\"JOB_DATA_STAGE\" \"10.108\" 1000 9 0 2 1 1 5000000000 0 -1\n");
    d.state = 3;
    // State 3 adds the number of stage-in files at the end, written even when it is 0.
    EXPECT_EQ(writeLine(&rec), "\"JOB_DATA_STAGE\" \"10.108\" 1000 9 0 2 1 3 5000000000 0 -1 0\n");
    d.state = 2;
    d.nHosts = 2;
    d.hosts = names({"a", "a"});
    d.userName = strdup("u");
    d.size = 5000000000LL;
    d.stageInCmd = strdup("in");
    d.stageOutCmd = strdup("out");
    // State 2 puts its own fields before the stage job's id: hosts, user, minimum size, size and
    // the two commands. Here 0 is the minimum and 5000000000 the size. The three closing numbers
    // are the same as in the other states.
    EXPECT_EQ(writeLine(&rec), "\"JOB_DATA_STAGE\" \"10.108\" 1000 9 0 2 1 2 2 \"a\" \"a\" \"u\" 0 "
                               "5000000000 \"in\" \"out\" 5000000000 0 -1\n");
    free(d.stageOutCmd);
    // Cleared because freeLogRec below would otherwise free the string a second time. The null
    // also makes the writer refuse the line, as state 2 needs both commands.
    d.stageOutCmd = nullptr;
    EXPECT_EQ(writeLine(&rec), "(failed)");
    freeLogRec(&rec);

    // State 1 reads nothing more; state 2 with no hosts goes on with the user.
    ASSERT_EQ(readLine("\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 1 7 0 0 3 \"x\"", &rec), 0) << msg();
    // The line goes on with 3 "x", which state 1 leaves unread: no user and no files come of it.
    EXPECT_EQ(d.userName, nullptr);
    EXPECT_EQ(d.nStinFile, 0);
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 2 0 \"u\" 1 2 \"i\" \"o\" 7 0 0", &rec),
              0)
        << msg();
    EXPECT_STREQ(d.userName, "u");
    EXPECT_STREQ(d.stageOutCmd, "o");
    freeLogRec(&rec);
    // State 3 without a count, or with a word there: no files, no fault.
    for (const char *line : {"\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 3 7 0 0",
                             "\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 3 7 0 0 x"}) {
        ASSERT_EQ(readLine(line, &rec), 0) << msg();
        EXPECT_EQ(d.nStinFile, 0);
        freeLogRec(&rec);
    }
    // Each file is options, host, name, hash, size and modification time. The text ends in a line
    // feed because it is compared as it stands with what the writer gives back.
    std::string files = "\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 3 7 0 0 2 1 \"h\" \"n\" \"x\" "
                        "5000000000 12 2 \"h2\" \"n2\" \"x2\" 3 4\n";
    ASSERT_EQ(readLine(files, &rec), 0) << msg();
    ASSERT_EQ(d.nStinFile, 2);
    EXPECT_EQ(d.stinFile[0].size, 5000000000ULL);
    EXPECT_STREQ(d.stinFile[1].hash, "x2");
    EXPECT_EQ(writeLine(&rec), files);
    freeLogRec(&rec);
}

TEST(EventJobDataStage, ReaderFailures)
{
    // Ends right before the file count, so a tail begins with the number of files.
    const std::string head = "\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 3 7 0 0 ";
    // files is the nStinFile left after the failure. Unlike the host count it does not drop to the
    // entries completed: a fault in the second of two files leaves 2. A single file cut short
    // leaves 0.
    struct {
        std::string line;
        const char *why;
        int files;
    } bad[] = {
        {"\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1", "First 5 fields: jobId idx id flags state", 0},
        {head + "1 1 \"h\" \"n\" \"x\" 5", "stinFile[0].size stinFile[0].modifyTime", 0},
        {head + "2 1 \"h\" \"n\" \"x\" 5 6 1 \"h2", "stinFile[1].host", 2},
        {head + "2 1 \"h\" \"n\" \"x\" 5 6 x", "options stinFile[1].options", 2},
        {"\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 2 1 \"h\" \"u\" 1", "minSize size", 0},
        {"\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 2 1 \"h\" \"u\" 1 2 \"i\"", "stageOutCmd", 0},
        {"\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 4 7 0", "stageJobExitStatus exitStatus", 0},
        {head + "100000 1", "nStinFile", 0},
    };
    for (const auto &b : bad) {
        eventRec rec;
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT) << b.line;
        EXPECT_NE(msg().find(b.why), std::string::npos) << b.line << ": " << msg();
        EXPECT_EQ(rec.typeData.jobDataStageLog.nStinFile, b.files) << b.line;
        freeLogRec(&rec);
    }
    // The joined string is a temporary that lives until the call returns, so passing its c_str()
    // is fine here.
    evlines::readAndCopyUnderEachFailure((head + "2 1 \"h\" \"n\" \"x\" 5 6 2 \"h2\" \"n2\" \"x2\" 3 4").c_str());
    evlines::readAndCopyUnderEachFailure(
        "\"JOB_DATA_STAGE\" \"10.108\" 1 9 0 2 1 2 1 \"2*h\" \"u\" 1 2 \"i\" \"o\" 7 0 0");
}

// Lines of every gate version of these records from the Python writer of
// the layouts, read and written back.
TEST(EventProvisionOracle, LinesOfEachGateVersionReadAndWrittenBack)
{
    // Both counts are filled by the call: the lines read, and those written back unchanged. The
    // second floor is lower because not every line has to come back the same.
    int rows, same;
    evlines::oracleRoundTrips("stage_oracle.py 52", &rows, &same);
    // Floors rather than exact numbers: lines may be added freely, but a run that yields few or
    // none cannot pass unnoticed.
    EXPECT_GE(rows, 172);
    EXPECT_GE(same, 100);
}

}  // namespace

namespace {

// The start record's fields without type, version and time. It begins with a blank, so it can be
// joined directly to a flag of 1.
const char startBody[] = " 7 4 99 98 2.0 1 \"hA\" \"pre\" \"post\" 0 \"g\" 1 \"\" 7 0 \"\" \"\" 0 \"\" 0 "
                         "0 \"\" -1 5 0 0 0 0 0 0 0 0 0 0 0";

TEST(EventJobProvision, StartCarriesTheStartRecordThenTheMigrationHost)
{
    eventRec rec;
    // 0x80 with the start record: the host is the line's last field.
    std::string line = std::string("\"JOB_PROVISION_START\" \"10.108\" 5 7 1 \"r1\" 128 1") + startBody +
                       " \"mig\"";
    // 128 is the 0x80 bit that announces a migration host, and the 1 after it announces the start
    // record. The host can be found only once the whole start record has been read.
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    jobProvisionStartLog &s = rec.typeData.jobProvisionStartLog;
    EXPECT_STREQ(s.provision_reqid, "r1");
    EXPECT_STREQ(s.startLog.execHosts[0], "hA");
    EXPECT_STREQ(s.liveMigrateHost, "mig");
    // The written line becomes the reference: it is read and written once more and must not
    // change. The check therefore does not depend on how the input spelled its numbers, such as
    // 2.0.
    std::string written = writeLine(&rec);
    freeLogRec(&rec);
    ASSERT_EQ(readLine(written, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(writeLine(&rec), written);
    free(rec.typeData.jobProvisionStartLog.liveMigrateHost);
    // The 0x80 bit is still set, so a record without the host contradicts itself and the writer
    // refuses it. Clearing the pointer also keeps freeLogRec from freeing it again.
    rec.typeData.jobProvisionStartLog.liveMigrateHost = nullptr;
    EXPECT_EQ(writeLine(&rec), "(failed)");
    freeLogRec(&rec);

    // Before 9.1 the host is not read; without the start record nothing of it.
    ASSERT_EQ(readLine("\"JOB_PROVISION_START\" \"9.0\" 5 7 1 \"r1\" 128 0 \"mig\"", &rec), 0);
    // Bit 128 is set and "mig" is in the line, yet at version 9.0 the word is skipped without a
    // fault. The same fields at 9.1 fill it in.
    EXPECT_EQ(rec.typeData.jobProvisionStartLog.liveMigrateHost, nullptr);
    EXPECT_EQ(rec.typeData.jobProvisionStartLog.startLog.execHosts, nullptr);
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_PROVISION_START\" \"9.1\" 5 7 1 \"r1\" 128 0 \"mig\"", &rec), 0);
    EXPECT_STREQ(rec.typeData.jobProvisionStartLog.liveMigrateHost, "mig");
    // The line goes out in the version it was read with, 9.1, and so keeps the host.
    EXPECT_EQ(writeLine(&rec), "\"JOB_PROVISION_START\" \"9.1\" 5 7 1 \"r1\" 128 0 \"mig\"\n");
    freeLogRec(&rec);

    // Cases for both record types. A fault inside the start record is reported under that record's
    // own text, "First 6 fields". With flags 128 and both host counts 0, the missing last word is
    // the migration host.
    struct {
        const char *line, *why;
    } bad[] = {
        {"\"JOB_PROVISION_START\" \"10.108\" 5 7", "jodId idx"},
        {"\"JOB_PROVISION_START\" \"10.108\" 5 7 1 \"r1\" 128", "provisionFlags, hasJobStartLog"},
        {"\"JOB_PROVISION_START\" \"10.108\" 5 7 1 \"r1\" 0 1 7 x", "First 6 fields"},
        {"\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 128 2", "provisionFlags, state, numExecHosts"},
        {"\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 0 2 2 \"a\"", "execHosts[1]"},
        {"\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 0 2 0 x", "numHosts"},
        {"\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 128 2 0 0", "liveMigrateHost"},
    };
    for (const auto &b : bad) {
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_NE(std::string(zukEventErrMsg).find(b.why), std::string::npos) << zukEventErrMsg;
        // rec is used again in the next round, so whatever the failed read had allocated is
        // released here first.
        freeLogRec(&rec);
    }
}

// Here a run is expanded, unlike in JOB_PROV_HOST, where "2*h" stays one name.
TEST(EventJobProvision, EndExpandsItsHostListsAndThePublicEntryPointsAgree)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 128 3 1 \"2*a\" 2 \"b\" \"c\" \"m\"",
                       &rec),
              0)
        << zukEventErrMsg;
    jobProvisionEndLog &e = rec.typeData.jobProvisionEndLog;
    // The line counts one word, "2*a", but numExecHosts becomes 2 to match the names in the list.
    // The writer then gives 2 "a" "a", so such a line does not come back as it was read.
    EXPECT_EQ(joined(e.numExecHosts, e.execHosts), "a,a");
    EXPECT_EQ(joined(e.numHosts, e.hosts), "b,c");
    EXPECT_STREQ(e.liveMigrateHost, "m");
    EXPECT_EQ(writeLine(&rec),
              "\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 128 3 2 \"a\" \"a\" 2 \"b\" \"c\" \"m\"\n");

    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    // The public writer gives only the part after the time, from the blank before the job id to
    // the line feed, and the public reader takes that same text.
    EXPECT_EQ(zuk_writeJobProvisionEnd(fp, &e), 0);
    fclose(fp);
    EXPECT_EQ(std::string(buf, len), " 7 1 \"r1\" 128 3 2 \"a\" \"a\" 2 \"b\" \"c\" \"m\"\n");
    jobProvisionEndLog again{};
    EXPECT_EQ(zuk_readJobProvisionEnd(buf, &again), 0);
    EXPECT_EQ(joined(again.numHosts, again.hosts), "b,c");
    // The text can go now, but the strings and lists in again are still held and are released
    // through holder below.
    free(buf);
    // freeLogRec works on whole records, so the log is put into a blank record of the matching
    // type to be released.
    eventRec holder = blankRecord(EVENT_JOB_PROVISION_END);
    holder.typeData.jobProvisionEndLog = again;
    freeLogRec(&holder);
    freeLogRec(&rec);

    ASSERT_EQ(readLine("\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 0 3 0 0", &rec), 0);
    // With no hosts the list stays null rather than becoming an empty array. Flags of 0 also let
    // the line end without a migration host.
    EXPECT_EQ(rec.typeData.jobProvisionEndLog.execHosts, nullptr);
    freeLogRec(&rec);
    evlines::readAndCopyUnderEachFailure(
        (std::string("\"JOB_PROVISION_START\" \"10.108\" 5 7 1 \"r1\" 128 1") + startBody + " \"mig\"").c_str());
    evlines::readAndCopyUnderEachFailure(
        "\"JOB_PROVISION_END\" \"10.108\" 5 7 1 \"r1\" 128 3 1 \"2*a\" 2 \"b\" \"c\" \"m\"");
}

}  // namespace
