// Configuration text an administrator wrote, read into the engine's model
// as user, user-group and queue sections; then the reference scan looks for
// a group named by the input and the section key lists are taken. Every
// reference found must name a member that is one of the group's forms.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "../peers/liveconf_host.h"

static void feed(const std::string &text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            lf = text.size();
        LiC_lineListenerFunc(1, text.substr(at, lf - at).c_str(), 1);
        at = lf + 1;
    }
    LiC_flushReader_();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // First line: the group searched for; the rest: the file.
    std::string input((const char *)data, size);
    input = input.substr(0, strnlen(input.c_str(), input.size()));
    size_t lf = input.find('\n');
    if (lf == std::string::npos)
        return 0;
    std::string group = input.substr(0, lf), file = input.substr(lf + 1);
    // Host rows are keyed by the resolver's official name: no lookups here.
    if (file.find("Host") != std::string::npos)
        return 0;
    LiC_setPersistCheckMode(1);
    LiC_confMappingInit("/nonexistent-liveref-fuzz", 0, "kvd");
    livehost::addFile(1, "zuk.users", "/nonexistent-liveref-fuzz/zuk.users");
    const struct { int type; const char *sect; } ops[] = {{0, "User"}, {1, "UserGroup"}, {5, "Queue"}};
    for (const auto &o : ops)
        livehost::addType(o.type, o.sect, 1, "zuk.users");
    feed(file);

    char **forms = NULL;
    int numForms = 0;
    bool named = LiC_initGroupNameArray(group.c_str(), &forms, &numForms) == 0;
    listHeader *refs = LiC_getRefInfo(group.c_str());
    if (refs != NULL) {
        if (!named && refs->numEnts != 0)
            abort();
        for (listEntry *e = refs->forw; e != (listEntry *)refs; e = e->forw) {
            refInfoEntry *r = (refInfoEntry *)e;
            if (r->identity == NULL || r->key == NULL || r->member == NULL)
                abort();
            if (strcasecmp(r->key, "FAIRSHARE") == 0 || strcasecmp(r->key, "USER_SHARES") == 0)
                continue;
            size_t len = strcspn(r->member, "+");
            bool isForm = false;
            for (int i = 0; i < numForms; i++)
                isForm = isForm || (strlen(forms[i]) == len && strncmp(forms[i], r->member, len) == 0);
            if (!isForm)
                abort();
        }
        LiC_freeRefInfoList_(refs);
    }
    LiC_freeGroupNameArray(forms, numForms);
    for (const auto &o : ops) {
        for (int markers = 0; markers < 2; markers++) {
            int n = 0;
            char **keys = LiC_getKeyList4LinesOfObjectSection(o.type, &n, markers);
            for (int i = 0; keys != NULL && i < n; i++)
                free(keys[i]);
            free(keys);
        }
    }
    LiC_setPersistCheckMode(0);
    LiC_confMappingFree();
    LiC_setPersistCheckMode(1);
    return 0;
}
