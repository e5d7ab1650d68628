// Query-head dictionaries and a job's per-host pending reasons, built in
// memory for the reason-text tests, the fuzz target and the benchmark.
#ifndef PEND_FIXTURE_H
#define PEND_FIXTURE_H

#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.h"
#include "zuk.pendreason.h"

// Installs a head dictionary (key -> text) and removes it afterwards.
struct HeadDict {
    hTab **slot;
    hTab tab;
    HeadDict(hTab **where, std::initializer_list<std::pair<const char *, const char *>> items) : slot(where)
    {
        h_initTab_(&tab, 10);
        for (auto &item : items) {
            int isNew = 0;
            h_addEnt_(&tab, item.first, &isNew)->data = (void *)item.second;
        }
        *slot = &tab;
    }
    ~HeadDict()
    {
        *slot = NULL;
        h_freeTab_(&tab, HTAB_KEEP_DATA);
    }
    HeadDict(const HeadDict &) = delete;
    HeadDict &operator=(const HeadDict &) = delete;
};

// One shared-string table of the head (installed while the fixture lives)
// and the pending-reason entries of a job that refer to it.
struct PendFixture {
    static const int TABLE_ID = 7;
    std::deque<std::string> strings;
    std::map<std::string, int> ids;
    hTab table{}, addr{};
    std::deque<std::vector<int>> objects;
    std::vector<reasonRefEntry> entries;
    pendingReasonInfo info{};

    PendFixture()
    {
        h_initTab_(&table, 64);
        h_initTab_(&addr, 1);
        char key[21];
        snprintf(key, sizeof(key), "%d", TABLE_ID);
        int isNew = 0;
        h_addEnt_(&addr, key, &isNew)->data = &table;
        strTabCnt = 1;
        strRefTab = &table;
        strRefTabAddr = &addr;
        info.pendVal3 = TABLE_ID;
    }
    ~PendFixture()
    {
        strTabCnt = 0;
        strRefTab = NULL;
        strRefTabAddr = NULL;
        h_freeTab_(&table, HTAB_KEEP_DATA);
        h_freeTab_(&addr, HTAB_KEEP_DATA);
        free(info.reasonMsg);
    }
    PendFixture(const PendFixture &) = delete;
    PendFixture &operator=(const PendFixture &) = delete;

    // The string id of a name, -1 for NULL.
    int id(const char *name)
    {
        if (name == NULL)
            return -1;
        auto it = ids.find(name);
        if (it != ids.end())
            return it->second;
        int newId = (int)strings.size();
        strings.push_back(name);
        ids[name] = newId;
        char key[21];
        snprintf(key, sizeof(key), "%d", newId);
        int isNew = 0;
        h_addEnt_(&table, key, &isNew)->data = (void *)strings.back().c_str();
        return newId;
    }

    void add(int code, const char *host, const char *rsrc = NULL, std::initializer_list<const char *> objs = {})
    {
        objects.emplace_back();
        for (const char *o : objs)
            objects.back().push_back(id(o));
        reasonRefEntry e{};
        e.refs = objects.back().empty() ? NULL : objects.back().data();
        e.numRefs = (int)objects.back().size();
        e.code1 = id(rsrc);
        e.code2 = id(host);
        e.code3 = code;
        entries.push_back(e);
    }

    // The record as the reader hands it over: entries below numCand are
    // candidate hosts; mainReason as the master sends it.
    pendingReasonInfo *done(int numCand, int mainReason)
    {
        info.numReasonRefs = (int)entries.size();
        info.reasonRefs = entries.empty() ? NULL : entries.data();
        info.pendVal1 = numCand;
        info.pendVal2 = mainReason;
        free(info.reasonMsg);
        info.reasonMsg = NULL;
        return &info;
    }
};

#endif
