// Host topology trees: growth, attributes, lookups, comparison, filtering,
// trimming to CPU lists and the printed and logged text forms.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zo.h"

namespace {

xnode *child(xnode *parent, int type, int index)
{
    xnode *c = nullptr;
    EXPECT_EQ(xtree_new_child(parent, &c), 0);
    c->type = type;
    c->index = index;
    return c;
}

// Host[64000] - NUMA0[16000] - Socket0 - Cache - core3 (PU0, PU8*)
//                                              - core4 (PU1, PU9)
xnode *hostTree()
{
    xnode *host = nullptr;
    EXPECT_EQ(xtree_new(&host), 0);
    host->type = XNODE_HOST;
    xtree_new_attr(host, XATTR_MEM, XDATA_FLOAT, 64000.0);
    xtree_new_attr(host, XATTR_NAME, XDATA_STRING, "h1");
    xnode *numa = child(host, XNODE_NUMA, 0);
    xtree_new_attr(numa, XATTR_MEM, XDATA_FLOAT, 16000.0);
    xtree_new_attr(numa, XATTR_USED_MEM, XDATA_FLOAT, 2048.0);
    xnode *socket = child(numa, XNODE_SOCKET, 0);
    xnode *cache = child(socket, XNODE_CACHE, 0);
    xnode *core = child(cache, XNODE_CORE, 3);
    child(core, XNODE_PU, 0);
    xtree_new_attr(child(core, XNODE_PU, 8), XATTR_INUSE, XDATA_INT, 1);
    core = child(cache, XNODE_CORE, 4);
    child(core, XNODE_PU, 1);
    child(core, XNODE_PU, 9);
    return host;
}

std::string printed(xnode *node, int flags, int unit, const char *text = nullptr)
{
    xprintOptions opt = {flags, 0, unit, (char *)text};
    testing::internal::CaptureStdout();
    xtree_print(node, 0, &opt);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(Topology, ArraysGrowByStepAndAttributesReplaceByKey)
{
    xnode *root = nullptr;
    ASSERT_EQ(xtree_new(&root), 0);
    xtree_new_attr(root, XATTR_FLAGS, XDATA_INT, 1);
    EXPECT_EQ(root->attrs.capacity, 5);
    for (int i = 0; i < 5; i++)
        child(root, XNODE_CORE, i);
    EXPECT_EQ(root->children.capacity, 5);
    child(root, XNODE_CORE, 5);
    EXPECT_EQ(root->children.capacity, 10);
    EXPECT_EQ(xtree_nth_child(root, 5)->index, 5);
    EXPECT_EQ(xtree_nth_child(root, 6), nullptr);
    EXPECT_EQ(xtree_nth_child(root, -1), nullptr);

    // Same key: replaced, string value freed (the sanitizers see a leak).
    xtree_new_attr(root, XATTR_NAME, XDATA_STRING, "a");
    xtree_new_attr(root, XATTR_NAME, XDATA_STRING, "b");
    EXPECT_EQ(root->attrs.numObjs, 2);
    EXPECT_STREQ(xtree_get_attr(root, XATTR_NAME)->value.data.s, "b");
    // A duplicate appended directly: lookups find the first.
    xattr dup = {XATTR_FLAGS, {XDATA_INT, {}}};
    dup.value.data.i = 9;
    ASSERT_EQ(xarray_add_obj(&root->attrs, &dup), 0);
    EXPECT_EQ(xtree_get_attr(root, XATTR_FLAGS)->value.data.i, 1);
    EXPECT_EQ(xtree_nth_attr(root, 2)->value.data.i, 9);
    EXPECT_EQ(xtree_nth_attr(root, 3), nullptr);

    xtree_new_attr(root, XATTR_L, XDATA_LONG64, (int64_t)4294967297LL);
    xnode *copy = xtree_duplicate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(xtree_get_attr(copy, XATTR_L)->value.data.l, 4294967297LL);
    EXPECT_NE(xtree_get_attr(copy, XATTR_NAME)->value.data.s,
              xtree_get_attr(root, XATTR_NAME)->value.data.s);
    EXPECT_EQ(copy->children.numObjs, 6);
    EXPECT_EQ(xtree_compare(root, copy), 0);
    xtree_destroy(copy);
    EXPECT_EQ(xtree_kill(&root), 0);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(xtree_kill(&root), 0);
}

TEST(Topology, NameTables)
{
    for (int key : {0, 9, 10, 15})
        EXPECT_STREQ(xtree_attrKey2Name(key), "UNKNOWN") << key;
    EXPECT_STREQ(xtree_attrKey2Name(8), "Node in-use");
    EXPECT_STREQ(xtree_attrKey2Name(1), "Name");
    EXPECT_STREQ(xtree_objType2Name(10), "PCI Device");
    EXPECT_STREQ(xtree_objType2Name(6), "core");
    EXPECT_STREQ(xtree_objType2Name(11), "UNKNOWN");
    EXPECT_STREQ(xtree_objType2Name(0), "UNKNOWN");
}

int visited[32];
int nvisited;
int record(xnode *n)
{
    visited[nvisited++] = n->type * 100 + n->index;
    return 0;
}
int recordBack(xnode *n, int)
{
    return record(n);
}

TEST(Topology, LookupsAndWalks)
{
    xnode *host = hostTree();
    EXPECT_EQ(xtree_getNodeAmt(host, XNODE_PU), 4);
    EXPECT_EQ(xtree_getNodeAmt(host, XNODE_CORE), 2);
    EXPECT_EQ(xtree_getNodeAmt(nullptr, XNODE_CORE), 0);
    // core4 is the second child of its cache.
    xnode *core = xtree_getSpecificNode(host, 1, XNODE_CORE);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->index, 4);
    EXPECT_EQ(xtree_getSpecificNode(host, 2, XNODE_CORE), nullptr);
    // A deeper level than the one asked for ends the search.
    EXPECT_EQ(xtree_getSpecificNode(xtree_nth_child(host, 0), 0, XNODE_HOST), nullptr);
    EXPECT_FLOAT_EQ(xnode_get_mem(host), 64000.0f);
    EXPECT_EQ(xnode_get_mem(core), 0.0f);

    nvisited = 0;
    EXPECT_EQ(xtree_traverse(host, record), 0);
    int pre[] = {200, 300, 400, 500, 603, 700, 708, 604, 701, 709};
    ASSERT_EQ(nvisited, 10);
    EXPECT_TRUE(std::equal(pre, pre + 10, visited));
    nvisited = 0;
    xtree_traverse_backRoot(host, 0, recordBack);
    int post[] = {700, 708, 603, 701, 709, 604, 500, 400, 300, 200};
    EXPECT_TRUE(std::equal(post, post + 10, visited));
    EXPECT_EQ(xtree_traverse(nullptr, record), -1);
    EXPECT_EQ(xtree_traverse_backRoot(nullptr, 0, recordBack), -1);
    xtree_destroy(host);
}

TEST(Topology, CompareWithMemoryTolerance)
{
    struct {
        double a, b;
        int expected;
    } cases[] = {{50000, 50000.5, 0}, {50000, 50001, 1}, {16000, 16000, 0}};
    for (auto &c : cases) {
        xnode *x = hostTree(), *y = hostTree();
        xtree_new_attr(x, XATTR_MEM, XDATA_FLOAT, c.a);
        xtree_new_attr(y, XATTR_MEM, XDATA_FLOAT, c.b);
        EXPECT_EQ(xtree_compare(x, y), c.expected) << c.a << " " << c.b;
        xtree_destroy(x);
        xtree_destroy(y);
    }
    xnode *x = hostTree(), *y = hostTree();
    EXPECT_EQ(xtree_compare(x, nullptr), 1);
    EXPECT_EQ(xtree_compare(nullptr, nullptr), 0);
    xtree_getSpecificNode(y, 1, XNODE_CORE)->index = 7;
    EXPECT_EQ(xtree_compare(x, y), 1);
    xtree_getSpecificNode(y, 1, XNODE_CORE)->index = 4;
    child(xtree_getSpecificNode(y, 1, XNODE_CORE), XNODE_PU, 17);
    EXPECT_EQ(xtree_compare(x, y), 1);
    xtree_destroy(x);
    xtree_destroy(y);
}

TEST(Topology, FilterHoistsCoresOutOfCaches)
{
    xnode *host = hostTree();
    xnode *filtered = xtree_filter(host);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->type, XNODE_HOST);
    EXPECT_FLOAT_EQ(xnode_get_mem(filtered), 64000.0f);
    xnode *socket = xtree_nth_child(xtree_nth_child(filtered, 0), 0);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->type, XNODE_SOCKET);
    ASSERT_EQ(socket->children.numObjs, 2);
    EXPECT_EQ(xtree_nth_child(socket, 0)->type, XNODE_CORE);
    EXPECT_EQ(xtree_nth_child(socket, 1)->index, 4);
    EXPECT_EQ(xtree_getNodeAmt(filtered, XNODE_PU), 4);
    EXPECT_EQ(xtree_getNodeAmt(filtered, XNODE_CACHE), 0);
    EXPECT_EQ(xtree_getNodeAmt(host, XNODE_CACHE), 1);   // source untouched
    EXPECT_EQ(xtree_filter(nullptr), nullptr);
    EXPECT_EQ(xtree_setNode(nullptr, host), -1);
    xtree_destroy(filtered);
    xtree_destroy(host);
}

TEST(Topology, TrimKeepsListedProcessorsAndTheirAncestors)
{
    unsigned short one[] = {8};
    unsigned short none[] = {42};
    EXPECT_EQ(inCpuList(5, nullptr, XTREE_ALL_CPUS), 1);
    EXPECT_EQ(inCpuList(5, one, 0), 0);
    EXPECT_EQ(inCpuList(8, one, 1), 1);

    xnode *host = hostTree();
    xnode *trimmed = xtree_trim(host, one, 1);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(xtree_getNodeAmt(trimmed, XNODE_PU), 1);
    EXPECT_EQ(xtree_getNodeAmt(trimmed, XNODE_CORE), 1);
    xnode *core = xtree_getSpecificNode(trimmed, 0, XNODE_CORE);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->index, 3);
    EXPECT_EQ(xtree_nth_child(core, 0)->index, 8);
    EXPECT_EQ(trimmed->attrs.numObjs, 2);   // the root's attributes once
    xtree_destroy(trimmed);

    trimmed = xtree_trim(host, none, 1);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->children.numObjs, 0);
    EXPECT_EQ(trimmed->type, XNODE_HOST);
    EXPECT_STREQ(xtree_get_attr(trimmed, XATTR_NAME)->value.data.s, "h1");
    xtree_destroy(trimmed);

    trimmed = xtree_trim(host, nullptr, XTREE_ALL_CPUS);
    EXPECT_EQ(xtree_compare(trimmed, host), 0);
    xtree_destroy(trimmed);
    EXPECT_EQ(xtree_trim(nullptr, one, 1), nullptr);
    xtree_destroy(host);
}

TEST(Topology, PrintedForms)
{
    xnode *host = hostTree();
    EXPECT_EQ(printed(host, 0, 2),
              "Host[62.5G] \n"
              "    NUMA[0: 15.6G]\n"
              "        Socket\n"
              "            core(0 8)\n"
              "            core(1 9)\n");
    EXPECT_EQ(printed(host, XPRINT_DETAIL | XPRINT_HOST_TEXT, 0, "ok"),
              "Host[64000M] ok\n"
              "    NUMA[0: 2048M / 16000M]\n"
              "        Socket0\n"
              "            core3(0 *8)\n"
              "            core4(1 9)\n");
    EXPECT_EQ(printed(host, XPRINT_HOST_TEXT, -1, nullptr).substr(0, 14), "Host[64000M] \n");

    char buf[32];
    xnode *bare = nullptr;
    xtree_new(&bare);
    EXPECT_STREQ(format_mem(bare, 0, buf, 1), "0 ");
    EXPECT_STREQ(format_mem(bare, 3, buf, 1), "0G");
    xtree_new_attr(bare, XATTR_MEM, XDATA_INT, 5);   // not a float: zero
    EXPECT_STREQ(format_mem(bare, 2, buf, 1), "0M");

    // PUs inline on a NUMA node; a trailing non-PU child keeps the blank.
    bare->type = XNODE_NUMA;
    child(bare, XNODE_PU, 2);
    child(bare, XNODE_PU, 3);
    char *text = nullptr;
    EXPECT_STREQ(format_pu(bare, &text, 0), "2 3");
    free(text);
    EXPECT_EQ(printed(bare, 0, 0), "NUMA[0: 0 ] (2 3)\n");
    child(bare, XNODE_BRIDGE, 0);
    EXPECT_STREQ(format_pu(bare, &text, 0), "2 3 ");
    free(text);
    EXPECT_EQ(format_pu(nullptr, &text, 0), nullptr);
    xtree_destroy(bare);
    xtree_destroy(host);
}

TEST(Topology, DumpLogsOneLinePerNode)
{
    xnode *host = nullptr;
    xtree_new(&host);
    host->type = XNODE_HOST;
    xtree_new_attr(host, XATTR_AVAIL_GPUS, XDATA_INT, 2);
    xtree_new_attr(child(host, XNODE_PCIDEV, 0), XATTR_GPU_BUSID, XDATA_STRING, "0000:3b:00.0");
    child(host, XNODE_PCIDEV, 1);
    int saved = logclass;
    testsupport::LogCapture log;
    dumpHostTopology(host, 0);
    dumpHostTopology(nullptr, 0);
    std::string text = log.text();
    logclass = saved;
    EXPECT_NE(text.find("dumpHostTopology: level-0 Host, avail gpus = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("dumpHostTopology: level-1 PCI Device, GPU busid = 0000:3b:00.0"),
              std::string::npos);
    EXPECT_NE(text.find("dumpHostTopology: level-1 PCI Device, GPU busid = UNKOWN"),
              std::string::npos);
    xtree_destroy(host);
}

} // namespace
