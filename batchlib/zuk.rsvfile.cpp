// The reservation table's text files: one record line per reservation
// (older layouts still read) and the id file of per-creator counters, and
// the one-line debug text of an add request. The reader refuses a token
// longer than the layout allows rather than read past it, and a record
// whose entry would be written back as a record it cannot read.
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.rsv.h"

int RsvFile_writeWhole_(const char *path, const std::string &text, const char *fn);

namespace {

constexpr size_t SHORT_TOKEN = 79;
constexpr size_t LONG_TOKEN = 1023;
constexpr size_t CREATOR_TOKEN = 39;
constexpr size_t ID_LINE = 2047;
constexpr double CREATOR_VERSION = 5.0;
constexpr double DESC_VERSION = 7.02;
constexpr double UNIT_VERSION = 9.13;
constexpr char EMPTY_TOKEN[] = "-";

// The plain token of a text, "-" for a missing or empty one: an empty
// token would shift every later field.
const char *plainToken(const char *text)
{
    return text != NULL && *text != '\0' ? text : EMPTY_TOKEN;
}

// The text of a plain token the writer gave "-" for an empty one.
const char *plainText(const std::string &token)
{
    return token == EMPTY_TOKEN ? "" : token.c_str();
}

// Whether a text the writer puts as a plain token reads back as itself.
bool readsBackPlain(const char *text, size_t limit)
{
    if (strlen(text) > limit || strcmp(text, EMPTY_TOKEN) == 0)
        return false;
    for (const char *c = text; *c != '\0'; c++)
        if (isspace((unsigned char)*c))
            return false;
    return true;
}

void quoted(std::string &out, const char *text)
{
    out += " \"";
    for (const char *c = text != NULL ? text : ""; *c != '\0'; c++) {
        if (*c == '"')
            out += '"';
        out += *c;
    }
    out += '"';
}

void number(std::string &out, long long v)
{
    out += ' ';
    out += std::to_string(v);
}

// A cursor over one record: each token is followed by one blank.
struct Cursor {
    const char *p;

    bool plain(std::string *out, size_t limit)
    {
        while (*p == ' ')
            p++;
        const char *start = p;
        while (*p != '\0' && !isspace((unsigned char)*p))
            p++;
        if (p == start || (size_t)(p - start) > limit)
            return false;
        out->assign(start, (size_t)(p - start));
        return true;
    }
    bool integer(long long *v)
    {
        const char *save = p;
        std::string t;
        char *end = NULL;
        if (plain(&t, 24)) {
            errno = 0;
            *v = strtoll(t.c_str(), &end, 10);
            if (*end == '\0' && errno == 0 && *v >= INT32_MIN && *v <= INT32_MAX)
                return true;
        }
        p = save;
        return false;
    }
    bool intOf(int *v)
    {
        long long x = 0;
        if (!integer(&x))
            return false;
        *v = (int)x;
        return true;
    }
    // A quoted token with doubled quotes inside; false when either quote is missing.
    bool quotedText(std::string *out)
    {
        while (*p == ' ')
            p++;
        if (*p != '"')
            return false;
        std::string text;
        for (const char *c = p + 1; *c != '\0'; c++) {
            if (*c != '"') {
                text += *c;
                continue;
            }
            if (c[1] == '"') {
                text += '"';
                c++;
                continue;
            }
            p = c + 1;
            *out = text;
            return true;
        }
        return false;
    }
};

}  // namespace

char *RsvEnt_ToString(struct RsvEnt *ent)
{
    static const char fn[] = "RsvEnt_ToString";
    if (ent == NULL)
        return NULL;
    if (ent->numUsers > 1)
        qsort(ent->users, (size_t)ent->numUsers, sizeof(char *), cmpString);
    std::string out;
    const char *first = ent->numUsers > 0 ? ent->users[0] : ent->name;
    out += ent->version != NULL ? ent->version : RSV_VERSION;
    number(out, (long long)ent->rsvReqTime);
    number(out, ent->options);
    out += ' ';
    out += plainToken(ent->rsvId);
    out += ' ';
    out += plainToken(first);
    out += ' ';
    out += plainToken(ent->timeWindow);
    number(out, ent->numAlloc);
    number(out, ent->uid);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        out += ' ';
        out += plainToken(ent->alloc[i].resName);
        number(out, ent->alloc[i].count);
    }
    out += ' ';
    out += plainToken(ent->creator);
    quoted(out, ent->description);
    listHeader *dd = ent->disabledDurations;
    number(out, dd != NULL && dd->numEnts > 0 ? dd->numEnts : 0);
    for (listEntry *e = dd != NULL ? dd->forw : NULL; e != NULL && e != (listEntry *)dd; e = e->forw) {
        const struct RsvDisableDuration *d = (const struct RsvDisableDuration *)e;
        for (const struct tmDay *day : {&d->start, &d->end})
            for (int v : {day->mday, day->wday, day->mon, day->year})
                number(out, v);
    }
    number(out, ent->activeTime > 0 ? (long long)ent->activeTime : 0);
    quoted(out, ent->rsvUnit);
    std::string users;
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        users += (i > 0 ? " " : "") + std::string(ent->users[i]);
    quoted(out, users.c_str());
    const PKVPs *kv = ent->keyValues;
    number(out, kv != NULL && kv->num > 0 && kv->param != NULL ? kv->num : 0);
    for (int i = 0; kv != NULL && kv->param != NULL && i < kv->num; i++) {
        out += ' ';
        out += plainToken(kv->param[i].key);
        quoted(out, kv->param[i].value);
    }
    char *text = strdup(out.c_str());
    if (text == NULL)
        zo_syslog(LOG_ERR, "%s: failed to allocate memory (<%d> bytes) for sbuf", fn, (int)out.size() + 1);
    return text;
}

struct RsvEnt *RsvEnt_newByString(const char *record)
{
    static const char fn[] = "RsvEnt_newByString";
    if (record == NULL)
        return NULL;
    struct RsvEnt *ent = RsvEnt_new(0, NULL, "");
    if (ent == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    Cursor c{record};
    std::string version, id, name, window;
    long long reqTime = 0;
    int options = 0, numAlloc = 0;
    bool ok = c.plain(&version, SHORT_TOKEN) && c.integer(&reqTime) && c.intOf(&options) &&
              c.plain(&id, LONG_TOKEN) && c.plain(&name, LONG_TOKEN) && c.plain(&window, SHORT_TOKEN) &&
              c.intOf(&numAlloc) && numAlloc >= 0 && (size_t)numAlloc <= strlen(record) / 2;
    const char *failedAt = record;
    if (ok && !c.intOf(&ent->uid)) {
        zo_syslog(LOG_WARNING, "%s: the reservation string <%s> has the old format", fn, record);
        ent->uid = 0;
    }
    bool missing = false;
    auto fail = [&]() {
        zo_syslog(LOG_ERR, "%s: the reservation string <%s> has the wrong format", fn, failedAt);
        RsvEnt_destroy(ent);
        free(ent);
        return (struct RsvEnt *)NULL;
    };
    if (!ok)
        return fail();
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    ent->rsvReqTime = (time_t)reqTime;
    ent->options = options;
    free(ent->timeWindow);
    ent->rsvId = Rsv_copy_(plainText(id));
    ent->name = name == EMPTY_TOKEN ? NULL : Rsv_copy_(name.c_str());
    ent->timeWindow = Rsv_copy_(plainText(window));
    if (ent->rsvId == NULL || ent->timeWindow == NULL || (name != EMPTY_TOKEN && ent->name == NULL))
        return fail();
    ent->duration = RsvTimeWindow_toDuration(ent->timeWindow);
    if (numAlloc > 0 && (ent->alloc = ResAlloc_new(numAlloc)) == NULL)
        return fail();
    for (int i = 0; i < numAlloc; i++) {
        std::string host;
        failedAt = c.p;
        if (!c.plain(&host, LONG_TOKEN) || !c.intOf(&ent->alloc[i].count)) {
            ent->numAlloc = i;
            return fail();
        }
        const char *name = plainText(host);
        char *official = f->officialName != NULL && *name != '\0' ? f->officialName(name) : NULL;
        if (official != NULL && !readsBackPlain(official, LONG_TOKEN)) {
            free(official);
            ent->numAlloc = i;
            return fail();
        }
        ent->alloc[i].resName = official != NULL ? official : Rsv_copy_(name);
        ent->numAlloc = i + 1;
    }
    double v = atof(version.c_str());
    std::string token;
    failedAt = c.p;
    if (v > CREATOR_VERSION) {
        if (!c.plain(&token, CREATOR_TOKEN))
            return fail();
        snprintf(ent->creator, sizeof ent->creator, "%s", plainText(token));
    }
    if (v > DESC_VERSION && !missing) {
        std::string desc;
        if (!c.quotedText(&desc)) {
            missing = true;
        } else {
            if (!desc.empty() && (ent->description = Rsv_copy_(desc.c_str())) == NULL)
                return fail();
            int count = 0;
            failedAt = c.p;
            if (!c.intOf(&count) || count < 0 || (size_t)count > strlen(record) / 16)
                return fail();
            for (int i = 0; i < count; i++) {
                struct RsvDisableDuration *d = (struct RsvDisableDuration *)calloc(1, sizeof *d);
                if (d == NULL) {
                    zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
                    return fail();
                }
                int *fields[] = {&d->start.mday, &d->start.wday, &d->start.mon, &d->start.year,
                                 &d->end.mday,   &d->end.wday,   &d->end.mon,   &d->end.year};
                bool read = true;
                for (int *fld : fields)
                    read = read && c.intOf(fld);
                if (read && ent->disabledDurations == NULL &&
                    (ent->disabledDurations = listCreate("disabledDurations")) == NULL) {
                    zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "listCreate");
                    free(d);
                    return fail();
                }
                if (!read || listInsertEntryAtBack(ent->disabledDurations, &d->links) < 0) {
                    free(d);
                    return fail();
                }
            }
            long long active = 0;
            failedAt = c.p;
            if (!c.integer(&active))
                return fail();
            ent->activeTime = active > 0 ? (time_t)active : 0;
        }
    }
    std::string unit, users;
    if (v >= UNIT_VERSION - 1e-9 && !missing) {
        missing = !c.quotedText(&unit);
        failedAt = c.p;
        missing = missing || !c.quotedText(&users);
    } else if (!missing) {
        users = name == EMPTY_TOKEN ? "" : name;
    }
    if (!missing) {
        free(ent->rsvUnit);
        ent->rsvUnit = Rsv_copy_(unit.c_str());
        if (ent->rsvUnit == NULL || (!users.empty() && RsvEnt_setUser(NULL, users.c_str(), NULL, ent) != 0))
            return fail();
        // Any user may come first once the list changes, and the first user
        // is also written as a plain token, bounded like token 5.
        for (int i = 0; i < ent->numUsers; i++)
            if (strlen(ent->users[i]) > LONG_TOKEN)
                return fail();
        int pairs = 0;
        if (c.intOf(&pairs) && pairs > 0) {
            for (int i = 0; i < pairs; i++) {
                std::string key, value;
                failedAt = c.p;
                if (!c.plain(&key, LONG_TOKEN) || !c.quotedText(&value) ||
                    RsvKv_add_(ent->keyValues, plainText(key), value.c_str()) < 0)
                    return fail();
            }
        }
    } else {
        zo_syslog(LOG_WARNING, "%s: missing data for reservation <%s>, initializing the reservation with the available data",
                  fn, ent->rsvId);
        if (ent->numUsers == 0 && ent->name != NULL)
            RsvEnt_setUser(NULL, ent->name, NULL, ent);
    }
    return ent;
}

void RsvTimeTbl_logId(struct RsvTimeTbl *tbl)
{
    if (tbl == NULL || getBatchEstimatorMode() || tbl->idFile == NULL || *tbl->idFile == '\0')
        return;
    hTab *ids = RsvId_table_();
    std::string text = std::string(RSV_VERSION) + "\n" + std::to_string(HTAB_NUM_ELEMENTS(ids)) + "\n";
    std::vector<std::pair<long, std::string>> lines;
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(ids, &iter); h != NULL; h = h_nextEnt_(&iter)) {
        const struct rsvIdCounter_ *c = (const struct rsvIdCounter_ *)h->data;
        if (c != NULL)
            lines.push_back({c->seq, std::string(h->key) + " " + std::to_string(c->last) + " \n "});
    }
    std::sort(lines.begin(), lines.end());
    for (const auto &l : lines)
        text += l.second;
    RsvFile_writeWhole_(tbl->idFile, text, "RsvTimeTbl_logId");
}

void initRsvIdTbl(const char *path)
{
    static const char fn[] = "initRsvIdTbl";
    hTab *ids = RsvId_table_();
    FILE *fp = path != NULL ? fopen(path, "r") : NULL;
    if (fp == NULL) {
        if (errno == ENOENT)
            zo_syslog(LOG_INFO, "%s: %s file doesn't exist, no advance reservation configuration found for now", fn,
                      path != NULL ? path : "");
        else if (errno == EACCES)
            zo_syslog(LOG_ERR, "%s: failed to open <%s> for reading: ", fn, path);
        return;
    }
    char line[ID_LINE + 2];
    int count = 0;
    if (fgets(line, sizeof line, fp) != NULL && fgets(line, sizeof line, fp) != NULL)
        count = atoi(line);
    for (int i = 0, lineNo = 3; i < count && fgets(line, sizeof line, fp) != NULL; i++, lineNo++) {
        line[strcspn(line, "\n")] = '\0';
        Cursor c{line};
        std::string name;
        int value = 0;
        if (!c.plain(&name, ID_LINE) || !c.intOf(&value)) {
            zo_syslog(LOG_ERR, "%s: failed to convert line %d <%s>, skip the line", fn, lineNo, line);
            continue;
        }
        int isNew = 0;
        struct rsvIdCounter_ *counter = RsvId_counter_(h_addEnt_(ids, name.c_str(), &isNew), isNew);
        if (counter != NULL)
            counter->last = value;
    }
    fclose(fp);
}

const char *RsvReq_ToString(const struct addRsvRequest *req)
{
    static char text[1024];
    if (req == NULL)
        return "";
    snprintf(text, sizeof text, "options(%d) name(%s) procRange(%d, %d), askedHosts(%d) timeWindow(%s)",
             req->options, req->name != NULL ? req->name : "", req->minNumProcs, req->maxNumProcs,
             req->numAskedHosts, req->timeWindow != NULL ? req->timeWindow : "");
    return text;
}
