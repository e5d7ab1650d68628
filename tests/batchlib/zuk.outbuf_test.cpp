// The buffer in front of standard output: the report's pieces, rows made in
// place and lines the caller prints itself after an outFlush_ reach the
// stream in the order they were made, whatever the buffer held when the
// stream took them, and as they reach it when every piece goes straight to
// the stream.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "test_support.h"
#include "zuk.h"
#include "zuk.init.h"
#include "zuk.outbuf.h"
#include "zuk.report.h"

using namespace testsupport;

namespace {

// What the script writes through the buffer opened on a stream of the given
// buffering (_IONBF: each piece goes to the stream as it comes).
std::string throughBuffer(int mode, const std::function<void(FILE *)> &script)
{
    FILE *f = tmpfile();
    EXPECT_NE(f, nullptr);
    setvbuf(f, NULL, mode, mode == _IONBF ? 0 : 4096);
    outOpen_(stdoutBuffer_, f);
    cursor = 0;
    script(f);
    outOpen_(stdoutBuffer_, NULL);
    fflush(f);
    rewind(f);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    fclose(f);
    return text;
}

}  // namespace

TEST(StdoutBuffer, ReportPiecesRowsAndDirectLinesKeepTheirOrder)
{
    expectInChild([] {
        unFormatSig = 0;
        zukDisplayYear = 0;
        // Longer than the buffer: it goes to the stream past it.
        std::string longText;
        for (int i = 0; longText.size() < 9000; i++)
            longText += " item" + std::to_string(i) + (i % 40 == 39 ? "\n" : "");
        size_t held = 0;
        auto script = [&](FILE *f) {
            for (int round = 0; round < 300; round++) {
                prtLine("\nJob <1>, User <u>, an item long enough to wrap at the eightieth column of the line,");
                if (round == 0)
                    held = (size_t)(stdoutBuffer_.at - stdoutBuffer_.data);
                prtLinef_(" Item <%d> <%s> <%.2f>;", round, "text", round / 8.0);
                prtLiteral_(" a literal;\n");
                prtWord(8, "word", 1);
                outPrintf_(stdoutBuffer_, " %6d K\n", round);
                char *row = outPlace_(stdoutBuffer_, 32);
                memcpy(row, "a row made in place\n", 20);
                outKeep_(stdoutBuffer_, row + 20);
                if (round % 7 == 0) {
                    outFlush_(stdoutBuffer_);
                    fprintf(f, "a line of the caller's own %d\n", round);
                }
                if (round % 50 == 0)
                    prtLine(longText.c_str());
            }
        };
        std::string plain = throughBuffer(_IONBF, script);
        EXPECT_EQ(held, 0u) << "an unbuffered stream takes each piece at once";
        std::string buffered = throughBuffer(_IOFBF, script);
        EXPECT_GT(held, 0u) << "the pieces waited in the buffer";
        EXPECT_EQ(buffered, plain);
        EXPECT_NE(plain.find("a line of the caller's own 294\n"), std::string::npos);
        EXPECT_GT(plain.size(), 3 * sizeof stdoutBuffer_.data);
    });
}

TEST(StdoutBuffer, WaitingBytesGoOutAtExit)
{
    TempDir dir;
    std::string path = dir.file("out");
    expectInChild([path] {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        outOpen_(stdoutBuffer_, f);
        outPut_(stdoutBuffer_, "first", 5);
        outPut_(stdoutBuffer_, " second\n", 8);
        ASSERT_NE(stdoutBuffer_.at, stdoutBuffer_.data);
        exit(0);
    });
    EXPECT_EQ(readFile(path), "first second\n");
}
