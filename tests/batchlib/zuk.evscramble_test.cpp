// Scrambled event lines: the chaining against an independent Python
// scrambler, the writer's line and its fallback to the plain line, and the
// reader of the header word.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include "event_lines.h"
#include "test_support.h"
#include "zuk.evscramble.h"
#include "zuk.evtype.h"
#include "zuk.h"

namespace {

using evlines::readLine;
using evlines::writeLine;

// The input goes through a file on standard input, so its quotes and other special characters do
// not meet the shell. The args do, and must stay plain words.
std::string oracle(const std::string &args, const std::string &input)
{
    testsupport::TempDir dir;
    std::string in = dir.write("in", input);
    return testsupport::run(std::string("python3 ") + TEST_DATA_DIR + "/events/scramble_oracle.py " + args +
                            " < " + in);
}

// Every text of characters 32 to 125.
std::string printable()
{
    // The range stops short of 126, the tilde, because the chaining cannot carry it; a line with
    // one is written plain, as tested further down.
    std::string text;
    for (int c = 32; c <= 125; c++)
        text += (char)c;
    return text + "\"JOB_FINISH\" \"10.108\" 1700000000 }x";
}

// A line of version 7.0. The tests set the record's version to 10.108 after reading it, so what
// they write is a line of the newer format.
const std::string finish70 =
    "\"JOB_FINISH\" \"7.0\" 1700000500 1234 500 0 2 1700000000 0 0 1700000100 \"ann\" \"normal\" \"\" \"\" "
    "\"\" \"hostA\" \"/home\" \"\" \"\" \"\" \"job\" 0 1 \"hostA\" 64 1.0 \"j\" \"sleep\" 1.500000 0.250000 "
    "11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \"m\" \"p\" 0 2 \"/bin/sh\" \"\" 0 10 20 \"\" \"\" \"\" \"\" 0 \"\" "
    "0 \"\" -1 \"\" \"\" \"\"";

std::string scrambledLine(eventRec *rec, int *rc)
{
    // The stream sets buf and len for good only when it is closed, so they are read after fclose.
    // The writer's result goes out through rc, which lets a caller check the text of a failed call
    // too.
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    *rc = zuk_puteventrec_encrypt(fp, rec);
    fclose(fp);
    std::string out(buf, len);
    free(buf);
    return out;
}

std::set<std::string> tmpWriterFiles()
{
    // Taken before and after a write, the two sets are compared, so files that were there already
    // do no harm. If /tmp cannot be opened the set is empty.
    std::set<std::string> names;
    DIR *d = opendir("/tmp");
    for (struct dirent *e; d != nullptr && (e = readdir(d)) != nullptr;)
        if (strncmp(e->d_name, "Gm", 2) == 0 || strcmp(e->d_name, ".tmp.events") == 0)
            names.insert(e->d_name);
    if (d != nullptr)
        closedir(d);
    return names;
}

}  // namespace

TEST(Scrambling, RestoresPrintableTextAndMatchesTheOracle)
{
    const int32_t keys[] = {0, 1, 93, 1700000000, -5, (int32_t)0x00800000, EVENT_HEADER_SCRAMBLE_KEY};
    std::string args = "enc";
    for (int32_t key : keys)
        args += " " + std::to_string(key);
    // The oracle prints one line for each key in the order of the arguments, so this loop must go
    // through the keys in the same order.
    std::istringstream expected(oracle(args, printable()));
    for (int32_t key : keys) {
        std::string want;
        std::getline(expected, want);
        std::string text = printable();
        ASSERT_EQ(encryptRecord(&text[0], key), 1);
        // Scrambled text holds no blank and no newline. The reader depends on this, since one
        // blank parts the header word from the body and the newline ends the line.
        for (char c : text)
            ASSERT_TRUE(c >= 33 && c <= 126) << key << " gives " << (int)c;
        EXPECT_EQ(text, want) << key;
        std::string shifted = printable();
        // Only the low 24 bits of the key count. The sum is made unsigned so that it wraps without
        // signed overflow: -5 becomes 16777211 and must give the same text.
        encryptRecord(&shifted[0], (int32_t)((uint32_t)key + (1u << 24)));
        EXPECT_EQ(shifted, text) << "keys 2^24 apart, " << key;
        ASSERT_EQ(decryptRecord(&text[0], key, (int)text.size()), 1);
        EXPECT_EQ(text, printable()) << key;
    }
    char empty[] = "";
    EXPECT_EQ(encryptRecord(empty, 1), -1);
    EXPECT_EQ(encryptRecord(nullptr, 1), -1);
    EXPECT_EQ(decryptRecord(nullptr, 1, 3), -1);
}

TEST(Scrambling, FinishRecordTravelsAsOneScrambledLine)
{
    eventRec rec;
    ASSERT_EQ(readLine(finish70, &rec), 0) << zukEventErrMsg;
    snprintf(rec.version, sizeof rec.version, "10.108");
    rec.eventTime = 1700000500;
    std::string plain = writeLine(&rec);
    std::set<std::string> before = tmpWriterFiles();
    int rc;
    std::string line = scrambledLine(&rec, &rc);
    EXPECT_EQ(tmpWriterFiles(), before) << "the writer leaves no file in /tmp";
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(zukerrno, 0);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    ASSERT_EQ(line[0], '_');
    size_t blank = line.find(' ');
    // The quoted version takes 8 characters, the blank 1 and the time 10, together 19, and "_"
    // stands before them at index 0. The blank inside the header is scrambled with it, so the line
    // keeps just one.
    EXPECT_EQ(blank, 20u) << "\"10.108\" and a ten-digit time fill the 19-character header";
    EXPECT_EQ(line.find(' ', blank + 1), std::string::npos);
    EXPECT_EQ(oracle("line " + std::to_string(EVENT_HEADER_SCRAMBLE_KEY), line), plain);
    ASSERT_NE(harvisdEventBuf, nullptr);
    EXPECT_EQ(std::string(harvisdEventBuf), plain.substr(0, plain.size() - 1));

    // decryptLine gets the address of the cursor and works on the text itself, hence a copy
    // without the newline. It fills in the type and time and leaves the cursor for
    // readEventRecord, so the two calls must come in this order.
    std::string copy = line.substr(0, line.size() - 1);
    char *cp = &copy[0];
    eventRec back{};
    ASSERT_EQ(decryptLine(&cp, &back), 1);
    EXPECT_STREQ(zukEventErrMsg, "JOB_FINISH");
    EXPECT_EQ(back.type, EVENT_JOB_FINISH);
    EXPECT_EQ(back.eventTime, 1700000500);
    // The result of readEventRecord is taken from zukerrno, which therefore has to be zero before
    // the call.
    zukerrno = 0;
    readEventRecord(cp, &back);
    ASSERT_EQ(zukerrno, 0) << zukEventErrMsg;
    EXPECT_EQ(writeLine(&back), plain);
    freeLogRec(&back);
    freeLogRec(&rec);
}

TEST(Scrambling, TextTheChainingCannotCarryIsWrittenPlain)
{
    // The tilde is 126, one above the last character that can be carried, and the second name has
    // bytes above 127.
    const char *names[] = {"a~b", "caf\xc3\xa9"};
    for (const char *name : names) {
        eventRec rec;
        ASSERT_EQ(readLine(finish70, &rec), 0);
        snprintf(rec.version, sizeof rec.version, "10.108");
        // The record owns its job name on the heap, so the old one is freed and the new one made
        // with strdup for freeLogRec to release.
        free(rec.typeData.jobFinishLog.jobName);
        rec.typeData.jobFinishLog.jobName = strdup(name);
        std::string plain = writeLine(&rec);
        int rc;
        EXPECT_EQ(scrambledLine(&rec, &rc), plain) << name;
        // Falling back to the plain line counts as success.
        EXPECT_EQ(rc, 0);
        eventRec back;
        ASSERT_EQ(readLine(plain, &back), 0);
        EXPECT_STREQ(back.typeData.jobFinishLog.jobName, name);
        freeLogRec(&back);
        // A version text too long for the header word: plain as well.
        snprintf(rec.version, sizeof rec.version, "10.10800001");
        EXPECT_EQ(scrambledLine(&rec, &rc), writeLine(&rec));
        freeLogRec(&rec);
    }
}

TEST(Scrambling, TypesOutsideTheListAreRefused)
{
    const int codes[] = {EVENT_ADRSV_FINISH, EVENT_JOB_PROVISION_START, 31, 0, 200};
    for (int code : codes) {
        eventRec rec = evlines::blankRecord(code);
        int rc;
        // A refused type writes nothing at all, not even the plain line.
        EXPECT_EQ(scrambledLine(&rec, &rc), "") << code;
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(zukerrno, ZUKE_UNKNOWN_EVENT);
    }
}

TEST(Scrambling, HeaderWordFaults)
{
    struct Case {
        std::string header;
        int err;
    } cases[] = {
        {"\"10.108\" 17000000001", ZUKE_EVENT_FORMAT},   // 21 characters with "_"
        {"10.108 1700000000", ZUKE_EVENT_FORMAT},        // no quoted version
        {"\"0\" 1700000000", ZUKE_EVENT_FORMAT},
        {"\"10.108\" x", ZUKE_EVENT_FORMAT},
    };
    for (const Case &c : cases) {
        std::string word = c.header;
        std::string rest = "\"JOB_FINISH\" 1";
        // The two parts are scrambled apart: the header under the fixed key, the body under the
        // event time that the header carries. The body is well formed here, so the refusal comes
        // from the header alone.
        encryptRecord(&word[0], EVENT_HEADER_SCRAMBLE_KEY);
        encryptRecord(&rest[0], 1700000000);
        std::string line = "_" + word + " " + rest;
        char *cp = &line[0];
        eventRec rec{};
        EXPECT_EQ(decryptLine(&cp, &rec), -1) << c.header;
        EXPECT_EQ(zukerrno, c.err) << c.header;
    }
    // Now the header is good and its time 5 is the key of the body, so the type name can be read
    // and is found unknown.
    std::string word = "\"10.108\" 5", rest = "\"NO_SUCH_TYPE\" 1";
    encryptRecord(&word[0], EVENT_HEADER_SCRAMBLE_KEY);
    encryptRecord(&rest[0], 5);
    std::string line = "_" + word + " " + rest;
    char *cp = &line[0];
    eventRec rec{};
    EXPECT_EQ(decryptLine(&cp, &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_UNKNOWN_EVENT);
}
