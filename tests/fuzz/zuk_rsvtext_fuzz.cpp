// Reservation texts from outside: time windows and change texts as a
// request carries them, exec options, disable texts, table file records
// (a record that reads must write back as text that reads the same) and
// id files, and weekly expressions mapped onto a planner.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.rsv.h"

namespace {

// A text with '&' is tried as a change to a fixed window and goes no further. Other texts must
// pass the recurring check, where 0 means valid, before the duration, instance and planner calls
// see them.
void windows(const std::string &text)
{
    for (int recurring : {0, 1})
        isValidTimeWindow(text.c_str(), recurring);
    size_t amp = text.find('&');
    if (amp != std::string::npos) {
        char *w = RsvMod_buildTimeWindow("1800000000-1800003600", text.c_str());
        free(w);
        return;
    }
    if (isRecValidTimeWindow(text.c_str()) != 0)
        return;
    RsvTimeWindow_toDuration(text.c_str());
    time_t s = 0, e = 0;
    // The fixed time makes a saved input behave the same on every replay.
    RsvTimeWindow_getCurrentInstance(text.c_str(), NULL, 1717416000, &s, &e);
    struct ResPlanner *p = ResPlanner_new("h", &rsvWeekRecur);
    int one = 1;
    if (p != NULL)
        ResPlanner_map(p, text.c_str(), ResPlannerEnt_incr, &one, NULL);
    ResPlanner_destroy(p);
}

// The copy is released before the original, so a member shared by both would be freed twice and
// show under a memory checker.
void execOption(const std::string &text)
{
    struct rsvExecCmd *cmd = NULL;
    if (zuk_parseRsvExecOption(text.c_str(), &cmd) == 0 && cmd != NULL) {
        struct rsvExecCmd *copy = zuk_dupRsvExecCmd(cmd);
        zuk_freeRsvExecCmd(&copy);
        zuk_freeRsvExecCmd(&cmd);
    }
}

// The three strings are released only on a positive result.
void disableText(const std::string &text)
{
    char *a = NULL, *b = NULL, *x = NULL;
    if (zuk_getdisableddates(text.c_str(), &a, &b, &x) > 0) {
        free(a);
        free(b);
        free(x);
    }
}

void record(const std::string &text)
{
    struct RsvEnt *ent = RsvEnt_newByString(text.c_str());
    if (ent == NULL)
        return;
    char *once = RsvEnt_ToString(ent);
    struct RsvEnt *again = once != NULL ? RsvEnt_newByString(once) : NULL;
    char *twice = again != NULL ? RsvEnt_ToString(again) : NULL;
    // Stops when the written text cannot be read again or when its second writing differs from the
    // first.
    if (once != NULL && (twice == NULL || strcmp(once, twice) != 0))
        abort();
    free(once);
    free(twice);
    // RsvEnt_destroy leaves the struct itself to the caller, hence the free after it.
    for (struct RsvEnt *e : {ent, again}) {
        RsvEnt_destroy(e);
        free(e);
    }
}

void idFile(const std::string &text)
{
    // Must be a writable static array: mkstemp fills in the name in place, and the exit handler,
    // which captures nothing, unlinks by it.
    static char path[] = "/dev/shm/zuk_rsvtext_fuzz.XXXXXX";
    static int fd = [] {
        int made = mkstemp(path);
        if (made >= 0)
            atexit([] { unlink(path); });
        return made;
    }();
    // Truncating first keeps the tail of a longer earlier input out of a shorter one.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != (ssize_t)text.size())
        return;
    initRsvIdTbl(path);
    RsvId_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t kind = in.take();
    std::string text((const char *)in.data, in.size);
    // Cuts at the first NUL, because the search for '&' and the file write go by size, not by
    // terminator.
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    switch (kind % 5) {
    case 0: windows(text); break;
    case 1: execOption(text); break;
    case 2: disableText(text); break;
    case 3: record(text); break;
    default: idFile(text); break;
    }
    return 0;
}
