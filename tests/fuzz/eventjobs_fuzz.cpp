// Job event record bodies from a damaged or hostile file: the first byte
// picks the reader (submission, modification, switches, move, one remote
// result of either form, start, the two start acceptances, status, job and
// task finish, an affinity allocation text) and the second the version gates; the rest is the body.
// Whatever was read is written back, copied, and released; an affinity
// allocation written once reads back and writes the same text again.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.evfield.h"
#include "zuk.evjobmod.h"
#include "zuk.evjobnew.h"
#include "zuk.evjobstart.h"
#include "zuk.evjobstatus.h"
#include "zuk.evrmt.h"
#include "zuk.evswitch.h"
#include "zuk.evtype.h"

namespace {

const float versions[] = {2.1f, 3.0f, 3.1f, 4.0f, 5.0f, 6.0f, 7.0f, 7.03f, 7.06f, 8.3f,
                          9.1f, 9.11f, 9.13f, 10.1f, 10.108f, 7.05f, 8.0f, 9.111f, 9.12f};
const int codes[] = {EVENT_JOB_NEW, EVENT_JOB_MODIFY2, EVENT_JOB_SWITCH, EVENT_JOB_SWITCH2,
                     EVENT_JOB_MOVE, 0, 0, EVENT_JOB_START, EVENT_JOB_START_ACCEPT,
                     EVENT_HVD_JOB_START_ACCEPT, EVENT_JOB_STATUS, EVENT_JOB_FINISH,
                     EVENT_TASK_FINISH};
const size_t AFFINITY_CHOICE = sizeof codes / sizeof codes[0];

void affinityRoundTrip(std::string text)
{
    affinityAlloc4JobData *job = parseAffinityAllocField(text.data());
    if (job == NULL)
        return;
    char *once = convertAffinityAlloc2Str(job);
    affinityAlloc4JobData *copy = dupAffinityJobData(job);
    freeupAffinityJobData(job);
    free(job);
    freeupAffinityJobData(copy);
    free(copy);
    if (once == NULL)
        return;
    job = parseAffinityAllocField(once);
    if (job == NULL)
        abort();
    char *twice = convertAffinityAlloc2Str(job);
    if (twice == NULL || strcmp(once, twice) != 0)
        abort();
    free(once);
    free(twice);
    freeupAffinityJobData(job);
    free(job);
}

void writeBack(const eventTypeRow *row, eventRec *rec)
{
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (fp == NULL)
        return;
    row->write(fp, &rec->typeData);
    fclose(fp);
    free(buf);
}

}  // namespace

// A compressed host entry "N*name" stands for N names; a few bytes can
// ask for more names than the fuzzer's memory limit holds (the reader
// expands and the target copies them, as the format says), which is no
// fault. Such records are left out.
static bool expandsPastMemory(const std::string &body)
{
    const unsigned long long most = 100000;
    for (size_t star = body.find('*'); star != std::string::npos; star = body.find('*', star + 1)) {
        size_t from = star;
        while (from > 0 && isdigit((unsigned char)body[from - 1]))
            from--;
        unsigned long long n = 0;
        for (size_t i = from; i < star && n <= most; i++)
            n = n * 10 + (unsigned)(body[i] - '0');
        if (n > most)
            return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    uint8_t ver = in.take();
    std::string body((const char *)in.data, in.size);
    body = body.substr(0, body.find('\0'));
    if (expandsPastMemory(body))
        return 0;
    p0 = body.data();
    version = versions[ver % (sizeof versions / sizeof versions[0])];
    snprintf(zukEventErrMsg, sizeof zukEventErrMsg, "T 1");
    size_t choice = which % (AFFINITY_CHOICE + 1);
    char *cp = body.data();
    if (choice == 5) {
        rmtJobCtrlRecord r{};
        readRmtJobCtrlRecordFromLine(&cp, &r);
        freeRmtJobCtrlRecord(&r);
    } else if (choice == 6) {
        rmtJobCtrlRecord2 r{};
        readNewRmtJobCtrlRecordFromLine(&cp, &r);
        freeRmtJobCtrlRecord2(&r);
    } else if (choice == AFFINITY_CHOICE) {
        affinityRoundTrip(body);
    } else {
        eventRec rec{};
        rec.type = codes[choice];
        const eventTypeRow *row = eventTypeRow_(rec.type);
        row->read(cp, &rec.typeData, 1700000000);
        // A record is written whatever it holds: the writers refuse what
        // they cannot write (null strings) but never crash on it.
        writeBack(row, &rec);
        if (row->copy != NULL) {
            eventRec copy{};
            row->copy(&copy.typeData, &rec.typeData);
            if (row->release != NULL)
                row->release(&copy.typeData);
        }
        if (row->release != NULL) {
            row->release(&rec.typeData);
            row->release(&rec.typeData);
        }
    }
    if (cp < body.data() || cp > body.data() + body.size())
        abort();
    return 0;
}
