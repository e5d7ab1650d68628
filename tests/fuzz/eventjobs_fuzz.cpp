// Job event record bodies from a damaged or hostile file: the first byte
// picks the reader (submission, modification, switches, move, one remote
// result of either form) and the second the version gates; the rest is the
// body. Whatever was read is written back, copied, and released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.evfield.h"
#include "zuk.evjobmod.h"
#include "zuk.evjobnew.h"
#include "zuk.evrmt.h"
#include "zuk.evswitch.h"
#include "zuk.evtype.h"

namespace {

const float versions[] = {2.1f, 3.0f, 3.1f, 4.0f, 5.0f, 6.0f, 7.0f, 7.03f, 7.06f, 8.3f,
                          9.1f, 9.11f, 9.13f, 10.1f, 10.108f};
const int codes[] = {EVENT_JOB_NEW, EVENT_JOB_MODIFY2, EVENT_JOB_SWITCH, EVENT_JOB_SWITCH2,
                     EVENT_JOB_MOVE};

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    uint8_t ver = in.take();
    std::string body((const char *)in.data, in.size);
    body = body.substr(0, body.find('\0'));
    p0 = body.data();
    version = versions[ver % (sizeof versions / sizeof versions[0])];
    snprintf(zukEventErrMsg, sizeof zukEventErrMsg, "T 1");
    size_t choice = which % 7;
    char *cp = body.data();
    if (choice == 5) {
        rmtJobCtrlRecord r{};
        readRmtJobCtrlRecordFromLine(&cp, &r);
        freeRmtJobCtrlRecord(&r);
    } else if (choice == 6) {
        rmtJobCtrlRecord2 r{};
        readNewRmtJobCtrlRecordFromLine(&cp, &r);
        freeRmtJobCtrlRecord2(&r);
    } else {
        eventRec rec{};
        rec.type = codes[choice];
        const eventTypeRow *row = eventTypeRow_(rec.type);
        row->read(cp, &rec.typeData, 0);
        // A record is written whatever it holds: the writers refuse what
        // they cannot write (null strings) but never crash on it.
        writeBack(row, &rec);
        eventRec copy{};
        row->copy(&copy.typeData, &rec.typeData);
        row->release(&copy.typeData);
        row->release(&rec.typeData);
        row->release(&rec.typeData);
    }
    if (cp < body.data() || cp > body.data() + body.size())
        abort();
    return 0;
}
