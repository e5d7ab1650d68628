// The workload of the event log's instruction budget (eventlog_check.sh):
// writes the mixed event file of eventlog_mix.h through zuk_puteventrec,
// or reads it back through one of the two readers, and fails when a line
// is lost. Its content is fixed by the line count alone.
//   budget_eventlog write|geteventrec|geteventrecord FILE LINES
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eventlog_mix.h"
#include "zuk.h"

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s write|geteventrec|geteventrecord FILE LINES\n", argv[0]);
        return 2;
    }
    const char *how = argv[1], *path = argv[2];
    long lines = atol(argv[3]);
    if (strcmp(how, "write") == 0) {
        if (!eventmix::writeFile(path, lines)) {
            fprintf(stderr, "%s: the file was not written: %s\n", argv[0], zuk_sysmsg());
            return 1;
        }
        return 0;
    }
    bool record = strcmp(how, "geteventrecord") == 0;
    if (!record && strcmp(how, "geteventrec") != 0) {
        fprintf(stderr, "%s: no such workload: %s\n", argv[0], how);
        return 2;
    }
    FILE *fp = fopen(path, "r");
    if (fp == nullptr) {
        perror(path);
        return 1;
    }
    int lineNum = 0;
    long read = 0;
    while ((record ? zuk_geteventrecord(fp, &lineNum) : zuk_geteventrec(fp, &lineNum)) != nullptr)
        read++;
    fclose(fp);
    if (read != lines) {
        fprintf(stderr, "%s: %ld of %ld lines read\n", argv[0], read, lines);
        return 1;
    }
    return 0;
}
