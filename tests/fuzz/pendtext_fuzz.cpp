// Pending and suspending reason texts from what a master may send: per-host
// reason entries with any ids, counts, main reason and level, classic reason
// words with any host numbers and cluster index, any suspending bits.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "../batchlib/pend_fixture.h"
#include "fuzz_support.h"
#include "zuk.pendtext.h"

namespace {

// The literal 8 in name() repeats this count, so a name added here needs that changed too.
const char *const NAMES[] = {"a", "b", "c", "mem", "-job-", "q1", "r15s", ""};
const int CODES[] = {1, 62, 1303, 1310, 1314, 2001, 2010, 2301, 2601, 2650, 3201, 4701,
                     4751, 4801, 4850, 6003, 7701, 10001, 20001, 25001, 1014, 0};

// N comes from the array itself, so codes can be added freely up to the 256 values one byte can
// choose.
template <size_t N> int pick(fuzz::Input &in, const int (&list)[N])
{
    return list[in.take() % N];
}

const char *name(fuzz::Input &in)
{
    // Bytes 240 to 255 give NULL; below that the remainder picks, so 9 gives "b" and 7 the empty
    // string.
    uint8_t b = in.take();
    return b >= 8 * 30 ? NULL : NAMES[b % 8];
}

int number(fuzz::Input &in)
{
    // One signed byte, or two combined when the flag between them is odd: -2 then 5 gives -1995.
    // The range is -128128 to 127127.
    int v = (int8_t)in.take();
    return (in.take() & 1) ? v * 1000 + (int8_t)in.take() : v;
}

void levelled(fuzz::Input &in)
{
    PendFixture f;
    int n = in.take() % 48;
    for (int i = 0; i < n; i++) {
        int code = (in.take() & 1) ? pick(in, CODES) : number(in);
        const char *host = name(in), *rsrc = name(in);
        // Remainders 2 and 3 both reach the two-argument form; its braces fix the order in which
        // the names are taken.
        switch (in.take() % 4) {
        case 0: f.add(code, host, rsrc); break;
        case 1: f.add(code, host, rsrc, {name(in)}); break;
        default: f.add(code, host, rsrc, {name(in), name(in)}); break;
        }
        if (in.take() == 0xff)
            f.entries.back().code2 = number(in);  // an id beyond the table
    }
    pendingReasonInfo *info = f.done(number(in), number(in));
    if (in.take() & 1)
        info->pendVal3 = number(in);

    // Code 1310 and name "mem" can both be drawn from the lists above, so entries can match these
    // keys.
    HeadDict reasons(&reasonMsgTab, {{"1310", "Queue says no"}});
    HeadDict rsrc(&rsrcMsgTab, {{"mem", "Memory is scarce"}});
    char *hosts[] = {(char *)"h1"};
    struct jobInfoHead head = {};
    if (in.take() & 1) {
        head.numHosts = 1;
        head.hostNames = hosts;
    }
    struct pendJob_ job = {};
    job.info = info;
    // The first word holds a code in its low 16 bits and a byte above them: 62 with 3 gives
    // 196670.
    int words[] = {pick(in, CODES) | (in.take() << 16), pick(in, CODES)};
    job.nReasons = in.take() % 3;
    job.reasonTb = words;
    // One to three passes share the same info, with levels from -4 to 4.
    for (int k = in.take() % 3; k >= 0; k--) {
        int level = (int8_t)in.take() % 5;
        pendReasonByLevel_(level, &job, (in.take() & 3) ? &head : NULL, number(in), in.take() & 1, NULL);
        // Without this release the next pass meets the text already there; the NULL prevents a
        // second free of it.
        if (in.take() & 1) {
            free(info->reasonMsg);
            info->reasonMsg = NULL;
        }
    }
    // This size outlives the call, so it is cleared before the next input.
    curSizeForReasonMsg = 0;
}

void classic(fuzz::Input &in)
{
    std::vector<int> words(in.take() % 24);
    // The mask keeps a negative number out of the upper half: -2 becomes 65534, below an upper
    // half of 0 to 5.
    for (int &w : words)
        w = (in.take() & 1 ? pick(in, CODES) : number(in) & 0xffff) | (in.take() % 6) << 16;
    char *local[] = {(char *)"hostA", (char *)"hostB"};
    char *remote[] = {(char *)"r1"};
    char **remoteHosts[] = {remote, NULL};
    int numRemote[] = {1, 0};
    struct jobInfoHead head = {};
    // Counts stop at 2 because the host and cluster arrays have two entries.
    head.numHosts = in.take() % 3;
    head.hostNames = local;
    head.numClusters = in.take() % 3;
    head.numRemoteHosts = numRemote;
    head.remoteHosts = remoteHosts;
    char *idx[] = {(char *)"r15s", (char *)"r1m", (char *)"gpu"};
    struct loadIndexLog ld = {(int)(in.take() % 4), idx};
    zuk_pendreason((int)words.size(), words.empty() ? NULL : words.data(), (in.take() & 1) ? &head : NULL,
                   (in.take() & 3) ? &ld : NULL, (int8_t)in.take() % 4);
    // The unsigned casts let a top byte of 0x80 or more reach the sign bit without overflowing a
    // signed shift.
    int bits = (int)((uint32_t)in.take() << 24 | (uint32_t)in.take() << 16 | (uint32_t)in.take() << 8 | in.take());
    zuk_suspreason_ex(bits, number(in), (in.take() & 1) ? "1234" : NULL, &ld);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    if (in.take() & 1)
        levelled(in);
    else
        classic(in);
    return 0;
}
