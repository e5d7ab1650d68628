// Event files from a damaged or hostile source, read as the history
// commands walk them: the first byte picks the reader, the second its
// buffer size or the window, the rest is the file. Plain, buffered-range
// and scrambled record streams, one job's records, the live-reconfiguration
// history, the start time of an accounting file, and the live file with
// two rotated copies (the text split at form feeds) walked by a time
// window, for every record and for one job's. Each reader renews its own record between calls.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "lib.confmisc.h"
#include "zuk.h"

namespace {

std::string dir;
const int MOST_RECORDS = 256;

std::string path(const char *name) { return dir + "/" + name; }

const char *const FILES[] = {"zuk.events", "zuk.events.1", "zuk.events.2"};

void removeFiles()
{
    for (const char *f : FILES)
        unlink(path(f).c_str());
    unlink(path("acct").c_str());
    unlink(path("hist").c_str());
}

// The records of a reader that takes a stream, until it stops.
template <typename Next> void drain(Next next)
{
    for (int i = 0; i < MOST_RECORDS; i++)
        if (next() == NULL && zukerrno == ZUKE_EOF)
            break;
}

void streams(int mode, uint8_t knob, const std::string &text)
{
    std::string file = path(FILES[0]);
    fuzz::writeFile(file, text);
    int lineNum = 0;
    if (mode == 2) {
        // Small buffers put line ends on their edges; the mark may end the
        // range inside a line.
        int bufSize = 1 + (knob & 0x3f);
        int64_t mark = (knob & 0x40) ? (int64_t)(text.size() / 2) : 0;
        struct fileHandler *fh = _openfile_(file.c_str(), "r", bufSize, 0, mark);
        if (fh == NULL)
            return;
        drain([&] { return zuk_geteventrecordEx2(fh, &lineNum, NULL); });
        _closefile_(fh);
        return;
    }
    FILE *fp = fopen(file.c_str(), "r");
    if (fp == NULL)
        abort();
    int64_t ids[] = {1234, 7LL << 32 | 1234, 1};
    switch (mode) {
    case 0: drain([&] { return zuk_geteventrec(fp, &lineNum); }); break;
    case 1: drain([&] { return zuk_geteventrecord(fp, &lineNum); }); break;
    case 3: drain([&] { return zuk_geteventrec_decrypt(fp, &lineNum); }); break;
    case 4: {
        struct localJobIdList local[3] = {};
        drain([&] { return zukGetNextJobRecFromFile(fp, &lineNum, 3, ids, NULL, local, NULL); });
        for (struct localJobIdList &l : local)
            free(l.jobIds);
        break;
    }
    default:
        for (int i = 0; i < MOST_RECORDS; i++) {
            char *msg = NULL;
            struct sarvelHistRec *rec = zuk_getSarvelHistRec(fp, &lineNum, &msg);
            free(msg);
            if (rec == NULL) {
                if (zukerrno == ZUKE_EOF)
                    break;
                continue;
            }
            LiC_clearLogRec(rec);
            free(rec);
        }
        break;
    }
    fclose(fp);
}

void rotated(uint8_t knob, const std::string &text)
{
    size_t start = 0;
    for (const char *f : FILES) {
        size_t ff = text.find('\f', start);
        fuzz::writeFile(path(f), text.substr(start, ff == std::string::npos ? std::string::npos : ff - start));
        start = ff == std::string::npos ? text.size() : ff + 1;
    }
    struct elogWindow window;
    memset(&window, 0, sizeof window);
    snprintf(window.elogDir, sizeof window.elogDir, "%s", dir.c_str());
    window.windowStart = 1000L * (knob & 0x0f);
    window.windowEnd = window.windowStart + 1000L * (knob >> 4);
    // Every record of the window, then one job's records across the files.
    for (int jobWalk = 0; jobWalk < 2; jobWalk++) {
        int lineNum = 0;
        struct elogHandle *h = zuk_openelog(&window, &lineNum);
        if (h == NULL)
            return;
        int64_t ids[] = {1234};
        struct localJobIdList local[1] = {};
        if (jobWalk)
            drain([&] { return zukGetNextJobEvent(h, &lineNum, 1, ids, NULL, NULL, local, NULL); });
        else
            drain([&] { return zuk_getelogrec(h, &lineNum); });
        free(local[0].jobIds);
        zuk_closeelog(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz::workDir("evfile_fuzz");
    atexit([] {
        removeFiles();
        rmdir(dir.c_str());
    });
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    int mode = in.take() % 8;
    uint8_t knob = in.take();
    std::string text((const char *)in.data, in.size);
    removeFiles();
    if (mode < 6) {
        streams(mode, knob, text);
    } else if (mode == 6) {
        std::string file = path("acct");
        fuzz::writeFile(file, text);
        zuk_getAcctFileTime(file.c_str());
    } else {
        rotated(knob, text);
    }
    return 0;
}
