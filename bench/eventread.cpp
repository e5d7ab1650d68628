// Reading a whole event log: a mixed file of job lines written by the
// library's writer (per job JOB_NEW, JOB_START, JOB_EXECUTE, two to four
// JOB_STATUS and JOB_FINISH, with some JOB_SIGNAL, QUEUE_CTRL and
// KVD_START) read by a plain fgets loop, by fgets and a single-pass
// tokenizer that allocates nothing, by zuk_geteventrec and by
// zuk_geteventrecord, in interleaved rounds (CPU time, the best round of
// each). The instructions a line are counted under callgrind, each reader
// in a run of its own (--only), and the peak resident memory after 10^5 and
// 10^6 lines of zuk_geteventrec is compared, and the records read are
// written back and compared with the file. Every figure is printed beside
// its goal; a miss exits 1.
//
//   bench_eventread [--lines N] [--rounds R] [--counted-lines N]
//   bench_eventread --only fgets|tokenizer|geteventrec|geteventrecord --lines N
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "goals.h"
#include "zuk.h"

namespace {

// One line of each type at the newest version; the job lines' ids and
// every line's time are renewed as the file is written.
const char *const TEMPLATES[] = {
    R"line("JOB_NEW" "10.108" 909546291 19952 7554 44624 21402 7706 24059 26654 23128 74454 97041 "bf)line"
    R"line(dgciimad" -1 -1 -1 1196880896 -1 -1 657362877 -1 190471168 224621631 721027897 ".Y//YZ_2" )line"
    R"line(994.86 85411 "lniliepee" "e""da.YX" "jbnlm" "b ZZZfc c" "/_2Y""0f" "d21." " hhbfbX1-h" "b )line"
    R"line(." "g_bY e1dd" "_f""" 2 "jmpcjj" "pdkkk" "f""d0Y a_/ f_" "" "_.X.X1..ZY" "XgY" 1 "X""ZYggg)line"
    R"line(f" "g-Z" 76 "ZgeZ_a" "/""a X- /0fg012bX-d_XZ_/hc.cbe Y1cg"".XgYd/g-fc-bgcZb2c/c-" 50800 "e)line"
    R"line(/Z0ccc" "1_eff2cg" "0g-c/" "gbaY/g0" "" 2891780 97074 27218 "/0" "hdhg0" ".201" 71514 "ebb)line"
    R"line(ef" "ba" 1644268330 60533 51828 "-e" 4009 "Zaa.2g" "f _X" 69721 """1fYd.Z/hg" 21239 24595 )line"
    R"line("22fh ad0b" ".b2bd" 2 162 "Y.0dd1" 1086 "3000000000 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 " 209)line"
    R"line(7152 0 "YgZa" 674998115985 "hggfY" 90327763715 "0bd" """_" "1YZ2-2-.f" "b1._/2YZ1f_/" "h-1)line"
    R"line(bZX""h" 3 6 2 "-hgc-0.g-aYh" "Y._" 3 "bh" 3 "cnng" 29 "epocfjcnmj" 23 1 3 "licech" "XZ2f_2)line"
    R"line(""1df" "/be-""X""12_1_" 912710048010 988286574)line",
    R"line("JOB_START" "10.108" 2009954375 317000 7 96191 35103 65.2 3 "lelonckndn" "angc" "gcmkhgcaa)line"
    R"line(g" "ba-dedceXaZ" "1""1ZY/" 6208 " - --Xe1" 386 "/bc" 2985 37083 " b_Y/1-Zggf" "ihccfhlld" )line"
    R"line(941014082957 "bgbhnidcbd" 831271197447 2 "c" 8 "ngmn" 5 "" 54 92485 0 64750 67170 4743 910)line"
    R"line(06 82883 88844 0 0 2 "fnnhmjhmpj" "ioicjhaobj")line",
    R"line("JOB_EXECUTE" "10.108" 5 1 2 3 "c" "h" "u" 4 0 "i" 5 "r" 6 7 "s" 1 "d" 2 "o" 8 2 "" "p")line",
    R"line("JOB_STATUS" "10.108" 2077974034 517016 2 24914 2936 6140.5000 871297955 1 1004.875000 635)line"
    R"line(3.984375 19857 540813 770620 794950 950571 990096 508712 127406 280635 155363 782017 32423)line"
    R"line(6 198765 723054 509088 439585 485987 6705 734 51050 0 0 0 "mgmenmacmk" 477469811065 "dboaf)line"
    R"line(ioaok" 44848323069 9493 65 3 95 189 5 34 176 1 29 111 4 1 "moee" 1 "kjkm" "gc")line",
    R"line("JOB_FINISH" "10.108" 1158633955 70495 86871 22049 87784 36798 36391 14780 97310 "bhcegldi)line"
    R"line(" "j" "b" "2.bZ/1Z""." "e-2g .11." "opmcm" "2ZZ_f__bZ" ".ecf2ccY""." "Y_XX0." "2b" "" 0 1 )line"
    R"line("c" 84783 99.8 "X" "a" 6176.890625 14920.843750 68181 980889 235415 100168 450985 799055 8)line"
    R"line(18553 812362 963376 728306 484660 576097 58375 930828 668028 602148 898608 "c2dZaaY_e" "f2)line"
    R"line(g _b" 29554 52947 "eXh""XcX""" "1""eg.c" 13450 42915 84807 "Z/-adf" "Ya" "0-XcX/Zbf0" "2b")line"
    R"line( 64325 "X" 49312 "" 24917 "X_Xg" "-""2." ".X" "fXXeZc" 91812 "X2""bYg_X" " Z""" 27500 "Ybc)line"
    R"line(-hYYX2Yg " 28824 "" "." 2 77 "XX2cd" 1086 "1/cgY1" 0 45519 73132 53688 """.1" "dghX""..-X")line"
    R"line( 1008544625595 ".2 ggXc1Z-c" 789956012724 65282 "gbYX./Yc""e-" 70716 2413 "-h_""" 37216 "2)line"
    R"line(bZ" 0 "{}" 942.828125 73.97 903.58 801.57 624.67 2 "fnahakdmdi" "poeiklg" 50103 2 53 115 2)line"
    R"line( 34 123 3 53449 1 "almhgjojkp" 0 3 "mdhndnn" "" "joocd" 2 "kafmi" ".f""" "instanceIds" """)line"
    R"line(p"" ""cndplpkni"" ""dhlofhchaf""")line",
    R"line("JOB_SIGNAL" "10.108" 5 3 7 2 "KILL" 0 "u" "s" 1 "d" 2 1 1 5 1 4 1 "k" "v")line",
    R"line("QUEUE_CTRL" "10.108" 50 3 "normal" 500 "ann" "closed")line",
    R"line("KVD_START" "10.108" 50 "master" "c1" 12 4)line",
};
enum { T_NEW, T_START, T_EXECUTE, T_STATUS, T_FINISH, T_SIGNAL, T_QUEUE, T_KVD, T_COUNT };

// The job id member of a job line's record, NULL for the others.
int *jobIdOf(eventRec *rec)
{
    switch (rec->type) {
    case EVENT_JOB_NEW: return &rec->typeData.jobNewLog.jobId;
    case EVENT_JOB_START: return &rec->typeData.jobStartLog.jobId;
    case EVENT_JOB_EXECUTE: return &rec->typeData.jobExecuteLog.jobId;
    case EVENT_JOB_STATUS: return &rec->typeData.jobStatusLog.jobId;
    case EVENT_JOB_FINISH: return &rec->typeData.jobFinishLog.jobId;
    case EVENT_JOB_SIGNAL: return &rec->typeData.signalLog.jobId;
    default: return nullptr;
    }
}

// Writes lines lines through zuk_puteventrec; false when a
// template does not read or a record does not write.
bool writeMixedFile(const std::string &path, long lines)
{
    eventRec recs[T_COUNT];
    for (int t = 0; t < T_COUNT; t++) {
        std::string text = TEMPLATES[t];
        if (zuk_readeventrecord(text.data(), &recs[t]) != 0) {
            fprintf(stderr, "template %d does not read: %s\n", t, zukEventErrMsg);
            return false;
        }
    }
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == nullptr)
        return false;
    long written = 0;
    bool ok = true;
    auto put = [&](int t, int job) {
        if (written == lines)
            return;
        eventRec *rec = &recs[t];
        rec->eventTime = (int)(1700000000 + written);
        if (int *id = jobIdOf(rec))
            *id = job;
        if (zuk_puteventrec(fp, rec) != 0)
            ok = false;
        written++;
    };
    for (int job = 1; written < lines && ok; job++) {
        put(T_NEW, job);
        put(T_START, job);
        put(T_EXECUTE, job);
        for (int s = 0; s < 2 + job % 3; s++)
            put(T_STATUS, job);
        if (job % 5 == 0)
            put(T_SIGNAL, job);
        put(T_FINISH, job);
        if (job % 50 == 0)
            put(T_QUEUE, job);
        if (job % 500 == 0)
            put(T_KVD, job);
    }
    fclose(fp);
    for (eventRec &rec : recs)
        freeLogRec(&rec);
    return ok;
}

// What a reader read: its lines (or records) and a sum of what it saw, so
// that nothing of the work can be left out.
struct readCount {
    long lines;
    unsigned long sum;
};

readCount fgetsLoop(FILE *fp, long)
{
    static char buf[1 << 16];
    readCount c{0, 0};
    while (fgets(buf, sizeof buf, fp) != nullptr) {
        c.lines++;
        c.sum += (unsigned char)buf[0];
    }
    return c;
}

// The least a reader of these lines must do: each quoted string unquoted
// into a scratch buffer, each number converted by hand, nothing allocated.
readCount tokenizer(FILE *fp, long)
{
    static char buf[1 << 16], scratch[1 << 16];
    readCount c{0, 0};
    while (fgets(buf, sizeof buf, fp) != nullptr) {
        c.lines++;
        const char *p = buf;
        while (*p != '\0' && *p != '\n') {
            if (*p == ' ') {
                p++;
            } else if (*p == '"') {
                char *o = scratch;
                for (p++; *p != '\0'; p++) {
                    if (*p == '"') {
                        if (p[1] != '"')
                            break;
                        p++;
                    }
                    *o++ = *p;
                }
                if (*p == '"')
                    p++;
                *o = '\0';
                c.sum += (size_t)(o - scratch);
            } else {
                bool neg = *p == '-';
                p += neg;
                long long v = 0;
                while (*p >= '0' && *p <= '9')
                    v = v * 10 + (*p++ - '0');
                if (*p == '.') {
                    double f = (double)v, scale = 1;
                    for (p++; *p >= '0' && *p <= '9'; p++)
                        f = f * 10 + (*p - '0'), scale *= 10;
                    v = (long long)(f / scale);
                }
                while (*p != '\0' && *p != ' ' && *p != '\n')
                    p++;
                c.sum += (unsigned long)(neg ? -v : v);
            }
        }
    }
    return c;
}

// A record reader of the library over the whole file.
template <eventRec *(*next)(FILE *, int *)>
readCount records(FILE *fp, long)
{
    readCount c{0, 0};
    int lineNum = 0;
    while (eventRec *rec = next(fp, &lineNum)) {
        c.lines++;
        c.sum += (unsigned long)rec->type;
    }
    return c;
}

struct reader {
    const char *name;
    readCount (*read)(FILE *, long);
};
const reader READERS[] = {
    {"fgets", fgetsLoop},
    {"tokenizer", tokenizer},
    {"geteventrec", records<zuk_geteventrec>},
    {"geteventrecord", records<zuk_geteventrecord>},
};
enum { R_FGETS, R_TOKENIZER, R_GETEVENTREC, R_GETEVENTRECORD, R_COUNT };

const reader *readerNamed(const char *name)
{
    for (const reader &r : READERS)
        if (strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

double cpuSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// The pass that a counted run counts (callgrind --toggle-collect).
__attribute__((noinline)) readCount countedPass(const reader *r, FILE *fp, long lines)
{
    return r->read(fp, lines);
}

std::string filePath(long lines)
{
    return "/tmp/bench_eventread_" + std::to_string(getpid()) + "_" + std::to_string(lines);
}

// One reader over a new file of lines lines, for a run under callgrind.
int onlyRun(const char *name, long lines)
{
    const reader *r = readerNamed(name);
    if (r == nullptr) {
        fprintf(stderr, "no reader %s\n", name);
        return 2;
    }
    std::string path = filePath(lines);
    if (!writeMixedFile(path, lines))
        return 2;
    FILE *fp = fopen(path.c_str(), "r");
    readCount c = countedPass(r, fp, lines);
    fclose(fp);
    unlink(path.c_str());
    printf("%s lines %ld sum %lu\n", name, c.lines, c.sum);
    return 0;
}

// The instructions of the counted pass of one reader over lines lines, or
// -1 when the run could not be counted.
double countedInstructions(const char *self, const char *name, long lines)
{
    std::string out = "/tmp/bench_eventread_cg_" + std::to_string(getpid()) + "_" + name;
    std::string cmd = std::string("valgrind --tool=callgrind --toggle-collect='*countedPass*' ") +
                      "--callgrind-out-file=" + out + " " + self + " --only " + name + " --lines " +
                      std::to_string(lines) + " >/dev/null 2>&1";
    int rc = system(cmd.c_str());
    double total = -1;
    if (rc == 0) {
        FILE *fp = fopen(out.c_str(), "r");
        char text[512];
        while (fp != nullptr && fgets(text, sizeof text, fp) != nullptr)
            if (strncmp(text, "totals:", 7) == 0 || strncmp(text, "summary:", 8) == 0)
                total = atof(text + (text[0] == 't' ? 7 : 8));
        if (fp != nullptr)
            fclose(fp);
    }
    unlink(out.c_str());
    return total;
}

// True when every record zuk_geteventrec reads, written back by
// zuk_puteventrec, gives the file's own bytes.
bool writesBackTheFile(const std::string &path)
{
    FILE *fp = fopen(path.c_str(), "r");
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    int lineNum = 0;
    bool ok = fp != nullptr && out != nullptr;
    while (ok) {
        eventRec *rec = zuk_geteventrec(fp, &lineNum);
        if (rec == nullptr)
            break;
        ok = zuk_puteventrec(out, rec) == 0;
    }
    if (out != nullptr)
        fclose(out);
    std::string written(buf != nullptr ? buf : "", len);
    free(buf);
    std::string original;
    if (fp != nullptr) {
        rewind(fp);
        char chunk[1 << 16];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, fp)) > 0;)
            original.append(chunk, n);
        fclose(fp);
    }
    return ok && written == original;
}

long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The peak resident memory after 10^5 and after all lines of
// zuk_geteventrec, in a child process of its own so that no other reader's
// buffers count.
bool peakAfter(const std::string &path, long small, long out[2])
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        FILE *fp = fopen(path.c_str(), "r");
        int lineNum = 0;
        long read = 0, peaks[2] = {0, 0};
        while (zuk_geteventrec(fp, &lineNum) != nullptr)
            if (++read == small)
                peaks[0] = peakKb();
        peaks[1] = peakKb();
        fclose(fp);
        if (write(fds[1], peaks, sizeof peaks) != (ssize_t)sizeof peaks)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    bool ok = read(fds[0], out, 2 * sizeof(long)) == (ssize_t)(2 * sizeof(long));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    long lines = 1000000, countedLines = 20000;
    int rounds = 7;
    const char *only = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--lines") == 0)
            lines = atol(argv[i + 1]);
        else if (strcmp(argv[i], "--rounds") == 0)
            rounds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--counted-lines") == 0)
            countedLines = atol(argv[i + 1]);
        else if (strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    if (only != nullptr)
        return onlyRun(only, lines);

    std::string path = filePath(lines);
    if (!writeMixedFile(path, lines))
        return 2;
    FILE *probe = fopen(path.c_str(), "r");
    fseek(probe, 0, SEEK_END);
    double bytes = (double)ftell(probe);
    fclose(probe);
    printf("mixed file: %ld lines, %.0f bytes a line\n", lines, bytes / (double)lines);

    double best[R_COUNT];
    for (double &b : best)
        b = 1e300;
    bool countsOk = true;
    for (int round = 0; round < rounds; round++) {
        for (int k = 0; k < R_COUNT; k++) {
            // Interleaved, the order turned each round.
            int i = (k + round) % R_COUNT;
            FILE *fp = fopen(path.c_str(), "r");
            double t0 = cpuSeconds();
            readCount c = READERS[i].read(fp, lines);
            double t = cpuSeconds() - t0;
            fclose(fp);
            if (c.lines != lines)
                countsOk = false;
            if (t < best[i])
                best[i] = t;
        }
    }
    printf("every reader read every line: %s%s\n", countsOk ? "yes" : "no", goalAll(countsOk));
    for (int i = 0; i < R_COUNT; i++)
        printf("%-15s CPU %7.0f ns a line  %6.0f MB/s\n", READERS[i].name, best[i] * 1e9 / (double)lines,
               bytes / best[i] / 1e6);
    double cpuRatio = best[R_GETEVENTREC] / best[R_TOKENIZER];
    printf("CPU time zuk_geteventrec / tokenizer: %.2f (needs <= 2.50)%s\n", cpuRatio,
           goalAtMost(cpuRatio, 2.5));
    printf("CPU time zuk_geteventrecord / tokenizer: %.2f\n",
           best[R_GETEVENTRECORD] / best[R_TOKENIZER]);
    printf("CPU time zuk_geteventrec / fgets: %.2f, zuk_geteventrecord / fgets: %.2f\n",
           best[R_GETEVENTREC] / best[R_FGETS], best[R_GETEVENTRECORD] / best[R_FGETS]);

    long peaks[2] = {0, 0};
    long small = lines / 10;
    if (peakAfter(path, small, peaks) && peaks[0] > 0) {
        double ratio = (double)peaks[1] / (double)peaks[0];
        printf("peak memory of zuk_geteventrec: %ld kB after %ld lines, %ld kB after %ld: "
               "ratio %.2f (needs <= 1.20)%s\n",
               peaks[0], small, peaks[1], lines, ratio, goalAtMost(ratio, 1.2));
    } else {
        printf("peak memory of zuk_geteventrec: not measured%s\n", goalAll(false));
    }
    bool same = writesBackTheFile(path);
    printf("records written back give the file byte for byte: %s%s\n", same ? "yes" : "no", goalAll(same));
    unlink(path.c_str());

    double counted[R_COUNT];
    bool allCounted = true;
    for (int i = 0; i < R_COUNT; i++) {
        counted[i] = countedInstructions(argv[0], READERS[i].name, countedLines);
        allCounted = allCounted && counted[i] > 0;
    }
    if (!allCounted) {
        printf("instructions a line (callgrind): not counted%s\n", goalAll(false));
        return goalsExitCode();
    }
    for (int i = 0; i < R_COUNT; i++)
        printf("%-15s %8.0f instructions a line (callgrind, %ld lines)\n", READERS[i].name,
               counted[i] / (double)countedLines, countedLines);
    double ratio = counted[R_GETEVENTREC] / counted[R_TOKENIZER];
    printf("instructions zuk_geteventrec / tokenizer: %.2f (needs <= 2.00)%s\n", ratio,
           goalAtMost(ratio, 2.0));
    printf("instructions zuk_geteventrecord / tokenizer: %.2f\n",
           counted[R_GETEVENTRECORD] / counted[R_TOKENIZER]);
    return goalsExitCode();
}
