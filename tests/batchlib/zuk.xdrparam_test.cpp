/*
 * Checks the codec of the large parameter record against bodies made by a model peer at chosen
 * protocol versions. The classic members travel in a fixed order, each from a certain version on,
 * and the rows table says what a decoder stores for those an older peer leaves out. Later members
 * travel as a list of key and value texts, which the decoder converts by key and
 * convertPost701paramsToPKVPs builds. Records start from marked(), pass through decodeParams or
 * encodeParams, and are released with freeParameterInfo before reuse. The information request
 * codec is tested at the end.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "peers/batchd_peer.h"
#include "xdr_wire.h"
#include "zuk.xdrinfo.h"
#include "zuk.xdrparam.h"

using peers::paramInfoBody;
using peers::PeerPairs;

namespace {

using Bytes = std::vector<char>;

// The classic members in wire order with what a decoder stores when the
// peer is too old to send them.
using Member = std::variant<int parameterInfo::*, float parameterInfo::*, char *parameterInfo::*>;
// Wraps a pointer to an int member in the variant; F and S do so for float and text members. The
// alternative held later decides how the value is read and turned into text.
Member I(int parameterInfo::*m) { return m; }
Member F(float parameterInfo::*m) { return m; }
Member S(char *parameterInfo::*m) { return m; }
// Goes with gate 0. Such a row counts as sent at every version, so its older value is never looked
// at and may be null.
const char *const ALWAYS = nullptr;
// Recognised by its address, not by its characters: rows must name KEEP itself, since a literal
// with the same text would be taken as a value.
const char KEEP[] = "unchanged";
// One place on the wire. The older value is written the way a source literal would be: quotes
// enclose a string, NULL stands for a null pointer, and anything else is a number.
struct Row {
    Member member;
    int gate;              // sent from this version on (0: always)
    const char *older;
};
// The order matters beyond the wire layout: the place in the table, counted from 1, selects the
// peer's value, so DEFAULT_PROJECT in row 13 reads "p13". A row put in the middle shifts the
// numbers after it, including those written out in the tests below. Three members occur twice:
// MAX_JOB_ARRAY_SIZE, USER_ADVANCE_RESERVATION and ENABLE_HIST_RUN_TIME.
const Row rows[] = {
    {S(&parameterInfo::DEFAULT_QUEUE), 0, ALWAYS},
    {S(&parameterInfo::DEFAULT_HOST_SPEC), 0, ALWAYS},
    {I(&parameterInfo::KVD_SLEEP_TIME), 0, ALWAYS},
    {I(&parameterInfo::HVD_SLEEP_TIME), 0, ALWAYS},
    {I(&parameterInfo::JOB_ACCEPT_INTERVAL), 0, ALWAYS},
    {I(&parameterInfo::MAX_RETRY), 0, ALWAYS},
    {I(&parameterInfo::MAX_HVD_FAIL), 0, ALWAYS},
    {I(&parameterInfo::PREEM_PERIOD), 0, ALWAYS},
    {I(&parameterInfo::CLEAN_PERIOD), 0, ALWAYS},
    {I(&parameterInfo::MAX_JOB_NUM), 0, ALWAYS},
    {F(&parameterInfo::HIST_HOURS), 0, ALWAYS},
    {I(&parameterInfo::PG_SUSP_IT), 0, ALWAYS},
    {S(&parameterInfo::DEFAULT_PROJECT), 3, "\"\""},
    {I(&parameterInfo::MAX_JOB_ARRAY_SIZE), 5, "0"},
    {I(&parameterInfo::JOB_TERMINATE_INTERVAL), 5, "10"},
    {I(&parameterInfo::DISABLE_UACCT_MAP), 5, "0"},
    {I(&parameterInfo::MAX_JOB_ARRAY_SIZE), 5, KEEP},
    {I(&parameterInfo::FY_START), 5, KEEP},
    {I(&parameterInfo::ENFORCE_FAIRSHARE_PROJ), 5, "0"},
    {S(&parameterInfo::JOB_SPOOL_DIR), 8, "\"\""},
    {I(&parameterInfo::MAX_USER_PRIORITY), 8, "-1"},
    {I(&parameterInfo::JOB_PRIORITY_OVER_TIME_VALUE), 8, "-1"},
    {I(&parameterInfo::JOB_PRIORITY_OVER_TIME_MINUTES), 8, "-1"},
    {S(&parameterInfo::JOB_ATTA_DIR), 8, "NULL"},
    {I(&parameterInfo::MAX_JOB_MSG_NUM), 8, "-1"},
    {I(&parameterInfo::MAX_JOB_ATTA_SIZE), 8, "-1"},
    {I(&parameterInfo::KVD_REFRESH_TIME), 8, "-1"},
    {I(&parameterInfo::FL_RUSAGE_UPDATE_INTERVAL), 0, ALWAYS},
    {S(&parameterInfo::SYSTEM_MAPPING_ACCOUNT), 8, "\"\""},
    {I(&parameterInfo::MAX_JOBID), 9, "999999"},
    {S(&parameterInfo::PREEMPTABLE_RESOURCES), 9, "\"\""},
    {I(&parameterInfo::PREEMPTION_WAIT_TIME), 9, "-1"},
    {I(&parameterInfo::MAX_ACCT_ARCHIVE_FILE), 9, "-1"},
    {I(&parameterInfo::ACCT_ARCHIVE_AGE), 9, "-1"},
    {I(&parameterInfo::ACCT_ARCHIVE_SIZE), 9, "-1"},
    {I(&parameterInfo::NQS_QUEUES_FLAGS), 9, "-1"},
    {I(&parameterInfo::NQS_REQUESTS_FLAGS), 9, "-1"},
    {I(&parameterInfo::MAX_PREEXEC_RETRY), 9, "-1"},
    {I(&parameterInfo::ENABLE_AUTOADJUST), 9, "-1"},
    {I(&parameterInfo::AUTOADJUST_AT_NUM_PEND), 9, "-1"},
    {F(&parameterInfo::AUTOADJUST_AT_PERCENT), 9, "-1.0"},
    {I(&parameterInfo::JOB_DEP_LAST_SUB), 9, "-1"},
    {F(&parameterInfo::RUN_TIME_FACTOR), 9, "-1.0"},
    {I(&parameterInfo::SHARED_RESOURCE_UPDATE_FACTOR), 9, "-1"},
    {F(&parameterInfo::RUN_JOB_FACTOR), 9, "-1.0"},
    {F(&parameterInfo::CPU_TIME_FACTOR), 9, "-1.0"},
    {F(&parameterInfo::COMMITTED_RUN_TIME_FACTOR), 9, "0.0"},
    {I(&parameterInfo::ENABLE_HIST_RUN_TIME), 9, "0"},
    {I(&parameterInfo::FL_RECLAIM_DELAY), 11, "0"},
    {I(&parameterInfo::RESOURCE_RESERVE_PER_TASK), 11, "0"},
    {I(&parameterInfo::CHUNK_JOB_DURATION), 11, "-1"},
    {I(&parameterInfo::USER_ADVANCE_RESERVATION), 11, "0"},
    {I(&parameterInfo::ENABLE_USER_RESUME), 11, "0"},
    {I(&parameterInfo::USER_ADVANCE_RESERVATION), 11, "0"},
    {I(&parameterInfo::JOB_SCHEDULING_INTERVAL), 11, "0"},
    {I(&parameterInfo::PEND_REASON_MAX_JOBS), 11, "0"},
    {I(&parameterInfo::PEND_REASON_UPDATE_INTERVAL), 11, "0"},
    {I(&parameterInfo::FL_PENDING_REASON_UPDATE_INTERVAL), 11, "0"},
    {I(&parameterInfo::FL_PENDING_REASON_PKG_SIZE), 11, "0"},
    {I(&parameterInfo::NO_PREEMPT_RUN_TIME), 12, KEEP},
    {I(&parameterInfo::NO_PREEMPT_FINISH_TIME), 12, KEEP},
    {S(&parameterInfo::ACCT_ARCHIVE_TIME), 12, "\"\""},
    {I(&parameterInfo::ABS_RUNLIMIT), 13, "0"},
    {I(&parameterInfo::JOB_EXIT_RATE_DURATION), 13, "2147483647"},
    {I(&parameterInfo::ROVAIN_TRIGGER_DURATION), 13, "2147483647"},
    {I(&parameterInfo::SUB_TRY_INTERVAL), 14, "-2147483647"},
    {I(&parameterInfo::MAX_PEND_JOBS), 14, "-2147483647"},
    {I(&parameterInfo::MAX_CONCURRENT_JOB_QUERY), 14, "2147483647"},
    {I(&parameterInfo::MIN_SWITCH_PERIOD), 14, "0"},
    {I(&parameterInfo::CONDENSE_PENDING_REASONS), 14, "0"},
    {I(&parameterInfo::PARALLEL_SCHED_BY_SLOT), 14, "0"},
    {I(&parameterInfo::JOB_POSITION_CONTROL_BY_ADMIN), 14, "0"},
    {I(&parameterInfo::PREEMPT_FOR), 14, "0"},
    {I(&parameterInfo::DETECT_IDLE_JOB_AFTER), 14, "0"},
    {I(&parameterInfo::MAX_INFO_DIRS), 15, "0"},
    {I(&parameterInfo::MAX_HVD_CONNS), 15, "-1"},
    {I(&parameterInfo::EVENT_UPDATE_INTERVAL), 15, "-1"},
    {I(&parameterInfo::ENABLE_HIST_RUN_TIME), 15, "0"},
    {I(&parameterInfo::KVD_REFRESH_TIME_MIN), 15, "-1"},
    {S(&parameterInfo::DEFAULT_APPLICATION), 17, "\"\""},
    {S(&parameterInfo::EVENT_STREAM_FILE), 17, "\"\""},
    {I(&parameterInfo::ENABLE_EVENT_STREAM), 17, "0"},
    {I(&parameterInfo::MAX_EVENT_STREAM_SIZE), 17, "0"},
    {I(&parameterInfo::ZUK_SYNC_HOST_STAT_VORN), 17, "0"},
    {S(&parameterInfo::ENABLE_DEFAULT_VOQ_SLA), 17, "\"\""},
    {I(&parameterInfo::SLA_TIMER), 17, "0"},
    {I(&parameterInfo::KVD_VOQ_TIME2LIVE), 17, "0"},
    {I(&parameterInfo::KVD_VOQ_CONNECT_TIMEOUT), 17, "0"},
    {I(&parameterInfo::KVD_VOQ_READ_TIMEOUT), 17, "0"},
    {I(&parameterInfo::KVD_USE_VOQ_MXJ), 17, "0"},
    {I(&parameterInfo::KVD_VOQ_RECLAIM_BY_QUEUE), 17, "0"},
    {S(&parameterInfo::KVD_QUERY_CPUS), 17, "\"\""},
    {I(&parameterInfo::MAX_JOBINFO_QUERY_PERIOD), 0, ALWAYS},
    {S(&parameterInfo::EXIT_RATE_TYPE), 18, "\"JOBEXIT\""},
    {F(&parameterInfo::GLOBAL_EXIT_RATE), 18, "2147483648.0"},
    {I(&parameterInfo::ENABLE_EXIT_RATE_PER_SLOT), 18, "0"},
    {I(&parameterInfo::SCHED_METRIC_ENABLE), 18, "0"},
    {I(&parameterInfo::SCHED_METRIC_SAMPLE_PERIOD), 18, "0"},
    {I(&parameterInfo::JOB_ACCEPT_INTERVAL_UNIT), 34, "0"},
};

Bytes bytesOf(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// The lambda carries the list in, because decodeWith calls a codec with three arguments while this
// one takes four. With a NULL list the decoded entries still reach the record, but the caller gets
// no copy of the list.
bool_t decodeParams(const Bytes &bytes, parameterInfo *p, int version, PKVPs *list = NULL)
{
    ZORHeader hdr = hdrOf(version);
    return decodeWith([&](XDR *x, parameterInfo *r, ZORHeader *h) { return xdr_parameterInfo(x, r, list, h); },
                      bytes, p, &hdr);
}

Bytes encodeParams(parameterInfo *p, int version, PKVPs *list)
{
    ZORHeader hdr = hdrOf(version);
    return encodeWith([&](XDR *x, parameterInfo *r, ZORHeader *h) { return xdr_parameterInfo(x, r, list, h); }, p,
                      &hdr);
}

// Building a std::string from a null pointer is undefined, and the marker also keeps a null member
// apart from an empty one.
std::string text(const char *s)
{
    return s == NULL ? "<null>" : s;
}

// A record with every member cleared and the ints that may stay as they
// were set to a mark.
const int MARK = 77;
// Clearing comes first, so string members are null and a decode or free finds no stray pointer.
// The marks then reach the int members named in rows alone; an int such as MAX_PEND_SLOTS stays 0
// unless a test sets it.
parameterInfo marked()
{
    parameterInfo p;
    memset(&p, 0, sizeof p);
    for (const Row &r : rows)
        if (auto m = std::get_if<int parameterInfo::*>(&r.member))
            p.*(*m) = MARK;
    return p;
}

}  // namespace

// Every classic row decodes from a peer of each version: the sent ones
// carry the peer's value, the others the older peer's value, or stay.
TEST(ParameterCodec, ClassicRowsByPeerVersion)
{
    // Pairs such as 2 and 3, 4 and 5, 8 and 9, 12 and 13, 33 and 34 lie on both sides of a gate,
    // so a row sent one version too early or too late shifts the values read after it.
    for (int version : {2, 3, 4, 5, 8, 9, 12, 13, 18, 19, 33, 34}) {
        SCOPED_TRACE(version);
        parameterInfo p = marked();
        ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(version, {})), &p, version));
        // What each member must hold: the rows in order, a later place of
        // a member overriding the first.
        std::map<const void *, std::string> want;
        // Keyed by the member's address, so that two rows for one member share a single
        // expectation.
        for (int i = 0; i < (int)(sizeof rows / sizeof rows[0]); i++) {
            const Row &r = rows[i];
            bool sent = r.gate == 0 || version >= r.gate;
            std::string value;
            const void *where = nullptr;
            // Expectations are kept as text to let one map hold the three member types. Floats go
            // through strtof and std::to_string, so "-1.0" becomes "-1.000000", the form the
            // comparison below produces as well.
            std::visit(
                [&](auto m) {
                    where = &(p.*m);
                    using T = std::remove_reference_t<decltype(p.*m)>;
                    if constexpr (std::is_same_v<T, int>)
                        value = sent ? std::to_string(peers::paramRowInt(i + 1))
                                     : r.older == KEEP ? std::to_string(MARK) : r.older;
                    else if constexpr (std::is_same_v<T, float>)
                        value = std::to_string(sent ? peers::paramRowFloat(i + 1) : strtof(r.older, NULL));
                    else
                        value = sent ? peers::paramRowText(i + 1)
                                     : strcmp(r.older, "NULL") == 0 ? "<null>"
                                     : r.older[0] == '"' ? std::string(r.older + 1, strlen(r.older) - 2)
                                                         : r.older;
                },
                r.member);
            // A KEEP row must not replace what an earlier row stored. At version 4
            // MAX_JOB_ARRAY_SIZE gets 0 from row 14 and row 17 leaves that alone, while FY_START
            // has no earlier row and expects the mark. A later row with a real older value does
            // win: at version 12 ENABLE_HIST_RUN_TIME is sent in row 48, yet ends as 0 through row
            // 78.
            if (sent || r.older != KEEP || want.count(where) == 0)
                want[where] = value;
        }
        // Needs a pass of its own: a member that occurs twice has its final expectation only after
        // the whole table has been walked.
        for (const Row &r : rows)
            std::visit(
                [&](auto m) {
                    using T = std::remove_reference_t<decltype(p.*m)>;
                    std::string got;
                    if constexpr (std::is_same_v<T, int>)
                        got = std::to_string(p.*m);
                    else if constexpr (std::is_same_v<T, float>)
                        got = std::to_string(p.*m);
                    else
                        got = text(p.*m);
                    EXPECT_EQ(got, want[&(p.*m)]) << (const void *)&(p.*m);
                },
                r.member);
        freeParameterInfo(&p);
    }
}

// Named expectations from older peers, beside the table walk above.
TEST(ParameterCodec, OlderPeerValues)
{
    parameterInfo p = marked();
    ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(8, {})), &p, 8));
    EXPECT_EQ(p.MAX_JOBID, 999999);
    // Row 93 has no gate although its neighbours start at 17 and 18, so a version-8 body carries
    // it and the decoder must pick it up between rows it skips.
    EXPECT_EQ(p.MAX_JOBINFO_QUERY_PERIOD, peers::paramRowInt(93));
    EXPECT_EQ(text(p.EXIT_RATE_TYPE), "JOBEXIT");
    // The value is 2 to the power of 31, which a float holds exactly, so comparing with == is
    // sound.
    EXPECT_EQ(p.GLOBAL_EXIT_RATE, 2147483648.0f);
    EXPECT_EQ(p.NO_PREEMPT_RUN_TIME, MARK);
    EXPECT_EQ(p.CHUNK_JOB_DURATION, -1);
    EXPECT_EQ(text(p.JOB_SPOOL_DIR), "p20");
    // Later members take their defaults.
    EXPECT_EQ(p.MAX_PROTOCOL_INSTANCES, 2);
    EXPECT_EQ(text(p.GROUP_PEND_JOBS_BY), "username&queue");
    EXPECT_EQ(p.JOB_INFO_MEMORY_CACHE_SIZE, 1073741824);
    freeParameterInfo(&p);

    // The record was released just before, since this assignment overwrites its string pointers.
    p = marked();
    ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(4, {})), &p, 4));
    EXPECT_EQ(text(p.DEFAULT_PROJECT), "p13");
    EXPECT_EQ(p.MAX_JOB_ARRAY_SIZE, 0);
    EXPECT_EQ(p.JOB_TERMINATE_INTERVAL, 10);
    EXPECT_EQ(p.DISABLE_UACCT_MAP, 0);
    EXPECT_EQ(p.FY_START, MARK);
    freeParameterInfo(&p);

    p = marked();
    ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(33, {})), &p, 33));
    EXPECT_EQ(p.JOB_ACCEPT_INTERVAL_UNIT, 0);
    EXPECT_EQ(p.SCHED_METRIC_SAMPLE_PERIOD, peers::paramRowInt(98));
    freeParameterInfo(&p);
}

// Decoding a peer's reply and encoding the record again at the same
// version, with the decoded list, gives the peer's bytes back; an encoder
// at an older version writes what such an encoder writes.
TEST(ParameterCodec, EncodeMatchesPeerBytes)
{
    // The unknown key sits between two known ones, so the round trip also shows that order is kept
    // and that the entry after it is still applied.
    PeerPairs later = {{"MAX_PEND_SLOTS", "12"}, {"NOT_A_KEY", "x"}, {"ESTIMATOR_CPUS", "0-3"}};
    std::string body = paramInfoBody(34, later);
    parameterInfo p;
    memset(&p, 0, sizeof p);
    PKVPs list;
    memset(&list, 0, sizeof list);
    ASSERT_TRUE(decodeParams(bytesOf(body), &p, 34, &list));
    // The caller's list keeps every entry, the unknown key too.
    ASSERT_EQ(list.num, 3);
    EXPECT_STREQ(list.param[1].key, "NOT_A_KEY");
    EXPECT_EQ(p.MAX_PEND_SLOTS, 12);
    EXPECT_EQ(text(p.ESTIMATOR_CPUS), "0-3");

    EXPECT_EQ(encodeParams(&p, 34, &list), bytesOf(body));
    // The record was filled at version 34, but an encoder at these versions leaves out the rows
    // with a higher gate. A version-18 reply has no later list either, so none is passed.
    for (int version : {4, 8, 18})
        EXPECT_EQ(encodeParams(&p, version, NULL), bytesOf(paramInfoBody(version, {}, true))) << version;
    // With no list the block is left out, and a reader finds it missing.
    Bytes noList = encodeParams(&p, 34, NULL);
    parameterInfo q;
    memset(&q, 0, sizeof q);
    EXPECT_FALSE(decodeParams(noList, &q, 34));
    freeParameterInfo(&q);

    // The free direction releases every string and the given list.
    ZORHeader hdr = hdrOf(34);
    freeWith([&](XDR *x, parameterInfo *r, ZORHeader *h) { return xdr_parameterInfo(x, r, &list, h); }, &p, &hdr);
    // The codec has to reset the pointers it releases, because freeParameterInfo runs on the same
    // record afterwards and would otherwise free them twice.
    EXPECT_EQ(p.DEFAULT_QUEUE, nullptr);
    EXPECT_EQ(list.num, 0);
    freeParameterInfo(&p);   // ESTIMATOR_CPUS travels in the list, not the classic rows
}

// A body cut inside one of JOB_ATTA_DIR's two counts fails and leaves no
// directory; a short list fails the block.
TEST(ParameterCodec, DamagedBodies)
{
    std::string body = paramInfoBody(34, {{"MAX_PEND_SLOTS", "5"}});
    // Row 25 starts after rows 1-24: find JOB_ATTA_DIR's text and cut after it.
    size_t atta = body.find(std::string("\0\0\0\3p24", 7));
    // The search text is given with its length of 7, as it starts with zero bytes. Without the
    // length it would be empty and match at position 0.
    ASSERT_NE(atta, std::string::npos);
    parameterInfo p;
    memset(&p, 0, sizeof p);
    // Eight bytes cover the count, "p24" and one byte of padding; the two further bytes are half
    // of the next four-byte item. The directory is dropped although its own text was complete,
    // while rows read earlier, such as JOB_SPOOL_DIR, keep their values.
    EXPECT_FALSE(decodeParams(bytesOf(body.substr(0, atta + 8 + 2)), &p, 34));
    EXPECT_EQ(p.JOB_ATTA_DIR, nullptr);
    EXPECT_EQ(text(p.JOB_SPOOL_DIR), "p20");
    for (size_t cut : {body.size() - 1, body.size() - 20})
        EXPECT_FALSE(decodeParams(bytesOf(body.substr(0, cut)), &p, 34)) << cut;
    // A second decode into the same record leaves nothing of the first.
    ASSERT_TRUE(decodeParams(bytesOf(body), &p, 34));
    ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(18, {})), &p, 18));
    EXPECT_EQ(p.MAX_PEND_SLOTS, 5);   // not in a version-18 reply: init leaves it
    // Releasing twice must do no harm, which holds as long as the first call clears the pointers,
    // and a NULL record is accepted.
    freeParameterInfo(&p);
    freeParameterInfo(&p);
    freeParameterInfo(NULL);
}

// Each later key's text is converted as its key says.
TEST(ParameterCodec, LaterValueConversions)
{
    // How strict a conversion is depends on the key. "12x" for JOB_CWD_TTL is refused as a whole
    // and gives -2147483647, while "  -42z" for DEFAULT_SLA_VELOCITY gives -42 from its leading
    // number. When a key comes twice the last value stays, and keys are matched with regard to
    // case, so "max_pend_slots" changes nothing.
    struct {
        PeerPairs pairs;
        // Returns the member as text, so that ints, floats, strings and the number array fit one
        // table.
        std::function<std::string(const parameterInfo &)> read;
        std::string want;
    } cases[] = {
        {{{"JOB_CWD_TTL", "12"}}, [](const parameterInfo &p) { return std::to_string(p.JOB_CWD_TTL); }, "12"},
        {{{"JOB_CWD_TTL", "12x"}}, [](const parameterInfo &p) { return std::to_string(p.JOB_CWD_TTL); },
         "-2147483647"},
        {{{"DEFAULT_SLA_VELOCITY", "abc"}},
         [](const parameterInfo &p) { return std::to_string(p.DEFAULT_SLA_VELOCITY); }, "0"},
        {{{"DEFAULT_SLA_VELOCITY", "  -42z"}},
         [](const parameterInfo &p) { return std::to_string(p.DEFAULT_SLA_VELOCITY); }, "-42"},
        {{{"JOB_INFO_EVENT_DUMP_INTERVAL", "abc"}},
         [](const parameterInfo &p) { return std::to_string(p.JOB_INFO_EVENT_DUMP_INTERVAL); }, "15"},
        {{{"JOB_INFO_MEMORY_CACHE_SIZE", " 4294967296"}},
         [](const parameterInfo &p) { return std::to_string(p.JOB_INFO_MEMORY_CACHE_SIZE); }, "4294967296"},
        {{{"EXTEND_JOB_EXCEPTION_NOTIFY", "2.9"}},
         [](const parameterInfo &p) { return std::to_string(p.EXTEND_JOB_EXCEPTION_NOTIFY); }, "2"},
        {{{"FWD_JOB_FACTOR", "1.5"}, {"FWD_JOB_FACTOR", "2.5"}},
         [](const parameterInfo &p) { return std::to_string(p.FWD_JOB_FACTOR); }, "2.500000"},
        {{{"RUV_VALID_SMT", "1 2\t4"}},
         [](const parameterInfo &p) {
             // The count comes first, so "1 2\t4" reads back as "3,1,2,4": three numbers,
             // separated by a blank or a tab alike.
             std::string s = std::to_string(p.RUV_VALID_SMT.count);
             for (int i = 0; i < p.RUV_VALID_SMT.count; i++)
                 s += "," + std::to_string(p.RUV_VALID_SMT.values[i]);
             return s;
         },
         "3,1,2,4"},
        {{{"RUV_VALID_SMT", ""}},
         [](const parameterInfo &p) {
             return std::to_string(p.RUV_VALID_SMT.count) + (p.RUV_VALID_SMT.values ? "set" : "null");
         },
         "0null"},
        {{{"max_pend_slots", "3"}, {"UNKNOWN", "1"}},
         [](const parameterInfo &p) { return std::to_string(p.MAX_PEND_SLOTS); }, std::to_string(MARK)},
        {{}, [](const parameterInfo &p) { return text(p.DEFAULT_JOBGROUP) + std::to_string(p.KB_RECV_TIMEOUT); },
         "<null>20"},
        {{{"DEFAULT_JOBGROUP", "/g"}}, [](const parameterInfo &p) { return text(p.DEFAULT_JOBGROUP); }, "/g"},
    };
    for (auto &c : cases) {
        parameterInfo p = marked();
        // This member is not in rows, so marked() left it 0. The mark shows that neither the
        // defaults nor a key in the wrong case touch it.
        p.MAX_PEND_SLOTS = MARK;
        // A value that cannot be converted does not fail the decode; the member gets its fallback
        // value instead.
        ASSERT_TRUE(decodeParams(bytesOf(paramInfoBody(34, c.pairs)), &p, 34));
        EXPECT_EQ(c.read(p), c.want) << (c.pairs.empty() ? "" : c.pairs[0].first + "=" + c.pairs[0].second);
        freeParameterInfo(&p);
    }

    // An entry without a value is skipped.
    std::string body = paramInfoBody(34, {});
    // The 36 bytes are 4 for the entry count, 4 for the length of the name and 28 for its 25
    // characters with padding.
    body.resize(body.size() - 36);   // drop the empty list: its count and name
    Wire list = Wire().i(1).s("Thu Jan  1 00:00:00 1970\n").elem(Wire().i(0).s("ADVRSV_USER_LIMIT"));
    body.append(list.bytes.begin(), list.bytes.end());
    parameterInfo p = marked();
    ASSERT_TRUE(decodeParams(bytesOf(body), &p, 34));
    // The record held 0 here before, so 100 is the default set during the decode and the entry
    // without a value did not replace it.
    EXPECT_EQ(p.ADVRSV_USER_LIMIT, 100);
    freeParameterInfo(&p);
}

// The list a daemon sends: 166 entries in table order, texts as written.
TEST(ParameterCodec, BuildsLaterList)
{
    EXPECT_EQ(convertPost701paramsToPKVPs(NULL, NULL), 0);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    parameterInfo p = marked();
    // Comes before the assignments below, so that defaults cannot overwrite the values under test.
    init_params(&p);
    p.FWD_JOB_FACTOR = 1.5f;
    // More than 32 bits can hold, so a conversion through int would show up in the text.
    p.JOB_INFO_MEMORY_CACHE_SIZE = 5000000000LL;
    // Heap memory, because freeParameterInfo releases this member at the end; a literal would not
    // do.
    p.ESTIMATOR_CPUS = strdup("0-7");
    p.MAX_PEND_SLOTS = 9;
    PKVPs list;
    ASSERT_EQ(convertPost701paramsToPKVPs(&p, &list), 1);
    ASSERT_EQ(list.num, PARAM_KVP_ENTRIES);
    // The name has the layout that ctime gives: 24 characters and a newline.
    EXPECT_EQ(strlen(list.name), 25u);
    EXPECT_EQ(list.name[24], '\n');
    std::map<std::string, std::string> got;
    for (int i = 0; i < list.num; i++)
        got[list.param[i].key] = list.param[i].value;
    // A key listed twice would fall together in the map and make this number smaller than
    // list.num.
    EXPECT_EQ(got.size(), 166u);
    EXPECT_STREQ(list.param[0].key, "DEFAULT_SLA_VELOCITY");
    EXPECT_STREQ(list.param[165].key, "GLOBAL_LIMITS");
    EXPECT_EQ(got["FWD_JOB_FACTOR"], "1.500000");
    // An unset array or string still gets an entry, with an empty value, so the positions in the
    // list do not depend on what is configured.
    EXPECT_EQ(got["RUV_VALID_SMT"], "");
    EXPECT_EQ(got["DEFAULT_RESREQ_ORDER"], "r15s:pg");
    EXPECT_EQ(got["DEFAULT_JOBGROUP"], "");
    EXPECT_EQ(got["JOB_INFO_MEMORY_CACHE_SIZE"], "5000000000");
    EXPECT_EQ(got["ESTIMATOR_CPUS"], "0-7");
    EXPECT_EQ(got["MAX_PEND_SLOTS"], "9");
    free_PKVPs(&list);

    int smt[] = {1, 2, 4};
    // The array is released along with the record, hence malloc. Values and count have to be set
    // together, as the count tells the converter how many numbers to write.
    p.RUV_VALID_SMT.values = (int *)malloc(sizeof smt);
    memcpy(p.RUV_VALID_SMT.values, smt, sizeof smt);
    p.RUV_VALID_SMT.count = 3;
    ASSERT_EQ(convertPost701paramsToPKVPs(&p, &list), 1);
    EXPECT_STREQ(list.param[150].key, "RUV_VALID_SMT");
    EXPECT_STREQ(list.param[150].value, "1 2 4");
    free_PKVPs(&list);
    freeParameterInfo(&p);
}

// The information request the parameter query sends.
TEST(InfoRequestCodec, WireAndOlderPeers)
{
    char a[] = "a", b[] = "bb", x1[] = "x1", rr[] = "mem>1";
    char *names[] = {a, b, x1};
    // Two names are counted but three are present: the option flag announces one extra name,
    // stored right behind the counted ones.
    infoReq req = {INFOREQ_EXTRA_NAME1, 2, names, rr};
    ZORHeader hdr = hdrOf(34);
    Bytes want = Wire().i(0x80).i(2).s("a").s("bb").s("x1").s("mem>1").bytes;
    EXPECT_EQ(encodeWith(xdr_infoReq, &req, &hdr), want);
    // Counted names only: 8 + 8, and 12 for the requirement.
    EXPECT_EQ(xdrsize_infoReq(&req), 24 + 8 + 8 + 12);

    // Given no initial value, so the decode has to set the fields without relying on what they
    // held.
    infoReq back;
    ASSERT_TRUE(decodeWith(xdr_infoReq, want, &back, &hdr));
    EXPECT_STREQ(back.names[2], "x1");
    EXPECT_STREQ(back.resReq, "mem>1");
    freeWith(xdr_infoReq, &back, &hdr);
    EXPECT_EQ(back.names, nullptr);

    // A version-3 peer sends no resource requirement.
    ZORHeader old = hdrOf(3);
    Bytes v3 = Wire().i(0x80).i(0).s("only").bytes;
    ASSERT_TRUE(decodeWith(xdr_infoReq, v3, &back, &old));
    // With a count of 0 the extra name lands at index 0. The requirement an older peer cannot send
    // becomes an empty string and not NULL.
    EXPECT_STREQ(back.names[0], "only");
    EXPECT_STREQ(back.resReq, "");
    freeWith(xdr_infoReq, &back, &old);
    // Counts the body cannot hold, the largest with both extra names too
    // (the names on the wire are counted past INT_MAX): refused, and the
    // request then holds no name.
    for (int options : {0, INFOREQ_EXTRA_NAME1 | INFOREQ_EXTRA_NAME2}) {
        for (int count : {1000, 0x7fffffff}) {
            EXPECT_FALSE(decodeWith(xdr_infoReq, Wire().i(options).i(count).bytes, &back, &hdr)) << count;
            EXPECT_EQ(back.numNames, 0);
            EXPECT_EQ(back.names, nullptr);
            freeWith(xdr_infoReq, &back, &hdr);
        }
    }
}

