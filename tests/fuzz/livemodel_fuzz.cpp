// Configuration text the editing engine reads from files an administrator
// wrote: the first byte picks a road. Even: the rest is fed line by line
// into the line model inside one section, and the untouched print must
// give the text back; then every item's value is measured, given a member
// and re-flowed. Odd: the rest is a request value, made into
// a member list, given a new member and re-flowed.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.liveconf.h"
#include "lib.liveconfinit.h"
#include "lib.table.h"

static std::string print(listHeader *lines)
{
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw)
        LiC_displayLineEntry((lineEntry *)e, fp);
    fclose(fp);
    std::string out(buf, len);
    free(buf);
    return out;
}

static void shape(listHeader *list)
{
    itemInfoEntry *first = LIC_LIST_FIRST(list), *end = LIC_LIST_END(list);
    int popular = LiC_calcPopularNumber(first, end);
    int start = LiC_calcStartPoint(first, end);
    itemInfoEntry *m = LiC_putTempItemEntry(LIC_TOK_WORD, "new", NULL);
    if (LiC_insertMemberByAdjustment(list, first, end, popular, start % 64, m) != 0)
        LiC_freeItemInfoEntry(m);
    if (list->numEnts > 0)
        LiC_adjustItemInfoList(list, LIC_LIST_FIRST(list), end, popular, start % 64);
}

// Inside a section the reader keeps every line; only begin and end lines
// of the text itself could open or close one.
static bool staysInOneSection(const std::string &text)
{
    return strcasestr(text.c_str(), "begin") == NULL && strcasestr(text.c_str(), "end") == NULL;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::string text((const char *)data + 1, size - 1);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    // Host rows are keyed by the resolver's official name: no lookups here.
    if (text.find("Host") != std::string::npos)
        return 0;
    LiC_setPersistCheckMode(1);
    LiC_confMappingInit("/nonexistent-livemodel-fuzz", 0, "kvd");
    listHeader *lines = listCreate("lineList");
    LiC_registerLineList(1, lines);
    const struct { int type; const char *sect; } ops[] = {{0, "User"}, {1, "UserGroup"}, {5, "Queue"}};
    for (const auto &o : ops) {
        operationEntry *op = (operationEntry *)calloc(1, sizeof(*op));
        op->objectType = o.type;
        op->sectionName = strdup(o.sect);
        op->fileId = 1;
        op->fileName = strdup("zuk.users");
        LiC_registerOperation(op);
    }
    if (data[0] % 2 == 0) {
        const char *sect = data[0] % 8 < 4 ? "Queue" : "User";
        std::string body = text;
        if (!body.empty() && body.back() != '\n')
            body += '\n';
        std::string whole = std::string("Begin ") + sect + "\n" + body + "End " + sect + "\n";
        size_t at = 0;
        for (int n = 0; at < whole.size(); n++) {
            size_t lf = whole.find('\n', at);
            std::string line = whole.substr(at, lf - at);
            bool framing = n == 0 || lf + 1 == whole.size();
            LiC_lineListenerFunc(1, line.c_str(), framing || data[0] % 4 == 0 ? 1 : (int)(line.size() % 2));
            at = lf + 1;
        }
        LiC_flushReader_();
        if (staysInOneSection(text) && print(lines) != whole)
            abort();
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(LiC_getItemTable(), &iter); e != NULL; e = h_nextEnt_(&iter))
            if (e->data != NULL)
                shape(((item *)e->data)->itemInfoList);
        print(lines);
    } else {
        section s = {};
        s.format = data[0] % 3 == 0 ? 'V' : 'H';
        listHeader *value = LiC_createBracketValue(&s, &text[0]);
        if (value != NULL) {
            shape(value);
            char *back = LiC_getStringFromItemInfoList(value);
            free(back);
            LiC_freeItemInfoList_(value);
        }
    }
    LiC_setPersistCheckMode(0);
    LiC_confMappingFree();
    LiC_setPersistCheckMode(1);
    return 0;
}
