// Daemon metrics and slot information: wire order against libtirpc bytes,
// the JSON form read back by Python's json module.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "xdr_wire.h"
#include "zuk.xdrperf.h"

namespace {

// Python's view of JSON texts, one line each: "num", the metric names,
// the total of each remaining metric and "fd".
std::vector<std::string> pythonViews(const std::vector<std::string> &texts)
{
    // The totals are printed as Python sees them, so a number shows without quotes and a string
    // would show with them. A missing "fd" prints as null.
    const std::string script =
        "import json,sys\n"
        "for p in sys.argv[1:]:\n"
        "    d=json.load(open(p))\n"
        "    print(d.get('num'), [r['name'] for r in d['record']], [r['total'] for r in d['record']],"
        " json.dumps(d.get('fd'), sort_keys=True))\n";
    // The script contains quotes, blanks and newlines, so it must be quoted to reach Python as one
    // argument.
    std::string cmd = "python3 -c " + testsupport::shellQuote(script);
    testsupport::TempDir dir;
    for (size_t i = 0; i < texts.size(); i++)
        cmd += " " + testsupport::shellQuote(dir.write("perfmon" + std::to_string(i) + ".json", texts[i]));
    std::string out = testsupport::run(cmd);
    // Output ending in a newline leaves one empty line too many, which the resize below removes.
    // If Python stops early, the resize adds empty lines instead, so callers can index one view
    // per text.
    std::vector<std::string> lines(1);
    for (char c : out) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    lines.resize(texts.size());
    return lines;
}

// Owns the strings that the C records point into. Change names and totals before build(), since a
// later change can move the characters; change ents after it, since build() starts them afresh.
struct Metrics {
    std::vector<std::string> names, totals;
    std::vector<perfmonMetricsEnt> ents;
    perfmonInfo info{};
    explicit Metrics(int n)
    {
        for (int i = 0; i < n; i++) {
            names.push_back("m" + std::to_string(i));
            totals.push_back(std::to_string(100 + i));
        }
    }
    perfmonInfo *build()
    {
        ents.assign(names.size(), perfmonMetricsEnt{});
        for (size_t i = 0; i < names.size(); i++) {
            ents[i].name = names[i].data();
            ents[i].total = totals[i].data();
            ents[i].current = (int)i;
        }
        // The count is taken from the vector, and info refers to its storage, so the result is
        // valid as long as this object lives and ents is not resized.
        info = {(int)ents.size(), ents.data(), 60, 1000, 1060};
        return &info;
    }
};

}  // namespace

TEST(XdrPerfmon, MetricsTravelNumbersFirst)
{
    ZORHeader hdr = hdrOf(34);
    char name[] = "jobs", total[] = "77";
    struct perfmonMetricsEnt m = {name, 1, 9, 0, 4, total};
    Wire ent = Wire().i(1).i(9).i(0).i(4).s("jobs").s("77");
    EXPECT_EQ(encodeWith(xdr_perfmonMetricsEnt, &m, &hdr), ent.bytes);
    struct perfmonInfo info = {1, &m, 60, 1000, 1060};
    Wire w = Wire().i(1).i(60).i(1000).i(1060).elem(ent);
    EXPECT_EQ(encodeWith(xdr_perfmonInfo, &info, &hdr), w.bytes);
    // This gives 56 for a body of 52 bytes: 16 for the leading ints and 36 for the element with
    // its own length.
    EXPECT_EQ(xdrsize_perfmonInfo(&info), 16 + (12 + 8 + 16) + 4);
    struct perfmonInfo back = {};
    ASSERT_TRUE(decodeWith(xdr_perfmonInfo, w.bytes, &back, &hdr));
    EXPECT_STREQ(back.record[0].total, "77");
    EXPECT_EQ(back.record[0].max, 9);
    EXPECT_EQ(back.end, 1060);
    freeWith(xdr_perfmonInfo, &back, &hdr);
    EXPECT_EQ(back.record, nullptr);

    // The second metric lacks its last text. The first one has been decoded by then, and the
    // failed call must not leave the array behind.
    std::vector<char> two = Wire().i(2).i(60).i(1000).i(1060).elem(ent).elem(Wire().i(1).i(2).i(3).i(4).s("x")).bytes;
    EXPECT_FALSE(decodeWith(xdr_perfmonInfo, two, &back, &hdr));
    EXPECT_EQ(back.record, nullptr);
    EXPECT_FALSE(decodeWith(xdr_perfmonInfo, Wire().i(-1).i(0).i(0).i(0).bytes, &back, &hdr));
}

TEST(XdrPerfmon, JsonDropsDigitNamesAndAddsDescriptorUsage)
{
    // The eleventh metric carries the descriptors in use in its name and
    // their limit as its total; its digit name drops it from "record".
    std::vector<std::string> texts;
    // Has to start as NULL, because a later call frees the text it finds here. That is also why
    // each result is copied into texts before the next call.
    char *text = NULL;
    Metrics m(12);
    m.names[10] = "1x";
    m.totals[10] = "1024";
    ASSERT_EQ(perfmonInfo2Json(&text, m.build()), 0);
    texts.push_back(text);

    // Positions 10 to 12 are counted after the drops, the text held before freed.
    Metrics z(14);
    // Dropping "7up" leaves 13 metrics, and m10 moves to position 9 and keeps its total of 110.
    // The next three, m11 to m13, then stand at positions 10 to 12 and show a total of 0. The
    // descriptor usage still comes from the eleventh metric as passed in, m10, whose name has no
    // leading number: 0 used of 110.
    z.names[0] = "7up";
    ASSERT_EQ(perfmonInfo2Json(&text, z.build()), 0);
    texts.push_back(text);

    // No eleventh metric, or its current at -1: no "fd".
    Metrics few(10);
    ASSERT_EQ(perfmonInfo2Json(&text, few.build()), 0);
    texts.push_back(text);
    Metrics off(12);
    perfmonInfo *info = off.build();
    // Set after build(), which would put the index back as the current value.
    off.ents[10].current = -1;
    ASSERT_EQ(perfmonInfo2Json(&text, info), 0);
    texts.push_back(text);
    free(text);

    std::vector<std::string> views = pythonViews(texts);
    // Used is 1 from "1x" and the limit is 1024, which leaves 1023 free. After the drop m11 stands
    // at position 10, so its total reads 0 and not 111.
    EXPECT_EQ(views[0], "11 ['m0', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7', 'm8', 'm9', 'm11'] "
                        "[100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 0] "
                        "{\"free\": 1023, \"name\": \"korvend file descriptor usage\", \"total\": 1024, "
                        "\"used\": 1}");
    EXPECT_EQ(views[1].rfind("13 [", 0), 0u) << views[1];
    EXPECT_NE(views[1].find("[101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 0, 0] "
                            "{\"free\": 110, \"name\": \"korvend file descriptor usage\", \"total\": 110, "
                            "\"used\": 0}"),
              std::string::npos)
        << views[1];
    EXPECT_EQ(views[2].substr(views[2].size() - 5), " null") << views[2];
    EXPECT_EQ(views[3].substr(views[3].size() - 5), " null") << views[3];
}

TEST(XdrPerfmon, JsonFailureKeepsPlainText)
{
    Metrics m(2);
    perfmonInfo *info = m.build();
    m.ents[1].total = NULL;
    char *text = NULL;
    EXPECT_EQ(perfmonInfo2Json(&text, info), -1);
    ASSERT_NE(text, nullptr);
    // On failure the caller gets the text with totals still in quotes, where a successful call
    // turns them into numbers. It has to be freed all the same.
    EXPECT_NE(std::string(text).find("\"total\":\t\"100\""), std::string::npos) << text;
    free(text);
}

TEST(XdrSlotInfo, RequestHostEntryAndReply)
{
    ZORHeader v34 = hdrOf(34), v23 = hdrOf(23);
    char rr[] = "select[mem>1]";
    struct slotInfoReq req = {0, rr};
    // Without the option flag the requirement is not sent, even though the pointer is set, and the
    // size leaves it out too.
    EXPECT_EQ(encodeWith(xdr_slotInfoReq, &req, &v34), Wire().i(0).bytes);
    EXPECT_EQ(xdrsize_slotInfoReq(&req), 4);
    req.options = SLOTINFO_REQ_STRING;
    EXPECT_EQ(encodeWith(xdr_slotInfoReq, &req, &v34), Wire().i(1).s("select[mem>1]").bytes);
    EXPECT_EQ(xdrsize_slotInfoReq(&req), 4 + 12 + 8);

    struct SRInfoEnt sr[] = {{4, 2000}, {2, 3000}};
    struct hostSRInfoEnt host = {};
    char hn[] = "hostA";
    host.host = hn;
    // Different numbers in each slot, so that a wrong order cannot go unnoticed.
    for (int i = 0; i < HOST_SR_INTS; i++)
        host.hsInts[i] = i + 1;
    host.numSR = 2;
    host.SRInfo = sr;
    host.hsInt9 = 99;
    Wire hw = Wire().s("hostA");
    for (int i = 0; i < HOST_SR_INTS; i++)
        hw.i(i + 1);
    hw.i(2).elem(Wire().i(4).i(2000)).elem(Wire().i(2).i(3000));
    // Copied before 99 is added: version 23 ends its host entry ahead of hsInt9, and version 34
    // sends it last.
    Wire old = hw;
    hw.i(99);
    EXPECT_EQ(encodeWith(xdr_hostSRInfoEnt, &host, &v34), hw.bytes);
    EXPECT_EQ(encodeWith(xdr_hostSRInfoEnt, &host, &v23), old.bytes);
    EXPECT_EQ(xdrsize_hostSRInfoEnt(&host), 12 + 40 + 24);
    struct hostSRInfoEnt hback = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_hostSRInfoEnt, old.bytes, &hback, &v23, &used));
    // The whole body is consumed and no more, so at version 23 the decoder does not look for the
    // missing int.
    EXPECT_EQ(used, (u_int)old.bytes.size());
    EXPECT_EQ(hback.hsInt9, 0);
    EXPECT_EQ(hback.SRInfo[1].endTime, 3000);
    freeWith(xdr_hostSRInfoEnt, &hback, &v23);

    struct slotInfoRep rep = {5000, 1, &host, 0, NULL};
    Wire rw = Wire().i(5000).i(1).elem(hw).i(0);
    EXPECT_EQ(encodeWith(xdr_slotInfoRep, &rep, &v34), rw.bytes);
    struct slotInfoRep rback = {};
    ASSERT_TRUE(decodeWith(xdr_slotInfoRep, rw.bytes, &rback, &v34));
    EXPECT_EQ(rback.hosts[0].hsInt9, 99);
    EXPECT_STREQ(rback.hosts[0].host, "hostA");
    freeWith(xdr_slotInfoRep, &rback, &v34);
    EXPECT_EQ(rback.hosts, nullptr);

    // Cut host entry, reservation count beyond the bytes, negative counts.
    std::vector<char> cut(rw.bytes.begin(), rw.bytes.end() - 12);
    // In the last body the host is complete and the reservation count of -4 comes after it, so the
    // failure has to release a host already decoded.
    for (const auto &bad : {cut, Wire().i(1).i(0).i(5).bytes, Wire().i(1).i(-1).bytes,
                            Wire().i(1).i(1).elem(hw).i(-4).bytes}) {
        EXPECT_FALSE(decodeWith(xdr_slotInfoRep, bad, &rback, &v34));
        EXPECT_EQ(rback.hosts, nullptr);
        EXPECT_EQ(rback.rsvs, nullptr);
    }
}
