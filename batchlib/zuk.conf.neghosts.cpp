// Host lists with exclusions ("all ~hostA", "groupA ~node[1-4]"): the
// positive words become one cell per host, the ~words are collected and
// matched, and what remains is written back as an explicit list.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "lib.conf.h"
#include "lib.host.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {


struct cell {
    std::string host;
    bool hasLevel;
    std::string level;
    size_t bytes() const
    {
        return host.size() + 1 + (hasLevel ? level.size() + 1 : 0);
    }
};

void groupEmpty(const char *word)
{
    zo_syslog(LOG_DEBUG, "The member list of group '%s' is empty and just ignore it", word);
}

// A cell for every host of the host table, or of the cluster configuration
// while the table is empty: the words "all" and "*".
void expandWordAll(std::vector<cell> &cells, const cell &tmpl)
{
    if (numofhosts > 0) {
        for (int i = 0; i < numofhosts; i++)
            cells.push_back({hosts[i]->host, tmpl.hasLevel, tmpl.level});
        return;
    }
    for (int i = 0; cConf != NULL && i < cConf->numHosts; i++)
        cells.push_back({cConf->hosts[i].hostName, tmpl.hasLevel, tmpl.level});
}

void freeMembers(char **members, int count)
{
    freeSA(members, count);
    if (count < 1)
        free(members);
}

std::string shortName(const std::string &name)
{
    std::string k;
    for (char c : name) {
        if (c == '.')
            break;
        k += (char)tolower((unsigned char)c);
    }
    return k;
}

bool reservedWord(const char *name)
{
    return strcmp(name, "all") == 0 || strcmp(name, "others") == 0 || strcmp(name, "none") == 0 ||
           strcmp(name, "allremote") == 0;
}

}  // namespace

int resolveBatchNegHosts(const char *list, char **out, int mode, char **workList)
{
    static const char fn[] = "resolveBatchNegHosts()";
    if (out != NULL)
        *out = NULL;
    if (list == NULL || out == NULL)
        return -1;
    // The list may be the caller's working list, which an ignored exclusion
    // rewrites (and frees) below: what was given is kept here.
    const std::string given(list);
    std::string copy(given);
    char *cursor = copy.data();
    std::vector<cell> cells;
    std::vector<std::string> excluded;
    std::string negPatterns;
    bool patterned = false;
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        if (word[0] != '~') {
            cell tmpl{"", false, ""};
            if (mode == 1) {
                char *plus = strchr(word, '+');
                if (plus != NULL) {
                    *plus = '\0';
                    if (plus[1] != '\0' && (plus[1] < '0' || plus[1] > '9'))
                        return -2;
                    tmpl.hasLevel = true;
                    tmpl.level = plus + 1;
                }
            }
            if (strcmp(word, "all") == 0 || strcmp(word, "*") == 0) {
                expandWordAll(cells, tmpl);
            } else if (isHostName(word)) {
                tmpl.host = word;
                cells.push_back(tmpl);
            } else {
                int count = 0;
                char **members = expandGrp(word, &count, HOST_GRP);
                if (members == NULL || count < 1) {
                    groupEmpty(word);
                    freeMembers(members, count);
                    continue;
                }
                if (strcmp(members[0], "all") == 0) {
                    expandWordAll(cells, tmpl);
                } else {
                    for (int i = 0; i < count; i++)
                        cells.push_back({members[i], tmpl.hasLevel, tmpl.level});
                }
                freeMembers(members, count);
            }
            continue;
        }
        const char *name = word + 1;
        if (name[0] == '\0')
            return -2;
        if (isRegExp(name)) {
            patterned = true;
            char *single = strchr(name, ',') != NULL ? expandMultiplePattern(name, 0) : NULL;
            negPatterns += single != NULL ? single : name;
            negPatterns += ' ';
            free(single);
            continue;
        }
        if (isHostName(name)) {
            excluded.push_back(name);
            continue;
        }
        int count = 0;
        char **members = expandGrp(name, &count, HOST_GRP);
        if (members == NULL || count < 1) {
            groupEmpty(name);
            freeMembers(members, count);
            continue;
        }
        if (count == 1 && strcmp(members[0], name) == 0 && !reservedWord(name)) {
            freeMembers(members, count);
            if (workList != NULL && *workList != NULL)
                removeTokenFromString(workList, name, 0);
            zo_syslog(LOG_ERR, "%s: host/group name \"%s\" is ignored.", fn, word);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        for (int i = 0; i < count; i++) {
            if (strcmp(members[i], "all") == 0) {
                freeMembers(members, count);
                return -3;
            }
            char official[OFFICIAL_NAME_LEN];
            if (ns_getHostNameByName_(members[i], official, sizeof(official)) != NULL) {
                excluded.push_back(official);
            } else {
                zo_syslog(LOG_WARNING, "%s:Failed to official name for %s. Bad host", "resolveBatchNegHosts",
                          members[i]);
                excluded.push_back(members[i]);
            }
        }
        freeMembers(members, count);
    }
    if (patterned && pt2RegCompFunc != NULL && pt2RegExecFunc != NULL) {
        char *handle = convertToRegExp(negPatterns.c_str());
        if (handle == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
            return -1;
        }
        for (const cell &c : cells)
            if (pt2RegExecFunc(handle, c.host.c_str()) > 0)
                excluded.push_back(c.host);
        free(handle);
    }
    // Cells by lower-case short name (a cell written "name!" also under
    // its name), so that each exclusion meets only the cells it can equal.
    std::unordered_map<std::string, std::vector<size_t>> byShort;
    for (size_t i = 0; i < cells.size(); i++) {
        const std::string &h = cells[i].host;
        std::string key = shortName(h);
        // A name that begins with its dot has an empty short name, the
        // same with or without the mark.
        bool markInKey = !key.empty() && key.back() == '!';
        byShort[key].push_back(i);
        if (!cells[i].hasLevel && h.size() > 1 && h.back() == '!' && markInKey)
            byShort[shortName(h.substr(0, h.size() - 1))].push_back(i);
    }
    size_t removed = 0;
    std::vector<bool> gone(cells.size(), false);
    for (const std::string &x : excluded) {
        auto it = byShort.find(shortName(x));
        if (it == byShort.end())
            continue;
        for (size_t i : it->second) {
            if (gone[i])
                continue;
            const std::string &h = cells[i].host;
            bool match = equalHost_(h.c_str(), x.c_str()) != 0;
            if (!match && !cells[i].hasLevel && h.size() > 1 && h.back() == '!' && !isHostName(h.c_str()))
                match = equalHost_(h.substr(0, h.size() - 1).c_str(), x.c_str()) != 0;
            if (match) {
                gone[i] = true;
                removed++;
            }
        }
    }
    size_t size = 0;
    for (size_t i = 0; i < cells.size(); i++)
        if (!gone[i])
            size += cells[i].bytes();
    if (size == 0)
        return -3;
    std::string result;
    if (removed == 0 && !patterned) {
        std::string again(given);
        char *c2 = again.data();
        while ((word = getNextWord_(&c2)) != NULL) {
            if (word[0] == '~')
                continue;
            if (!result.empty())
                result += ' ';
            result += word;
        }
    } else {
        for (size_t i = 0; i < cells.size(); i++) {
            if (gone[i])
                continue;
            if (!result.empty())
                result += ' ';
            result += cells[i].host;
            if (cells[i].hasLevel)
                result += "+" + cells[i].level;
        }
    }
    if ((*out = strdup(result.c_str())) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        return -1;
    }
    return (int)removed;
}
