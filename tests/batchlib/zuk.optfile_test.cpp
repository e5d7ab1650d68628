#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_support.h"
#include "zuk.h"

namespace {

struct Record {
    struct submit rec;
    char buf[ZUK_OPT_MSG_LEN] = "";
    char *msg = buf;
    Record()
    {
        memset(&rec, 0, sizeof(rec));
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            rec.rLimits[i] = rec.rLimits64[i] = -1;
    }
    ~Record()
    {
        free(rec.resReq);
        freeSubmitExt(&rec.submitExt);
    }
};

TEST(OptFile, OptionLinesAreJoinedAndApplied)
{
    testsupport::TempDir dir;
    std::string f = dir.write("job", "#!/bin/sh\n#MIRT -q a\n  # MIRT  -n 2 # two\necho hi\n#MIRTX -J no\n");
    Record r;
    ASSERT_EQ(parseOptFile_(f.c_str(), &r.rec, &r.msg), &r.rec) << r.buf;
    EXPECT_STREQ(r.rec.queue, "a");
    EXPECT_EQ(r.rec.numProcessors, 2);
    EXPECT_EQ(r.rec.jobName, nullptr);

    std::string joined = dir.write("joined", "#MIRT -q a\n#MIRT-n 2\n");
    Record j;
    ASSERT_EQ(parseOptFile_(joined.c_str(), &j.rec, &j.msg), &j.rec);
    EXPECT_STREQ(j.rec.queue, "a-n");
    EXPECT_EQ(j.rec.numProcessors, 0);

    std::string none = dir.write("none", "echo nothing\n");
    Record n;
    EXPECT_EQ(parseOptFile_(none.c_str(), &n.rec, &n.msg), &n.rec);
    EXPECT_EQ(n.rec.options, 0);
}

TEST(OptFile, CallersOptionsWinAndQuotedWords)
{
    testsupport::TempDir dir;
    std::string f = dir.write("job", "#MIRT -q night -J \"big job\" -P 'x y'\n");
    Record r;
    static char mine[] = "mine";
    r.rec.queue = mine;
    r.rec.options = SUB_QUEUE;
    ASSERT_EQ(parseOptFile_(f.c_str(), &r.rec, &r.msg), &r.rec);
    EXPECT_STREQ(r.rec.queue, "mine");
    EXPECT_STREQ(r.rec.jobName, "big job");
    EXPECT_STREQ(r.rec.projectName, "x y");
}

TEST(OptFile, Failures)
{
    testsupport::TempDir dir;
    Record missing;
    std::string path = dir.file("absent");
    EXPECT_EQ(parseOptFile_(path.c_str(), &missing.rec, &missing.msg), nullptr);
    EXPECT_EQ(std::string(missing.buf), "parseOptFile_: access(" + path + ") failed.");

    // Option text past its limit is refused whole.
    std::string longLine = "#MIRT -J " + std::string(ZUK_OPTLINE_MAX, 'j') + "\n";
    std::string big = dir.write("big", longLine);
    Record tooLong;
    EXPECT_EQ(parseOptFile_(big.c_str(), &tooLong.rec, &tooLong.msg), nullptr);
    EXPECT_EQ(tooLong.rec.jobName, nullptr);

    // An option the file's list does not know fails in the scanner.
    std::string bad = dir.write("bad", "#MIRT -Z x\n");
    Record unknown;
    EXPECT_EQ(parseOptFile_(bad.c_str(), &unknown.rec, &unknown.msg), nullptr);
    EXPECT_STREQ(unknown.buf, "mirt: illegal option -- Z\n");
}

TEST(OptFile, FileUnreadableByTheRealUserGivesNull)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a set-user-id caller";
    testsupport::TempDir dir;
    std::string f = dir.write("secret", "#MIRT -q a\n");
    ASSERT_EQ(chmod(f.c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // A set-user-id process: real user nobody, effective root.
    testsupport::expectInChild([&] {
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        Record r;
        EXPECT_EQ(parseOptFile_(f.c_str(), &r.rec, &r.msg), nullptr);
        EXPECT_EQ(r.rec.queue, nullptr);
    });
}

TEST(OptFile, LineSplitter)
{
    int argc = 0;
    char **argv = nullptr;
    ASSERT_EQ(parseLine_("#MIRT -J 'a b' -q x # rest", &argc, &argv, nullptr), 0);
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(argv[0], "mirt");
    EXPECT_STREQ(argv[2], "a b");
    EXPECT_STREQ(argv[4], "x");
    EXPECT_EQ(argv[5], nullptr);
    EXPECT_EQ(parseLine_("# not options", &argc, &argv, nullptr), -1);
    EXPECT_EQ(parseLine_("", &argc, &argv, nullptr), -1);
    std::string many = "#MIRT";
    for (int i = 0; i < 100; i++)
        many += " -x";
    ASSERT_EQ(parseLine_(many.c_str(), &argc, &argv, nullptr), 0);
    EXPECT_EQ(argc, 101);
}

} // namespace
