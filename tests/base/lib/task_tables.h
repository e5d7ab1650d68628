// The four tables of a task file, local and remote tasks and their
// recorded removals, read and written as one.
#ifndef TASK_TABLES_H
#define TASK_TABLES_H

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

#endif
