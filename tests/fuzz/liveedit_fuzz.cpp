// The live reconfiguration engine's edit actions on any file: the input is
// read into the model as one configuration file, then up to three requests
// (action, object type, name and key rows taken from the input) edit it and
// the model is printed as its working copy would be. Layout: two control
// bytes per request at the front, then the file text, then "\x01"-separated
// fields: for each request a name and key/value pairs ended by "\x02".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "zo.h"

namespace {

std::string workDir;

// A request's second control byte indexes this table modulo its length, so reordering or adding
// rows changes what an existing input means.
const struct {
    int type;
    const char *section;
} TYPES[] = {
    {LIC_OBJ_USER, "User"},   {LIC_OBJ_USERGROUP, "UserGroup"}, {LIC_OBJ_HOST, "Host"},
    {LIC_OBJ_HOSTGROUP, "HostGroup"}, {LIC_OBJ_QUEUE, "Queue"}, {LIC_OBJ_LIMIT, "Limit"},
};
const int NUM_TYPES = (int)(sizeof(TYPES) / sizeof(TYPES[0]));
// Picked by the first byte of a key field when that byte is below 10. The 10 in apply() is this
// array's length and must change with it.
const char *KEYS[] = {"GROUP_MEMBER", "GROUP_ADMIN", "USERS", "FAIRSHARE", "MAX_JOBS",
                      "PRIORITY", "HOSTS", "model", "GROUP_NAME", "JOBS"};

// Ties a section to file id 1, the id the line list and the reader calls use. The entry and its
// strings are heap copies handed to the engine, not freed here.
void addType(int type, const char *section)
{
    operationEntry *op = (operationEntry *)calloc(1, sizeof(*op));
    if (op == NULL)
        abort();
    op->objectType = type;
    op->sectionName = strdup(section);
    op->fileId = 1;
    op->fileName = strdup("zuk.conf");
    LiC_registerOperation(op);
}

// Returns one part more than there are separators, keeping empty ones: "" gives one empty part,
// "a,,b" split on a comma gives three. Callers rely on there being a first part.
std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// Turns the fields, taken in pairs, into at most 8 key rows and runs one edit on them. A last
// field without a partner is dropped.
int apply(int action, int type, const std::string &name, const std::vector<std::string> &fields,
          char format)
{
    std::vector<struct keymap> rows;
    for (size_t i = 0; i + 1 < fields.size() && rows.size() < 8; i += 2) {
        const std::string &k = fields[i];
        // An empty key counts as 0, GROUP_MEMBER; a key starting with byte 3 becomes FAIRSHARE,
        // and one starting with "P" (80) is used as written.
        int pick = k.empty() ? 0 : (unsigned char)k[0];
        const char *key = pick < 10 ? KEYS[pick] : strdup(k.c_str());
        // The last member marks who owns the key: 1 for a strdup copy, 0 for a KEYS literal, which
        // must not be freed.
        rows.push_back({key, strdup(fields[i + 1].c_str()), pick < 10 ? 0 : 1});
    }
    // The null key ends the list, since the engine gets no row count.
    rows.push_back({nullptr, nullptr, 0});
    struct liveConfRequest req = {action, type, const_cast<char *>(name.c_str()), nullptr, nullptr, 0};
    int rc = -1;
    switch (action) {
    case LIC_ACT_ADDMEMBER: rc = LiC_addMember(rows.data(), &req); break;
    case LIC_ACT_RMMEMBER: rc = LiC_rmMember(rows.data(), &req); break;
    case LIC_ACT_UPDATE: rc = LiC_update(rows.data(), &req); break;
    case LIC_ACT_CREATE: rc = LiC_create(rows.data(), &req, format); break;
    default: rc = LiC_delete(rows.data(), &req); break;
    }
    for (auto &r : rows) {
        free(r.value);
        if (r.position)
            free(const_cast<char *>(r.key));
    }
    return rc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = fuzz::workDir("liveedit_fuzz");
    // The engine's working copies and backups go there, under names of its own.
    atexit([] {
        // The error_code overload reports failure without throwing, which matters inside an exit
        // handler.
        std::error_code ignored;
        std::filesystem::remove_all(workDir, ignored);
    });
    ns_setIgnoreHostNameCheck();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in = {data, size};
    // Two bytes for each of three requests, taken even when fewer requests follow.
    uint8_t control[6];
    for (uint8_t &c : control)
        c = in.take();
    std::string rest((const char *)in.data, in.size);
    // Without a "\x01" the whole rest is the file and no request runs.
    size_t cut = rest.find('\x01');
    std::string file = rest.substr(0, cut);
    std::vector<std::string> requests =
        cut == std::string::npos ? std::vector<std::string>() : split(rest.substr(cut + 1), '\x02');

    LiC_setPersistCheckMode(1);
    if (LiC_confMappingInit(workDir.c_str(), 0, "kvd") != 0 && LiC_Psis_confMappingFile == NULL)
        return 0;
    LiC_registerLineList(1, listCreate("zuk.conf"));
    for (const auto &t : TYPES)
        addType(t.type, t.section);
    for (const std::string &line : split(file, '\n'))
        LiC_lineListenerFunc(1, line.c_str(), 1);
    // The edits start only after the last line is fed and the reader flushed.
    LiC_flushReader_();

    for (size_t r = 0; r < requests.size() && r < 3; r++) {
        std::vector<std::string> fields = split(requests[r], '\x01');
        int action = control[2 * r] % 5;
        int type = TYPES[control[2 * r + 1] % NUM_TYPES].type;
        // The same byte gives type and format: 0x81 is 129, 129 % 6 = 3, so HostGroup with 'V'.
        char format = (control[2 * r + 1] & 0x80) ? 'V' : (control[2 * r + 1] & 0x40) ? 'H' : 0;
        std::vector<std::string> keys(fields.begin() + 1, fields.end());
        apply(action, type, fields[0], keys, format);
    }

    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (fp != NULL) {
        listHeader *lines = LiC_getFileLineList(1);
        // The list is circular and its header is the end mark.
        for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw)
            LiC_displayLineEntry((lineEntry *)e, fp);
        // Closing the stream brings buf up to date; the buffer is still the caller's to free.
        fclose(fp);
    }
    free(buf);
    LiC_confMappingFree();
    LiC_setPersistCheckMode(0);
    return 0;
}
