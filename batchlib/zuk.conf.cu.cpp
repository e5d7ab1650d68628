// Compute units: the levels named by COMPUTE_UNIT_TYPES (finest first), the
// units of the ComputeUnit sections and their members, with the checks
// that keep every host in at most one unit of a level.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib.host.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

constexpr size_t CU_TYPE_NAME_MAX = 59;
constexpr int OFFICIAL_NAME_LEN = 1025;
const char typeForbidden[] = "@%()[],'\";:#*-";
const char nameForbidden[] = "@%()[],'\";:#*";

// Types by name (their 1-based index) and in index order.
bool typesSet;
std::unordered_map<std::string, int> cuTypes;
std::vector<std::string> cuTypeNames;
int cuNumTypes;
int cuDefaultType = 1;

// Units by name (their type) and members by key (the unit holding it).
bool unitsSet;
std::unordered_map<std::string, int> cus;
std::vector<std::string> cuOrder;  // the units in the order they were defined
std::unordered_map<std::string, std::string> cuMembers;
int cuHasALL, cuHasALLREMOTE;

std::string memberKey(const char *name)
{
    if (cus.count(name))
        return name;
    char official[OFFICIAL_NAME_LEN];
    if (ns_getHostNameByName_(name, official, sizeof(official)) != NULL)
        return official;
    return name;
}

// The name a refusal reports; it outlives the word lists it came from.
std::string badName;

void offending(char **out, const char *name)
{
    if (out == NULL)
        return;
    badName = name;
    *out = badName.data();
}

const char *typeName(int index)
{
    return index >= 1 && index <= (int)cuTypeNames.size() ? cuTypeNames[(size_t)index - 1].c_str() : "null";
}

}  // namespace

int checkCU_param_types(const char *value, char *badWord)
{
    if (value == NULL)
        return -28;
    cuTypes.clear();
    cuTypeNames.clear();
    cuNumTypes = 0;
    typesSet = true;
    cuDefaultType = 1;
    std::string copy(value);
    char *cursor = copy.data();
    char *word;
    int index = 0, bangs = 0, rc = 0;
    std::vector<std::string> names;
    while (rc == 0 && (word = getNextWord_(&cursor)) != NULL) {
        index++;
        std::string w(word);
        size_t bang = w.find('!');
        if (bang != std::string::npos) {
            bangs += (int)std::count(w.begin(), w.end(), '!');
            if (bangs > 1 || bang != w.size() - 1) {
                rc = -5;
            } else {
                cuDefaultType = index;
                w.pop_back();
            }
        }
        if (rc == 0 && w.size() > CU_TYPE_NAME_MAX)
            rc = -4;
        else if (rc == 0 && w.find_first_of(typeForbidden) != std::string::npos)
            rc = -3;
        else if (rc == 0 && cuTypes.count(w))
            rc = -2;
        if (rc != 0) {
            if (badWord != NULL)
                snprintf(badWord, 512, "%.511s", word);
            break;
        }
        cuTypes[w] = index;
        names.push_back(w);
    }
    if (rc != 0) {
        cuTypes.clear();
        typesSet = false;
        cuNumTypes = 0;
        cuDefaultType = 1;
        return rc;
    }
    cuNumTypes = index;
    cuTypeNames = names;
    return 0;
}

void resetCU_info(void)
{
    cuTypes.clear();
    cuTypeNames.clear();
    typesSet = false;
    cus.clear();
    cuOrder.clear();
    cuMembers.clear();
    unitsSet = false;
    cuNumTypes = 0;
    cuHasALL = cuHasALLREMOTE = 0;
}

void initCU_info(void)
{
    cuHasALL = cuHasALLREMOTE = 0;
    cus.clear();
    cuOrder.clear();
    cuMembers.clear();
    unitsSet = true;
}

int getCUTypeDefault(void)
{
    return cuDefaultType;
}

int getCUNumTypes(void)
{
    return cuNumTypes;
}

const char *getCUTypeName(int index)
{
    return index >= 1 && index <= (int)cuTypeNames.size() ? cuTypeNames[(size_t)index - 1].c_str() : NULL;
}

int checkCU_name(const char *name, const char *fname, int lineNum, int options)
{
    (void)fname;
    (void)lineNum;
    (void)options;
    if (name == NULL || name[0] == '\0' || strpbrk(name, nameForbidden) != NULL)
        return -9;
    if (getCU_HpartData(name) != NULL)
        return -10;
    return 1;
}

int checkCU_type(const char *type, const char *fname, int lineNum, int options, int *index)
{
    (void)options;
    if (type == NULL || fname == NULL || lineNum == 0 || !typesSet)
        return 0;
    std::string t(type);
    size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
    auto it = cuTypes.find(t);
    if (it == cuTypes.end())
        return 0;
    if (index != NULL)
        *index = it->second;
    return 1;
}

int isA_CU(const char *name)
{
    return name != NULL && cus.count(name) ? 1 : 0;
}

int addCU_name(struct groupInfoEnt *unit)
{
    if (unit != NULL && unit->group != NULL && cus.emplace(unit->group, unit->cuType).second)
        cuOrder.push_back(unit->group);
    return 0;
}

int checkCU_regExp(const char *handle, const char *name)
{
    if (handle == NULL || handle[0] == '\0' || name == NULL || name[0] == '\0' || pt2RegExecFunc == NULL)
        return 0;
    return pt2RegExecFunc(handle, name);
}

char *getCU_regExp(const char *list)
{
    return list == NULL || list[0] == '\0' ? NULL : convertToRegExp(list);
}

int checkCU_dupHost(int type, const char *name, char **bad)
{
    if (cuMembers.count(memberKey(name))) {
        offending(bad, name);
        return -17;
    }
    int rc = 0;
    if (type == 1) {
        if (strcmp(name, "all") == 0)
            rc = -11;
        else if (strcmp(name, "allremote") == 0)
            rc = -12;
        else if (strncmp(name, "all@", 4) == 0)
            rc = -13;
    }
    if (rc != 0)
        offending(bad, name);
    return rc;
}

int ckeckCU_dupInGrp(struct groupInfoEnt *unit, struct groupInfoEnt *grp, char **bad)
{
    if (unit == NULL || grp == NULL || grp->memberList == NULL)
        return 0;
    if (!(unit->options & GRP_COMPUTE_UNIT) || unit->cuType < 1)
        return -1;
    int rc = checkCU_dupHost(unit->cuType, grp->group, bad);
    if (rc < 0)
        return rc;
    bool isUnit = (grp->options & GRP_COMPUTE_UNIT) != 0;
    if (unit->cuType >= 2) {
        if (isUnit && grp->cuType == unit->cuType - 1)
            return 0;
        offending(bad, grp->group);
        return isUnit ? -16 : -15;
    }
    if (isUnit) {
        offending(bad, grp->group);
        return -14;
    }
    std::string members(grp->memberList);
    char *cursor = members.data();
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        if (isA_CU(word)) {
            offending(bad, word);
            return -14;
        }
        struct groupInfoEnt *sub = getCU_HostGrpInfoEnt(word);
        rc = sub != NULL ? ckeckCU_dupInGrp(unit, sub, bad) : checkCU_dupHost(1, word, bad);
        if (rc < 0)
            return rc;
    }
    return 0;
}

int checkCU_aMember(struct groupInfoEnt *unit, const char *name, char **bad)
{
    struct groupInfoEnt *grp = getCU_HostGrpInfoEnt(name);
    if (grp == NULL && unit->cuType > 1) {
        offending(bad, name);
        return -15;
    }
    int rc = checkCU_dupHost(unit->cuType, name, bad);
    if (rc < 0 || grp == NULL)
        return rc;
    rc = ckeckCU_dupInGrp(unit, grp, bad);
    switch (rc) {
    case -17: return -18;
    case -13: return -21;
    case -12: return -20;
    case -11: return -19;
    default: return rc;
    }
}

void displayCU_warningOverMember(const char *fname, int lineNum, const char *fn, struct groupInfoEnt *unit,
                                 const char *member, int code, int mode, const char *bad)
{
    if (unit == NULL || cuTypeNames.empty())
        return;
    const char *b = bad != NULL && bad[0] != '\0' ? bad : "null";
    const char *below = typeName(unit->cuType - 1);
    if (mode & 0x2) {
        switch (code) {
        case -17:
        case -18:
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: <%s> multiply specified. Ignoring line.", fn, fname,
                      lineNum, b);
            break;
        case -25:
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: Regular expression <%s> not valid; ignoring line.", fn,
                      fname, lineNum, member);
            break;
        case -26:
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: <%s> includes the member \"all\" and cannot be a member of any compute "
                      "unit. Ignoring line.",
                      fn, fname, lineNum, member);
            break;
        case -27:
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: <%s> contains \"~*\" which removes all compute unit members and leaves "
                      "the compute unit empty. Ignoring line.",
                      fn, fname, lineNum, member);
            break;
        default:
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: <%s> belonging to the regular expression is not valid. Ignoring line.",
                      fn, fname, lineNum, b);
        }
        zukerrno = ZUKE_CONF_WARNING;
        return;
    }
    switch (code) {
    case -21:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: <%s> contains a member <%s>.  The host group with member <%s> cannot be a "
                  "member of any compute units. It will be ignored.",
                  fn, fname, lineNum, member, b, b);
        break;
    case -20:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: <%s> contains a member \"allremote\". The host group with member "
                  "\"allremote\" cannot be a member of any compute units. It will be ignored.",
                  fn, fname, lineNum, member);
        break;
    case -19:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: <%s> contains the member \"all\". The host group with member \"all\" cannot "
                  "be a member of any compute unit. It will be ignored.",
                  fn, fname, lineNum, member);
        break;
    case -18:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: Host group <%s> contains a member <%s> already specified in a compute "
                  "unit. Host group entry ignored.",
                  fn, fname, lineNum, member, b);
        break;
    case -17:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: <%s> appears in more than one compute unit of type <%s> in zuk.hosts. "
                  "Ignored after first entry.",
                  fn, fname, lineNum, member, typeName(unit->cuType));
        break;
    case -16:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The compute unit cannot contain compute unit <%s> as a member. This "
                  "compute unit can only contain <%s> type.",
                  fn, fname, lineNum, member, below);
        break;
    case -15:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The compute unit cannot contain host or host group <%s> as a member. This "
                  "compute unit can only contain <%s> type. Host or host group entry ignored.",
                  fn, fname, lineNum, member, below);
        break;
    case -14:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The compute unit cannot contain compute unit <%s> as a member. This "
                  "compute unit can only contain host or host group. Compute unit entry ignored.",
                  fn, fname, lineNum, b);
        break;
    case -13:
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: <%s> cannot be a member of a compute unit. It will be ignored.",
                  fn, fname, lineNum, member);
        break;
    case -12:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The keyword \"allremote\" cannot be a member of a compute unit. It will be "
                  "ignored.",
                  fn, fname, lineNum);
        break;
    case -11:
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The keyword \"all\" cannot be a member of a compute unit. It will be "
                  "ignored.",
                  fn, fname, lineNum);
        break;
    default:
        break;
    }
    zukerrno = ZUKE_CONF_WARNING;
}

void addCU_aHost(const char *unitName, const char *name)
{
    if (strcmp(name, "all") == 0)
        cuHasALL = 1;
    else if (strcmp(name, "allremote") == 0)
        cuHasALLREMOTE = 1;
    cuMembers.emplace(memberKey(name), unitName);
}

static void addCU_hostsInGrp(const char *unitName, struct groupInfoEnt *grp, int depth = 0)
{
    if (grp == NULL || grp->memberList == NULL || depth > MAX_GROUPS)
        return;
    std::string members(grp->memberList);
    char *cursor = members.data();
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        struct groupInfoEnt *sub = getCU_HostGrpInfoEnt(word);
        if (sub != NULL)
            addCU_hostsInGrp(unitName, sub, depth + 1);
        else
            addCU_aHost(unitName, word);
    }
}

void addCU_aMember(struct groupInfoEnt *unit, const char *name)
{
    if (unit == NULL || name == NULL || !(unit->options & GRP_COMPUTE_UNIT))
        return;
    addCU_aHost(unit->group, name);
    struct groupInfoEnt *grp = unit->cuType == 1 ? getCU_HostGrpInfoEnt(name) : NULL;
    if (grp != NULL)
        addCU_hostsInGrp(unit->group, grp);
}

int checkCU_member(struct groupInfoEnt *unit, const char *name, const char *fname, int lineNum, int options,
                   int flags)
{
    (void)options;
    if (unit == NULL || name == NULL || unit->cuType == 0)
        return 0;
    char *bad = NULL;
    int rc = checkCU_aMember(unit, name, &bad);
    if (rc < 0) {
        if (fname != NULL)
            displayCU_warningOverMember(fname, lineNum, "checkCU_member", unit, name, rc, 0, bad);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (flags & 0x1)
        addCU_aMember(unit, name);
    return 1;
}

void removeCU_aHost(const char *name)
{
    if (typesSet && unitsSet && name != NULL)
        cuMembers.erase(memberKey(name));
}

const char *cuUnitAt_(size_t i, int *type)
{
    if (i >= cuOrder.size())
        return NULL;
    if (type != NULL)
        *type = cus[cuOrder[i]];
    return cuOrder[i].c_str();
}

namespace {

struct groupInfoEnt *unitNamed(const char *unitName)
{
    struct groupInfoEnt *unit = unitName != NULL ? getCU_HostGrpInfoEnt(unitName) : NULL;
    return unit != NULL && (unit->options & GRP_COMPUTE_UNIT) ? unit : NULL;
}

}  // namespace

int checkCU_dupMember(const char *unitName, const char *name, char **bad)
{
    struct groupInfoEnt *unit = unitNamed(unitName);
    return unit != NULL && name != NULL ? checkCU_aMember(unit, name, bad) : -1;
}

int addCU_member(const char *unitName, const char *name)
{
    struct groupInfoEnt *unit = unitNamed(unitName);
    if (unit != NULL)
        addCU_aMember(unit, name);
    return 0;
}

int checkCU_dynMember(struct groupInfoEnt *grp, const char *host)
{
    if (!typesSet || !unitsSet || grp == NULL || grp->group == NULL || host == NULL)
        return 0;
    struct groupInfoEnt *unit = NULL;
    if ((grp->options & GRP_COMPUTE_UNIT) && grp->cuType > 0) {
        unit = grp;
    } else {
        auto holder = cuMembers.find(memberKey(grp->group));
        if (holder == cuMembers.end() || !cus.count(holder->second))
            return 0;
        unit = getCU_HostGrpInfoEnt(holder->second.c_str());
        if (unit == NULL)
            return 0;
    }
    char *bad = NULL;
    switch (checkCU_aMember(unit, host, &bad)) {
    case 0:
        addCU_aMember(unit, host);
        return 0;
    case -17:
    case -18:
        return ZUKE_CU_OVERLAP;
    case -15:
        return ZUKE_CU_HAS_HOST;
    case -14:
        return ZUKE_CU_HAS_CU;
    default:
        return ZUKE_HOST_IN_GROUP;
    }
}

struct groupInfoEnt *getCU_HostGrpInfoEnt(const char *name)
{
    return name != NULL ? getHGrpData(name) : NULL;
}

struct hostPartInfoEnt *getCU_HpartData(const char *name)
{
    return name != NULL ? getHpartData(name) : NULL;
}

char *expandCU_regExp(const char *word, int numElements)
{
    return word == NULL || word[0] == '\0' ? NULL : expandMultiplePattern(word, numElements);
}
