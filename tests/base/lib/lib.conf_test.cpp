/*
 * Exercises the configuration library of a cluster system, from setting up and freeing its
 * structures to reading the shared file, the cluster file and the parts of both. The usual pattern
 * is to write a small configuration text into a temporary directory, run one reader on it, then
 * compare the tables it filled and the messages it logged. Results land in process-wide objects
 * (sConf, sharedZoInfo, cConf), so order matters. Each read of the shared file starts its tables
 * anew, while hosts and resource map entries pile up in cConf. Tests that fill cConf or depend on
 * the time zone, on settings or on files under /etc therefore run in a child or in a separate run
 * of the program.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.conf.h"

// Builds a heap array of n heap strings, so names(2, "r") gives "r0" and "r1". The caller owns
// both levels, which lets the tests check which level a free function releases.
static char **names(int n, const char *stem)
{
    char **v = (char **)calloc(n, sizeof(char *));
    for (int i = 0; i < n; i++) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%s%d", stem, i);
        v[i] = strdup(buf);
    }
    return v;
}

TEST(ClusterInfo, InitClearsOwnFieldsAndKeepsDaemonOnes)
{
    struct clusterInfo cl;
    // Filling the structure with a non-zero pattern shows which fields the init call really
    // writes. An int that is left alone reads 0x5a5a5a5a afterwards, where zeroed memory would
    // hide the difference.
    memset(&cl, 0x5a, sizeof(cl));
    // A value other than the fill byte, so the later check proves that the tag survives as it was
    // set.
    cl.clusterTag1[0] = 'p';
    initClusterInfo(&cl);
    EXPECT_STREQ(cl.clusterName, "");
    EXPECT_STREQ(cl.masterName, "");
    EXPECT_STREQ(cl.managerName, "");
    EXPECT_STREQ(cl.clusterText, "");
    EXPECT_EQ(cl.status, 0);
    EXPECT_EQ(cl.managerId, 0);
    EXPECT_EQ(cl.numServers, 0);
    EXPECT_EQ(cl.numClients, 0);
    EXPECT_EQ(cl.nResources, 0);
    EXPECT_EQ(cl.resources, nullptr);
    EXPECT_EQ(cl.hostTypes, nullptr);
    EXPECT_EQ(cl.hostModels, nullptr);
    EXPECT_EQ(cl.nAdmins, 0);
    EXPECT_EQ(cl.adminIds, nullptr);
    EXPECT_EQ(cl.admins, nullptr);
    // Fields that only the daemon's reply fills are left alone.
    EXPECT_EQ(cl.clusterAttr, 0x5a5a5a5a);
    EXPECT_EQ(cl.clusterTag1[0], 'p');
    // Null has to be accepted; the check is simply that the call returns.
    initClusterInfo(NULL);
}

TEST(ClusterInfo, FreeReleasesStringsAndAdminArrays)
{
    struct clusterInfo cl;
    initClusterInfo(&cl);
    // The counts tell freeClusterInfo how many strings each array holds, so they must agree with
    // the arrays built beside them.
    cl.nResources = 2;
    cl.resources = names(2, "r");
    cl.nTypes = 1;
    cl.hostTypes = names(1, "t");
    cl.nModels = 3;
    cl.hostModels = names(3, "m");
    cl.nAdmins = 2;
    cl.admins = names(2, "a");
    // The ids run parallel to admins and share nAdmins, which is why both arrays and the count are
    // expected to be cleared together.
    cl.adminIds = (int *)calloc(2, sizeof(int));
    freeClusterInfo(&cl);
    EXPECT_EQ(cl.admins, nullptr);
    EXPECT_EQ(cl.adminIds, nullptr);
    EXPECT_EQ(cl.nAdmins, 0);
    // The other three arrays stay with their owner, emptied.
    ASSERT_NE(cl.resources, nullptr);
    EXPECT_EQ(cl.resources[0], nullptr);
    EXPECT_EQ(cl.resources[1], nullptr);
    EXPECT_EQ(cl.hostTypes[0], nullptr);
    EXPECT_EQ(cl.hostModels[2], nullptr);
    // The strings are already gone at this point, so freeing the three bare arrays completes the
    // release. Freeing the elements again would be harmless, since the slots are null.
    free(cl.resources);
    free(cl.hostTypes);
    free(cl.hostModels);
    freeClusterInfo(NULL);
}

TEST(HostInfo, InitZeroesAndFreeReleasesEverything)
{
    struct hostInfo h;
    // The comparison below covers the whole structure, padding included. With this fill in place,
    // an init that cleared field by field could leave 0x33 in the gaps and fail, so initHostInfo
    // has to clear the full block.
    memset(&h, 0x33, sizeof(h));
    initHostInfo(&h);
    struct hostInfo zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&h, &zero, sizeof(h)), 0);

    strcpy(h.hostName, "hostA");
    h.hostType = strdup("LINUX");
    h.hostModel = strdup("X86");
    h.nResources = 2;
    h.resources = names(2, "!res");
    h.windows = strdup("8:0-18:0");
    h.numIndx = 4;
    h.busyThreshold = (float *)calloc(4, sizeof(float));
    // The topology is a tree with its own allocations, so freeHostInfo must release the tree and
    // its attribute, not just the pointer to it.
    ASSERT_EQ(xtree_new(&h.topology), 0);
    ASSERT_EQ(xtree_new_attr(h.topology, XATTR_NAME, XDATA_STRING, "h1"), 0);
    freeHostInfo(&h);   // leaks would fail the sanitised run
    EXPECT_EQ(h.hostType, nullptr);
    EXPECT_EQ(h.hostModel, nullptr);
    EXPECT_EQ(h.resources, nullptr);
    EXPECT_EQ(h.nResources, 0);
    EXPECT_EQ(h.windows, nullptr);
    EXPECT_EQ(h.busyThreshold, nullptr);
    EXPECT_EQ(h.topology, nullptr);
    // hostName is an array inside the structure, not a heap string, so the free call has nothing
    // to release there and leaves the text in place.
    EXPECT_STREQ(h.hostName, "hostA");
    freeHostInfo(&h);   // a second free finds nothing left
    freeHostInfo(NULL);
    initHostInfo(NULL);
}

// Holds as long as nothing earlier in the same process has filled cConf. The later tests that do
// so go through expectInChild or privateEtcOrRerun, and a new test that fills it directly would
// break this one if it ran first.
TEST(ClusterConf, StartsUnallocated)
{
    EXPECT_EQ(cConf, nullptr);
}

// ---- Shared configuration file and resource table ----

#include <string>
#include <vector>

#include "log_capture.h"
#include "param_rows.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

typedef std::vector<std::string> Names;

// Lists resource names in table order. Passing 23 as from skips the built-in entries and leaves
// what the file and the library added after them.
Names resourceNames(const struct zoInfo *info, int from = 0)
{
    Names out;
    for (int i = from; i < info->nRes; i++)
        out.push_back(info->resTable[i].name);
    return out;
}

// resNameDefined yields an index into the global resource table, so the lookup is right only when
// info is that table, sharedZoInfo. The returned pointer goes stale once the table is rebuilt or
// reallocated.
const struct resItem *findRes(const struct zoInfo *info, const char *name)
{
    int i = resNameDefined(name);
    return i >= 0 ? &info->resTable[i] : nullptr;
}

// Joins each cluster with its server list as "name=servers", so a cluster whose servers are given
// as "-" shows up as "west=".
Names clusters(const struct sharedConf *c)
{
    Names out;
    for (int i = 0; i < c->clusterCount; i++)
        out.push_back(std::string(c->clusterNames[i]) + "=" + c->servers[i]);
    return out;
}

// The 23 names stand in table order, and other tests rely on the positions. The first 11, r15s to
// mem, are the load indices counted by numIndx, so index 1 is r1m, 3 is ut, 7 is it and 9 is swp,
// as used for the thresholds in HostSection. Entry 23 is the first one after the built-in names.
const Names builtInNames = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp",
                            "swp", "mem", "ncpus", "ndisks", "maxmem", "maxswp", "maxtmp",
                            "cpuf", "type", "model", "status", "rexpri", "server", "hname"};

// Reads a shared file of the given text and returns what was logged.
std::string readShared(const TempDir &d, const std::string &text, struct sharedConf **out,
                       const char *name = "zor.shared")
{
    // With the default name, repeated calls on one directory use one path, so a path prepared once
    // by a test matches the messages of later reads too.
    std::string f = d.write(name, text);
    // The capture has to exist before the read starts, since the messages are written to stderr
    // while the file is parsed.
    StderrLog log;
    *out = zo_readshared(f.c_str());
    return log.text();
}

} // namespace

TEST(SharedFile, ReadsEverySection)
{
    TempDir d;
    // The included file is read first, so LINUX and AIX are already known when the main file lists
    // SOLARIS and LINUX. That fixes the order LINUX, AIX, SOLARIS and makes the second LINUX the
    // duplicate.
    std::string inc = d.write("types.inc", "Begin HostType\nTYPENAME\nLINUX\nAIX\nEnd HostType\n");
    std::string text = "# site file\n"
                       "#include \"" + inc + "\"\n"
                       "Begin HostType\n"
                       "TYPENAME   # the only column\n"
                       "SOLARIS\n"
                       "LINUX\n"
                       "End HostType\n"
                       "Begin HostModel\n"
                       "MODELNAME  CPUFACTOR  ARCHITECTURE\n"
                       "PC486      2.5        (x486 i486 y486)\n"
                       "Opteron    10         -\n"
                       "Clone      3          (i486)\n"
                       "End HostModel\n"
                       "Begin Host\n"
                       "whatever here\n"
                       "End Host\n"
                       "Begin Cluster\n"
                       "CLUSTERNAME  SERVERS\n"
                       "east         (hostA hostB)\n"
                       "west         -\n"
                       "East         hostC\n"
                       "east         hostD\n"
                       "End Cluster\n"
                       "Begin Resource\n"
                       "RESOURCENAME TYPE    INTERVAL INCREASING DESCRIPTION\n"
                       "bigmem       Boolean ()       ()         (large memory)\n"
                       "scratch      Numeric 30       N          (scratch space)\n"
                       "End Resource\n"
                       "Begin NewIndex\n"
                       "NAME   INTERVAL INCREASING DESCRIPTION\n"
                       "iops   60       y          (disk operations)\n"
                       "End NewIndex\n"
                       "Begin Bogus\n"
                       "x\n"
                       "End Bogus\n";
    struct sharedConf *c;
    std::string logged = readShared(d, text, &c);
    ASSERT_NE(c, nullptr);
    // The reader hands back the global object rather than a new one, so the result belongs to the
    // library and the next read changes it.
    ASSERT_EQ(c, sConf);
    struct zoInfo *info = c->zoinfo;
    ASSERT_EQ(info, &sharedZoInfo);

    Names types;
    for (int i = 0; i < info->nTypes; i++)
        types.push_back(info->hostTypes[i]);
    EXPECT_EQ(types, (Names{"LINUX", "AIX", "SOLARIS"}));
    EXPECT_TRUE(holds(logged, "addHostType: " + d.file("zor.shared") + " around line 6: host "
                              "type LINUX multiply defined")) << logged;

    // A model takes one row per architecture. PC486 with three architectures gives three rows with
    // the same name and factor, Opteron with "-" gives one row with an empty architecture, and
    // Clone is dropped because i486 is taken, so 3 + 1 = 4.
    ASSERT_EQ(info->nModels, 4);
    const char *models[] = {"PC486", "PC486", "PC486", "Opteron", "Clone"};
    const char *archs[] = {"x486", "i486", "y486", "", "i486"};
    float factors[] = {2.5f, 2.5f, 2.5f, 10.0f, 3.0f};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(info->hostModels[i], models[i]);
        EXPECT_STREQ(info->hostArchs[i], archs[i]);
        EXPECT_EQ(info->cpuFactor[i], factors[i]);
    }
    EXPECT_TRUE(holds(logged, "addHostModel: " + d.file("zor.shared") + " around line 12: "
                              "Duplicate host architecture type found in section HostModel. "
                              "Architecture type must be unique; host model Clone ignored"))
        << logged;

    // Cluster names are compared with case, so East stands beside east. The second east is refused
    // and the first one keeps its servers, so hostD appears nowhere.
    EXPECT_EQ(clusters(c), (Names{"east=hostA hostB", "west=", "East=hostC"}));
    EXPECT_TRUE(holds(logged, "do_Clusters: " + d.file("zor.shared") + " around line 22: "
                              "Ignoring duplicate cluster east")) << logged;

    // The table lists the built-in names first, then the resources of the file in the order they
    // were read, and nprocs, ncores and nthreads at the very end.
    Names expected = builtInNames;
    for (const char *n : {"bigmem", "scratch", "iops", "nprocs", "ncores", "nthreads"})
        expected.push_back(n);
    EXPECT_EQ(resourceNames(info), expected);
    const struct resItem *r = findRes(info, "bigmem");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->description, "large memory");
    EXPECT_EQ(r->valueType, 0);
    // orderType is 0 for INCREASING Y, 1 for N and 2 where no direction applies, as for this
    // Boolean resource.
    EXPECT_EQ(r->orderType, 2);
    EXPECT_EQ(r->flags, 0x104);
    r = findRes(info, "scratch");
    EXPECT_EQ(r->valueType, 1);
    EXPECT_EQ(r->orderType, 1);
    EXPECT_EQ(r->interval, 30);
    EXPECT_EQ(r->flags, 0x46);
    r = findRes(info, "iops");
    EXPECT_EQ(r->flags, 0x6);
    EXPECT_EQ(r->orderType, 0);
    EXPECT_EQ(r->interval, 60);
    EXPECT_STREQ(r->description, "disk operations");
    EXPECT_EQ(findRes(info, "nthreads")->flags, 0x4);
    // The 11 built-in load indices plus scratch and iops make 13. bigmem is Boolean and has no
    // interval, so it does not count.
    EXPECT_EQ(info->numIndx, 13);
    EXPECT_EQ(info->numUsrIndx, 2);

    EXPECT_TRUE(holds(logged, "zo_readshared: " + d.file("zor.shared") + "(14): section Host no "
                              "longer needed in this version, ignored")) << logged;
    EXPECT_TRUE(holds(logged, "zo_readshared: " + d.file("zor.shared") + "(33): Invalid section "
                              "name Bogus; ignoring section")) << logged;
    // An ignored Host or Bogus section must not make the reader report a required section as
    // absent.
    EXPECT_FALSE(holds(logged, "section missing or invalid")) << logged;
}

TEST(SharedFile, MissingSectionsAndFailures)
{
    TempDir d;
    struct sharedConf *c;
    // Just the Cluster section is present, so the other three have to be reported while the read
    // still succeeds and the built-in resources are still set up.
    std::string logged = readShared(d, "Begin Cluster\nCLUSTERNAME\nc1\nEnd Cluster\n", &c);
    ASSERT_NE(c, nullptr);
    std::string f = d.file("zor.shared");
    size_t model = logged.find(f + ": HostModel section missing or invalid");
    size_t res = logged.find(f + ": Resource section missing or invalid");
    size_t type = logged.find(f + ": HostType section missing or invalid");
    ASSERT_NE(model, std::string::npos) << logged;
    ASSERT_NE(res, std::string::npos) << logged;
    ASSERT_NE(type, std::string::npos) << logged;
    // The three reports come in a fixed order: HostModel, Resource, HostType. Comparing their
    // positions in the log pins that order.
    EXPECT_LT(model, res);
    EXPECT_LT(res, type);
    EXPECT_FALSE(holds(logged, "Cluster section missing")) << logged;
    EXPECT_EQ(clusters(c), (Names{"c1="}));
    Names expected = builtInNames;
    for (const char *n : {"nprocs", "ncores", "nthreads"})
        expected.push_back(n);
    EXPECT_EQ(resourceNames(c->zoinfo), expected);
    EXPECT_EQ(c->zoinfo->numIndx, 11);
    EXPECT_EQ(c->zoinfo->numUsrIndx, 0);
    EXPECT_EQ(c->zoinfo->resTable[0].flags, 0x47);
    // Entry 23 follows the 23 built-in names, so it is nprocs.
    EXPECT_EQ(c->zoinfo->resTable[23].flags, 0x4);
    // sizeofRes is the room in the table, not the number of entries, which is 26 here (23 built-in
    // and 3 appended).
    EXPECT_EQ(sizeofRes, 1000);

    // A Cluster section cut short keeps its clusters but counts as missing;
    // a header without CLUSTERNAME skips the section.
    logged = readShared(d, "Begin Cluster\nSERVERS\nh1\nEnd Cluster\n"
                           "Begin Cluster\nCLUSTERNAME\nc2\nc3\n", &c);
    EXPECT_TRUE(holds(logged, "do_Clusters: " + f + "(2): keyword line: key CLUSTERNAME is missing "
                              "in section cluster; ignoring section")) << logged;
    EXPECT_TRUE(holds(logged, "do_Clusters: " + f + "(8): Premature EOF in section cluster"))
        << logged;
    EXPECT_TRUE(holds(logged, f + ": Cluster section missing or invalid")) << logged;
    // c1 from the first read is gone, which shows that a read replaces the cluster list instead of
    // adding to it.
    EXPECT_EQ(clusters(c), (Names{"c2=", "c3="}));

    StderrLog log;
    // Cleared so that the value checked next must come from the call with the null name.
    zoerrno = 0;
    EXPECT_EQ(zo_readshared(nullptr), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    EXPECT_EQ(zo_readshared(d.file("absent").c_str()), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    logged = log.text();
    EXPECT_TRUE(holds(logged, "zo_readshared: filename is NULL")) << logged;
    EXPECT_TRUE(holds(logged, "zo_readshared: Can't open configuration file <" +
                              d.file("absent") + ">.")) << logged;
}

TEST(SharedFile, IncludeLines)
{
    TempDir d;
    // Includes go one level deep. NESTED is reachable just through inner.inc, so it must not turn
    // up among the types, while the section that inner.inc holds itself is still read.
    std::string nested = d.write("nested.inc", "Begin HostType\nTYPENAME\nNESTED\nEnd HostType\n");
    std::string inner = d.write("inner.inc", "#include \"" + nested + "\"\n"
                                             "Begin HostType\nTYPENAME\nINNER\nEnd HostType\n");
    // Here Begin Cluster arrives before End HostType. The section counts as incomplete and BROKEN,
    // although already listed, is not kept.
    std::string broken = d.write("broken.inc", "Begin HostType\nTYPENAME\nBROKEN\n"
                                               "Begin Cluster\n");
    // This file is valid by itself and is refused twice for the way it is included: first without
    // double quotes, then after a section has been read.
    std::string late = d.write("late.inc", "Begin HostType\nTYPENAME\nLATE\nEnd HostType\n");
    struct sharedConf *c;
    std::string logged = readShared(d, "#include \"" + inner + "\"\n"
                                       "#include \"" + broken + "\"\n"
                                       "#include \"" + d.file("gone.inc") + "\"\n"
                                       "#include " + late + "\n"
                                       "Begin HostModel\nMODELNAME CPUFACTOR\nm 1\nEnd HostModel\n"
                                       "#include \"" + late + "\"\n", &c);
    ASSERT_NE(c, nullptr);
    // One type proves that the nested, broken, unquoted and late includes all added nothing, since
    // each of them would have brought another name.
    ASSERT_EQ(c->zoinfo->nTypes, 1);
    EXPECT_STREQ(c->zoinfo->hostTypes[0], "INNER");
    EXPECT_TRUE(holds(logged, "getBeginLineFilterInclude(): " + inner + " around line 1: Cannot "
                              "use #include syntax in a file that is already included")) << logged;
    EXPECT_TRUE(holds(logged, "zo_readIncludeshared(): " + broken + " around line 4: Section "
                              "HostType incomplete in include file.")) << logged;
    EXPECT_TRUE(holds(logged, "File path <" + d.file("gone.inc") + "> is not valid or does not "
                              "exist")) << logged;
    EXPECT_TRUE(holds(logged, "File path must be enclosed by double quotes")) << logged;
    EXPECT_TRUE(holds(logged, "getBeginLineFilterInclude(): " + d.file("zor.shared") +
                              " around line 9: All configuration #include lines must come before "
                              "any sections")) << logged;
    // Sections read from an included file count as seen.
    EXPECT_FALSE(holds(logged, "HostType section missing")) << logged;
    EXPECT_FALSE(holds(logged, "HostModel section missing")) << logged;

    // zo_readIncludeshared itself reports a file it cannot open.
    int seen[4] = {};
    StderrLog log;
    zoerrno = 0;
    // The name and line of the including file go into the message, so the user is pointed to the
    // #include line. "main" need not exist, as it is used just as text here.
    EXPECT_EQ(zo_readIncludeshared("main", 3, d.file("gone.inc").c_str(), &seen[0], &seen[1],
                                   &seen[2], &seen[3]), 0);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    EXPECT_TRUE(holds(log.text(), "zo_readIncludeshared(): main around line 3: Cannot open "
                                  "included configuration file <" + d.file("gone.inc") +
                                  "> due to the following error: No such file or directory. "
                                  "#include line ignored."));
}

TEST(SharedFile, HostModelAndTypeLines)
{
    TempDir d;
    // Both names are one step too long for their fields: the longest type name accepted below has
    // 39 characters, and a model name of 40 is refused.
    std::string longName(40, 'm'), longArch(128, 'a');
    std::string text = "Begin HostModel\n"
                       "MODELNAME CPUFACTOR ARCHITECTURE\n"
                       "zero   0    -\n"
                       "neg    -1   -\n"
                       "word   fast -\n"
                       "bad.m  1    -\n"
                       "ok     1.5  (a1 a2 a3)\n"
                       "again  2    a2\n" +
                       longName + " 1 -\n"
                       "archy  1 " + longArch + "\n"
                       "End HostModel\n"
                       "Begin HostType\n"
                       "TYPE=LINUX\n"
                       "End HostType\n"
                       "Begin HostType\n"
                       "TYPENAME\n"
                       "a:b\n" + std::string(39, 't') + "\n" + std::string(40, 't') + "\n"
                       "End HostType\n";
    struct sharedConf *c;
    std::string logged = readShared(d, text, &c);
    std::string f = d.file("zor.shared");
    ASSERT_NE(c, nullptr);
    struct zoInfo *info = c->zoinfo;
    // ok is the one model accepted, and its architectures a1, a2 and a3 take three rows. again is
    // dropped because a2 is already in use.
    ASSERT_EQ(info->nModels, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_STREQ(info->hostModels[i], "ok");
    EXPECT_STREQ(info->hostArchs[2], "a3");
    for (const char *m : {"zero", "neg", "word"})
        EXPECT_TRUE(holds(logged, std::string("Bad cpuFactor for host model ") + m +
                                  ", ignoring line")) << logged;
    EXPECT_TRUE(holds(logged, "do_HostModels: " + f + "(6): illegal character (one of "
                              ",.!-=+*/[]@:&|{}'`\"), ignoring model bad.m")) << logged;
    EXPECT_TRUE(holds(logged, "Duplicate host architecture type found in section HostModel. "
                              "Architecture type must be unique; host model again ignored"))
        << logged;
    EXPECT_TRUE(holds(logged, "ignoring model " + longName)) << logged;
    EXPECT_TRUE(holds(logged, "ignoring model archy")) << logged;
    EXPECT_TRUE(holds(logged, "do_HostTypes: File " + f + " at line 13: Horizontal HostType "
                              "section not implemented yet; use vertical format; section "
                              "ignored")) << logged;
    // The second HostType section is read although the first was refused. Of its names, a:b has an
    // illegal character and the one with 40 characters is too long, which leaves the one with 39.
    ASSERT_EQ(info->nTypes, 1);
    EXPECT_EQ(std::string(info->hostTypes[0]), std::string(39, 't'));
    EXPECT_TRUE(holds(logged, "illegal character (one of ,.!-=+*/[]@:&|{}'`\"), ignoring type "
                              "a:b")) << logged;
    EXPECT_TRUE(holds(logged, "ignoring type " + std::string(40, 't'))) << logged;

    // The 129th host type and the 1027th host model are refused.
    std::string many = "Begin HostType\nTYPENAME\n";
    // This writes t0 to t128, which is 129 names, so t128 is the first one beyond the limit of
    // 128.
    for (int i = 0; i < 129; i++)
        many += "t" + std::to_string(i) + "\n";
    many += "End HostType\nBegin HostModel\nMODELNAME CPUFACTOR ARCHITECTURE\n";
    // Every model gets an architecture of its own. With a shared one, the lines would be refused
    // as duplicates long before the limit of 1026 models was reached.
    for (int i = 0; i < 1027; i++)
        many += "m" + std::to_string(i) + " 1 arch" + std::to_string(i) + "\n";
    many += "End HostModel\n";
    logged = readShared(d, many, &c);
    EXPECT_EQ(c->zoinfo->nTypes, 128);
    EXPECT_EQ(c->zoinfo->nModels, 1026);
    EXPECT_TRUE(holds(logged, "You can only define up to 128 host types; host type t128 ignored"))
        << logged.substr(0, 300);
    EXPECT_TRUE(holds(logged, "You can only define up to 1026 host models; host model m1026 "
                              "ignored"));
}

TEST(ResourceSection, LinesAreCheckedInOrder)
{
    TempDir d;
    // A resource name may have up to 38 characters, one less than a host type, so n38 is the
    // longest name accepted and n39 the shortest one refused.
    std::string n38(38, 'r'), n39(39, 'r');
    // Each case is one bad line with the message it must give. %f stands for the path of the file
    // and %n for the long name, because the path is known just at run time. A dash leaves a column
    // empty.
    struct Case { std::string line; const char *message; } cases[] = {
        {n39 + " Boolean - - - -", "do_Resources: %f(3): Resource name %n too long in section "
                                   "resource. Should be less than 39 characters,  ignoring line"},
        {"slots Numeric - Y - -", "do_Resource: %f(3): Batch built-in resource <slots> cannot be "
                                  "defined. Ignoring line"},
        {"login Boolean - - - -", "Resource name login reserved or previously defined. Ignoring "
                                  "line"},
        {"cpu Boolean - - - -", "Resource name cpu reserved or previously defined. Ignoring line"},
        {"ncpus Boolean - - - -", "Resource name ncpus reserved or previously defined. Ignoring "
                                  "line"},
        {"a:b Boolean - - - -", "illegal character (one of ,.!-=+*/[]@:&|{}'`\"): in resource "
                                "name:a:b, section resource, ignoring line"},
        {"7up Boolean - - - -", "Resource name <7up> begun with a digit is illegal; ignored"},
        {"t1 Float - - - -", "resource type <Float> for resource <t1> is not valid; ignoring "
                             "resource <t1> in section resource"},
        {"t2 Numeric 0 Y - -", "INTERVAL <0> for resource <t2> should be a integer greater than "
                               "0; ignoring resource <t2> in section resource"},
        {"t3 Numeric - - - -", "No INCREASING specified for a numeric resource <t3>; ignoring "
                               "resource <t3> in section resource"},
        {"t4 Numeric - maybe - -", "INCREASING <maybe> for resource <t4> is not valid"},
        {"t5 String - - Y -", "doresources:%f(3): RELEASE cannot be defined for resource <t5> "
                              "which isn't a numeric resource; ignoring resource <t5> in section "
                              "resource"},
        {"t6 Numeric - Y maybe -", "doresources:%f(3): RELEASE defined for resource <t6> should "
                                   "be 'Y', 'y', 'N' or 'n' not <maybe>; ignoring resource <t6>"},
        {"t7 String - - - Y", "doresources: %f(3): CONSUMABLE cannot be defined for resource "
                              "<t7>. CONSUMABLE must be a numeric resource; ignoring resource "
                              "<t7> in section Resource"},
        {"t8 Numeric - Y - maybe", "CONSUMABLE defined for resource <t8> should be 'Y', 'y', "
                                   "'N' or 'n' not <maybe>; ignoring resource <t8> in section "
                                   "Resource"},
        {"t9", "do_Resources: %f(3): values do not match keys for section resource, ignoring "
               "line"},
        {"- Boolean - - - -", "Resource name missing in section resource, ignoring line"},
    };
    std::string f = d.file("zor.shared");
    for (const auto &c : cases) {
        std::string text = "Begin Resource\n"
                           "RESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE\n" +
                           c.line + "\n" + n38 + " Boolean - - - -\nEnd Resource\n";
        struct sharedConf *s;
        std::string logged = readShared(d, text, &s);
        std::string expected = c.message;
        // After each replacement the search starts again from the front, so the loop ends only if
        // the path does not itself contain "%f".
        for (size_t at; (at = expected.find("%f")) != std::string::npos;)
            expected.replace(at, 2, f);
        for (size_t at; (at = expected.find("%n")) != std::string::npos;)
            expected.replace(at, 2, n39);
        EXPECT_TRUE(holds(logged, expected)) << c.line << "\n" << logged;
        // The refused line leaves no entry; the good one after it is kept.
        EXPECT_EQ(resourceNames(s->zoinfo, 23), (Names{n38, "nprocs", "ncores", "nthreads"}))
            << c.line;
    }
}

TEST(ResourceSection, AcceptedLines)
{
    TempDir d;
    struct sharedConf *s;
    std::string logged = readShared(d, "Begin Resource\n"
                                       "RESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE\n"
                                       "load Numeric 30 Y - -\n"
                                       "flag Boolean 30 Y - -\n"
                                       "lic Numeric - n N Y\n"
                                       "site String - - - -\n"
                                       "ext ! - - - -\n"
                                       "End Resource\n"
                                       "Begin Resource\n"
                                       "TYPE=x\n"
                                       "End Resource\n", &s);
    // The rows show how flags follow from the columns. An INTERVAL adds 0x2, so load has 0x46 and
    // flag 0x106, against 0x4 for lic and 0x104 for site. Types other than numeric carry 0x100.
    // flag also gives INCREASING, which a Boolean cannot use, so the line is kept and its order is
    // 2.
    struct Case { const char *name; int type, order, flags, interval; } cases[] = {
        {"load", 1, 0, 0x46, 30},
        {"flag", 0, 2, 0x106, 30},
        {"lic", 1, 1, 0x4, 0},
        {"site", 2, 2, 0x104, 0},
        {"ext", 4, 2, 0x104, 0},
    };
    for (const auto &c : cases) {
        const struct resItem *r = findRes(s->zoinfo, c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->valueType, c.type) << c.name;
        EXPECT_EQ(r->orderType, c.order) << c.name;
        EXPECT_EQ(r->flags, c.flags) << c.name;
        EXPECT_EQ(r->interval, c.interval) << c.name;
    }
    // Only the numeric dynamic resource is a new load index.
    EXPECT_EQ(s->zoinfo->numIndx, 12);
    EXPECT_EQ(s->zoinfo->numUsrIndx, 1);
    std::string f = d.file("zor.shared");
    EXPECT_TRUE(holds(logged, "do_Resources: " + f + "(4): INCREASING <Y> is not used by the "
                              "resource <flag> with type <BOOLEAN>; ignoring INCREASING"))
        << logged;
    EXPECT_TRUE(holds(logged, "do_Resources: File " + f + " at line 10: Horizontal resource "
                              "section not implemented yet")) << logged;
    // The first Resource section was read, so the section is not missing.
    EXPECT_FALSE(holds(logged, "Resource section missing")) << logged;
}

TEST(ResourceSection, NewIndexSections)
{
    TempDir d;
    struct sharedConf *s;
    std::string logged = readShared(d, "Begin NewIndex\n"
                                       "NAME = hz\n"
                                       "INTERVAL = 20\n"
                                       "INCREASING = Y\n"
                                       "DESCRIPTION = (horizontal index)\n"
                                       "End NewIndex\n"
                                       "Begin NewIndex\n"
                                       "NAME = nodesc\n"
                                       "INTERVAL = 20\n"
                                       "INCREASING = Y\n"
                                       "End NewIndex\n"
                                       "Begin NewIndex\n"
                                       "NAME   INTERVAL INCREASING DESCRIPTION\n"
                                       "r15s   -5       n          (own)\n"
                                       "ncpus  10       y          cpus\n"
                                       "bad,n  10       y          x\n" +
                                       std::string(40, 'i') + " 10 y x\n"
                                       "End NewIndex\n"
                                       "Begin NewIndex\n"
                                       "End NewIndex\n"
                                       "Begin NewIndex\n"
                                       "NAME INTERVAL\n"
                                       "End NewIndex\n", &s);
    std::string f = d.file("zor.shared");
    struct zoInfo *info = s->zoinfo;
    const struct resItem *r = findRes(info, "hz");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->interval, 20);
    EXPECT_EQ(r->flags, 0x6);
    EXPECT_STREQ(r->description, "horizontal index");
    // A horizontal section that lacks one required key is dropped whole, so the index does not
    // exist even though its name was given.
    EXPECT_EQ(findRes(info, "nodesc"), nullptr);
    EXPECT_TRUE(holds(logged, "readHvalues: " + f + "(11): required keyword DESCRIPTION is missing "
                              "in section newindex, ignoring the section")) << logged;
    // The built-in r15s is overridden, without any range check on INTERVAL.
    r = &info->resTable[0];
    EXPECT_STREQ(r->name, "r15s");
    // The entry keeps its place at index 0 but takes on the definition from the file: its flags
    // change from the built-in 0x47 to 0x6, the same value as hz has.
    EXPECT_EQ(r->flags, 0x6);
    EXPECT_EQ(r->interval, -5);
    EXPECT_EQ(r->orderType, 1);
    EXPECT_STREQ(r->description, "own");
    EXPECT_TRUE(holds(logged, "setIndex: " + f + "(14): Name r15s reserved or previously defined; "
                              "overriding previous index definition")) << logged;
    EXPECT_TRUE(holds(logged, "setIndex: " + f + "(15): Name ncpus is not a dynamic resource; "
                              "ignored")) << logged;
    EXPECT_TRUE(holds(logged, "setIndex: " + f + "(16): illegal character (one of "
                              ",.!-=+*/[]@:&|{}'`\"), ignoring index bad,n")) << logged;
    EXPECT_TRUE(holds(logged, "Name " + std::string(40, 'i') + " is too long (maximum is 39 "
                              "chars); ignoring index")) << logged;
    EXPECT_TRUE(holds(logged, "do_Index: " + f + "(20): empty section")) << logged;
    EXPECT_TRUE(holds(logged, "do_Index: " + f + "(22): keyword line format error for section "
                              "newindex; ignoring section")) << logged;
    // Of all the lines, just hz adds an index, making 11 + 1. The new r15s replaces one that was
    // already counted, so it raises neither number.
    EXPECT_EQ(info->numIndx, 12);
    EXPECT_EQ(info->numUsrIndx, 1);
}

TEST(ResourceSection, PredefinedExternalResources)
{
    // An earlier test may already have made the library ask for the setting, and that would fix it
    // before setRow is called. The checks therefore need a run of the program in which no other
    // test came first.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    TempDir d;
    std::string f = d.write("zor.shared", "Begin Resource\n"
                                          "RESOURCENAME TYPE\n"
                                          "dept Boolean\n"
                                          "End Resource\n");
    // Has the section and its column names but no resource lines, to tell an empty section from
    // one with content.
    std::string empty = d.write("empty.shared", "Begin Resource\nRESOURCENAME TYPE\nEnd Resource\n");
    // The setting is applied once per process, at the first question.
    testsupport::expectInChild([&] {
        // The setting is a list of words. The unknown word is passed over, and TLU is matched
        // without regard to case and entered in the table as tlu.
        setRow(GP_VOQ_PREDEFINED_RESOURCES, "nothing TLU");
        struct sharedConf *s = zo_readshared(f.c_str());
        ASSERT_NE(s, nullptr);
        // The predefined resource goes after those of the file and before the three that are
        // always appended last.
        EXPECT_EQ(resourceNames(s->zoinfo, 23),
                  (Names{"dept", "tlu", "nprocs", "ncores", "nthreads"}));
        EXPECT_EQ(findRes(s->zoinfo, "tlu")->flags, 0x6);
        EXPECT_EQ(findRes(s->zoinfo, "tlu")->interval, 15);
        // tlu has an interval of 15 and counts as a load index, hence 11 + 1. dept is Boolean and
        // does not.
        EXPECT_EQ(s->zoinfo->numIndx, 12);
        EXPECT_EQ(s->zoinfo->numUsrIndx, 1);
        EXPECT_EQ(zo_isBuiltInExtRes("tlu"), 1);
        // Unlike the words of the setting, the name asked for here must match in case. llu is
        // refused because the setting did not select it.
        EXPECT_EQ(zo_isBuiltInExtRes("TLU"), 0);
        EXPECT_EQ(zo_isBuiltInExtRes("llu"), 0);
    });
    testsupport::expectInChild([&] {
        setRow(GP_VOQ_PREDEFINED_RESOURCES, "tlu");
        struct sharedConf *s = zo_readshared(empty.c_str());
        // tlu was selected, yet it is not added when the Resource section has no lines of its own.
        EXPECT_EQ(resourceNames(s->zoinfo, 23), (Names{"nprocs", "ncores", "nthreads"}));
        // A resource of the file named like a predefined one is kept, and
        // the predefined one is not added.
        std::string own = d.write("own.shared", "Begin Resource\nRESOURCENAME TYPE\n"
                                                "tlu Boolean\nEnd Resource\n");
        StderrLog log;
        s = zo_readshared(own.c_str());
        std::string logged = log.text();
        EXPECT_TRUE(holds(logged, "do_Resource: " + own + "(3): Predefined external resource "
                                  "<tlu> cannot be overridden. Ignoring line")) << logged;
        EXPECT_EQ(resourceNames(s->zoinfo, 23), (Names{"tlu", "nprocs", "ncores", "nthreads"}));
        // 0x6 is the value the predefined tlu has in the first child, while a Boolean line without
        // an interval gives 0x104, as site shows the same value for a string. The entry in the
        // table therefore carries the predefined definition, not the one written in the file.
        EXPECT_EQ(findRes(s->zoinfo, "tlu")->flags, 0x6);
    });
}

TEST(ResourceSection, SmallHelpers)
{
    // The type word is matched without regard to case but has to match in full, so "!" is a type
    // and "!!" is not. A null text is answered with -1 like an unknown word.
    struct { const char *text; int type; } types[] = {
        {"boolean", 0}, {"NUMERIC", 1}, {"String", 2}, {"!", 4}, {"!!", -1}, {"int", -1},
        {nullptr, -1},
    };
    for (const auto &t : types)
        EXPECT_EQ(validType(t.text), t.type) << (t.text ? t.text : "NULL");

    char *words[4];
    int n = -1;
    char blanks[] = "   \t ";
    // Blanks alone give no words, but an empty text gives one empty word. A caller that tests the
    // count for zero has to allow for this difference.
    EXPECT_EQ(_split(blanks, &n, words, 4), 0);
    EXPECT_EQ(n, 0);
    char empty[] = "";
    EXPECT_EQ(_split(empty, &n, words, 4), 1);
    EXPECT_STREQ(words[0], "");
    char text[] = " a  bb\tc d e";
    // The text has five words and the array room for four, so the result is 4 and "e" is left out.
    // Runs of blanks and tabs count as one separator.
    EXPECT_EQ(_split(text, &n, words, 4), 4);
    EXPECT_STREQ(words[0], "a");
    EXPECT_STREQ(words[2], "c");
    EXPECT_STREQ(words[3], "d");

    // Null means the parameter is not set and passes. Otherwise the value must be "low-high" with
    // low at least 1024 and not above high, so 1024-1024 is accepted. A single number is no range,
    // and 70000 lies beyond 65535, the highest UDP port.
    struct { const char *value; int ok; } ports[] = {
        {nullptr, 1}, {"20000-20100", 1}, {"1024-1024", 1}, {"1000-2000", 0},
        {"3000-2000", 0}, {"20000", 0}, {"20000-70000", 0},
    };
    for (const auto &p : ports)
        EXPECT_EQ(checkZORUDPPortRangeParam(p.value), p.ok) << (p.value ? p.value : "NULL");

    EXPECT_EQ(getGpuAutoConfigInLib(), -1);
    EXPECT_EQ(getZukGpuNewSyntax(), 0);
    setGpuAutoConfigInLib(1);
    setZukGpuNewSyntax(2);
    EXPECT_EQ(getGpuAutoConfigInLib(), 1);
    EXPECT_EQ(getZukGpuNewSyntax(), 2);
    // Both values are process-wide, so the initial ones are put back for whatever runs later in
    // the same process, including a repeat of this test.
    setGpuAutoConfigInLib(-1);
    setZukGpuNewSyntax(0);
}

TEST(ResourceSection, ManyResourcesGrowTheTable)
{
    TempDir d;
    std::string text = "Begin Resource\nRESOURCENAME TYPE\n";
    for (int i = 0; i < 2500; i++)
        text += "res" + std::to_string(i) + " Boolean\n";
    // res7 is already in the table, so this line must be refused and must not count towards the
    // size.
    text += "res7 Boolean\nEnd Resource\n";
    struct sharedConf *s;
    std::string logged = readShared(d, text, &s);
    EXPECT_EQ(s->zoinfo->nRes, 23 + 2500 + 3);
    // The table starts with room for 1000 entries and has to hold 2526. The result of 4000 fits
    // doubling (1000, 2000, 4000); growth in steps of 1000 would have stopped at 3000.
    EXPECT_EQ(sizeofRes, 4000);
    EXPECT_EQ(resNameDefined("res2499"), 23 + 2499);
    // The loop ends at res2499, so this name is one past the last and must not be found.
    EXPECT_EQ(resNameDefined("res2500"), -1);
    EXPECT_EQ(resNameDefined(nullptr), -1);
    EXPECT_TRUE(holds(logged, "Resource name res7 reserved or previously defined")) << logged.size();
}

// ---- Negated host lists ----

namespace {

// Builds the kind of host array the library takes over: heap strings in a heap array. The extra
// slot keeps the allocation from being of size zero for an empty set and leaves a null after the
// last name.
char **hostSet(const std::vector<std::string> &names)
{
    char **v = (char **)calloc(names.size() + 1, sizeof(char *));
    for (size_t i = 0; i < names.size(); i++)
        v[i] = strdup(names[i].c_str());
    return v;
}

} // namespace

TEST(NegatedHosts, ResolvesExclusionsAgainstTheSet)
{
    // The first word must be all. Each ~name then removes a host from the set, and a domain on the
    // name is ignored when the set holds the short form. A plain word such as foo adds nothing.
    // Removing every host is valid and gives 0 with an empty text, whereas a malformed exclusion
    // such as ~-x gives -1.
    struct Case {
        const char *list;
        std::vector<std::string> hosts;
        int count;
        const char *result;
    } cases[] = {
        {"all ~hostB", {"hostA", "hostB", "hostC"}, 2, "hostA hostC"},
        {"all foo ~hostA", {"hostA", "hostB"}, 1, "hostB"},
        {"all ~hostA.example.com", {"hostA", "hostB"}, 1, "hostB"},
        {"all ~hostA ~hostB", {"hostA", "hostB"}, 0, ""},
        {"all ~hostA", {}, 0, ""},
        {"all ~-x", {"hostA"}, -1, nullptr},
        {"some ~hostA", {"hostA"}, -1, nullptr},
    };
    for (const Case &c : cases) {
        int n = (int)c.hosts.size();
        char **set = hostSet(c.hosts);
        // The starting value is a literal that must not be freed. It makes sure the call sets the
        // result in both outcomes: to a heap string on success and to null on failure. The free
        // below depends on that.
        char *out = (char *)"untouched";
        char **excl = nullptr;
        int nExcl = -1;
        EXPECT_EQ(resolveBaseNegHosts(c.list, &out, n, set, &excl, &nExcl), c.count) << c.list;
        if (c.result == nullptr) {
            EXPECT_EQ(out, nullptr) << c.list;
        } else {
            EXPECT_STREQ(out, c.result) << c.list;
            // On success the call has used up the host names and cleared their slots, so the
            // caller keeps the bare array.
            for (int i = 0; i < n; i++)
                EXPECT_EQ(set[i], nullptr) << c.list;
            freeSA_(excl, nExcl);
        }
        free(out);
        // After a failure the names still belong to the caller and are released here. After a
        // success the slots are null, and free does nothing with them.
        for (int i = 0; i < n; i++)
            free(set[i]);
        free(set);
    }
}

TEST(NegatedHosts, RewritesOnlyTheBracketedList)
{
    char **set = hostSet({"hostA", "hostB", "hostC"});
    // The text has to be a heap string passed by address, because the result may need a new one.
    // The second bracketed list shows that just the first is rewritten; the text around it,
    // including the parentheses, stays.
    char *text = strdup("(x [ all ~hostB] y) [all ~hostC]");
    char **excl = nullptr;
    int nExcl = 0;
    // The result is the number of hosts left in the list: three minus hostB makes two.
    EXPECT_EQ(convertNegNotation_(&text, 3, set, &excl, &nExcl), 2);
    EXPECT_STREQ(text, "(x [hostA hostC] y) [all ~hostC]");
    ASSERT_EQ(nExcl, 1);
    EXPECT_STREQ(excl[0], "hostB");
    freeSA_(excl, nExcl);
    free(text);
    // The names were used up by the successful call, so freeing the array is enough.
    free(set);

    // A syntax error or a missing bracket leaves the text as it was.
    for (const char *bad : {"[all ~-x]", "all ~hostA]", "[all ~hostA", "[hostA]"}) {
        // Each case needs its own set, because a failed call leaves the names with the caller, who
        // then frees s[0]. The last case has no exclusion in it and is also answered with -1.
        char **s = hostSet({"hostA"});
        char *t = strdup(bad);
        EXPECT_EQ(convertNegNotation_(&t, 1, s, nullptr, nullptr), -1) << bad;
        EXPECT_STREQ(t, bad);
        free(t);
        free(s[0]);
        free(s);
    }
}

// ---- Time windows and time zones ----

namespace {

std::string window(const char *list)
{
    int line = 7;
    char *w = parsewindow(list, "f.cluster", &line, "Host");
    std::string s = w != nullptr ? w : "<null>";
    free(w);
    return s;
}

// GNU date's reading of a zone time in the process's TZ, as H:MM.
std::string dateOracle(const char *when)
{
    // %-H drops the leading zero of the hour, which matches the form "8:00" that parsewindow
    // writes. The argument is placed between single quotes, so it must not contain one. If date
    // cannot be run, the result is empty and the comparison fails.
    std::string cmd = std::string("date -d '") + when + "' +%-H:%M";
    FILE *p = popen(cmd.c_str(), "r");
    char buf[64] = "";
    if (p != nullptr) {
        if (fgets(buf, sizeof(buf), p) == nullptr)
            buf[0] = '\0';
        pclose(p);
    }
    buf[strcspn(buf, "\n")] = '\0';
    return buf;
}

} // namespace

TEST(TimeWindow, TimesAndWindowsAreChecked)
{
    // A time is hour, hour:minute or day:hour:minute. Day 0 is turned into 7, while a time without
    // a day reports 0, so the two can be told apart. Hours end at 23 and minutes at 59, so 24:00
    // and 1:60 are refused.
    struct Case {
        const char *time;
        int rc, day, hour, minute;
    } times[] = {
        {"8", 0, 0, 8, 0},      {"8:30", 0, 0, 8, 30}, {"5:8:30", 0, 5, 8, 30},
        {"0:8:00", 0, 7, 8, 0}, {"24:00", -1, 0, 0, 0}, {"1:60", -1, 0, 0, 0},
        {"8:-1", -1, 0, 0, 0},  {"8:3:2:1", -1, 0, 0, 0}, {"8:x", -1, 0, 0, 0},
        {"9:8:00", -1, 0, 0, 0},
    };
    for (const Case &c : times) {
        // The parser gets a writable copy instead of the literal from the table.
        char buf[32];
        snprintf(buf, sizeof(buf), "%s", c.time);
        // 9 is not an expected value in any case, so a field the parser forgot to set would show.
        int d = 9, h = 9, m = 9;
        ASSERT_EQ(parse_time_conf2(buf, &d, &h, &m), c.rc) << c.time;
        if (c.rc == 0) {
            EXPECT_EQ(d, c.day) << c.time;
            EXPECT_EQ(h, c.hour) << c.time;
            EXPECT_EQ(m, c.minute) << c.time;
        }
    }
    char t[] = "8:30";
    float hour = 0;
    int day = 1;
    ASSERT_EQ(parse_time_conf(t, &hour, &day), 0);
    // This variant gives the time as hours with a fraction: 8:30 is 8 + 30/60 = 8.5.
    EXPECT_FLOAT_EQ(hour, 8.5f);
    EXPECT_EQ(day, 0);

    zoerrno = ZOE_NO_ERR;
    testsupport::LogCapture log;
    // A window that ends earlier than it begins runs past midnight and is valid. The accepted
    // windows keep their order and their text.
    EXPECT_EQ(window("8:00-17:00 17:00-8:00"), "8:00-17:00 17:00-8:00");
    EXPECT_EQ(window("5:8:00-5:17:00 8:00-9:00"), "5:8:00-5:17:00 8:00-9:00");
    EXPECT_EQ(zoerrno, ZOE_NO_ERR);
    // Each bad window is dropped by itself and the rest is kept. The first has a day on one side
    // only, the next two have an hour or minute out of range, and "8" has no end. The last one
    // survives as written, with day 0 not changed to 7 in the text.
    EXPECT_EQ(window("5:8:00-17:00 24:00-1:00 1:60-2:00 8 0:8:00-0:9:00"), "0:8:00-0:9:00");
    EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
    EXPECT_EQ(window(nullptr), "<null>");
    std::string logged = log.text();
    EXPECT_NE(logged.find("Ambiguous time in Host"), std::string::npos) << logged;
    EXPECT_NE(logged.find("File f.cluster section Host at line 7: Bad time expression "
                          "<24:00-1:00>; ignored."),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Bad time expression <8>; ignored."), std::string::npos) << logged;
}

TEST(TimeWindow, ZoneTableStandsAsListed)
{
    // Offsets are in minutes relative to UTC, so est is five hours behind. CST and CT are separate
    // entries with unrelated offsets. 1440, a whole day, is the answer for a name that is not in
    // the table, so it cannot be confused with a real offset. Case is ignored, but a trailing
    // blank is not.
    struct Case {
        const char *name;
        int offset;
    } zones[] = {{"ACDT", 639}, {"CST", 480}, {"CT", -360}, {"est", -300}, {"YEKT", 300},
                 {"ACDT ", 1440}, {"XYZ", 1440}, {"", 1440}, {"NzDt", 780}};
    for (const Case &z : zones)
        EXPECT_EQ(validTimeZone(z.name), z.offset) << z.name;
}

TEST(TimeWindow, ZonesTranslateIntoLocalTimeAsGnuDateDoes)
{
    testsupport::expectInChild([] {
        // tzset makes the C library take up the new TZ value. Doing this in a child keeps the zone
        // from reaching other tests.
        setenv("TZ", "UTC", 1);
        tzset();
        testsupport::LogCapture log;
        // EST is five hours behind UTC, so 8:00 becomes 13:00 and 17:00 becomes 22:00. The next
        // line shows that times written without minutes come back without them.
        EXPECT_EQ(window("8:00-17:00 EST"), "13:00-22:00");
        EXPECT_EQ(window("8-17 EST"), "13-22");
        // 20 + 5 = 25 wraps to 1 and 22 + 5 = 27 wraps to 3. With no day given, nothing else has
        // to change.
        EXPECT_EQ(window("20-22 EST"), "1-3");
        // This zone is 5:45 ahead, so 8 becomes 2:15. Minutes appear although the input had none,
        // because the offset is not a whole number of hours.
        EXPECT_EQ(window("8-17 NPT"), "2:15-11:15");
        EXPECT_EQ(window("8:00-17:00 XYZ"), "<null>");
        EXPECT_EQ(window("7:20:00-7:23:30 JST"), "7:11:00-7:14:30");
        // Crossing midnight moves the day as well, and the week wraps: 22:00 on day 7 plus five
        // hours is 3:00 on day 1. The next line goes the other way, from 2:00 on day 1 back nine
        // hours to 17:00 on day 7.
        EXPECT_EQ(window("7:22:00-7:23:00 EST"), "1:03:00-1:04:00");
        EXPECT_EQ(window("1:02:00-1:03:00 JST"), "7:17:00-7:18:00");
        EXPECT_EQ(window("8:00-9:00 utc 10:00-11:00"), "8:00-9:00 10:00-11:00");
        std::string logged = log.text();
        EXPECT_NE(logged.find("File f.cluster section Host at line 7: Invalid time zone <XYZ>; "
                              "ignored."),
                  std::string::npos)
            << logged;
        // Checks the oracle itself against a known answer, the same 13:00 as in the first window,
        // before the next child relies on it.
        EXPECT_EQ(dateOracle("08:00 -0500"), "13:00");
    });
    testsupport::expectInChild([] {
        // New York is four or five hours behind UTC depending on the season, so the expected times
        // are worked out when the test runs instead of being written down.
        setenv("TZ", "America/New_York", 1);
        tzset();
        // Each window's zone time, read by GNU date in the local zone.
        struct Case {
            const char *list, *start, *end;
        } cases[] = {
            {"8:00-17:30 JST", "08:00 +0900", "17:30 +0900"},
            {"8:15-9:45 CET", "08:15 +0100", "09:45 +0100"},
            {"6:00-7:00 utc", "06:00 +0000", "07:00 +0000"},
        };
        for (const Case &c : cases) {
            std::string expect = dateOracle(c.start) + "-" + dateOracle(c.end);
            std::string got = window(c.list);
            EXPECT_EQ(got, expect) << c.list;
        }
    });
}

// ---- Resource maps ----

namespace {

// Appends a zeroed entry with the given name and flags. The table may move when it is resized, so
// pointers into resTable taken before the call must not be used after it.
void addRes(const char *name, int flags)
{
    struct zoInfo *info = &sharedZoInfo;
    info->resTable = (struct resItem *)realloc(info->resTable,
                                               (info->nRes + 1) * sizeof(struct resItem));
    struct resItem *r = &info->resTable[info->nRes++];
    memset(r, 0, sizeof(*r));
    snprintf(r->name, sizeof(r->name), "%s", name);
    r->flags = flags;
}

// Reads the one ResourceMap section of text; the section's result.
int readMapSection(const TempDir &d, const std::string &body)
{
    std::string f = d.write("zor.cluster.c1", "Begin ResourceMap\n" + body);
    FILE *fp = fopen(f.c_str(), "r");
    int line = 0;
    // Reading the Begin line first leaves the file at the column names and the counter in step,
    // which is the state doResourceMap is called in. The body passed in therefore starts with the
    // second line of the file.
    EXPECT_NE(getBeginLine(fp, &line), nullptr);
    int rc = doResourceMap(fp, f.c_str(), &line);
    fclose(fp);
    return rc;
}

// Writes an entry as its name followed by value@[hosts] for each instance, for example "disk
// 5@[hostA] 7@[hostB hostC]". An instance without a value begins with a bare "@".
std::string instances(const struct sharedResource &e)
{
    std::string s = e.resourceName;
    for (int i = 0; i < e.numInstances; i++) {
        s += " " + std::string(e.instances[i].value) + "@[";
        for (int j = 0; j < e.instances[i].nHosts; j++)
            s += (j ? " " : "") + std::string(e.instances[i].hostList[j]);
        s += "]";
    }
    return s;
}

} // namespace

TEST(ResourceMap, SectionBuildsEntriesAndMarksResources)
{
    testsupport::expectInChild([] {
        TempDir d;
        // The built-in resources have to be in place before addRes appends to them and before the
        // name of entry 0 is read.
        ASSERT_EQ(initResTable(), 0);
        std::string builtin = sharedZoInfo.resTable[0].name;
        // dyn is the one dynamic resource here, so its locations may come without a value. The
        // others are static, and an instance with a host list needs a value such as 5@[hostA].
        addRes("dyn", RESF_DYNAMIC | RESF_GLOBAL);
        addRes("disk", RESF_GLOBAL);
        addRes("lic", RESF_GLOBAL);
        addRes("any", RESF_GLOBAL);
        addRes("neg", RESF_GLOBAL);
        addRes("bad", RESF_GLOBAL);
        // The hosts are set up by hand because "all ~hostB" is resolved against the hosts in
        // cConf. With hostA, hostB and hostC present it becomes hostA and hostC.
        cConf = (struct clusterConf *)calloc(1, sizeof(struct clusterConf));
        cConf->hosts = (struct hostInfo *)calloc(3, sizeof(struct hostInfo));
        cConf->numHosts = 3;
        for (int i = 0; i < 3; i++)
            snprintf(cConf->hosts[i].hostName, ZO_HOST_NAME_LEN, "host%c", 'A' + i);
        StderrLog log;
        std::string body = std::string("RESOURCENAME LOCATION\n") +
                           "dyn ([hostA hostB] [hostC])\n"
                           "disk (5@[hostA] 7@[hostB hostC]   )\n"
                           "lic ([hostA] 3[hostB] 2@[hostC])\n"
                           "any (!)\n"
                           "neg (4@[all ~hostB])\n"
                           "bad (1@[hostA] 2@[hostB)\n"
                           "nosuch ([hostA])\n" +
                           builtin + " ([hostA])\n"
                           "End ResourceMap\n";
        // Refused lines and instances are logged and passed over, so the section as a whole still
        // succeeds.
        EXPECT_EQ(readMapSection(d, body), 0);
        std::string logged = log.text();
        std::vector<std::string> got;
        for (int i = 0; i < cConf->numSharedResources; i++)
            got.push_back(instances(cConf->sharedResources[i]));
        // For lic, the first instance has no value and the second lacks the "@", so the third
        // alone remains. For bad, the brackets do not balance, which drops the whole line
        // including its well-formed first instance.
        std::vector<std::string> want = {"dyn @[hostA hostB] @[hostC]",
                                         "disk 5@[hostA] 7@[hostB hostC]", "lic 2@[hostC]",
                                         "any @[!]", "neg 4@[hostA hostC]"};
        EXPECT_EQ(got, want) << logged;
        for (const char *m :
             {"Value must be defined for static resource; ignoring resource <lic>, instance "
              "<[hostA]>",
              "Bad format for instance < 3[hostB]>; ignoringthe instance",
              "number of '[' is not match that of ']' in <1@[hostA] 2@[hostB> for resource <bad>",
              "Resource name <nosuch> is not defined; ignoring line",
              "can't be redefined as shared resource here"})
            EXPECT_NE(logged.find(m), std::string::npos) << m << "\n" << logged;
        int lic = resNameDefined("lic"), bad = resNameDefined("bad");
        // Masking both bits checks two things at once: a resource that got a location gains
        // RESF_SHARED and loses RESF_GLOBAL. The refused one below keeps its original mark.
        EXPECT_EQ(sharedZoInfo.resTable[lic].flags & (RESF_GLOBAL | RESF_SHARED), RESF_SHARED);
        EXPECT_EQ(sharedZoInfo.resTable[bad].flags & (RESF_GLOBAL | RESF_SHARED), RESF_GLOBAL);
    });
}

TEST(ResourceMap, LocationEdgesAndRefusedSections)
{
    testsupport::expectInChild([] {
        TempDir d;
        ASSERT_EQ(initResTable(), 0);
        addRes("disk", RESF_GLOBAL);
        StderrLog log;
        EXPECT_EQ(addResourceMap("disk", "   ", "f", 1), -1);
        // Blanks around the "@" and at the end are accepted. cConf is still null when the test
        // starts, so adding the entry has to create it, and hostZ need not be a known host.
        EXPECT_EQ(addResourceMap("disk", "9 @ [hostZ]  ", "f", 1), 0);
        EXPECT_EQ(addResourceMap("disk", nullptr, "f", 1), -1);
        EXPECT_EQ(readMapSection(d, "End ResourceMap\n"), -1);
        EXPECT_EQ(readMapSection(d, "RESOURCENAME = x\nEnd ResourceMap\n"), -1);
        // Two problems in one text: the location has no brackets, and the file ends without an End
        // line. Both are logged, yet the result is 0, unlike the empty and the horizontal section
        // above.
        EXPECT_EQ(readMapSection(d, "RESOURCENAME LOCATION\ndisk all\n"), 0);
        std::string logged = log.text();
        ASSERT_EQ(cConf->numSharedResources, 1) << logged;
        EXPECT_EQ(instances(cConf->sharedResources[0]), "disk 9@[hostZ]");
        EXPECT_NE(logged.find("Resource name <disk> location <NULL>"), std::string::npos);
        EXPECT_NE(logged.find("Empty resourceMap"), std::string::npos);
        EXPECT_NE(logged.find("Premature EOF in section resourceMap"), std::string::npos);
        EXPECT_NE(logged.find("No <[>  for instance in <all>"), std::string::npos) << logged;
    });
}

// ---- Hosts section ----

namespace {

// Works like readMapSection, but do_Hosts reports in the opposite sense: 1 for a section that was
// accepted and 0 for one that was refused.
int readHostSection(const TempDir &d, const std::string &body)
{
    std::string f = d.write("zor.cluster.c1", "Begin Host\n" + body);
    FILE *fp = fopen(f.c_str(), "r");
    int line = 0;
    EXPECT_NE(getBeginLine(fp, &line), nullptr);
    int rc = do_Hosts(fp, f.c_str(), &line, &sharedZoInfo);
    fclose(fp);
    return rc;
}

} // namespace

TEST(HostSection, HostsThresholdsResourcesAndWindows)
{
    testsupport::expectInChild([] {
        TempDir d;
        ASSERT_EQ(initResTable(), 0);
        addRes("bigmem", RESF_GLOBAL);
        addRes("fast", RESF_GLOBAL);
        addRes("disk", RESF_GLOBAL);
        // addRes leaves valueType at 0, the Boolean type. disk carries an amount in "disk=4", so
        // it is made numeric.
        sharedZoInfo.resTable[sharedZoInfo.nRes - 1].valueType = ZO_RES_NUMERIC;
        int numIndx = sharedZoInfo.numIndx;
        // Guards the fixed threshold positions used below, the highest of which is 9.
        ASSERT_GE(numIndx, 11);
        StderrLog log;
        EXPECT_EQ(readHostSection(d, "HOSTNAME model type r1m ut RESOURCES RUNWINDOW\n"
                                     "h1 m1 LINUX 3.5 80 (vnode bigmem !fast bigmem disk=4) ()\n"
                                     "h2 m1 LINUX - 0.75 (vnode disk) (8:00-17:00)\n"
                                     "H1.example.com m2 LINUX - - (vnode) ()\n"
                                     "h[3-5] m1 LINUX - - (vnode) ()\n"
                                     "no-such-host.invalid m1 LINUX - - () ()\n"
                                     "End Host\n"),
                  1);
        std::string logged = log.text();
        ASSERT_NE(cConf, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < cConf->numHosts; i++)
            names.push_back(cConf->hosts[i].hostName);
        // The domain and the case are ignored when H1.example.com is compared with h1, so it is a
        // repeat and the first definition stays. h[3-5] expands to three hosts, and the name that
        // cannot be resolved is skipped without ending the section.
        EXPECT_EQ(names, (std::vector<std::string>{"h1", "h2", "h3", "h4", "h5"})) << logged;
        ASSERT_GE(cConf->numHosts, 2);
        const struct hostInfo &h1 = cConf->hosts[0], &h2 = cConf->hosts[1];
        EXPECT_STREQ(h1.hostModel, "m1");
        EXPECT_EQ(h1.numIndx, numIndx);
        EXPECT_FLOAT_EQ(h1.busyThreshold[1], 3.5f);
        // Position 3 is ut, a fraction. 80 is above 1 and is read as a percentage, giving 0.8,
        // while the 0.75 of h2 is taken as it is.
        EXPECT_FLOAT_EQ(h1.busyThreshold[3], 0.8f);
        EXPECT_FLOAT_EQ(h2.busyThreshold[3], 0.75f);
        // A dash leaves the threshold at a limit that is never reached: large for an index that
        // rises with load, such as r1m, and strongly negative for it and swp at positions 7 and 9.
        // A float cannot hold 2147483647 exactly, so the value compared is 2147483648.
        EXPECT_FLOAT_EQ(h2.busyThreshold[1], 2147483648.0f);
        EXPECT_FLOAT_EQ(h2.busyThreshold[7], -2147483648.0f);
        EXPECT_FLOAT_EQ(h2.busyThreshold[9], -9223372036854775808.0f);
        EXPECT_EQ(h1.nDisks, 2147483647);
        EXPECT_EQ(h1.isServer, 1);
        // Of the five words given for h1, the second bigmem is dropped, vnode is not listed as a
        // resource, and disk=4 becomes a shared resource of the cluster. That leaves bigmem and
        // !fast, with the "!" kept.
        ASSERT_EQ(h1.nResources, 2);
        EXPECT_STREQ(h1.resources[0], "bigmem");
        EXPECT_STREQ(h1.resources[1], "!fast");
        EXPECT_EQ(h1.windows, nullptr);
        EXPECT_STREQ(h2.windows, "8:00-17:00");
        ASSERT_EQ(cConf->numSharedResources, 1);
        // h2 names disk without a value, which a static resource needs, so no instance is made for
        // it.
        EXPECT_EQ(instances(cConf->sharedResources[0]), "disk 4@[h1]");
        for (const char *m :
             {"value for threshold ut <80.00> is greater than 1, assumming < 80.0%>",
              "Resource <bigmem> multiply specified for host h1 in section host. Ignored.",
              "host <H1.example.com> redefined, using previous definition",
              "Invalid hostname no-such-host.invalid in section host. Ignoring host",
              "Value must be defined for static resource; ignoring resource <disk>, instance "
              "<[h2]>"})
            EXPECT_NE(logged.find(m), std::string::npos) << m << "\n" << logged;
    });
}

TEST(HostSection, RefusedSectionsKeepHostsAlreadyRead)
{
    testsupport::expectInChild([] {
        TempDir d;
        ASSERT_EQ(initResTable(), 0);
        StderrLog log;
        EXPECT_EQ(readHostSection(d, "HOSTNAME model type RESOURCES\nhA m t (vnode)\nEnd Host\n"), 1);
        // RESOURCES is a required column, so the whole section is refused and hB is not added.
        EXPECT_EQ(readHostSection(d, "HOSTNAME model type\nhB m t\nEnd Host\n"), 0);
        // A bad time window refuses the section too, rather than just the window, and hC does not
        // remain.
        EXPECT_EQ(readHostSection(d, "HOSTNAME model type RESOURCES RUNWINDOW\n"
                                     "hC m t (vnode) (24:00-1:00)\nEnd Host\n"),
                  0);
        EXPECT_EQ(readHostSection(d, "HOSTNAME = x\nEnd Host\n"), 0);
        EXPECT_EQ(readHostSection(d, "End Host\n"), 0);
        // Giving both R and SERVER is reported but does not refuse the section. The host ends up
        // with isServer 0, the value in the SERVER column.
        EXPECT_EQ(readHostSection(d, "HOSTNAME model type RESOURCES R SERVER\n"
                                     "hD m t (vnode) 1 0\nEnd Host\n"),
                  1);
        std::string logged = log.text();
        // Hosts from separate sections collect in one list. hA from the first and hD from the last
        // are there, and the four refused sections in between neither added nor removed any.
        ASSERT_EQ(cConf->numHosts, 2) << logged;
        EXPECT_STREQ(cConf->hosts[1].hostName, "hD");
        EXPECT_EQ(cConf->hosts[1].isServer, 0);
        for (const char *m : {"key RESOURCES is missing in section host",
                              "validWindow() failed.", "Horizontal host section",
                              "empty host section", "you cannot define both 'R' and 'SERVER'"})
            EXPECT_NE(logged.find(m), std::string::npos) << m << "\n" << logged;
    });
}

// ---- Cluster configuration file ----

namespace {

std::vector<std::string> adminNames(const struct clusterConf *c)
{
    std::vector<std::string> v;
    for (int i = 0; i < c->clinfo->nAdmins; i++)
        v.push_back(c->clinfo->admins[i]);
    return v;
}

// Gives hA a window in EST, so the expected window depends on TZ, and gives hB a disk amount,
// which turns into a shared resource while the hosts are read.
const char clusterHosts[] = "Begin Host\nHOSTNAME model type RESOURCES RUNWINDOW\n"
                            "hA m t (vnode) (8:00-17:00 EST)\nhB m t (vnode disk=3) ()\n"
                            "End Host\n";

} // namespace

TEST(ClusterFile, SectionsAdministratorsAndRereads)
{
    // The test appends to /etc/group, so it goes on just where /etc is private. Otherwise it
    // returns here and leaves the work to the rerun.
    if (!testsupport::privateEtcOrRerun())
        return;
    FILE *g = fopen("/etc/group", "a");
    ASSERT_NE(g, nullptr);
    // A group named as an administrator stands for its members, so zorops has to yield carol and
    // dave.
    fputs("zorops:x:4242:carol,dave\n", g);
    fclose(g);
    TempDir d;
    ASSERT_EQ(initResTable(), 0);
    addRes("disk", RESF_GLOBAL);
    sharedZoInfo.resTable[sharedZoInfo.nRes - 1].valueType = ZO_RES_NUMERIC;
    std::string managerFirst = d.write(
        "zor.cluster.c1", std::string("Begin ClusterManager\nMANAGER\nalice\nEnd ClusterManager\n"
                                      "Begin ClusterAdmins\nADMINISTRATORS\n(bob alice zorops)\n"
                                      "End ClusterAdmins\n"
                                      "Begin clustermanager\nMANAGER\nzed\nEnd clustermanager\n"
                                      "Begin Parameters\nEXINTERVAL = 15\nEnd Parameters\n"
                                      "Begin Mystery\nx\nEnd Mystery\n") +
                              clusterHosts +
                              "Begin ResourceMap\nRESOURCENAME LOCATION\ndisk (9@[hA])\n"
                              "End ResourceMap\n");
    // Puts the administrators before the manager, the reverse of the first file. Both must give
    // the same list.
    std::string adminsFirst = d.write(
        "zor.cluster.c2", std::string("Begin ClusterAdmins\nADMINISTRATORS\n(bob alice zorops)\n"
                                      "End ClusterAdmins\n"
                                      "Begin ClusterManager\nMANAGER\nalice\nEnd ClusterManager\n"
                                      "Begin Host\nHOSTNAME model type RESOURCES\nhC m t (vnode)\n"
                                      "End Host\n"));
    StderrLog log;
    // In UTC, the window 8:00-17:00 EST of hA becomes 13:00-22:00.
    setenv("TZ", "UTC", 1);
    tzset();
    struct clusterConf *c = zo_readcluster(managerFirst.c_str(), &sharedZoInfo);
    std::string logged = log.text();
    ASSERT_NE(c, nullptr) << logged;
    // The manager comes first, then the administrators in the order given, with the group replaced
    // by its members. alice is both manager and administrator and is listed once. zed belongs to
    // the second manager section, which is ignored even though its name is spelled in lower case.
    std::vector<std::string> want = {"alice", "bob", "carol", "dave"};
    EXPECT_EQ(adminNames(c), want) << logged;
    ASSERT_EQ(c->numHosts, 2);
    EXPECT_STREQ(c->hosts[0].windows, "13:00-22:00");
    // The amount given in the Host section and the line of the ResourceMap section make two
    // entries for disk, in the order they were read, and are not merged.
    ASSERT_EQ(c->numSharedResources, 2);
    EXPECT_EQ(instances(c->sharedResources[0]), "disk 3@[hB]");
    EXPECT_EQ(instances(c->sharedResources[1]), "disk 9@[hA]");
    EXPECT_NE(logged.find("More than one clustermanager section defined; ignored."),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Invalid section name Mystery, ignoring section"), std::string::npos);

    StderrLog log2;
    // The second read returns the same object with new contents: hC replaces the earlier hosts and
    // the shared resources are gone. Pointers into the old contents must not be used after it.
    EXPECT_EQ(zo_readcluster(adminsFirst.c_str(), &sharedZoInfo), c);
    EXPECT_EQ(adminNames(c), want);
    ASSERT_EQ(c->numHosts, 1);
    EXPECT_STREQ(c->hosts[0].hostName, "hC");
    EXPECT_EQ(c->numSharedResources, 0);
    log2.text();

    // With checkAdmins set, a file without a ClusterAdmins section is refused; with 0 it is
    // accepted. A file without hosts is just reported. The Parameters section takes the "KEY =
    // value" form, so a line of column names there fails the whole file.
    struct Case {
        const char *text;
        int checkAdmins;
        bool ok;
        const char *message;
    } cases[] = {
        {"Begin Host\nHOSTNAME model type RESOURCES\nhC m t (vnode)\nEnd Host\n", 1, false,
         "ClusterAdmins section missing or not valid"},
        {"Begin Host\nHOSTNAME model type RESOURCES\nhC m t (vnode)\nEnd Host\n", 0, true, ""},
        {"Begin ClusterAdmins\nADMINISTRATORS\nbob\nEnd ClusterAdmins\n"
         "Begin Host\nHOSTNAME model type RESOURCES\nEnd Host\n",
         1, true, "No hosts configured."},
        {"Begin ClusterAdmins\nADMINISTRATORS\nbob\nEnd ClusterAdmins\n"
         "Begin Parameters\nEXINTERVAL\n15\nEnd Parameters\n"
         "Begin Host\nHOSTNAME model type RESOURCES\nhC m t (vnode)\nEnd Host\n",
         1, false, "vertical section not supported"},
        // The administrators read before the end of the file go with the
        // section (a leak would fail the sanitised run).
        {"Begin ClusterAdmins\nAdministrators = bob carol\n", 1, true, "Premature EOF in section"},
    };
    for (const Case &k : cases) {
        std::string f = d.write("zor.cluster.x", k.text);
        StderrLog l;
        struct clusterConf *got = zo_readcluster_ex(f.c_str(), &sharedZoInfo, k.checkAdmins);
        std::string text = l.text();
        EXPECT_EQ(got != nullptr, k.ok) << k.text << text;
        // An empty message is found in every text, so the second case checks the result alone.
        EXPECT_NE(text.find(k.message), std::string::npos) << k.text << text;
    }
    zoerrno = 0;
    EXPECT_EQ(zo_readcluster(d.file("gone").c_str(), &sharedZoInfo), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    EXPECT_EQ(zo_readcluster(managerFirst.c_str(), nullptr), nullptr);
}

// ---- Local cluster discovery ----

TEST(MyClusterName, FirstCandidateListingTheLocalHost)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    FILE *h = fopen("/etc/hosts", "a");
    ASSERT_NE(h, nullptr);
    // The entries let both names resolve on the machine itself, each with a full and a short form.
    fputs("127.0.0.5 hostb.example.com hostb\n127.0.0.6 hosta.example.com hosta\n", h);
    fclose(h);
    TempDir d;
    d.write("zor.conf", "ZOR_ENABLE_VOQ=N\nZOR_CONFDIR=" + d.path() + "\nZOR_SERVERDIR=" + d.path() + "\n");
    d.write("zor.cluster.A", "Begin Host\nHOSTNAME model\nhosta m\nEnd Host\n");
    // B tests three things in turn: a horizontal section is passed over, HOSTB matches the local
    // host despite the case and the missing domain, and the full name in the last section is a
    // repeat, which is reported with B as the previous place.
    d.write("zor.cluster.B", "Begin Host\nHOSTNAME = x\nEnd Host\n"
                             "Begin Host\nHOSTNAME model\nhosta m\nHOSTB m\nEnd Host\n"
                             "Begin Host\nHOSTNAME model\nhostb.example.com m\nEnd Host\n");
    // Points the library at the directory holding zor.conf, whose ZOR_CONFDIR in turn leads to the
    // cluster files. Both have to be in place before the lookup.
    testsupport::ScopedEnv env("ZOR_ENVDIR", d.path().c_str());
    testsupport::setLocalHostName("hostb.example.com");
    char a[] = "A", b[] = "B", c[] = "C";
    // C has no file and comes first, so a candidate that cannot be opened must be logged and
    // passed over, not end the search.
    char *all[] = {c, a, b};
    StderrLog log;
    // The comparison is between pointers: the result is the matching element of the array that was
    // passed in, so it lives as long as that array's strings.
    EXPECT_EQ(getmyclustername(all, 3, nullptr), b);
    // With a count of 2 just C and A are tried. Neither lists hostb, so there is no result.
    EXPECT_EQ(getmyclustername(all, 2, nullptr), nullptr);
    std::string logged = log.text();
    for (const char *m :
         {"getmyclustername: Can't open file <", "Horizontal host section not implemented yet",
          "local host hostb.example.com defined in more than one cluster file. Previous "
          "definition was in zor.cluster.B",
          "unable to find the cluster file containing local host hostb.example.com"})
        EXPECT_NE(logged.find(m), std::string::npos) << m << "\n" << logged;
}
