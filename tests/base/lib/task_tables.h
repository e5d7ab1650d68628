// The four tables of a task file, local and remote tasks and their
// recorded removals, read and written as one; their entries as a map, and
// the warning the writer gives for an entry that it leaves out.
#ifndef TASK_TABLES_H
#define TASK_TABLES_H

#include <stdlib.h>
#include <string.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "lib.eligible.h"
#include "lib.table.h"

struct TaskTables {
    hTab t[4];   // local, remote, local removals, remote removals
    TaskTables()
    {
        for (hTab &x : t)
            h_initTab_(&x, 0);
    }
    ~TaskTables()
    {
        for (hTab &x : t)
            h_freeTab_(&x, HTAB_FREE_DATA);
    }
    TaskTables(const TaskTables &) = delete;
    TaskTables &operator=(const TaskTables &) = delete;
    int write(const std::string &path) { return writetaskfile_(path.c_str(), &t[2], &t[3], &t[0], &t[1]); }
    // Removals of tasks the tables do not hold are recorded.
    int read(const std::string &path) { return readtaskfile_(path.c_str(), &t[2], &t[3], &t[0], &t[1], 1); }
};

// The section of each table, and the sign of its lines.
inline bool remoteTable(int table) { return table == 1 || table == 3; }
inline char signOf(int table) { return table < 2 ? '+' : '-'; }

// Adds an entry as it stands, whatever separator its name holds; an entry
// of that name loses its requirement.
inline void addEntry(hTab *table, const std::string &name, const std::optional<std::string> &req)
{
    int isNew;
    hEnt *e = h_addEnt_(table, name.c_str(), &isNew);
    if (!isNew)
        free(e->data);
    e->data = req ? strdup(req->c_str()) : nullptr;
}

// A table's entries: each name with its requirement, or none.
using TaskEntries = std::map<std::string, std::optional<std::string>>;

inline TaskEntries entriesOf(hTab *table)
{
    TaskEntries e;
    hTabIter iter;
    for (hEnt *x = h_firstEnt_(table, &iter); x != nullptr; x = h_nextEnt_(&iter))
        e[x->key] = x->data != nullptr ? std::optional<std::string>((const char *)x->data) : std::nullopt;
    return e;
}

// What the writer logs of an entry of the table that no line carries back.
inline std::string leftOutWarning(int table, const std::string &name, const std::optional<std::string> &req)
{
    static const char *const what[] = {"local task", "remote task", "local removal", "remote removal"};
    return std::string("writetaskfile_: ") + what[table] + " <" + name + ">" +
           (req ? " with requirement <" + *req + ">" : "") + " cannot be written in a line that reads back; left out";
}

// The writer's warnings in a log text, each from its name to the line's end.
inline std::multiset<std::string> writerWarnings(const std::string &log)
{
    std::multiset<std::string> found;
    for (size_t at = log.find("writetaskfile_: "); at != std::string::npos;
         at = log.find("writetaskfile_: ", at + 1)) {
        size_t end = log.find('\n', at);
        found.insert(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return found;
}

#endif
