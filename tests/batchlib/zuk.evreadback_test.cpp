// What the event readers made of every kept fuzz input of the event
// targets and every line of the event line oracles, held against the
// digests the readers of an earlier, plainly sscanf-based build gave
// (tests/data/evreadback/digests.txt): for each input the record each
// reader returned, written back and copied, with the batch error number
// and zukEventErrMsg after each call. A faster reader must read every
// input exactly as those did; a digest re-set since holds the line of a
// writer mended since, which its commit names. The job walk and the string
// reader of JOB_NEW lines parse their line headers by rules of their own:
// what they make of the same inputs is held against headerdigests.txt,
// which a build whose three header parsers were still written apart gave.
//
// TARVO_WRITE_EVREADBACK=DIR writes the digests of this build to
// DIR/digests.txt and DIR/headerdigests.txt instead of comparing them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "event_lines.h"
#include "test_support.h"
#include "zuk.evtype.h"
#include "zuk.h"

namespace {

const char *const TARGETS[] = {"eventjobs", "eventline",   "evfile",    "evjobact",
                               "evlogcore", "evprovision", "evrecords", "evroundtrip"};

// The version gates of the round-trip target (after the user-name lookups
// of 4.0 and older).
const char *const VERSIONS[] = {"4.1",  "4.2", "5.0",  "5.1",  "6.0",  "6.1",   "6.2",  "7.0",
                                "7.01", "7.02", "7.03", "7.04", "7.05", "7.06",  "8.0",  "8.02",
                                "8.3",  "9.1",  "9.11", "9.111", "9.12", "9.13", "10.1", "10.108"};

std::vector<const char *> typeNames()
{
    std::vector<const char *> names;
    for (int code = 1; code <= ZUK_EVENT_CODE_MAX; code++) {
        const eventTypeRow *row = eventTypeRow_(code);
        if (row != NULL && row->name != NULL)
            names.push_back(row->name);
    }
    return names;
}

std::string written(eventRec *rec)
{
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int rc = zuk_puteventrec(fp, rec);
    fclose(fp);
    std::string out = std::to_string(rc) + ":" + std::string(buf != NULL ? buf : "", len);
    free(buf);
    return out;
}

// The state a call leaves: its result, the batch error number and the
// message, and a record written back and copied.
void outcome(std::string &out, int rc, eventRec *rec)
{
    out += "rc=" + std::to_string(rc) + " err=" + std::to_string(zukerrno) + " msg=" + zukEventErrMsg +
           "\n";
    if (rec == NULL)
        return;
    out += "type=" + std::to_string(rec->type) + " time=" + std::to_string(rec->eventTime) +
           " version=" + rec->version + "\n" + written(rec);
    eventRec copy{};
    int copied = cpEventRecord(&copy, rec);
    out += "copy=" + std::to_string(copied) + " " + written(&copy);
    freeLogRec(&copy);
}

// One line through the line reader that fills the caller's record.
void readLine(std::string &out, const std::string &line)
{
    std::string text = line;
    eventRec rec;
    zukerrno = 0;
    int rc = zuk_readeventrecord(text.data(), &rec);
    outcome(out, rc, rc == 0 ? &rec : NULL);
    freeLogRec(&rec);
}

// The bytes as a file through a stream reader, to the end.
typedef eventRec *(*streamReader)(FILE *fp, int *lineNum);

void readToEnd(std::string &out, const std::string &bytes, streamReader next)
{
    FILE *fp = fmemopen((void *)bytes.data(), bytes.size(), "r");
    if (fp == NULL)
        return;
    int lineNum = 0;
    for (int call = 0; call < 512; call++) {
        zukerrno = 0;
        eventRec *rec = next(fp, &lineNum);
        outcome(out, rec != NULL ? 0 : -1, rec);
        out += "line=" + std::to_string(lineNum) + "\n";
        if (rec == NULL && zukerrno == ZUKE_EOF)
            break;
    }
    fclose(fp);
}

void readStream(std::string &out, const std::string &bytes)
{
    readToEnd(out, bytes, zuk_geteventrec);
    readToEnd(out, bytes, zuk_geteventrecord);
}

// The first line through the string reader, and the bytes through the
// walk of every job event.
void readWalk(std::string &out, const std::string &bytes, const std::string &first)
{
    std::string text = first;
    zukerrno = 0;
    eventRec *rec = zuk_getnewjob_from_string(text.data());
    outcome(out, rec != NULL ? 0 : -1, rec);
    readToEnd(out, bytes, [](FILE *fp, int *lineNum) {
        return zukGetNextJobRecFromFile(fp, lineNum, 0, NULL, NULL, NULL, NULL);
    });
}

std::string firstLine(const std::string &bytes)
{
    return bytes.substr(0, bytes.find_first_of(std::string("\0\n", 2)));
}

// What the readers make of one kept fuzz input: its bytes as a file, the
// bytes up to the first line end as a line, and the body after a header
// picked by the first two bytes, as the round-trip target makes it.
std::string fuzzInput(const std::string &bytes, const std::vector<const char *> &types)
{
    std::string out;
    readStream(out, bytes);
    readLine(out, firstLine(bytes));
    if (bytes.size() >= 2) {
        const char *type = types[(unsigned char)bytes[0] % types.size()];
        const char *ver = VERSIONS[(unsigned char)bytes[1] % (sizeof VERSIONS / sizeof VERSIONS[0])];
        std::string body = bytes.substr(2);
        body = body.substr(0, body.find_first_of(std::string("\0\n", 2)));
        readLine(out, std::string("\"") + type + "\" \"" + ver + "\" 1000 " + body);
    }
    return out;
}

unsigned long long digest(const std::string &text)
{
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> namesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// name -> digest of what the readers made of it, and of what the walk and
// the string reader made of it.
struct buildDigests {
    std::map<std::string, unsigned long long> readers, headers;
};

// The names digests.txt holds.
std::set<std::string> heldNames()
{
    std::set<std::string> names;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/evreadback/digests.txt");
    for (std::string name, hex; in >> name >> hex;)
        names.insert(name);
    return names;
}

// Each input's digest holds what the call before it left in the batch
// error number and the message: the readers read every input first, in
// their order, then the oracle lines, then the walk and the string reader
// do the same. So that each input the digests hold keeps the call before
// it, the inputs kept since they were taken go through the same passes
// after all of those (held: NULL when every input is to be held).
buildDigests digestsOfThisBuild(const std::set<std::string> *held)
{
    buildDigests got;
    std::vector<const char *> types = typeNames();
    std::vector<std::pair<std::string, std::string>> inputs, since;
    for (const char *target : TARGETS) {
        std::string dir = std::string(TEST_DATA_DIR) + "/fuzz/" + target;
        for (const std::string &name : namesIn(dir)) {
            std::string key = std::string(target) + "/" + name;
            auto &into = held == NULL || held->count(key) ? inputs : since;
            into.emplace_back(key, fileBytes(dir + "/" + name));
        }
    }
    std::vector<std::string> lines = evlines::oracleLines();
    auto passes = [&](const std::vector<std::pair<std::string, std::string>> &files,
                      const std::vector<std::string> &oracle) {
        for (const auto &[name, bytes] : files)
            got.readers[name] = digest(fuzzInput(bytes, types));
        for (size_t i = 0; i < oracle.size(); i++) {
            std::string out;
            readLine(out, oracle[i]);
            readStream(out, oracle[i] + "\n" + oracle[i] + "\n");
            got.readers["oracle/" + std::to_string(i)] = digest(out);
        }
        for (const auto &[name, bytes] : files) {
            std::string out;
            readWalk(out, bytes, firstLine(bytes));
            got.headers[name] = digest(out);
        }
        for (size_t i = 0; i < oracle.size(); i++) {
            std::string out;
            readWalk(out, oracle[i] + "\n" + oracle[i] + "\n", oracle[i]);
            got.headers["oracle/" + std::to_string(i)] = digest(out);
        }
    };
    passes(inputs, lines);
    passes(since, {});
    return got;
}

void writeDigests(const std::string &path, const std::map<std::string, unsigned long long> &got)
{
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr) << path;
    for (const auto &[name, d] : got)
        fprintf(fp, "%s %016llx\n", name.c_str(), d);
    fclose(fp);
}

void expectAsBefore(const char *file, const std::map<std::string, unsigned long long> &got)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/evreadback/" + file);
    ASSERT_TRUE(in.good()) << file;
    size_t compared = 0;
    std::vector<std::string> differ;
    for (std::string name, hex; in >> name >> hex;) {
        auto it = got.find(name);
        // An input kept after the digests were taken has nothing to hold
        // against; one of theirs that is gone is no fault either.
        if (it == got.end())
            continue;
        compared++;
        if (strtoull(hex.c_str(), NULL, 16) != it->second)
            differ.push_back(name);
    }
    EXPECT_GT(compared, 0u) << file;
    for (const std::string &name : differ)
        ADD_FAILURE() << name << " reads otherwise than before (" << file << ")";
}

// Both tests hold the one reading of every input; written digests hold
// every input in name order.
const buildDigests &thisBuild()
{
    static const std::set<std::string> held = heldNames();
    static const buildDigests got =
        digestsOfThisBuild(getenv("TARVO_WRITE_EVREADBACK") != NULL ? NULL : &held);
    return got;
}

TEST(EventReadBack, EveryKeptInputReadsAsTheSscanfReadersReadIt)
{
    if (const char *to = getenv("TARVO_WRITE_EVREADBACK")) {
        writeDigests(std::string(to) + "/digests.txt", thisBuild().readers);
        writeDigests(std::string(to) + "/headerdigests.txt", thisBuild().headers);
        GTEST_SKIP() << "digests written to " << to;
    }
    expectAsBefore("digests.txt", thisBuild().readers);
}

TEST(EventReadBack, TheWalkAndTheStringReaderTakeEveryHeaderAsBefore)
{
    if (getenv("TARVO_WRITE_EVREADBACK") != NULL)
        GTEST_SKIP() << "digests written";
    expectAsBefore("headerdigests.txt", thisBuild().headers);
}

}  // namespace
