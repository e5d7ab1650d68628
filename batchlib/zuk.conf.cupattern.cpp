// Pattern and ~ members of a compute unit. The patterns of a ComputeUnit
// line become the unit's include and exclude expressions; the host groups,
// hosts or lower units they match, less what the line excludes, pass the
// member checks and replace the patterns in the member value.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.util.h"

namespace {

const char cuPatternFn[] = "checkCU_memberRegExp";

void noMemoryIn(const char *where, const char *call)
{
    zo_syslog(LOG_ERR, "%s: %s() failed, %m.", where, call);
    zukerrno = ZUKE_NO_MEM;
}

// Calls visit on each blank-separated word of text until it answers
// non-zero; that answer is returned.
template <typename Fn> int eachWord(const char *text, Fn visit)
{
    if (text == NULL)
        return 0;
    std::string copy(text);
    char *cursor = copy.data();
    for (char *word; (word = getNextWord_(&cursor)) != NULL;) {
        int r = visit(word);
        if (r != 0)
            return r;
    }
    return 0;
}

bool isPlainUnit(const struct groupInfoEnt *grp)
{
    return !(grp->options & GRP_COMPUTE_UNIT);
}

// The members of a host group as one text, each followed by a blank; an
// empty text for a name that is no host group. False for no memory.
bool expandHostgroup(std::string *out, const char *name)
{
    out->clear();
    if (getCU_HostGrpInfoEnt(name) == NULL)
        return true;
    int count = 0;
    char **members = expandGrp(name, &count, HOST_GRP);
    if (members == NULL)
        return zukerrno != ZUKE_NO_MEM;
    for (int i = 0; i < count; i++) {
        out->append(members[i]);
        out->push_back(' ');
    }
    freeSA(members, count);
    return true;
}

// The text whose words a group stands for: the current expansion of a
// pattern host group, else its member list.
bool memberText(const struct groupInfoEnt *grp, std::string *text)
{
    if ((grp->options & GRP_HAS_PATTERN) && isPlainUnit(grp))
        return expandHostgroup(text, grp->group);
    text->assign(grp->memberList != NULL ? grp->memberList : "");
    return true;
}

// Exclusion pattern list widened by the hosts of the plain host groups it
// names or matches.
int expandNegExp(struct groupInfoEnt *unit, std::string *list, struct groupInfoEnt **groups, int numGroups)
{
    (void)unit;
    std::string copy = *list, contribution;
    bool byPattern = copy.find_first_of("*[") != std::string::npos;
    char *handle = byPattern ? getCU_regExp(copy.c_str()) : NULL;
    auto add = [&](const char *name) {
        if (!expandHostgroup(&contribution, name))
            return -1;
        if (!contribution.empty()) {
            list->push_back(' ');
            list->append(contribution);
        }
        return 0;
    };
    int rc = 0;
    if (!byPattern) {
        rc = eachWord(copy.c_str(), [&](const char *w) {
            struct groupInfoEnt *grp = getCU_HostGrpInfoEnt(w);
            return grp != NULL && isPlainUnit(grp) ? add(w) : 0;
        });
    } else {
        for (int i = 0; rc == 0 && i < numGroups; i++)
            if (groups[i] != NULL && isPlainUnit(groups[i]) && checkCU_regExp(handle, groups[i]->group) != 0)
                rc = add(groups[i]->group);
    }
    free(handle);
    return rc;
}

// Puts text into the heap string *value, enlarging it when it is shorter;
// false (value unchanged) for no memory.
bool replaceValue(char **value, const std::string &text, const char *where)
{
    size_t need = text.size() + 1;
    if (strlen(*value) + 1 < need) {
        char *grown = (char *)realloc(*value, need);
        if (grown == NULL) {
            noMemoryIn(where, "realloc");
            return false;
        }
        *value = grown;
    }
    memcpy(*value, text.c_str(), need);
    return true;
}

// One expression of the unit from a pattern list: 0, -1 no memory, or the
// code for the match-all word (emptyCode) or for no expression (-25).
int compileInto(char **slot, struct groupInfoEnt *unit, const std::string &list, int emptyCode)
{
    *slot = getCU_regExp(list.c_str());
    if (*slot == NULL) {
        if (zukerrno == ZUKE_NO_MEM)
            noMemoryIn("parseCU_memberRegExp", "getCU_regExp");
        return -25;
    }
    if ((*slot)[0] == '\0')
        return emptyCode;
    unit->options |= GRP_HAS_PATTERN;
    return 0;
}

// Splits the member value into plain words (left in the value), include
// and exclude patterns (compiled into the unit).
int parseCU_memberRegExp(char **value, struct groupInfoEnt *unit, struct groupInfoEnt **groups, int numGroups)
{
    std::string plain, include, exclude;
    int rc = eachWord(*value, [&](char *w) {
        if (!isRegExp(w) && w[0] != '~') {
            plain.append(w);
            plain.push_back(' ');
            return 0;
        }
        std::string *side = &include;
        if (w[0] == '~') {
            side = &exclude;
            w++;
        }
        int elements = 1;
        for (const char *c = w; *c != '\0'; c++)
            elements += *c == ',';
        std::string text = w;
        if (elements > 1) {
            char *split = expandCU_regExp(w, elements);
            if (split != NULL) {
                size_t lead = strspn(split, " ");
                text = split + lead;
                free(split);
            } else if (strchr(w, '[') != NULL && strchr(strchr(w, '['), ']') != NULL) {
                noMemoryIn("parseCU_memberRegExp", "strdup");
                return -1;
            }
        }
        if (!side->empty())
            side->push_back(' ');
        side->append(text);
        return 0;
    });
    if (rc < 0)
        return rc;
    free(unit->excludeRegExp);
    free(unit->includeRegExp);
    unit->excludeRegExp = unit->includeRegExp = NULL;
    if (!exclude.empty() && isRegExp(exclude.c_str())) {
        if (expandNegExp(unit, &exclude, groups, numGroups) < 0)
            return -1;
        if ((rc = compileInto(&unit->excludeRegExp, unit, exclude, -27)) != 0)
            return rc;
    }
    if (!include.empty() && (rc = compileInto(&unit->includeRegExp, unit, include, -26)) != 0)
        return rc;
    return replaceValue(value, plain, "parseCU_memberRegExp") ? 0 : -1;
}

// The exclusion of one name: a plain ~word of the line naming it or a group
// holding it, or the exclude expression matching it.
int hasCU_aHostWithNegExp(struct groupInfoEnt *unit, const char *name)
{
    if (excludeByConf(unit->origMemberList, name))
        return 1;
    return present_(unit->excludeRegExp) && checkCU_regExp(unit->excludeRegExp, name) == 1 ? 1 : 0;
}

using groupPath = std::unordered_set<const struct groupInfoEnt *>;

// Visits the member words of a group not yet on the path, each with the
// group it names (NULL for a host); -1 for no memory.
template <typename Fn> int eachMemberOf(const struct groupInfoEnt *grp, groupPath &path, Fn visit)
{
    if (!path.insert(grp).second)
        return 0;
    std::string text;
    if (!memberText(grp, &text))
        return -1;
    return eachWord(text.c_str(), [&](const char *w) { return visit(w, getCU_HostGrpInfoEnt(w)); });
}

int hasCU_aGroupWithNegExp(struct groupInfoEnt *unit, const struct groupInfoEnt *grp, groupPath &path)
{
    if (hasCU_aHostWithNegExp(unit, grp->group))
        return 1;
    return eachMemberOf(grp, path, [&](const char *w, const struct groupInfoEnt *sub) {
        return sub != NULL ? hasCU_aGroupWithNegExp(unit, sub, path) : hasCU_aHostWithNegExp(unit, w);
    });
}

// 1 when the name, or a host under it, is excluded from the unit.
int hasCU_aMemberWithNegExp(struct groupInfoEnt *unit, const char *name)
{
    if (hasCU_aHostWithNegExp(unit, name))
        return 1;
    const struct groupInfoEnt *grp = getCU_HostGrpInfoEnt(name);
    if (grp == NULL)
        return 0;
    groupPath path;
    return hasCU_aGroupWithNegExp(unit, grp, path);
}

// The accepted names of one call, each followed by a blank.
struct accepted {
    std::string text;
};

int copyCU_aMemberWithoutNegExp(struct groupInfoEnt *unit, const char *name, accepted &out, char **bad)
{
    int rc = checkCU_aMember(unit, name, bad);
    if (rc < 0)
        return rc;
    out.text.append(name);
    out.text.push_back(' ');
    return 0;
}

int expandCU_aGroupWithoutNegExp(struct groupInfoEnt *unit, const struct groupInfoEnt *grp, accepted &out,
                                 char **bad, groupPath &path)
{
    return eachMemberOf(grp, path, [&](const char *w, const struct groupInfoEnt *sub) {
        if (sub != NULL) {
            int rc = expandCU_aGroupWithoutNegExp(unit, sub, out, bad, path);
            if (rc < 0)
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandCU_aGroupWithoutNegExp",
                          "expandCU_aGroupWithoutNegExp");
            return rc;
        }
        if (hasCU_aHostWithNegExp(unit, w))
            return 0;
        int rc = copyCU_aMemberWithoutNegExp(unit, w, out, bad);
        if (rc < 0)
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandCU_aGroupWithoutNegExp", "copyCU_aMemberWithoutNegExp");
        return rc;
    });
}

// A host group with an excluded host stands for its remaining hosts.
int expandCU_aMemberWithoutNegExp(struct groupInfoEnt *unit, const char *name, accepted &out, char **bad)
{
    const struct groupInfoEnt *grp = getCU_HostGrpInfoEnt(name);
    if (hasCU_aHostWithNegExp(unit, name) || grp == NULL)
        return 0;
    groupPath path{grp};
    return eachWord(grp->memberList, [&](const char *w) {
        const struct groupInfoEnt *sub = getCU_HostGrpInfoEnt(w);
        if (sub != NULL)
            return expandCU_aGroupWithoutNegExp(unit, sub, out, bad, path);
        return hasCU_aHostWithNegExp(unit, w) ? 0 : copyCU_aMemberWithoutNegExp(unit, w, out, bad);
    });
}

int checkCU_aMemberWithNegExp(struct groupInfoEnt *unit, const char *name, accepted &out, char **bad)
{
    int rc = hasCU_aMemberWithNegExp(unit, name);
    if (rc < 0)
        return rc;
    if (rc == 0)
        return copyCU_aMemberWithoutNegExp(unit, name, out, bad);
    return unit->cuType == 1 ? expandCU_aMemberWithoutNegExp(unit, name, out, bad) : 0;
}

}  // namespace

int checkCU_memberRegExp(char **value, struct groupInfoEnt *unit, const char *fname, int lineNum,
                         struct batchHostInfo **hostTab, int numHosts, struct groupInfoEnt **groups, int numGroups,
                         int options)
{
    (void)options;
    if (value == NULL || *value == NULL || (*value)[0] == '\0' || unit == NULL ||
        strpbrk(*value, "*[]~") == NULL)
        return 0;
    bool tilde = strchr(*value, '~') != NULL;
    std::string asWritten = *value;
    int rc = parseCU_memberRegExp(value, unit, groups, numGroups);
    if (rc < 0) {
        displayCU_warningOverMember(fname, lineNum, cuPatternFn, unit, asWritten.c_str(), rc, 0x2, NULL);
        return rc;
    }
    if (!present_(unit->includeRegExp) && !present_(unit->excludeRegExp) && !tilde)
        return 0;

    accepted out;
    char *bad = NULL;
    auto candidate = [&](const char *name, int (*take)(struct groupInfoEnt *, const char *, accepted &, char **)) {
        int r = take(unit, name, out, &bad);
        if (r < 0 && r != -1)
            displayCU_warningOverMember(fname, lineNum, cuPatternFn, unit, name, r, 0x2, bad);
        return r;
    };
    if (present_(unit->includeRegExp)) {
        const char *self = unit->group != NULL ? unit->group : "";
        if (unit->cuType == 1) {
            for (int i = 0; i < numGroups; i++) {
                if (groups[i] == NULL || groups[i]->group == NULL || strcmp(groups[i]->group, self) == 0 ||
                    checkCU_regExp(unit->includeRegExp, groups[i]->group) != 1)
                    continue;
                if ((rc = candidate(groups[i]->group, checkCU_aMemberWithNegExp)) < 0)
                    return rc;
            }
            for (int i = 0; hostTab != NULL && i < numHosts; i++) {
                if (hostTab[i] == NULL || hostTab[i]->host == NULL || strcmp(hostTab[i]->host, self) == 0 ||
                    checkCU_regExp(unit->includeRegExp, hostTab[i]->host) != 1)
                    continue;
                if ((rc = candidate(hostTab[i]->host, checkCU_aMemberWithNegExp)) < 0)
                    return rc;
            }
        } else {
            if (cuUnitAt_(0, NULL) == NULL)
                return -15;
            int type = 0;
            for (size_t i = 0; const char *name = cuUnitAt_(i, &type); i++) {
                if (type != unit->cuType - 1 || checkCU_regExp(unit->includeRegExp, name) != 1 ||
                    hasCU_aHostWithNegExp(unit, name))
                    continue;
                if ((rc = candidate(name, copyCU_aMemberWithoutNegExp)) < 0)
                    return rc;
            }
        }
    }
    rc = eachWord(*value, [&](const char *w) {
        int r = checkCU_aMemberWithNegExp(unit, w, out, &bad);
        if (r == -1)
            return -1;
        if (r < 0)
            displayCU_warningOverMember(fname, lineNum, cuPatternFn, unit, w, r, 0, bad);
        return 0;
    });
    if (rc < 0)
        return rc;
    replaceValue(value, out.text, cuPatternFn);
    return 0;
}
