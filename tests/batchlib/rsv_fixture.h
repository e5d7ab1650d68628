// A hosting daemon for the reservation table tests: hosts with their slot
// limits, the helper table installed, the table made on a file in a
// temporary directory, and the ids counters cleared.
#ifndef RSV_FIXTURE_H
#define RSV_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>

#include "lib.table.h"
#include "test_support.h"
#include "zuk.rsv.h"

namespace rsvtest {

// GNU date as the oracle of local times; tz empty keeps the zone.
inline std::string gnuDate(const std::string &args, const std::string &tz = "")
{
    // With args "+%H" and tz "UTC" the shell runs "TZ=UTC date +%H"; args are pasted in unquoted,
    // so the caller quotes what the shell would split.
    std::string out = testsupport::run((tz.empty() ? "" : "TZ=" + tz + " ") + "date " + args);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// State behind the plain-function callbacks below, which get no context argument and so can reach
// it only as statics. SetUp puts it back to a known start before each test.
struct Daemon {
    static std::map<std::string, rsvHostData> hosts;
    static std::map<int64_t, rsvJobData> jobs;
    static std::map<std::string, int> queues;
    static int limit;
    static hTab *names;
};

inline struct rsvHostData *getHost(const char *name)
{
    // A NULL name is looked up as "", since a std::string must not be built from a null pointer.
    auto it = Daemon::hosts.find(name != NULL ? name : "");
    // Map nodes do not move, so the pointer stays good while other hosts are added, until this
    // entry is erased or the map cleared.
    return it == Daemon::hosts.end() ? NULL : &it->second;
}

inline struct rsvJobData *getJob(int low, int high)
{
    // The casts to unsigned stop a negative low half from spreading its sign over the high half:
    // low -1 with high 1 gives key 0x1FFFFFFFF.
    auto it = Daemon::jobs.find((int64_t)(((uint64_t)(uint32_t)high << 32) | (uint32_t)low));
    return it == Daemon::jobs.end() ? NULL : &it->second;
}

inline void *getQueue(const char *name)
{
    auto it = Daemon::queues.find(name);
    return it == Daemon::queues.end() ? NULL : &it->second;
}

inline char *officialName(const char *name)
{
    // Each hit is a fresh heap copy of the name as given; a host not in the map gives NULL.
    return getHost(name) != NULL ? strdup(name) : NULL;
}

inline int rsvLimit(void)
{
    return Daemon::limit;
}

inline hTab *nameTable(void)
{
    return Daemon::names;
}

inline void *alloc(size_t n, size_t size, const char *)
{
    return calloc(n, size);
}

class RsvTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        Daemon::hosts.clear();
        Daemon::hosts["A"] = {8, 8, 0, 0, NULL};
        Daemon::hosts["B"] = {8, 8, 0, 0, NULL};
        Daemon::jobs.clear();
        Daemon::queues.clear();
        Daemon::limit = 100;
        Daemon::names = NULL;
        struct rsvMiscFuncs f;
        // Helpers not assigned below stay null.
        memset(&f, 0, sizeof f);
        f.alloc = alloc;
        f.copy = strdup;
        f.getHost = getHost;
        f.officialName = officialName;
        f.nameTable = nameTable;
        f.rsvLimit = rsvLimit;
        f.getJob = getJob;
        f.getQueue = getQueue;
        // The helpers go in and the ids are reset before the table is made, so its construction
        // already runs against this test's daemon.
        RsvMod_init(&f);
        RsvId_reset();
        path = dir.file("rsv.dat");
        tbl = RsvTimeTbl_new(path.c_str());
    }
    void TearDown() override
    {
        // The table goes first, while the helpers it was made with are still installed.
        RsvTimeTbl_destroy(tbl);
        RsvId_reset();
        RsvMod_init(NULL);
    }
    // A one-time window from now + a to now + b seconds, on ten-minute marks.
    static std::string oneTime(long a, long b)
    {
        // Rounds down to a multiple of 600 and adds a week, keeping the window in the future for
        // small offsets: at time 1000000 the base is 999600 + 604800 = 1604400, so oneTime(0,
        // 3600) gives "1604400-1608000".
        time_t base = time(NULL) / 600 * 600 + 7 * 86400;
        return std::to_string(base + a) + "-" + std::to_string(base + b);
    }
    struct RsvEnt *add(int options, const char *name, int procs, std::string window,
                       std::initializer_list<const char *> asked = {"A", "B"}, const char *unit = NULL,
                       const char *creator = "alice")
    {
        struct addRsvRequest r;
        memset(&r, 0, sizeof r);
        std::vector<char *> hosts;
        for (const char *h : asked)
            hosts.push_back(const_cast<char *>(h));
        r.options = options;
        r.name = const_cast<char *>(name);
        // Equal bounds ask for exactly procs.
        r.minNumProcs = r.maxNumProcs = procs;
        r.numAskedHosts = (int)hosts.size();
        r.askedHosts = hosts.data();
        // window is taken by value so that the request can point at writable text; it and hosts
        // live only until this call returns.
        r.timeWindow = &window[0];
        r.rsvUnit = const_cast<char *>(unit);
        return RsvTimeTbl_addEntry(tbl, &r, creator, 1000);
    }
    int maxIn(const char *host, const std::string &window, int recurring)
    {
        // Handed to the callback by address as the running result; it stays 0 if no entry updates
        // it.
        int max = 0;
        ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, host), tbl, host, window.c_str(), recurring,
                           ResPlannerEnt_getMaxRsv, &max, 0, NULL);
        return max;
    }
    testsupport::TempDir dir;
    std::string path;
    struct RsvTimeTbl *tbl = NULL;
};

// Inline definitions let several test sources include this header and still share one copy of each
// static.
inline std::map<std::string, rsvHostData> Daemon::hosts;
inline std::map<int64_t, rsvJobData> Daemon::jobs;
inline std::map<std::string, int> Daemon::queues;
inline int Daemon::limit = 100;
inline hTab *Daemon::names = NULL;

}  // namespace rsvtest

#endif
