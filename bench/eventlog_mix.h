// A mixed event file as the master daemon writes one: for each job a
// JOB_NEW, a JOB_START, a JOB_EXECUTE, two to four JOB_STATUS and a
// JOB_FINISH, with a JOB_SIGNAL for every fourth job, a QUEUE_CTRL for
// every sixteenth and a KVD_START for every sixty-fourth. The records come
// from one template line of each kind, read once; each line gets its job's
// number and an event time of its own, so that the file's content is fixed
// by its length alone.
#ifndef EVENTLOG_MIX_H
#define EVENTLOG_MIX_H

#include <cstdio>
#include <string>
#include <vector>

#include "zuk.h"

namespace eventmix {

enum kind { NEW, START, EXECUTE, STATUS, FINISH, SIGNAL, QUEUE, KVD, KINDS };

// One 10.108 line of each kind, in the order of kind, without the header's
// time ("%d" there) and line end.
inline const char *const TEMPLATES[KINDS] = {
    R"("JOB_NEW" "10.108" %d 1 1201 0 4 1700000000 0 0 0 0 0 "ann" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ""   1.00 18 )"
    R"("normal" "select[type == any && mem > 8000] order[r15s:pg] rusage[mem=4096:swp=1024] span[hosts=1] )"
    R"(same[model] affinity[core(2)]" "login1.example.com" "/home/ann/run" "" "" )"
    R"("/home/ann/run/out.txt" "/home/ann/run/err.txt" "/home/ann" "1700000000.1" 0 "" "" "sim" )"
    R"("cd /home/ann/run && source ./env/setup.sh && mpirun -np 4 ./sim --steps 1000 )"
    R"(--input ""case 7.dat"" --output /scratch/ann/case7/out --checkpoint-every 50 --log-level info )"
    R"(--mesh /data/meshes/wing-fine.msh --solver gmres --tolerance 1e-8 --max-iterations 5000 )"
    R"(--restart-from /scratch/ann/case7/ckpt/latest --threads 8 --tag ""nightly run"" && )"
    R"(./post/collect.sh /scratch/ann/case7/out > /home/ann/run/summary.txt" 0 "" "default" 4 "" "/bin/bash" "" "" "" 0 0 "" "" "" )"
    R"(0 -1 -1 0 "" "" -1 "" 0 0 "" "" 0 0 0 "" -1 "" -1 "" "" "" "" "" 0 0 0 "" "" 0)",
    R"("JOB_START" "10.108" %d 1 4 24680 24680 100.0 4 "node017.example.com" "node017.example.com" )"
    R"("node017.example.com" "node017.example.com" "" "" 0 "" 0 "" 0 0 "" "" 0 "" 0 0 "" 0 0 0 0 0 0 0 0 0 0 )"
    R"(0 0)",
    R"("JOB_EXECUTE" "10.108" %d 1 1201 24680 "/home/ann/run" "/home/ann" "ann" 24680 0 "" -1 "" 0 0 "" 0 "" 0 )"
    R"("" 0 0)",
    R"("JOB_STATUS" "10.108" %d 1 4 0 0 0.0000 0 1 12.340000 1.250000 102400 0 0 0 0 5120 0 0 0 0 0 0 0 0 )"
    R"(412 37 0 0 0 0 0 0 0 "" 0 "" 0 0 1 0 0)",
    R"("JOB_FINISH" "10.108" %d 1 1201 0 4 1700000000 0 0 1700000100 "ann" "normal" )"
    R"("select[type == any && mem > 8000] order[r15s:pg] rusage[mem=4096:swp=1024] span[hosts=1] )"
    R"(same[model] affinity[core(2)]" "" "" "login1.example.com" "/home/ann/run" "" )"
    R"("/home/ann/run/out.txt" "/home/ann/run/err.txt" "1700000000.1" 0 4 "node017.example.com" )"
    R"("node017.example.com" "node017.example.com" "node017.example.com" 64 100.0 "sim" )"
    R"("cd /home/ann/run && source ./env/setup.sh && mpirun -np 4 ./sim --steps 1000 )"
    R"(--input ""case 7.dat"" --output /scratch/ann/case7/out --checkpoint-every 50 --log-level info )"
    R"(--mesh /data/meshes/wing-fine.msh --solver gmres --tolerance 1e-8 --max-iterations 5000 )"
    R"(--restart-from /scratch/ann/case7/ckpt/latest --threads 8 --tag ""nightly run"" && )"
    R"(./post/collect.sh /scratch/ann/case7/out > /home/ann/run/summary.txt" 1.500000 0.250000 102400 0 0 0 0 5120 0 0 0 0 0 0 0 0 )"
    R"(412 37 0 "" "default" 0 4 "/bin/bash" "" 0 102400 0 "" "" "" "" 0 "" 0 "" -1 "" "" "" "" -1 "" "" 0 )"
    R"("" 0 "" "" 0 1 node017.example.com 102400 0 12 1 0 0 0 81920 "" "" 0 "" 0 0 "" 0 0 "" 0 "" 0 "" )"
    R"(0.000000 0.00 0.00 0.00 0.00 0 0 0 0 0 0 0)",
    R"("JOB_SIGNAL" "10.108" %d 1 1201 0 "KILL" 0 "ann" "" 0 "" 0 0 2 0)",
    R"("QUEUE_CTRL" "10.108" %d 2 "normal" 0 "admin" "maintenance of the file servers")",
    R"("KVD_START" "10.108" %d "batch1.example.com" "cluster1" 120 2)",
};

// Each line's kind and job, in file order.
struct line {
    kind what;
    int job;
};

inline std::vector<line> plan(long lines)
{
    std::vector<line> out;
    out.reserve((size_t)lines);
    for (int job = 1; (long)out.size() < lines; job++) {
        auto add = [&](kind k) {
            if ((long)out.size() < lines)
                out.push_back({k, job});
        };
        if (job % 64 == 1)
            add(KVD);
        if (job % 16 == 0)
            add(QUEUE);
        add(NEW);
        add(START);
        add(EXECUTE);
        if (job % 4 == 0)
            add(SIGNAL);
        for (int s = 0; s < 2 + job % 3; s++)
            add(STATUS);
        add(FINISH);
    }
    return out;
}

// The template records, read once by the library's reader; false when one
// does not read.
struct records {
    eventRec rec[KINDS];
    bool ok = false;
};

inline bool readTemplates(records *r)
{
    r->ok = true;
    for (int k = 0; k < KINDS; k++) {
        char text[4096];
        snprintf(text, sizeof(text), TEMPLATES[k], 1700000000);
        if (zuk_readeventrecord(text, &r->rec[k]) != 0) {
            fprintf(stderr, "template %d not read: %s\n", k, zukEventErrMsg);
            r->ok = false;
        }
    }
    return r->ok;
}

inline void release(records *r)
{
    for (eventRec &rec : r->rec)
        freeLogRec(&rec);
}

// The record of line i of the plan, its job number and time set.
inline eventRec *record(records *r, const line &l, long i)
{
    eventRec *rec = &r->rec[l.what];
    rec->eventTime = 1700000000 + (int)i;
    switch (l.what) {
    case NEW: rec->typeData.jobNewLog.jobId = l.job; break;
    case START: rec->typeData.jobStartLog.jobId = l.job; break;
    case EXECUTE: rec->typeData.jobExecuteLog.jobId = l.job; break;
    case STATUS: rec->typeData.jobStatusLog.jobId = l.job; break;
    case FINISH: rec->typeData.jobFinishLog.jobId = l.job; break;
    case SIGNAL: rec->typeData.signalLog.jobId = l.job; break;
    default: break;
    }
    return rec;
}

// The file of the plan's lines through zuk_puteventrec; false on a failure.
inline bool writeFile(const std::string &path, long lines)
{
    records r;
    if (!readTemplates(&r))
        return false;
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == nullptr)
        return false;
    std::vector<line> p = plan(lines);
    bool ok = true;
    for (size_t i = 0; ok && i < p.size(); i++)
        ok = zuk_puteventrec(fp, record(&r, p[i], (long)i)) == 0;
    release(&r);
    return fclose(fp) == 0 && ok;
}

}  // namespace eventmix

#endif
