// Codecs of the load-information messages: each message's bytes against
// an encoding built by Python's struct from the field tables, round trips
// for old and new peers, and malformed input refused.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <arpa/inet.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "lib.id.h"
#include "lib.param.h"
#include "lib.xdrvorn.h"
#include "test_support.h"
#include "peers/quiet.h"
#include "peers/vorn_peer.h"

namespace {

// Python helpers: i/u/f pack big-endian words, s an XDR string, el an
// array element (length word counting itself).
const char *kPrelude =
    "import struct\n"
    "def i(*v): return struct.pack('>%di' % len(v), *v)\n"
    "def u(*v): return struct.pack('>%dI' % len(v), *v)\n"
    "def f(*v): return struct.pack('>%df' % len(v), *v)\n"
    "def s(t):\n"
    "    t = t.encode()\n"
    "    return struct.pack('>I', len(t)) + t + b'\\0' * ((4 - len(t) % 4) % 4)\n"
    "def el(b): return struct.pack('>i', len(b) + 4) + b\n";

// One Python process per test binary evaluates the expressions, one line
// each, and answers with the bytes in hexadecimal.
class PyOracle {
public:
    // Sets up one pipe for each direction and starts Python on the far ends. If a pipe cannot be
    // made, both streams stay null and eval answers with a text that matches no hex string.
    PyOracle()
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        // Python buffers its output when it writes to a pipe, so each answer is flushed. Without
        // that, eval would wait for a line that is still held in the child.
        std::string program = std::string(kPrelude) +
                              "import sys\n"
                              "for line in sys.stdin:\n"
                              "    print(eval(line).hex(), flush=True)\n";
        pid_ = peers::forkQuiet();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child has to drop its copy of the write end of its own input. Otherwise it would
            // never see end of file, and the destructor would wait for it forever.
            close(in[1]);
            close(out[0]);
            execlp("python3", "python3", "-c", program.c_str(), (char *)nullptr);
            // Reached only when python3 cannot be started. _exit leaves without running the
            // parent's exit handlers in the child.
            _exit(127);
        }
        // With the child's ends closed here, the death of the child shows up as end of file on
        // from_ instead of a hang.
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~PyOracle()
    {
        // Closing the input first ends the loop in Python, so the waitpid below can return. The
        // other order would deadlock.
        if (to_ != nullptr)
            fclose(to_);
        if (from_ != nullptr)
            fclose(from_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    // One line goes out and one line comes back, so an expression may not contain a real newline.
    // If Python stops on a faulty expression, the read meets end of file and the result is an
    // empty string, which fails the comparison in the test.
    std::string eval(const std::string &expr)
    {
        if (to_ == nullptr || from_ == nullptr)
            return "NO PYTHON";
        fprintf(to_, "%s\n", expr.c_str());
        // The request sits in the stdio buffer until it is flushed; reading the answer first would
        // leave both sides waiting.
        fflush(to_);
        std::string line;
        int c;
        while ((c = fgetc(from_)) != EOF && c != '\n')
            line += (char)c;
        return line;
    }

private:
    pid_t pid_ = -1;
    FILE *to_ = nullptr;
    FILE *from_ = nullptr;
};

std::string pyHex(const std::string &expr)
{
    // Started on first use and shared by later calls, then shut down when the test binary exits.
    static PyOracle oracle;
    return oracle.eval(expr);
}

// Only the version matters to the codecs tested here, so the other header fields stay zero. The
// version has to fit in 8 bits.
ZORHeader header(int version)
{
    ZORHeader h;
    memset(&h, 0, sizeof h);
    h.version = (uint8_t)version;
    return h;
}

// Encodes with fn; the bytes as hex, or "FAIL".
std::string encoded(const std::function<bool_t(XDR *)> &fn)
{
    // Messages have to fit into these 64 KiB; a longer one would come back as FAIL.
    std::vector<char> buf(1 << 16);
    XDR x;
    xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool_t ok = fn(&x);
    // The position is read before the stream is destroyed and gives the number of bytes written.
    // FAIL contains letters that are not hex digits, so it can never equal an expected encoding.
    u_int n = xdr_getpos(&x);
    xdr_destroy(&x);
    return ok ? testsupport::hexBytes((unsigned char *)buf.data(), n) : "FAIL";
}

// Takes two digits for each byte, so "0a10" becomes the bytes 0x0a and 0x10.
std::vector<char> unhex(const std::string &hex)
{
    std::vector<char> out;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        out.push_back((char)strtol(hex.substr(k, 2).c_str(), nullptr, 16));
    return out;
}

// Decodes the bytes with fn; true when it succeeds and uses them all.
bool decoded(const std::string &hex, const std::function<bool_t(XDR *)> &fn)
{
    std::vector<char> bytes = unhex(hex);
    XDR x;
    xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    // Success alone is not enough: a codec that stops early for the given version, or leaves
    // trailing bytes, also counts as a failure.
    bool ok = fn(&x) && xdr_getpos(&x) == bytes.size();
    xdr_destroy(&x);
    return ok;
}

// Runs the codec in its freeing direction over an empty stream. That gives back what a decode
// allocated, and the tests check that pointers and counts are reset afterwards. Use it only on
// records that were decoded or zeroed, never on samples that point at literals or local arrays.
template <class Record>
void release(bool_t (*codec)(XDR *, Record *, ZORHeader *), Record *r, ZORHeader *h)
{
    XDR x;
    xdrmem_create(&x, nullptr, 0, XDR_FREE);
    codec(&x, r, h);
    xdr_destroy(&x);
}

// Every strict prefix of a valid message fails to decode, without leaks.
void refusesEveryPrefix(const std::string &hex, const std::function<bool_t(XDR *)> &fn)
{
    std::vector<char> bytes = unhex(hex);
    // XDR items are multiples of 4 bytes, so cutting at each word boundary covers the places where
    // an item can be missing. The empty message is included and the whole one is not: 16 bytes are
    // tried as 0, 4, 8 and 12. fn has to release whatever a failed decode leaves behind.
    for (size_t n = 0; n < bytes.size(); n += 4) {
        std::vector<char> cut(bytes.begin(), bytes.begin() + (long)n);
        XDR x;
        xdrmem_create(&x, cut.data(), (u_int)cut.size(), XDR_DECODE);
        EXPECT_FALSE(fn(&x)) << "prefix of " << n << " bytes";
        xdr_destroy(&x);
    }
}

// ---- Values, attributes and trees ------------------------------------------------

TEST(XdrVorn, AttributeWordsAndValues)
{
    xattr a = {7, {XDATA_INT, {}}};
    a.value.data.i = 5;
    // The first word holds the type above bit 20 and the key below it: 1 * 1048576 + 7 = 1048583
    // for an int with key 7. The string below has type 5, so its word is 5 * 1048576 + 7 =
    // 5242887.
    EXPECT_EQ(encoded([&](XDR *x) { return xattr_xdr(x, &a); }), pyHex("u(1048583) + i(5)"));
    EXPECT_EQ(xattr_xdrsize(&a), 8);
    xattr str = {7, {XDATA_STRING, {}}};
    str.value.data.s = (char *)"abc";
    EXPECT_EQ(encoded([&](XDR *x) { return xattr_xdr(x, &str); }), pyHex("u(5242887) + s('abc')"));
    // A length word and three characters padded to four make 8 bytes; the attribute word is not
    // part of this size.
    EXPECT_EQ(xdata_xdrsize_string(&str.value), 8);
    str.value.data.s = (char *)"";
    EXPECT_EQ(encoded([&](XDR *x) { return xdata_xdr_string(x, &str.value); }), pyHex("i(0)"));
    EXPECT_EQ(xdata_xdrsize_string(&str.value), 4);
    // A value of unknown type has no wire form. Encoding fails, and the size is 0, the same as for
    // a null attribute.
    xattr unknown = {1, {XDATA_UNKNOWN, {}}};
    EXPECT_EQ(encoded([&](XDR *x) { return xattr_xdr(x, &unknown); }), "FAIL");
    EXPECT_EQ(xattr_xdrsize(&unknown), 0);
    EXPECT_EQ(xattr_xdrsize(nullptr), 0);

    // A string attribute decodes into an owned copy.
    xattr back = {0, {XDATA_UNKNOWN, {}}};
    EXPECT_TRUE(decoded(pyHex("u(5242887) + s('abc')"), [&](XDR *x) { return xattr_xdr(x, &back); }));
    EXPECT_EQ(back.key, 7);
    EXPECT_STREQ(back.value.data.s, "abc");
    xattr_fini(&back);
    // Type codes above 5 and negative string lengths are refused.
    EXPECT_FALSE(decoded(pyHex("u(6 * 1048576 + 1) + i(0)"), [&](XDR *x) { return xattr_xdr(x, &back); }));
    EXPECT_FALSE(decoded(pyHex("u(5242887) + i(-4)"), [&](XDR *x) { return xattr_xdr(x, &back); }));
}

TEST(XdrVorn, Long64DropsBitThirtyOneOfEachHalf)
{
    // The number travels as a high and a low word with bit 31 cleared in both, except that -1 is
    // sent as 0, -1. So 2147483648, which is only bit 31 of the low half, arrives as 0. For -2 the
    // halves 0xFFFFFFFF and 0xFFFFFFFE become 0x7FFFFFFF and 0x7FFFFFFE. The out column is what a
    // receiver gets, which is why it can differ from in.
    struct {
        int64_t in;
        const char *words;
        int64_t out;
    } cases[] = {
        {-1, "i(0, -1)", -1},
        {4294967296LL, "i(1, 0)", 4294967296LL},
        {2147483648LL, "i(0, 0)", 0},
        {(int64_t)0x80000001FFFFFFFFULL, "i(1, 0x7FFFFFFF)", 0x17FFFFFFFLL},
        {-2, "i(0x7FFFFFFF, 0x7FFFFFFE)", 0x7FFFFFFF7FFFFFFELL},
    };
    for (auto &c : cases) {
        int64_t v = c.in;
        std::string hex = encoded([&](XDR *x) { return xdr_LONG64(x, &v); });
        EXPECT_EQ(hex, pyHex(c.words)) << c.in;
        int64_t back = 0;
        EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_LONG64(x, &back); }));
        EXPECT_EQ(back, c.out) << c.in;
    }
    // A negative low word means the high half is all ones.
    int64_t back = 0;
    EXPECT_TRUE(decoded(pyHex("i(5, -3)"), [&](XDR *x) { return xdr_LONG64(x, &back); }));
    EXPECT_EQ(back, -3);
    xattr l = {4, {XDATA_LONG64, {}}};
    // 4294967297 is 2^32 + 1, so both words are 1. The size is 4 for the attribute word and 8 for
    // the number.
    l.value.data.l = 4294967297LL;
    EXPECT_EQ(encoded([&](XDR *x) { return xattr_xdr(x, &l); }), pyHex("u(4 * 1048576 + 4) + i(1, 1)"));
    EXPECT_EQ(xattr_xdrsize(&l), 12);
}

// Builds a host with a core and a processing unit below it. The caller owns the tree and has to
// pass it to xtree_destroy.
xnode *smallTree()
{
    xnode *host = nullptr;
    xtree_new(&host);
    host->type = XNODE_HOST;
    host->index = 1;
    xtree_new_attr(host, XATTR_MEM, XDATA_FLOAT, 1024.0);
    xtree_new_attr(host, XATTR_NAME, XDATA_STRING, "node-a");
    xnode *core = nullptr;
    xtree_new_child(host, &core);
    core->type = XNODE_CORE;
    xnode *pu = nullptr;
    xtree_new_child(core, &pu);
    pu->type = XNODE_PU;
    pu->index = 8;
    xtree_new_attr(pu, XATTR_INUSE, XDATA_UINT, 1u);
    return host;
}

// A node is its type, its index, the number of attributes and the attributes, then the number of
// children and the children themselves. The host is 2, 1 with two attributes and one child, the
// core is 6, 0 with no attribute and one child, and the unit is 7, 8 with one attribute and no
// child. That makes 40 + 16 + 24 = 80 bytes.
const char *kSmallTree =
    "i(2, 1, 2) + u(3 * 1048576 + 4) + f(1024.0) + u(5 * 1048576 + 1) + s('node-a') + i(1)"
    " + i(6, 0, 0, 1) + i(7, 8, 1) + u(2 * 1048576 + 8) + u(1) + i(0)";

TEST(XdrVorn, TreesInPreOrder)
{
    xnode *leaf = nullptr;
    xtree_new(&leaf);
    leaf->type = XNODE_PU;
    leaf->index = 3;
    EXPECT_EQ(encoded([&](XDR *x) { return xtree_xdr(x, leaf); }), pyHex("i(7, 3, 0, 0)"));
    EXPECT_EQ(xtree_xdrsize(leaf), 16);
    EXPECT_EQ(xtree_xdrsize(nullptr), 0);
    // A missing tree cannot be encoded on its own. Records with an optional tree put a 0 or 1 word
    // in front of it.
    EXPECT_EQ(encoded([&](XDR *x) { return xtree_xdr(x, nullptr); }), "FAIL");
    xtree_destroy(leaf);

    xnode *tree = smallTree();
    std::string hex = encoded([&](XDR *x) { return xtree_xdr(x, tree); });
    EXPECT_EQ(hex, pyHex(kSmallTree));
    // The hex text has two digits for each byte, so the computed size is compared with half its
    // length.
    EXPECT_EQ((size_t)xtree_xdrsize(tree), hex.size() / 2);
    xnode *back = nullptr;
    // The codec fills a node that already exists, so the root is created before decoding.
    xtree_new(&back);
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xtree_xdr(x, back); }));
    EXPECT_EQ(xtree_compare(tree, back), 0);
    EXPECT_STREQ(xtree_get_attr(back, XATTR_NAME)->value.data.s, "node-a");
    EXPECT_EQ(xtree_getSpecificNode(back, 0, XNODE_CORE)->children.numObjs, 1);
    xtree_destroy(back);
    // The node is on the stack, hence xtree_init and xtree_fini instead of the allocating pair.
    // Children decoded before the cut hang below it, and xtree_fini releases them.
    refusesEveryPrefix(hex, [&](XDR *x) {
        xnode n;
        xtree_init(&n);
        bool_t ok = xtree_xdr(x, &n);
        xtree_fini(&n);
        return ok;
    });
    xtree_destroy(tree);
}

TEST(XdrVorn, TreeDepthLimit)
{
    // Writes a chain of nodes in which each has one child except the last, which has none. A depth
    // of 2 gives i(4, 0, 0, 1) + i(4, 0, 0, 0).
    auto chain = [](int depth) {
        std::string expr;
        for (int d = 0; d < depth; d++)
            expr += std::string(d ? " + " : "") + "i(4, 0, 0, " + (d + 1 < depth ? "1" : "0") + ")";
        return pyHex(expr);
    };
    for (int depth : {64, 65}) {
        xnode *root = nullptr;
        xtree_new(&root);
        // Sixty-four levels decode and one more is refused, which bounds the nesting a message can
        // ask for. The root is destroyed in both cases because the refused tree may be partly
        // built.
        EXPECT_EQ(decoded(chain(depth), [&](XDR *x) { return xtree_xdr(x, root); }), depth == 64);
        xtree_destroy(root);
    }
}

// ---- Key/value lists ---------------------------------------------------------------

TEST(XdrVorn, KeyValueLists)
{
    struct keyVal pairs[2] = {{(char *)"k1", (char *)"v1"}, {(char *)"gpu", (char *)""}};
    ZORHeader h = header(34);
    int n = 2;
    struct keyVal *kvs = pairs;
    std::string hex = encoded([&](XDR *x) { return xdr_kvs(x, &n, &kvs, &h); });
    // Each pair is an element whose length word counts itself: 4 + 8 + 8 = 20 for k1 and v1, and 4
    // + 8 + 4 = 16 for gpu with an empty value.
    EXPECT_EQ(hex, pyHex("i(2) + el(s('k1') + s('v1')) + el(s('gpu') + s(''))"));

    // -7 is no possible count, so it shows whether the decoder wrote the variable. The failing
    // decode below relies on the same mark to prove that it stayed untouched.
    int count = -7;
    struct keyVal *got = nullptr;
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_kvs(x, &count, &got, &h); }));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(got[1].key, "gpu");
    EXPECT_STREQ(got[1].val, "");
    // xdr_kvs hands over a plain array, so the caller releases the strings of each pair first and
    // then the array itself.
    for (int k = 0; k < count; k++)
        release(xdr_keyVal, &got[k], &h);
    EXPECT_EQ(got[0].key, nullptr);
    free(got);

    // The pair of index 3 is cut short: logged, freed, caller untouched.
    std::string bad = pyHex("i(5) + el(s('a') + s('b')) * 3 + i(12) + s('x')");
    // The log class is saved and put back, so that a change made while capturing does not reach
    // later tests.
    int saved = logclass;
    testsupport::LogCapture log;
    count = -7;
    got = nullptr;
    // Five pairs are announced and three are whole. The fourth has the length 12, which covers
    // only itself and the key x, 4 + 4 + 4, so its value is missing.
    EXPECT_FALSE(decoded(bad, [&](XDR *x) { return xdr_kvs(x, &count, &got, &h); }));
    std::string text = log.text();
    logclass = saved;
    EXPECT_NE(text.find("xdr_kvs: xdr_arrayElement() failed, kvs[3]."), std::string::npos) << text;
    EXPECT_EQ(count, -7);
    EXPECT_EQ(got, nullptr);

    // A count the pairs cannot back is not sent (the engine's records from a
    // peer may hold one).
    struct {
        int n;
        struct keyVal *list;
    } unsendable[] = {{1, nullptr}, {-1, nullptr}, {-2, pairs}};
    for (auto &c : unsendable)
        EXPECT_EQ(encoded([&](XDR *x) { return xdr_kvs(x, &c.n, &c.list, &h); }), "FAIL") << c.n;
    // A null list is fine when the count is 0, and then only the count word is sent.
    int none = 0;
    struct keyVal *empty = nullptr;
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_kvs(x, &none, &empty, &h); }), pyHex("i(0)"));

    struct keyValue sized[2] = {{(char *)"abc", (char *)"abcd"}, {nullptr, (char *)""}};
    EXPECT_EQ(xdrsize_keyValue(&sized[0]), 12 + 12);
    // The count word takes 4 and the first pair 24. In the second pair the null key counts the
    // same 8 as the empty value, so the sum is 44. With no pairs or no list the size is 0, without
    // even the count word.
    EXPECT_EQ(xdrsize_kvs(sized, 2), 4 + 24 + 8 + 8);
    EXPECT_EQ(xdrsize_kvs(sized, 0), 0);
    EXPECT_EQ(xdrsize_kvs(nullptr, 2), 0);
}

// ---- GPU data and CPU binding --------------------------------------------------------

TEST(XdrVorn, HostGpuInformation)
{
    ZORHeader h = header(34);
    struct hostGpuInfo bare = {};
    strcpy(bare.hostName, "h0");
    strcpy(bare.gpuHostText, "none");
    // A host without GPUs ends after its zero count: no totals, loads, tree or key/value list
    // follow.
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_hostGpuInfo(x, &bare, &h); }),
              pyHex("s('h0') + s('none') + i(0)"));

    int masks[2] = {3, 12};
    struct gpuAttr attr = {0, "A100", "t2", "t3", 1.5f, "t4", 2, masks};
    struct gpuLoad load = {0, 0.25f, 1, "ok", 4, 5, 1.0f, 2.0f, 3.0f};
    struct keyVal kv = {(char *)"mig", (char *)"on"};
    struct hostGpuInfo host = {};
    strcpy(host.hostName, "h1");
    host.ngpus = 1;
    host.gpuValue1 = 1;
    host.gpuAttrs = &attr;
    host.gpuLoads = &load;
    host.topology = smallTree();
    host.gKvs = {1, &kv};
    struct hostGpuInfo *hosts[2] = {&host, &bare};
    struct hostGpuInfoReply reply = {2, 9, hosts};
    std::string hex = encoded([&](XDR *x) { return xdr_hostGpuInfoReply(x, &reply, &h); });
    // After the GPU count come three floats, then the attributes and the loads. Each link mask is
    // an element of its own, so a mask takes 8 bytes. A 1 in front of the tree says that one
    // follows, and the key/value list closes the host.
    std::string host1 = std::string("s('h1') + s('') + i(1) + f(1, 0, 0)") +
                        " + i(0) + s('A100') + s('t2') + s('t3') + f(1.5) + s('t4') + i(2) + el(i(3)) + el(i(12))" +
                        " + i(0) + f(0.25) + i(1) + s('ok') + i(4, 5) + f(1, 2, 3)" + " + i(1) + " +
                        kSmallTree + " + i(1) + el(s('mig') + s('on'))";
    EXPECT_EQ(hex, pyHex("i(2, 9) + el(" + host1 + ") + el(s('h0') + s('none') + i(0))"));

    // Starts zeroed, because release follows the pointers in the record and must not meet garbage.
    struct hostGpuInfoReply back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_hostGpuInfoReply(x, &back, &h); }));
    ASSERT_EQ(back.nHosts, 2);
    EXPECT_EQ(back.options, 9);
    EXPECT_STREQ(back.hosts[0]->gpuAttrs[0].gpuText1, "A100");
    EXPECT_EQ(back.hosts[0]->gpuAttrs[0].nvlinkMasks[1], 12);
    EXPECT_STREQ(back.hosts[0]->gpuLoads[0].stateText, "ok");
    EXPECT_EQ(xtree_compare(back.hosts[0]->topology, host.topology), 0);
    EXPECT_STREQ(back.hosts[0]->gKvs.kvs[0].val, "on");
    EXPECT_STREQ(back.hosts[1]->gpuHostText, "none");
    release(xdr_hostGpuInfoReply, &back, &h);
    EXPECT_EQ(back.hosts, nullptr);
    // The decoded tree was a separate copy and went with the release above; this one belongs to
    // the test.
    xtree_destroy(host.topology);

    refusesEveryPrefix(hex, [&](XDR *x) {
        struct hostGpuInfoReply r = {};
        bool_t ok = xdr_hostGpuInfoReply(x, &r, &h);
        // Released after a failed decode too, so the decoder has to leave a half-read reply in a
        // state that the freeing pass can walk.
        release(xdr_hostGpuInfoReply, &r, &h);
        return ok;
    });
    // A GPU text too long for its field is refused.
    EXPECT_FALSE(decoded(pyHex("i(1, 0) + el(s('h') + s('x' * 64) + i(0))"), [&](XDR *x) {
        struct hostGpuInfoReply r = {};
        bool_t ok = xdr_hostGpuInfoReply(x, &r, &h);
        release(xdr_hostGpuInfoReply, &r, &h);
        return ok;
    }));
}

TEST(XdrVorn, CpuBindingLists)
{
    ZORHeader h = header(34);
    int cpus[3] = {0, 2, 4};
    struct cpuBindInfo binds[2] = {{CPUBIND_MBD, 1, 3, cpus}, {CPUBIND_VORN, 0, 0, nullptr}};
    struct cpuBindInfoList list = {2, binds};
    std::string hex = encoded([&](XDR *x) { return xdr_cpuBindInfoList(x, &list, &h); });
    // Entries follow each other without length words: 1, 1, a count of 3 and the three CPUs, then
    // 3, 0 and a count of 0. An entry without CPUs needs no list.
    EXPECT_EQ(hex, pyHex("i(2) + i(1, 1, 3, 0, 2, 4) + i(3, 0, 0)"));
    struct cpuBindInfoList back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_cpuBindInfoList(x, &back, &h); }));
    ASSERT_EQ(back.numBind, 2);
    EXPECT_EQ(back.bindList[0].cpuList[2], 4);
    release(xdr_cpuBindInfoList, &back, &h);
    EXPECT_EQ(back.numBind, 0);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct cpuBindInfoList l = {};
        bool_t ok = xdr_cpuBindInfoList(x, &l, &h);
        release(xdr_cpuBindInfoList, &l, &h);
        return ok;
    });
}

// ---- Placement and load ----------------------------------------------------------

TEST(XdrVorn, DecisionRequestAndLongRequirements)
{
    // The request points at literals and is only encoded, never released.
    char *prefs[2] = {(char *)"hostA", (char *)"hostB"};
    struct decisionReq req = {3, 0x10, "LINUX", 2, (char *)"select[mem>10]", 2, prefs};
    ZORHeader v34 = header(34), v33 = header(33);
    // Version 34 closes the record with the id/string set, a single 0 when it is empty. Version 33
    // ends after the preferred hosts, and a word too many there would be taken for part of
    // whatever comes next.
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_decisionReq(x, &req, &v34); }),
              pyHex("i(3, 16) + s('LINUX') + i(2) + s('select[mem>10]') + i(2) + s('hostA') + s('hostB') + i(0)"));
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_decisionReq(x, &req, &v33); }),
              pyHex("i(3, 16) + s('LINUX') + i(2) + s('select[mem>10]') + i(2) + s('hostA') + s('hostB')"));
    EXPECT_EQ(xdrsize_decisionReq(&req), getXdrStrlen(req.resReq) + 56 + 2 * getXdrStrlen("hostA"));

    // A requirement of up to 511 characters travels in place. From 512 on the in-place string is
    // empty and the text moves to the id/string set. A version 33 peer has no such set, so the 600
    // characters do not arrive and the receiver gets an empty string.
    struct {
        size_t len;
        int version;
        std::string wireText;   // what travels in place
        bool restored;
    } cases[] = {
        {511, 34, std::string(511, 'r'), true},
        {512, 34, "", true},
        {2000, 34, "", true},
        {600, 33, "", false},
    };
    for (auto &c : cases) {
        std::string text(c.len, 'r');
        struct decisionReq r = {0, 0, "", 0, (char *)text.c_str(), 0, nullptr};
        ZORHeader h = header(c.version);
        std::string hex = encoded([&](XDR *x) { return xdr_decisionReq(x, &r, &h); });
        // The set is absent before version 34, holds one entry with id 33 when the text was moved,
        // and is a 0 count when the text stayed in place.
        std::string set = c.version < 34 ? "" : c.wireText.empty() ? " + i(1, 33) + s('" + text + "')" : " + i(0)";
        EXPECT_EQ(hex, pyHex("i(0, 0) + s('') + i(0) + s('" + c.wireText + "') + i(0)" + set)) << c.len;
        struct decisionReq back = {};
        // Old content in the field shows that an empty host type on the wire really overwrites it.
        strcpy(back.hostType, "junk");
        EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_decisionReq(x, &back, &h); }));
        EXPECT_EQ(std::string(back.resReq), c.restored ? text : "") << c.len;
        EXPECT_STREQ(back.hostType, "");
        EXPECT_EQ(back.preferredHosts, nullptr);
        release(xdr_decisionReq, &back, &v34);
    }
    refusesEveryPrefix(encoded([&](XDR *x) { return xdr_decisionReq(x, &req, &v34); }), [&](XDR *x) {
        struct decisionReq r = {};
        bool_t ok = xdr_decisionReq(x, &r, &v34);
        // A failed decode has to free its own strings and null the pointers, so this callback
        // makes no release call.
        EXPECT_EQ(r.preferredHosts, nullptr);
        EXPECT_EQ(r.resReq, nullptr);
        return ok;
    });
}

TEST(XdrVorn, PlacementAndLoadTransfer)
{
    struct placeInfo places[2] = {{"h1", 2}, {"h2", 1}};
    struct placeReply reply = {2, places};
    ZORHeader h = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_placeReply(x, &reply, &h); });
    // Each host is an element of 4 + 8 + 4 = 16 bytes, with the length word counted.
    EXPECT_EQ(hex, pyHex("i(2) + el(s('h1') + i(2)) + el(s('h2') + i(1))"));
    struct placeReply back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_placeReply(x, &back, &h); }));
    ASSERT_EQ(back.numHosts, 2);
    EXPECT_STREQ(back.placeInfo[1].hostName, "h2");

    struct jobXfer xfer = {2, (char *)"rusage[mem=5]", places};
    hex = encoded([&](XDR *x) { return xdr_jobXfer(x, &xfer, &h); });
    // The requirement stands between the count and the hosts, not at the end, and the 0 that
    // closes the record is the empty id/string set.
    EXPECT_EQ(hex, pyHex("i(2) + s('rusage[mem=5]') + el(s('h1') + i(2)) + el(s('h2') + i(1)) + i(0)"));
    EXPECT_EQ(xdrsize_jobXfer(&xfer), getXdrStrlen(xfer.resReq) + 4 + 520);
    struct jobXfer xback = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_jobXfer(x, &xback, &h); }));
    EXPECT_STREQ(xback.resReq, "rusage[mem=5]");
    EXPECT_EQ(xback.placeInfo[0].numTask, 2);
    // The placement reply's block is its own: still valid.
    EXPECT_STREQ(back.placeInfo[0].hostName, "h1");
    release(xdr_jobXfer, &xback, &h);
    // A host name that does not fit its field is refused.
    EXPECT_FALSE(decoded(pyHex("i(1) + el(s('x' * 256) + i(1))"),
                         [&](XDR *x) { return xdr_placeReply(x, &back, &h); }));
}

TEST(XdrVorn, LoadReplyByPeerVersion)
{
    // The name array ends with a null pointer that is not part of the index count.
    char *names[3] = {(char *)"r15s", (char *)"ut", nullptr};
    int st1[2] = {0, 1}, st2[2] = {0x10000, 0};
    float li1[2] = {0.5f, 0.25f}, li2[2] = {1.0f, 2.0f};
    struct hostLoad hosts[2] = {{"h1", st1, li1}, {"h2", st2, li2}};
    struct loadReply reply = {2, 2, names, hosts, 7, 9u};
    ZORHeader v34 = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_loadReply(x, &reply, &v34); });
    // A host carries its name, its status words and then one float for each index. Two indices
    // take two status words, while the message with 40 indices further down takes three.
    std::string body = "i(2, 2) + s('r15s') + s('ut') + el(s('h1') + i(0, 1) + f(0.5, 0.25))"
                       " + el(s('h2') + i(65536, 0) + f(1, 2))";
    EXPECT_EQ(hex, pyHex(body + " + i(7) + u(9)"));

    // Version 12 still sends the flags but not the load options, and version 4 sends neither. A
    // field that is not sent has to read as 0.
    struct {
        int version;
        std::string tail;
        int flags;
        unsigned opts;
    } cases[] = {{34, " + i(7) + u(9)", 7, 9}, {12, " + i(7)", 7, 0}, {4, "", 0, 0}};
    // Kept from one round to the next without a release, so each decode has to cope with the
    // arrays of the one before. Because the versions go down, the 9 left by version 34 would show
    // if version 12 did not reset the options.
    struct loadReply back = {};
    for (auto &c : cases) {
        ZORHeader h = header(c.version);
        EXPECT_TRUE(decoded(pyHex(body + c.tail), [&](XDR *x) { return xdr_loadReply(x, &back, &h); }));
        EXPECT_EQ(back.flags, c.flags);
        EXPECT_EQ(back.loadOpts, c.opts);
        EXPECT_STREQ(back.indicies[1], "ut");
        EXPECT_EQ(back.indicies[2], nullptr);
        EXPECT_EQ(back.loadMatrix[1].status[0], 0x10000);
        EXPECT_FLOAT_EQ(back.loadMatrix[1].li[1], 2.0f);
    }
    // A larger index count regrows the name array.
    EXPECT_TRUE(decoded(pyHex("i(1, 40) + s('n') * 40 + el(s('h') + i(0, 0, 0) + f(*range(40))) + i(0) + u(0)"),
                        [&](XDR *x) { return xdr_loadReply(x, &back, &v34); }));
    // The new count of 40 needs 41 slots with the closing null, far more than the earlier two
    // names took.
    EXPECT_STREQ(back.indicies[39], "n");
    EXPECT_EQ(back.indicies[40], nullptr);
    EXPECT_FLOAT_EQ(back.loadMatrix[0].li[39], 39.0f);
    refusesEveryPrefix(hex, [&](XDR *x) { return xdr_loadReply(x, &back, &v34); });
    // An index count the message cannot hold is refused before allocating.
    EXPECT_FALSE(decoded(pyHex("i(1000000, 1000000)"), [&](XDR *x) { return xdr_loadReply(x, &back, &v34); }));
    // One release at the end is enough, since the record held on to its arrays across the decodes
    // above.
    release(xdr_loadReply, &back, &v34);
    EXPECT_EQ(back.indicies, nullptr);
}

// ---- Host information ----------------------------------------------------------------

struct HostFixture {
    char *types[2] = {(char *)"LINUX", (char *)"AIX"};
    char *models[1] = {(char *)"X86"};
    char *resNames[1] = {(char *)"gpu"};
    // The decoder does not create a table of its own for a host reply; the reply points at one
    // that the caller supplies, as this fixture does.
    struct shortZoInfo table = {};
    float busy[2] = {1.5f, 2.5f};
    int maps[1] = {5};
    int dmaps[1] = {6};
    char windows[16] = "8:0-18:0";
    struct shortHInfo host = {};
    struct hostInfoReply reply = {};

    // The records point into arrays of the fixture itself. A copy would still refer to the
    // original, so use the fixture in place and keep it alive as long as the reply is encoded.
    HostFixture()
    {
        table.nRes = 1;
        table.resName = resNames;
        table.nTypes = 2;
        table.hostTypes[0] = types[0];
        table.hostTypes[1] = types[1];
        table.nModels = 1;
        table.hostModels[0] = models[0];
        table.cpuFactors[0] = 2.0f;
        strcpy(host.hostName, "hostA");
        host.hTypeIndx = 1;
        host.hModelIndx = 0;
        host.maxCpus = 8;
        // Chosen above 32767: the 16-bit half in the host member cannot carry it and holds 0, so
        // the real value has to come from a later word.
        host.maxMem = 40000;
        host.maxSwap = 2000;
        host.maxTmp = 300;
        host.nDisks = 1;
        host.resClass = 3;
        host.windows = windows;
        host.busyThreshold = busy;
        // This flag makes the host add six more words at the very end of the reply.
        host.flags = HINFO_MEM_64BIT;
        host.rexPriority = 4;
        host.nRInt = 1;
        host.resBitMaps = maps;
        host.dResBitMaps = dmaps;
        host.extraFlags = 2;
        host.classCode = 7;
        host.numCores = 4;
        struct sockaddr_in *in = (struct sockaddr_in *)&host.addr;
        in->sin_family = AF_INET;
        inet_pton(AF_INET, "10.1.2.3", &in->sin_addr);
        host.numProcs = 1;
        host.coresPerProc = 4;
        host.threadsPerCore = 2;
        host.statusTime = 1700000000;
        reply = {1, 2, &table, &host};
    }
};

// The three counts come first, for resources, types and models, then the names in the same order
// and one CPU factor for each model.
const char *kZoTable = "i(1, 2, 1) + s('gpu') + s('LINUX') + s('AIX') + s('X86') + f(2.0)";

// One host of version 34, written from the field tables.
std::string hostMember(bool tree)
{
    // The first word has the type index 1 in its upper half, where 0x8000 says that a windows text
    // follows, and the model index 0 below. The second has the packed memory, 0 for 40000, above
    // the 8 CPUs. After the class, the windows and the thresholds come flags, priority, disks,
    // swap and tmp. Then follow one resource map word, 5, the extra flags, 2, the second map word,
    // 6, and the word that says whether a tree follows.
    return std::string("el(s('hostA') + u((0x8000 | 1) * 65536 + 0) + u(0 * 65536 + 8) + i(3)"
                       " + s('8:0-18:0') + f(1.5, 2.5) + i(0x40, 4, 1, 2000, 300)"
                       " + i(1, 5, 2) + i(6) + ") +
           (tree ? std::string("i(1) + ") + kSmallTree : std::string("i(0)")) + ")";
}

// These fields stand after the members, not inside them: full memory, second map again, class code
// and cores, address, processor layout and status time. The last six words are there only because
// of the 64-bit memory flag, and swap and tmp each appear twice in them.
const char *kHostTail = " + i(40000) + i(6) + i(7, 4) + s('10.1.2.3') + i(1, 4, 2) + i(1700000000)"
                        " + u(40000, 2000, 2000, 300, 300, 1)";

TEST(XdrVorn, HostInformationReply)
{
    // The shared-resource note stays set for the process once a reply set it.
    sharedResConfigured_ = 0;
    HostFixture fx;
    xnode *tree = smallTree();
    fx.host.topology = tree;
    ZORHeader v34 = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_hostInfoReply(x, &fx.reply, &v34); });
    EXPECT_EQ(hex, pyHex(std::string("i(1, 2) + ") + kZoTable + " + " + hostMember(true) + kHostTail));

    // The decoder writes the cluster table into the one the caller supplies, so back has to point
    // at a table before the call.
    struct shortZoInfo table = {};
    struct hostInfoReply back = {0, 0, &table, nullptr};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    ASSERT_EQ(back.nHost, 1);
    EXPECT_STREQ(table.hostTypes[1], "AIX");
    EXPECT_STREQ(table.resName[0], "gpu");
    struct shortHInfo *h = &back.hostMatrix[0];
    EXPECT_STREQ(h->hostName, "hostA");
    EXPECT_EQ(h->hTypeIndx, 1);
    // The member held 0 for the memory, so this value can only have come from the words after it.
    EXPECT_EQ(h->maxMem, 40000);
    EXPECT_EQ(h->nDisks, 1);
    EXPECT_STREQ(h->windows, "8:0-18:0");
    EXPECT_FLOAT_EQ(h->busyThreshold[1], 2.5f);
    EXPECT_EQ(h->resBitMaps[0], 5);
    EXPECT_EQ(h->dResBitMaps[0], 6);
    EXPECT_EQ(h->numCores, 4);
    char text[64];
    EXPECT_STREQ(sockaddr_ntop_address((struct sockaddr *)&h->addr, text, sizeof text, 0), "10.1.2.3");
    EXPECT_EQ(h->threadsPerCore, 2);
    EXPECT_EQ(h->statusTime, 1700000000);
    EXPECT_EQ(xtree_compare(h->topology, tree), 0);
    EXPECT_EQ(sharedResConfigured_, 0);
    xtree_destroy(tree);

    // back is passed again and again without a release, so a failed decode must leave it fit for
    // the next one.
    refusesEveryPrefix(hex, [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); });

    // More bit-map words than the block holds (1 resource, 2 indices: 2).
    std::string wide = std::string("i(1, 2) + ") + kZoTable +
                       " + el(s('h') + u(0) + u(0) + i(0) + f(0, 0) + i(0, 0, 0, 0, 0) + i(3, 1, 2, 3, 0) + i(0, 0, 0) + i(0))";
    EXPECT_FALSE(decoded(pyHex(wide), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    // A windows text of 512 characters does not fit.
    std::string longWin = std::string("i(1, 0) + ") + kZoTable +
                          " + el(s('h') + u(0x8000 * 65536) + u(0) + i(0) + s('w' * 512))";
    EXPECT_FALSE(decoded(pyHex(longWin), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    // Counts whose sizes overflow are refused before allocating.
    EXPECT_FALSE(decoded(pyHex(std::string("i(0x7FFFFFFF, 0x7FFFFFFF) + ") + kZoTable),
                         [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    // Tables beyond their fixed sizes are refused.
    EXPECT_FALSE(decoded(pyHex("i(0, 0) + i(0, 129, 0)"), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    EXPECT_FALSE(decoded(pyHex("i(0, 0) + i(0, 0, 1027)"), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    // A zero-host reply still carries its table.
    EXPECT_TRUE(decoded(pyHex(std::string("i(0, 2) + ") + kZoTable),
                        [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    // The count drops to 0 even though the same record held a host before.
    EXPECT_EQ(back.nHost, 0);
    EXPECT_STREQ(table.hostModels[0], "X86");
}

TEST(XdrVorn, HostInformationFromOlderPeers)
{
    sharedResConfigured_ = 0;
    HostFixture fx;
    // Replaces the 64-bit memory flag, so the six closing words disappear as well.
    fx.host.flags = HINFO_SHARED_RESOURCE;
    // A dash stands for no windows: the 0x8000 mark is not set and no text is sent.
    strcpy(fx.windows, "-");
    // Version 14: no topology word, no second in-host map, no memory words.
    ZORHeader v14 = header(14);
    // The encoder leaves out only what the member of that version lacks and still writes the later
    // trailing fields. A reader of version 14 does not take those, so the message for the decoding
    // check below is built without them.
    std::string hex = encoded([&](XDR *x) { return xdr_hostInfoReply(x, &fx.reply, &v14); });
    EXPECT_EQ(hex, pyHex(std::string("i(1, 2) + ") + kZoTable +
                         " + el(s('hostA') + u(1 * 65536 + 0) + u(8) + i(3) + f(1.5, 2.5) + i(4, 4, 1, 2000, 300)"
                         " + i(1, 5, 2)) + i(40000) + i(6) + i(7, 4) + s('10.1.2.3') + i(1, 4, 2) + i(1700000000)"));
    // A version-14 reader stops after the maps; the rest is then extra.
    std::string v14Body = std::string("i(1, 2) + ") + kZoTable +
                          " + el(s('hostA') + u(1 * 65536 + 0) + u(8) + i(3) + f(1.5, 2.5) + i(4, 4, 1, 2000, 300)"
                          " + i(1, 5, 2)) + i(40000) + i(6) + i(1700000000)";
    struct shortZoInfo table = {};
    struct hostInfoReply back = {0, 0, &table, nullptr};
    EXPECT_TRUE(decoded(pyHex(v14Body), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v14); }));
    struct shortHInfo *h = &back.hostMatrix[0];
    EXPECT_STREQ(h->windows, "-");
    EXPECT_EQ(h->maxMem, 40000);
    // Fields that a version 14 message does not carry get fixed defaults, and these are not simply
    // zero: class code 2, one core, no address family, -1 processors, one core per processor and
    // -1 threads.
    EXPECT_EQ(h->classCode, 2);
    EXPECT_EQ(h->numCores, 1);
    EXPECT_EQ(h->addr.ss_family, 0);
    EXPECT_EQ(h->numProcs, -1);
    EXPECT_EQ(h->coresPerProc, 1);
    EXPECT_EQ(h->threadsPerCore, -1);
    // The shared-resource bit in the flags of a host sets this process-wide note, and nothing in
    // the decoder clears it, so the test does.
    EXPECT_EQ(sharedResConfigured_, 1);
    sharedResConfigured_ = 0;

    // Version 6 keeps the packed 16-bit memory: 0 for 40000.
    ZORHeader v6 = header(6);
    std::string v6Body = std::string("i(1, 0) + ") + kZoTable +
                         " + el(s('h') + u(0) + u(0 * 65536 + 2) + i(0) + i(0, 0, 0, 0, 0) + i(0, 0)) + i(5)";
    EXPECT_TRUE(decoded(pyHex(v6Body), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v6); }));
    // This version has only the packed half to offer, so a memory too large for 16 bits stays
    // unknown. The lower half still gives the 2 CPUs.
    EXPECT_EQ(back.hostMatrix[0].maxMem, 0);
    EXPECT_EQ(back.hostMatrix[0].maxCpus, 2);
    // Version 3: no resource maps in the member at all.
    ZORHeader v3 = header(3);
    EXPECT_TRUE(decoded(pyHex(std::string("i(1, 0) + ") + kZoTable + " + el(s('h') + u(7 * 65536 + 9) + u(100 * 65536 + 2) + i(0) + i(0, 0, 0, 0, 0)) + i(5)"),
                        [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v3); }));
    EXPECT_EQ(back.hostMatrix[0].nRInt, 0);
    EXPECT_EQ(back.hostMatrix[0].resBitMaps, nullptr);
    // The upper half of the first word is the type and the lower half the model, 7 * 65536 + 9. In
    // the second word, 100 * 65536 + 2 is memory 100 and 2 CPUs.
    EXPECT_EQ(back.hostMatrix[0].hTypeIndx, 7);
    EXPECT_EQ(back.hostMatrix[0].hModelIndx, 9);
    EXPECT_EQ(back.hostMatrix[0].maxMem, 100);
}

// A set of hosts whose fields all differ by host, with the 64-bit memory
// flag on the hosts picked by a bit mask.
struct HostSet {
    // The hosts point into the other vectors, so these get their full size in the constructor and
    // must not grow later; growing would move the storage and leave the pointers dangling.
    std::vector<struct shortHInfo> hosts;
    std::vector<std::array<float, 2>> busy;
    std::vector<int> maps, dmaps;
    char windows[2] = "-";

    HostSet(int n, unsigned flagged) : hosts((size_t)n), busy((size_t)n), maps((size_t)n), dmaps((size_t)n)
    {
        for (int k = 0; k < n; k++) {
            struct shortHInfo &h = hosts[(size_t)k];
            // Bit k of the mask stands for host k, so 0x16, binary 10110, picks hosts 1, 2 and 4.
            bool wide = (flagged >> k) & 1;
            snprintf(h.hostName, sizeof h.hostName, "h%d", k);
            h.hTypeIndx = 1;
            h.maxCpus = k + 1;
            // Picked hosts get a memory above 32767, which is packed as 0, and the others a small
            // one that fits, so both forms of the member occur.
            h.maxMem = wide ? 40000 + k : 1000 * (k + 1);
            h.maxSwap = 2000 + k;
            h.maxTmp = 300 + k;
            h.nDisks = k;
            h.windows = windows;
            busy[(size_t)k] = {1.5f + (float)k, 0.5f};
            h.busyThreshold = busy[(size_t)k].data();
            h.flags = wide ? HINFO_MEM_64BIT : 0x1;
            h.nRInt = 1;
            maps[(size_t)k] = k;
            h.resBitMaps = &maps[(size_t)k];
            dmaps[(size_t)k] = 10 + k;
            h.dResBitMaps = &dmaps[(size_t)k];
            h.classCode = 7;
            h.numCores = k + 2;
            struct sockaddr_in *in = (struct sockaddr_in *)&h.addr;
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = htonl(0x0A000000u + (uint32_t)k);
            h.numProcs = 1;
            h.coresPerProc = k + 2;
            h.threadsPerCore = 2;
            h.statusTime = 1700000000 + k;
        }
    }

    // The reply as a daemon writes it: the members, then each trailing field
    // over every host before the next field. Versions below 15 carry only
    // the fields such a reader takes.
    std::string python(int version) const
    {
        std::string e = "i(" + std::to_string(hosts.size()) + ", 2) + " + kZoTable;
        // Appends one field for host 0, 1, 2 and so on before the next call adds the next field.
        // This loop is what fixes the order of the trailing part.
        auto each = [&](const std::function<std::string(const struct shortHInfo &, size_t)> &field) {
            for (size_t k = 0; k < hosts.size(); k++)
                e += " + " + field(hosts[k], k);
        };
        auto n = [](long v) { return std::to_string(v); };
        each([&](const struct shortHInfo &h, size_t k) {
            // A memory of 1000 is packed as it is, while 40000 is packed as 0 and found only in
            // the trailing word.
            int packed = h.maxMem < 32768 ? h.maxMem : 0;
            return "el(s('" + std::string(h.hostName) + "') + u(65536) + u(" + n(packed) + " * 65536 + " +
                   n(h.maxCpus) + ") + i(0) + f(" + std::to_string(busy[k][0]) + ", 0.5) + i(" + n(h.flags) +
                   ", 0, " + n(h.nDisks) + ", " + n(h.maxSwap) + ", " + n(h.maxTmp) + ") + i(1, " +
                   n(maps[k]) + ", 0)" + (version >= 24 ? " + i(" + n(dmaps[k]) + ")" : "") +
                   (version >= 26 ? " + i(0)" : "") + ")";
        });
        each([&](const struct shortHInfo &h, size_t) { return "i(" + n(h.maxMem) + ")"; });
        each([&](const struct shortHInfo &, size_t k) { return "i(" + n(dmaps[k]) + ")"; });
        if (version >= 15) {
            each([&](const struct shortHInfo &h, size_t) { return "i(7, " + n(h.numCores) + ")"; });
            each([&](const struct shortHInfo &, size_t k) { return "s('10.0.0." + n((long)k) + "')"; });
            each([&](const struct shortHInfo &h, size_t) { return "i(1, " + n(h.coresPerProc) + ", 2)"; });
        }
        each([&](const struct shortHInfo &h, size_t) { return "i(" + n((long)h.statusTime) + ")"; });
        // Only hosts with the flag add the six words. The others contribute an empty byte string,
        // which keeps the sum a valid Python expression.
        each([&](const struct shortHInfo &h, size_t) {
            if (!(h.flags & HINFO_MEM_64BIT))
                return std::string("b''");
            return "u(" + n(h.maxMem) + ", " + n(h.maxSwap) + ", " + n(h.maxSwap) + ", " + n(h.maxTmp) + ", " +
                   n(h.maxTmp) + ", " + n(h.nDisks) + ")";
        });
        return e;
    }
};

TEST(XdrVorn, HostInformationFieldByFieldOverAllHosts)
{
    // With a single host, writing field by field or host by host gives the same bytes, so only the
    // larger sets can tell the two orders apart. The masks put the flag on no host, the first, the
    // last, both and a mixture, which shows whether the closing words are matched to the right
    // host.
    struct {
        int hosts;
        unsigned flagged;
    } cases[] = {{1, 0x0}, {1, 0x1}, {2, 0x2}, {2, 0x1}, {2, 0x3}, {5, 0x16}};
    ZORHeader v34 = header(34);
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hosts << " hosts, flagged " << c.flagged);
        HostSet set(c.hosts, c.flagged);
        HostFixture fx;   // for its cluster table
        struct hostInfoReply reply = {c.hosts, 2, &fx.table, set.hosts.data()};
        std::string hex = encoded([&](XDR *x) { return xdr_hostInfoReply(x, &reply, &v34); });
        std::string wire = pyHex(set.python(34));
        EXPECT_EQ(hex, wire);

        struct shortZoInfo backTable = {};
        struct hostInfoReply back = {0, 0, &backTable, nullptr};
        // Decodes the bytes from Python and not those of the encoder, so that two matching
        // mistakes in encoder and decoder cannot hide each other.
        ASSERT_TRUE(decoded(wire, [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
        ASSERT_EQ(back.nHost, c.hosts);
        for (int k = 0; k < c.hosts; k++) {
            const struct shortHInfo &want = set.hosts[(size_t)k], &got = back.hostMatrix[k];
            SCOPED_TRACE(want.hostName);
            EXPECT_STREQ(got.hostName, want.hostName);
            EXPECT_EQ(got.maxCpus, want.maxCpus);
            EXPECT_EQ(got.maxMem, want.maxMem);
            EXPECT_EQ(got.maxSwap, want.maxSwap);
            EXPECT_EQ(got.maxTmp, want.maxTmp);
            EXPECT_EQ(got.nDisks, want.nDisks);
            EXPECT_FLOAT_EQ(got.busyThreshold[0], want.busyThreshold[0]);
            EXPECT_EQ(got.flags, want.flags);
            EXPECT_EQ(got.resBitMaps[0], want.resBitMaps[0]);
            EXPECT_EQ(got.dResBitMaps[0], want.dResBitMaps[0]);
            EXPECT_EQ(got.classCode, 7);
            EXPECT_EQ(got.numCores, want.numCores);
            char text[64];
            EXPECT_STREQ(sockaddr_ntop_address((struct sockaddr *)&got.addr, text, sizeof text, 0),
                         ("10.0.0." + std::to_string(k)).c_str());
            EXPECT_EQ(got.coresPerProc, want.coresPerProc);
            EXPECT_EQ(got.threadsPerCore, 2);
            EXPECT_EQ(got.statusTime, want.statusTime);
        }
        // The largest set has hosts with and without the flag, so cutting its message covers both
        // forms, and the smaller sets are left out of this slow check.
        if (c.hosts == 5)
            refusesEveryPrefix(wire, [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); });
    }

    // A version-14 daemon's hosts: their defaults, and the core count of
    // each host kept apart from the next host's fields.
    HostSet set(3, 0x2);
    ZORHeader v14 = header(14);
    struct shortZoInfo backTable = {};
    struct hostInfoReply back = {0, 0, &backTable, nullptr};
    ASSERT_TRUE(decoded(pyHex(set.python(14)), [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v14); }));
    ASSERT_EQ(back.nHost, 3);
    for (int k = 0; k < 3; k++) {
        const struct shortHInfo &got = back.hostMatrix[k];
        EXPECT_EQ(got.maxMem, set.hosts[(size_t)k].maxMem) << k;
        // The second map word is not in a version 14 member; its value comes from the trailing
        // words, one for each host.
        EXPECT_EQ(got.dResBitMaps[0], 10 + k) << k;
        EXPECT_EQ(got.classCode, 2) << k;
        EXPECT_EQ(got.coresPerProc, 1) << k;
        EXPECT_EQ(got.addr.ss_family, 0) << k;
        EXPECT_EQ(got.statusTime, 1700000000 + k) << k;
        EXPECT_EQ(got.nDisks, k) << k;
    }
}

// Three hosts as the load-information peer packs them: each field reads
// back, and the library's own encoding of the record is the same bytes.
TEST(XdrVorn, HostInformationOfThePeerRoundTrips)
{
    peers::VornFixture f;
    f.resources = {"mem", "gpu"};
    f.indexNames = {"r15s", "ut"};
    for (int k = 0; k < 3; k++) {
        peers::VornHost h;
        h.name = "host" + std::to_string(k);
        h.maxCpus = 2 + k;
        // Host 1 has more memory than the packed half can hold and also gets the 0x40 flag below.
        // Hosts 0 and 2 have 512 and 1536, which fit.
        h.maxMem = k == 1 ? 70000 : 512 * (k + 1);
        h.maxSwap = 100 + k;
        h.maxTmp = 200 + k;
        h.nDisks = 3 * k;
        h.resClass = k;
        h.flags = k == 1 ? 0x40 | 0x1 : 0x1;
        h.busy = {0.25f * (float)k, 9.0f};
        // The last host has no address, which has to come back as address family 0 and not as an
        // error.
        h.addr = k == 2 ? "" : "192.168.0." + std::to_string(k + 1);
        h.numCores = 8 << k;
        h.statusTime = 1600000000 + k;
        f.hosts.push_back(h);
    }
    peers::VornPeer peer(f);
    ASSERT_TRUE(peer.ok());
    std::string body = peer.replyBody(6, std::string(8, '\0'));
    std::string hex = testsupport::hexBytes((const unsigned char *)body.data(), body.size());

    ZORHeader v34 = header(34);
    struct shortZoInfo table = {};
    struct hostInfoReply back = {0, 0, &table, nullptr};
    ASSERT_TRUE(decoded(hex, [&](XDR *x) { return xdr_hostInfoReply(x, &back, &v34); }));
    ASSERT_EQ(back.nHost, 3);
    EXPECT_EQ(back.nIndex, 2);
    EXPECT_STREQ(table.resName[1], "gpu");
    for (int k = 0; k < 3; k++) {
        const peers::VornHost &want = f.hosts[(size_t)k];
        const struct shortHInfo &got = back.hostMatrix[k];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.hostName, want.name);
        EXPECT_EQ(got.maxCpus, want.maxCpus);
        EXPECT_EQ(got.maxMem, want.maxMem);
        EXPECT_EQ(got.maxSwap, want.maxSwap);
        EXPECT_EQ(got.maxTmp, want.maxTmp);
        EXPECT_EQ(got.nDisks, want.nDisks);
        EXPECT_EQ(got.resClass, want.resClass);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_FLOAT_EQ(got.busyThreshold[0], want.busy[0]);
        EXPECT_FLOAT_EQ(got.busyThreshold[1], want.busy[1]);
        // The peer sends the resource class as the first map word too, so both are compared with
        // the same fixture value.
        EXPECT_EQ(got.resBitMaps[0], want.resClass);
        EXPECT_EQ(got.classCode, 2);
        EXPECT_EQ(got.numCores, want.numCores);
        EXPECT_EQ(got.coresPerProc, want.numCores);
        char text[64] = "";
        if (want.addr.empty()) {
            EXPECT_EQ(got.addr.ss_family, 0);
        } else {
            EXPECT_STREQ(sockaddr_ntop_address((struct sockaddr *)&got.addr, text, sizeof text, 0), want.addr.c_str());
        }
        EXPECT_EQ(got.statusTime, want.statusTime);
        EXPECT_STREQ(got.windows, "-");
    }

    // The peer sends no topology; neither does the record re-encoded.
    std::vector<struct shortHInfo> hosts(back.hostMatrix, back.hostMatrix + back.nHost);
    for (auto &h : hosts)
        h.topology = nullptr;
    struct hostInfoReply again = {back.nHost, back.nIndex, &table, hosts.data()};
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_hostInfoReply(x, &again, &v34); }), hex);
}

TEST(XdrVorn, HostTypeAndModelPacking)
{
    // An index out of range is replaced by the highest one the peer version knows. For types that
    // is 25 at version 5 and 128 from version 6 on; for models it is 30 at version 5, 128 at 17
    // and 1026 from 18 on. Negative indices are treated the same way, while 1026 itself passes
    // unchanged.
    struct {
        int type, model, version;
        unsigned word;
    } cases[] = {
        {-5, 0, 6, 128u << 16},     {-5, 0, 5, 25u << 16},      {200, 0, 34, 128u << 16},
        {3, 2000, 18, (3u << 16) + 1026}, {3, 2000, 17, (3u << 16) + 128}, {3, 2000, 5, (3u << 16) + 30},
        {3, 1026, 34, (3u << 16) + 1026}, {3, -1, 34, (3u << 16) + 1026},
    };
    for (auto &c : cases) {
        HostFixture fx;
        strcpy(fx.windows, "-");
        fx.host.hTypeIndx = c.type;
        fx.host.hModelIndx = c.model;
        ZORHeader h = header(c.version);
        int nIndex = 0;
        std::string hex = encoded([&](XDR *x) { return xdr_shortHInfoEx(x, &fx.host, &h, &nIndex); });
        // The host name takes 4 + 8 bytes, so the word with type and model starts at byte 12,
        // which is hex digit 24. The word with memory and CPUs follows at digit 32.
        EXPECT_EQ(hex.substr(24, 8), pyHex("u(" + std::to_string(c.word) + ")"))
            << c.type << " " << c.model << " v" << c.version;
    }
    // maxMem 40000: the extended member packs 0, the older one the low bits.
    HostFixture fx;
    ZORHeader h = header(34);
    int nIndex = 0;
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_shortHInfoEx(x, &fx.host, &h, &nIndex); }).substr(32, 8),
              pyHex("u(8)"));
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_shortHInfo(x, &fx.host, &h, &nIndex); }).substr(32, 8),
              pyHex("u((40000 & 0xFFFF) * 65536 + 8)"));
}

TEST(XdrVorn, ResourceItemsAndHostAnnouncements)
{
    struct resItem item = {"gpu", "GPU count", 1, 2, 0x4, 30};
    ZORHeader h = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_resItem(x, &item, &h); });
    EXPECT_EQ(hex, pyHex("s('gpu') + s('GPU count') + i(1, 2, 4, 30)"));
    struct resItem back;
    // Filled with x so that a string decoded without its terminator would be noticed.
    memset(&back, 'x', sizeof back);
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_resItem(x, &back, &h); }));
    EXPECT_STREQ(back.description, "GPU count");
    EXPECT_FALSE(decoded(pyHex("s('r' * 40) + s('') + i(1, 2, 4, 30)"),
                         [&](XDR *x) { return xdr_resItem(x, &back, &h); }));

    char *names[2] = {(char *)"a-very-long-host-name.example", (char *)"b"};
    struct vornHostAnnReq ann = {2, names, 5};
    hex = encoded([&](XDR *x) { return xdr_vornHostAnnReq(x, &ann, &h); });
    EXPECT_EQ(hex, pyHex("i(2, 5) + s('a-very-long-host-name.example') + s('b')"));
    // The first name has 29 characters, which count as 28 rounded down to whole words plus 8 for
    // the length word and the last partial word. The name b counts as 0 + 8. With the two leading
    // words that gives 52, the same as the encoded size.
    EXPECT_EQ(xdrsize_vornHostAnnReq(&ann), 8 + (28 + 8) + (0 + 8));
    EXPECT_EQ(xdrsize_vornHostAnnReq(nullptr), 0);
    struct vornHostAnnReq aback = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_vornHostAnnReq(x, &aback, &h); }));
    EXPECT_STREQ(aback.hostNames[0], names[0]);
    release(xdr_vornHostAnnReq, &aback, &h);
    EXPECT_EQ(aback.hostNames, nullptr);
    EXPECT_EQ(aback.numHosts, 0);
    refusesEveryPrefix(hex, [&](XDR *x) { return xdr_vornHostAnnReq(x, &aback, &h); });

    EXPECT_EQ(xdrsize_encodeHost_4HINFO("abc", nullptr, 2, 3), 256 + 8 + 24 + 40 + 12 + 8 + 2 + 12);
    EXPECT_EQ(xdrsize_encodeHost_4LINFO(10), 364);
}

// ---- Cluster table and cluster records ---------------------------------------------

TEST(XdrVorn, ClusterTableByPeerVersion)
{
    static struct zoInfo info;
    // Static storage keeps its content if the test is run again in the same process, so the table
    // is cleared by hand.
    memset(&info, 0, sizeof info);
    struct resItem rows[1] = {{"mem", "Memory", 0, 1, 2, 15}};
    info.nRes = 1;
    info.resTable = rows;
    info.nTypes = 1;
    strcpy(info.hostTypes[0], "LINUX");
    info.nModels = 2;
    strcpy(info.hostModels[0], "X86");
    strcpy(info.hostModels[1], "ARM");
    strcpy(info.hostArchs[0], "x86_64");
    strcpy(info.hostArchs[1], "aarch64");
    info.modelRefs[0] = 3;
    info.modelRefs[1] = 4;
    info.cpuFactor[0] = 1.0f;
    info.cpuFactor[1] = 2.0f;
    info.numIndx = 11;
    info.numUsrIndx = 2;
    ZORHeader v8 = header(8), v7 = header(7);
    // The number of user indices, 2, travels ahead of the total, 11, in the opposite order to the
    // assignments above. One factor for each model follows.
    std::string head = "i(1) + el(s('mem') + s('Memory') + i(0, 1, 2, 15)) + i(1) + s('LINUX') + i(2) + s('X86') + s('ARM')"
                       " + i(2, 11) + f(1, 2)";
    std::string hex = encoded([&](XDR *x) { return xdr_zoInfo(x, &info, &v8); });
    // Version 8 appends the architecture names and the model references to the part that version 7
    // already has.
    EXPECT_EQ(hex, pyHex(head + " + s('x86_64') + s('aarch64') + i(3, 4)"));

    static struct zoInfo back;
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zoInfo(x, &back, &v8); }));
    EXPECT_EQ(back.numIndx, 11);
    EXPECT_EQ(back.numUsrIndx, 2);
    EXPECT_STREQ(back.hostArchs[1], "aarch64");
    EXPECT_STREQ(back.resTable[0].description, "Memory");
    release(xdr_zoInfo, &back, &v8);
    EXPECT_EQ(back.resTable, nullptr);
    EXPECT_TRUE(decoded(pyHex(head), [&](XDR *x) { return xdr_zoInfo(x, &back, &v7); }));
    // The record held aarch64 and 4 from the decode before. A version 7 message has neither, so
    // the decoder has to write the empty name and the reference 1 itself.
    EXPECT_STREQ(back.hostArchs[1], "");
    EXPECT_EQ(back.modelRefs[1], 1);
    release(xdr_zoInfo, &back, &v7);
    EXPECT_FALSE(decoded(pyHex("i(0) + i(129)"), [&](XDR *x) { return xdr_zoInfo(x, &back, &v8); }));
    refusesEveryPrefix(hex, [&](XDR *x) {
        bool_t ok = xdr_zoInfo(x, &back, &v8);
        release(xdr_zoInfo, &back, &v8);
        return ok;
    });
}

TEST(XdrVorn, MasterAndClusterRequests)
{
    struct masterInfo m = {"master1", htonl(0x0A000001), htons(6879)};
    ZORHeader h = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_masterInfo(x, &m, &h); });
    // Address and port are already in network order and go out as opaque bytes behind a length
    // word. 6879 is 0x1adf, and its two bytes are padded to four.
    EXPECT_EQ(hex, pyHex("s('master1') + i(4) + bytes([10, 0, 0, 1]) + i(2) + bytes([0x1a, 0xdf, 0, 0])"));
    struct masterInfo mb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_masterInfo(x, &mb, &h); }));
    EXPECT_STREQ(mb.hostName, "master1");
    EXPECT_EQ(mb.addr, m.addr);
    EXPECT_EQ(mb.portno, m.portno);

    char *clusters[2] = {(char *)"c1", (char *)"c2"};
    struct clusterInfoReq req = {(char *)"type==any", 2, clusters, 3};
    hex = encoded([&](XDR *x) { return xdr_clusterInfoReq(x, &req, &h); });
    // The count and the options stand together in front of the names, although the options are the
    // last member of the record.
    EXPECT_EQ(hex, pyHex("s('type==any') + i(2, 3) + s('c1') + s('c2')"));
    struct clusterInfoReq rb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_clusterInfoReq(x, &rb, &h); }));
    EXPECT_STREQ(rb.clusters[1], "c2");
    release(xdr_clusterInfoReq, &rb, &h);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct clusterInfoReq r = {};
        bool_t ok = xdr_clusterInfoReq(x, &r, &h);
        // As with the decision request, a failed decode cleans up after itself, and no release
        // follows.
        EXPECT_EQ(r.resReq, nullptr);
        return ok;
    });

    struct clusterList list = {2, clusters};
    hex = encoded([&](XDR *x) { return xdr_clusterList(x, &list, &h); });
    EXPECT_EQ(hex, pyHex("i(2) + s('c1') + s('c2')"));
    struct clusterList lb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_clusterList(x, &lb, &h); }));
    EXPECT_STREQ(lb.clusterNames[0], "c1");
    release(xdr_clusterList, &lb, &h);
}

// The arrays are static so that the pointers in the returned copy stay valid. They are not heap
// memory, so this record must never be passed to release.
struct shortCInfo sampleCluster()
{
    static int resMap[2] = {0x11, 0x22}, typeMap[1] = {1}, modelMap[1] = {3};
    static int ids[1] = {501};
    static char *admins[1] = {(char *)"alice"};
    struct shortCInfo c = {};
    strcpy(c.clName, "c1");
    strcpy(c.masterName, "m1");
    strcpy(c.managerName, "root");
    c.managerId = 0;
    c.status = 1;
    c.resClass = 2;
    c.typeClass = 3;
    c.modelClass = 4;
    c.numIndx = 11;
    c.numUsrIndx = 1;
    c.usrIndxClass = 5;
    c.numServers = 6;
    c.numClients = 7;
    c.nAdmins = 1;
    c.adminIds = ids;
    c.admins = admins;
    // Forty resources need two 32-bit map words, and this is the count that makes the codec send
    // both entries of resMap.
    c.nRes = 40;
    c.resBitMaps = resMap;
    c.nTypes = 1;
    c.hostTypeBitMaps = typeMap;
    c.nModels = 1;
    c.hostModelBitMaps = modelMap;
    c.clusterAttr = 9;
    strcpy(c.clusterText, "prod");
    strcpy(c.clusterTag1, "t1");
    strcpy(c.clusterTag2, "t2");
    return c;
}

// The numbers are status, servers, clients, manager id, the classes of resources, types and
// models, the two index counts and the class of user indices.
const char *kClusterHead = "s('c1') + s('m1') + s('root') + i(1, 6, 7, 0, 2, 3, 4, 11, 1, 5)";

TEST(XdrVorn, ClusterRecordsByPeerVersion)
{
    struct shortCInfo c = sampleCluster();
    ZORHeader v34 = header(34);
    std::string full = std::string(kClusterHead) +
                       " + i(1) + s('alice') + i(501) + i(40, 0x11, 0x22) + i(9) + i(1, 1) + i(1, 3)"
                       " + s('prod') + s('t1') + s('t2')";
    std::string hex = encoded([&](XDR *x) { return xdr_shortCInfo(x, &c, &v34); });
    EXPECT_EQ(hex, pyHex(full));

    // Version 2 ends after the head, 4 adds the administrators and the resource maps, and 10 goes
    // on to the cluster text but has no tags. What a version lacks must read as 0 or as an empty
    // string.
    struct {
        int version;
        std::string body;
        int nAdmins, nRes;
        const char *text, *tag;
    } cases[] = {
        {34, full, 1, 40, "prod", "t1"},
        {2, kClusterHead, 0, 0, "", ""},
        {10, std::string(kClusterHead) + " + i(1) + s('alice') + i(501) + i(40, 0x11, 0x22) + i(9) + i(1, 1) + i(1, 3) + s('prod')",
         1, 40, "prod", ""},
        {4, std::string(kClusterHead) + " + i(0) + i(0)", 0, 0, "", ""},
    };
    for (auto &k : cases) {
        ZORHeader h = header(k.version);
        struct shortCInfo b;
        // Filled with x so that a count or text the decoder leaves alone cannot pass for an empty
        // one.
        memset(&b, 'x', sizeof b);
        EXPECT_TRUE(decoded(pyHex(k.body), [&](XDR *x) { return xdr_shortCInfo(x, &b, &h); })) << k.version;
        EXPECT_EQ(b.nAdmins, k.nAdmins);
        EXPECT_EQ(b.nRes, k.nRes);
        EXPECT_STREQ(b.clusterText, k.text);
        EXPECT_STREQ(b.clusterTag1, k.tag);
        // With no resources there is no map to look into.
        if (k.nRes) {
            EXPECT_EQ(b.resBitMaps[1], 0x22);
        }
        release(xdr_shortCInfo, &b, &h);
    }

    // The reply: table as one element, then the clusters.
    HostFixture fx;
    struct clusterInfoReply reply = {1, &fx.table, &c};
    hex = encoded([&](XDR *x) { return xdr_clusterInfoReply(x, &reply, &v34); });
    EXPECT_EQ(hex, pyHex(std::string("i(1) + el(") + kZoTable + ") + el(" + full + ")"));
    struct shortZoInfo table = {};
    struct clusterInfoReply back = {0, &table, nullptr};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_clusterInfoReply(x, &back, &v34); }));
    EXPECT_STREQ(back.clusterMatrix[0].admins[0], "alice");
    EXPECT_STREQ(table.hostModels[0], "X86");
    refusesEveryPrefix(hex, [&](XDR *x) { return xdr_clusterInfoReply(x, &back, &v34); });
}

TEST(XdrVorn, DaemonClusterRecord)
{
    struct shortCInfo s = sampleCluster();
    HostFixture fx;
    static struct cInfo c;
    memset(&c, 0, sizeof c);
    memcpy(c.clName, s.clName, sizeof c.clName);
    strcpy(c.masterName, "m1");
    strcpy(c.managerName, "root");
    c.status = 1;
    c.numServers = 6;
    c.numClients = 7;
    c.resClass = 2;
    c.typeClass = 3;
    c.modelClass = 4;
    c.numIndx = 2;
    c.numUsrIndx = 1;
    c.usrIndxClass = 5;
    c.clusterAttr = 9;
    char *idx[2] = {(char *)"r15s", (char *)"ut"};
    c.indexNames = idx;
    // Copies the table structure only; the names in it still belong to the fixture, which has to
    // live as long as c is encoded.
    c.shortZoInfo = fx.table;
    strcpy(c.clusterText, "prod");
    strcpy(c.clusterTag1, "t1");
    ZORHeader v34 = header(34);
    std::string head = "s('c1') + s('m1') + s('root') + i(1, 6, 7, 0, 2, 3, 4, 2, 1, 5)";
    std::string hex = encoded([&](XDR *x) { return xdr_cInfo(x, &c, &v34); });
    // After the two empty lists and the attribute the table stands inline, without an element
    // length, and the index names follow it. One tag comes after the text here, while the short
    // cluster record sends two.
    EXPECT_EQ(hex, pyHex(head + " + i(0) + i(0) + i(9) + " + kZoTable + " + s('r15s') + s('ut') + i(0) + i(0) + s('prod') + s('t1')"));
    static struct cInfo back;
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_cInfo(x, &back, &v34); }));
    EXPECT_STREQ(back.indexNames[1], "ut");
    EXPECT_STREQ(back.shortZoInfo.hostTypes[1], "AIX");
    release(xdr_cInfo, &back, &v34);
    EXPECT_EQ(back.indexNames, nullptr);

    // Version 4: no attribute, no inline table, nothing after the map.
    ZORHeader v4 = header(4);
    EXPECT_TRUE(decoded(pyHex(head + " + i(0) + i(0)"), [&](XDR *x) { return xdr_cInfo(x, &back, &v4); }));
    EXPECT_EQ(back.indexNames, nullptr);
    // back held two types from the decode before, so the decoder has to reset the table when a
    // version 4 peer sends none.
    EXPECT_EQ(back.shortZoInfo.nTypes, 0);
    release(xdr_cInfo, &back, &v4);

    // A count below 1 names no indices: what an old peer sent with a
    // negative count goes on to a current peer and decodes there.
    std::string negHead = "s('c1') + s('m1') + s('root') + i(1, 6, 7, 0, 2, 3, 4, -4, 1, 5)";
    ZORHeader v0 = header(0);
    memset(&back, 0, sizeof back);
    EXPECT_TRUE(decoded(pyHex(negHead), [&](XDR *x) { return xdr_cInfo(x, &back, &v0); }));
    EXPECT_EQ(back.numIndx, -4);
    // The decoded record is sent on as it is, so the encoding has to come before the release.
    hex = encoded([&](XDR *x) { return xdr_cInfo(x, &back, &v34); });
    release(xdr_cInfo, &back, &v0);
    // The count goes out unchanged as -4 and no names follow it. The three zeros in a row are the
    // counts of an empty table.
    EXPECT_EQ(hex, pyHex(negHead + " + i(0) + i(0) + i(0) + i(0, 0, 0) + i(0) + i(0) + s('') + s('')"));
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_cInfo(x, &back, &v34); }));
    EXPECT_EQ(back.numIndx, -4);
    EXPECT_EQ(back.indexNames, nullptr);
    release(xdr_cInfo, &back, &v34);

    // The cluster text is limited to 40 characters on both sides.
    memset(c.clusterText, 'x', 41);
    c.clusterText[41] = '\0';
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_cInfo(x, &c, &v34); }), "FAIL");
    EXPECT_FALSE(decoded(pyHex(head + " + i(0) + i(0) + i(9) + " + kZoTable + " + s('r15s') + s('ut') + i(0) + i(0) + s('x' * 41) + s('t1')"),
                         [&](XDR *x) {
                             bool_t ok = xdr_cInfo(x, &back, &v34);
                             release(xdr_cInfo, &back, &v34);
                             return ok;
                         }));
}

// ---- Shared resources, configuration and administration --------------------------------

TEST(XdrVorn, SharedResourceQueries)
{
    char *names[2] = {(char *)"lic", (char *)"scratch"};
    struct resourceInfoReq req = {2, names, (char *)"h1", 1};
    ZORHeader h = header(34);
    std::string hex = encoded([&](XDR *x) { return xdr_resourceInfoReq(x, &req, &h); });
    // The options stand with the count at the front, and the host name comes after the resource
    // names.
    EXPECT_EQ(hex, pyHex("i(2, 1) + s('lic') + s('scratch') + s('h1')"));
    struct resourceInfoReq rb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_resourceInfoReq(x, &rb, &h); }));
    EXPECT_STREQ(rb.resourceNames[1], "scratch");
    release(xdr_resourceInfoReq, &rb, &h);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct resourceInfoReq r = {};
        bool_t ok = xdr_resourceInfoReq(x, &r, &h);
        release(xdr_resourceInfoReq, &r, &h);
        return ok;
    });

    char *hosts[2] = {(char *)"h1", (char *)"h2"};
    struct zoResourceInstance inst[1] = {{(char *)"10", 2, hosts}};
    struct zoResourceInfo info[1] = {{(char *)"lic", 1, inst}};
    struct resourceInfoReply reply = {1, info, -1};
    hex = encoded([&](XDR *x) { return xdr_resourceInfoReply(x, &reply, &h); });
    // Elements are nested, and the outer length covers the inner one. The instance takes 4 + 8 + 4
    // + 8 + 8 = 32 bytes, and the resource around it 4 + 8 + 4 + 32 = 48.
    EXPECT_EQ(hex, pyHex("i(1, -1) + el(s('lic') + i(1) + el(s('10') + i(2) + s('h1') + s('h2')))"));
    struct resourceInfoReply back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_resourceInfoReply(x, &back, &h); }));
    EXPECT_STREQ(back.resources[0].instances[0].hostList[1], "h2");
    release(xdr_resourceInfoReply, &back, &h);
    EXPECT_EQ(back.resources, nullptr);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct resourceInfoReply r = {};
        bool_t ok = xdr_resourceInfoReply(x, &r, &h);
        release(xdr_resourceInfoReply, &r, &h);
        return ok;
    });
}

TEST(XdrVorn, ConfigurationText)
{
    char *extras[1] = {(char *)"extra"};
    struct zorConfFile conf = {"zor.conf", (char *)"A=1\n", 4, 1, extras};
    ZORHeader v34 = header(34), v17 = header(17);
    std::string hex = encoded([&](XDR *x) { return xdr_zorConfFile(x, &conf, &v34); });
    // The backslash is doubled so that Python makes the newline. A real one would split the
    // expression into two lines for the helper process.
    EXPECT_EQ(hex, pyHex("s('zor.conf') + i(4) + s('A=1\\n') + i(1) + s('extra')"));
    struct zorConfFile back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zorConfFile(x, &back, &v34); }));
    EXPECT_STREQ(back.confText, "A=1\n");
    EXPECT_STREQ(back.strings[0], "extra");
    // This codec takes a void pointer, so the argument is cast to let the template deduce the same
    // type from both.
    release(xdr_zorConfFile, (void *)&back, &v34);

    // The request: a name, no text, no extras.
    struct zorConfFile ask = {"zor.conf", nullptr, 0, 0, nullptr};
    // With a length of 0 the text is left out entirely, not sent as an empty string. The second 0
    // is the count of extras.
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_zorConfFile(x, &ask, &v34); }), pyHex("s('zor.conf') + i(0) + i(0)"));
    EXPECT_TRUE(decoded(pyHex("s('zor.conf') + i(0)"), [&](XDR *x) { return xdr_zorConfFile(x, &back, &v17); }));
    EXPECT_EQ(back.confText, nullptr);
    // -1 says that the peer's version has no extras at all, as opposed to a count of 0 from a peer
    // that sent none.
    EXPECT_EQ(back.nStrings, -1);
    EXPECT_EQ(back.strings, nullptr);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct zorConfFile r = {};
        bool_t ok = xdr_zorConfFile(x, &r, &v34);
        release(xdr_zorConfFile, (void *)&r, &v34);
        return ok;
    });
}

TEST(XdrVorn, LiveConfigurationBehindAnAuthenticationBlock)
{
    testsupport::TempDir dir;
    // The script stands in for the credential program and prints the three bytes that must turn up
    // in the block.
    std::string prog = dir.write("trivak", "#!/bin/sh\nprintf tok\n");
    chmod(prog.c_str(), 0755);
    // Runs in a child because the parameters and the stored peer block are process-wide and would
    // otherwise reach other tests.
    testsupport::expectInChild([&] {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(dir.path().c_str());
        genParams_[GP_ZOR_AUTH].paramValue = strdup("trivak");
        char user[ZO_USER_NAME_LEN];
        ASSERT_EQ(getZORUser_(user, sizeof(user)), 0);
        ZORHeader h = header(34);
        struct zorLiveConf live = {1, 2, (char *)"queue", 0, nullptr, nullptr};
        std::string hex = encoded([&](XDR *x) { return xdr_zorLiveConf_auth(x, &live, &h); });
        // The block is uid, gid, user name, kind 3, credential length 3, the credential and the
        // options word 2. The configuration record follows directly behind it.
        EXPECT_EQ(hex, pyHex("i(" + std::to_string(getuid()) + ", " + std::to_string(getgid()) +
                             ") + s('" + user + "') + i(3, 3) + s('tok') + i(2) + i(1, 2) + s('queue') + i(0)"));

        // Each decode hands the receiver the peer's block; the one before
        // and the local block's credential are released.
        for (int round = 0; round < 2; round++) {
            struct zorLiveConf back = {};
            ASSERT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zorLiveConf_auth(x, &back, &h); }));
            zorAuth *peer = zorLiveConfPeerAuth_();
            EXPECT_EQ(peer->kind, 3);
            ASSERT_EQ(peer->k.trivak.len, 3);
            EXPECT_EQ(std::string(peer->k.trivak.data, 3), "tok");
            EXPECT_STREQ(back.objectName, "queue");
            // The first round releases only the record, so its peer block is still held when the
            // second decode replaces it. The second round uses the authenticated codec, which
            // drops the stored block as well; the check after the loop depends on that.
            if (round == 1)
                release(xdr_zorLiveConf_auth, &back, &h);
            else
                release(xdr_zorLiveConf, &back, &h);
        }
        EXPECT_EQ(zorLiveConfPeerAuth_()->k.trivak.data, nullptr);
        refusesEveryPrefix(hex, [&](XDR *x) {
            struct zorLiveConf r = {};
            bool_t ok = xdr_zorLiveConf_auth(x, &r, &h);
            release(xdr_zorLiveConf_auth, &r, &h);
            return ok;
        });

        // Without a credential there is nothing to send.
        chmod(prog.c_str(), 0644);
        EXPECT_EQ(encoded([&](XDR *x) { return xdr_zorLiveConf_auth(x, &live, &h); }), "FAIL");
    });
}

TEST(XdrVorn, AdministrationRequests)
{
    ZORHeader h = header(34);
    char *keys[2] = {(char *)"K1", (char *)"K2"}, *values[2] = {(char *)"v1", (char *)"v2"};
    struct zorLiveConf live = {1, 2, (char *)"queue", 2, keys, values};
    std::string hex = encoded([&](XDR *x) { return xdr_zorLiveConf(x, &live, &h); });
    // Keys and values are separate arrays in memory but alternate on the wire.
    EXPECT_EQ(hex, pyHex("i(1, 2) + s('queue') + i(2) + s('K1') + s('v1') + s('K2') + s('v2')"));
    struct zorLiveConf lb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zorLiveConf(x, &lb, &h); }));
    EXPECT_STREQ(lb.values[1], "v2");
    release(xdr_zorLiveConf, &lb, &h);
    EXPECT_EQ(lb.numPairs, 0);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct zorLiveConf r = {};
        bool_t ok = xdr_zorLiveConf(x, &r, &h);
        release(xdr_zorLiveConf, &r, &h);
        return ok;
    });

    struct zorAddHost add = {(char *)"newhost", 2, keys, values};
    hex = encoded([&](XDR *x) { return xdr_zorAddHost(x, &add, &h); });
    EXPECT_EQ(hex, pyHex("s('newhost') + i(2) + s('K1') + s('v1') + s('K2') + s('v2')"));
    struct zorAddHost ab = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zorAddHost(x, &ab, &h); }));
    release(xdr_zorAddHost, &ab, &h);

    struct zorUpdConf upd = {2, keys, values};
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_zorUpdConf(x, &upd, &h); }),
              pyHex("i(2) + s('K1') + s('v1') + s('K2') + s('v2')"));
    struct zorUpdAdmins adm = {2, keys};
    hex = encoded([&](XDR *x) { return xdr_zorUpdAdmins(x, &adm, &h); });
    EXPECT_EQ(hex, pyHex("i(2) + s('K1') + s('K2')"));
    struct zorUpdAdmins admb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_zorUpdAdmins(x, &admb, &h); }));
    release(xdr_zorUpdAdmins, &admb, &h);
    struct zorRemoveHost rm = {nullptr};
    // The name is required, so a null one fails instead of travelling as an empty string.
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_zorRemoveHost(x, &rm, &h); }), "FAIL");

    struct voqActivate act = {99, 1};
    // The 99 is not sent, and the same holds for the first member of the record below. A receiver
    // cannot learn it from the message.
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_voqActivate(x, &act, &h); }), pyHex("i(1)"));
    struct voqVarskEnv env = {99, (char *)"PATH", (char *)"/bin"};
    EXPECT_EQ(encoded([&](XDR *x) { return xdr_voqVarskEnv(x, &env, &h); }), pyHex("s('PATH') + s('/bin')"));

    // Lock: the user name travels from version 9; before, it comes from the uid.
    struct vornLock lock = {(int)getuid(), 1, 1700000000, "someone"};
    hex = encoded([&](XDR *x) { return xdr_vornLock(x, &lock, &h); });
    // The uid is the first member but travels third, behind the time.
    EXPECT_EQ(hex, pyHex("i(1) + i(1700000000) + i(" + std::to_string(getuid()) + ") + s('someone')"));
    struct vornLock lb2 = {};
    ZORHeader v8 = header(8);
    char expected[ZO_USER_NAME_LEN];
    ASSERT_EQ(getZORUserByUid_(getuid(), expected, sizeof expected), 0);
    // Twenty-four digits are 12 bytes, the length word and the padded eight of someone. Without
    // them the message is what a version 8 peer sends, and the name has to be looked up from the
    // uid.
    EXPECT_TRUE(decoded(hex.substr(0, hex.size() - 24), [&](XDR *x) { return xdr_vornLock(x, &lb2, &v8); }));
    EXPECT_STREQ(lb2.userName, expected);
    EXPECT_EQ(lb2.lockTime, 1700000000);
}

TEST(XdrVorn, PasswordBlocksAndLiveHostReplies)
{
    ZORHeader h = header(34);
    char p1[ZO_PASSWD_BLOCK_LEN], p2[ZO_PASSWD_BLOCK_LEN];
    memset(p1, 'a', sizeof p1);
    memset(p2, 0, sizeof p2);
    struct userPasswd pw = {(char *)"bob", p1, p2};
    std::string hex = encoded([&](XDR *x) { return xdr_userPasswd(x, &pw, &h); });
    // Each block has a fixed size of 64 bytes and a length word in front. It is opaque data, so
    // the zeros in the second block are sent like any other byte.
    EXPECT_EQ(hex, pyHex("s('bob') + i(64) + b'a' * 64 + i(64) + bytes(64)"));
    struct userPasswd back = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_userPasswd(x, &back, &h); }));
    EXPECT_EQ(memcmp(back.passwd, p1, sizeof p1), 0);
    release(xdr_userPasswd, &back, &h);
    EXPECT_EQ(back.passwd, nullptr);
    // The length 65 is one above the block size. The 68 bytes behind it are 65 with padding, so
    // the message is well formed and only the size can be the reason for the refusal.
    EXPECT_FALSE(decoded(pyHex("s('bob') + i(65) + b'a' * 68"), [&](XDR *x) {
        struct userPasswd r = {};
        bool_t ok = xdr_userPasswd(x, &r, &h);
        release(xdr_userPasswd, &r, &h);
        return ok;
    }));

    // A failed replay with no message travels as the empty string.
    struct liveHostReplay failed = {3, nullptr, nullptr};
    hex = encoded([&](XDR *x) { return xdr_liveHostReplay(x, &failed, &h); });
    EXPECT_EQ(hex, pyHex("i(3) + s('')"));
    struct liveHostReplay lb = {};
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_liveHostReplay(x, &lb, &h); }));
    // The null message comes back as an empty string and not as null, so the round trip does not
    // keep that difference.
    EXPECT_STREQ(lb.errMsg, "");
    release(xdr_liveHostReplay, &lb, &h);

    HostFixture fx;
    struct liveHostReplay ok = {0, &fx.reply, nullptr};
    hex = encoded([&](XDR *x) { return xdr_liveHostReplay(x, &ok, &h); });
    // A status of 0 is followed by a full host reply, while the status 3 above was followed by a
    // message text. The fixture has no topology, hence the member without a tree.
    EXPECT_EQ(hex, pyHex(std::string("i(0) + i(1, 2) + ") + kZoTable + " + " + hostMember(false) + kHostTail));
    EXPECT_TRUE(decoded(hex, [&](XDR *x) { return xdr_liveHostReplay(x, &lb, &h); }));
    // The decoder allocates the reply together with its cluster table, so unlike a direct decode
    // of a host reply, nothing has to be prepared by the caller.
    ASSERT_NE(lb.hostInfoReply, nullptr);
    EXPECT_STREQ(lb.hostInfoReply->hostMatrix[0].hostName, "hostA");
    release(xdr_liveHostReplay, &lb, &h);
    EXPECT_EQ(lb.hostInfoReply, nullptr);
    refusesEveryPrefix(hex, [&](XDR *x) {
        struct liveHostReplay r = {};
        bool_t done = xdr_liveHostReplay(x, &r, &h);
        // A cut message has to free the partly decoded reply and null the pointer, because no
        // release is called after it.
        EXPECT_EQ(r.hostInfoReply, nullptr);
        return done;
    });
}

} // namespace
