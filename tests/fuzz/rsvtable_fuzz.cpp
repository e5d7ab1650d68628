// The reservation table's files as the master reads them back after a
// restart, from a damaged or hostile disk: the input is the table file, a
// form feed, then the id file. The id file is read, every record line of
// the table is read and restored into the table and its planners (a record
// the table does not take is released), then the id file is written from
// the counters, and once read back it must write the same file again. The table answers a
// query before it goes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lib.table.h"
#include "zuk.rsv.h"
#include "zuk.xdrrsv.h"

namespace {

std::string dir;

void query(struct RsvTimeTbl *tbl)
{
    struct rsvInfoReply reply;
    memset(&reply, 0, sizeof reply);
    RsvTimeTbl_ToRsvInfoReply(&tbl->rsvTab, &reply);
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = ZOR_HEADER_VERSION;
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    xdr_rsvInfoReply(&f, &reply, &hdr);
    xdr_destroy(&f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz::workDir("rsvtable_fuzz");
    atexit([] {
        unlink((dir + "/rsv.ids").c_str());
        rmdir(dir.c_str());
    });
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    size_t ff = text.find('\f');
    std::string table = text.substr(0, ff), ids = ff == std::string::npos ? "" : text.substr(ff + 1);
    table.resize(strnlen(table.c_str(), table.size()));

    struct RsvTimeTbl *tbl = RsvTimeTbl_new((dir + "/rsv.tbl").c_str());
    if (tbl == NULL)
        abort();
    fuzz::writeFile(tbl->idFile, ids);
    initRsvIdTbl(tbl->idFile);

    size_t start = 0;
    while (start < table.size()) {
        size_t nl = table.find('\n', start);
        std::string line = table.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? table.size() : nl + 1;
        struct RsvEnt *ent = RsvEnt_newByString(line.c_str());
        if (ent == NULL)
            continue;
        RsvTimeTbl_restoreEntry(tbl, ent);
        hEnt *h = ent->rsvId != NULL ? h_getEnt_(&tbl->rsvTab, ent->rsvId) : NULL;
        if (h == NULL || h->data != ent) {
            RsvEnt_destroy(ent);
            free(ent);
        }
    }
    query(tbl);

    // The counters written out and read back write the same file again. (A
    // counter of an id with no creator before its '#' has no line the file
    // can hold, so the first file read back may lack it.)
    RsvTimeTbl_logId(tbl);
    std::string once;
    for (int round = 0; round < 2; round++) {
        RsvId_reset();
        initRsvIdTbl(tbl->idFile);
        RsvTimeTbl_logId(tbl);
        std::string again = fuzz::readFile(tbl->idFile);
        if (round == 1 && again != once) {
            fprintf(stderr, "the id file read back writes another file\n  once: %s\n  again: %s\n", once.c_str(),
                    again.c_str());
            abort();
        }
        once = again;
    }

    RsvTimeTbl_destroy(tbl);
    RsvId_reset();
    return 0;
}
