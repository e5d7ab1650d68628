// Compute units: the levels named by COMPUTE_UNIT_TYPES (finest first), the
// units of the ComputeUnit sections and their members, with the checks
// that keep every host in at most one unit of a level.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.host.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

constexpr size_t CU_TYPE_NAME_MAX = 59;
const char typeForbidden[] = "@%()[],'\";:#*-";
const char nameForbidden[] = "@%()[],'\";:#*";

constexpr int TYPES_TAB_REQUEST = 5;
constexpr int UNITS_TAB_REQUEST = 4096;
constexpr int MEMBERS_TAB_REQUEST = 4095;

// Types by name (data: their 1-based index) and in index order.
bool typesSet;
hTab cuTypesTab;
std::vector<std::string> cuTypeNames;
int cuNumTypes;
int cuDefaultType = 1;

// Units by name (data: their type) and members by key (data: the name of
// the unit holding it); unitsSet covers both tables.
bool unitsSet;
hTab cusTab;
std::vector<std::string> cuOrder;  // the units in the order they were defined
hTab cuMembersTab;
int cuHasALL, cuHasALLREMOTE;

bool inTab(hTab *tab, const std::string &key)
{
    return h_tabReady_(tab) && h_getEnt_(tab, key.c_str()) != NULL;
}

// The int an entry of the type or unit table holds.
int entIndex(hTab *tab, const std::string &key)
{
    hEnt *e = h_tabReady_(tab) ? h_getEnt_(tab, key.c_str()) : NULL;
    return e != NULL && e->data != NULL ? *(int *)e->data : 0;
}

// Enters key with a new int; false without memory. A key already there
// keeps its value.
bool addIndex(hTab *tab, const std::string &key, int value)
{
    int isNew = 0;
    hEnt *e = h_addEnt_(tab, key.c_str(), &isNew);
    if (e == NULL)
        return false;
    if (!isNew)
        return true;
    int *data = (int *)malloc(sizeof(int));
    if (data == NULL) {
        h_delEnt_(tab, e);
        return false;
    }
    *data = value;
    e->data = data;
    return true;
}

void dropTab(hTab *tab)
{
    if (h_tabReady_(tab))
        h_freeTab_(tab, HTAB_FREE_DATA);
}

std::string memberKey(const char *name)
{
    if (inTab(&cusTab, name))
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
    dropTab(&cuTypesTab);
    cuTypeNames.clear();
    cuNumTypes = 0;
    h_initTab_(&cuTypesTab, TYPES_TAB_REQUEST);
    typesSet = h_tabReady_(&cuTypesTab);
    cuDefaultType = 1;
    if (!typesSet)
        return -1;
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
        else if (rc == 0 && inTab(&cuTypesTab, w))
            rc = -2;
        if (rc != 0) {
            if (badWord != NULL)
                snprintf(badWord, 512, "%.511s", word);
            break;
        }
        if (!addIndex(&cuTypesTab, w, index)) {
            rc = -1;
            break;
        }
        names.push_back(w);
    }
    if (rc != 0) {
        dropTab(&cuTypesTab);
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
    dropTab(&cuTypesTab);
    cuTypeNames.clear();
    typesSet = false;
    dropTab(&cusTab);
    cuOrder.clear();
    dropTab(&cuMembersTab);
    unitsSet = false;
    cuNumTypes = 0;
    cuHasALL = cuHasALLREMOTE = 0;
}

void initCU_info(void)
{
    cuHasALL = cuHasALLREMOTE = 0;
    dropTab(&cusTab);
    cuOrder.clear();
    dropTab(&cuMembersTab);
    h_initTab_(&cuMembersTab, MEMBERS_TAB_REQUEST);
    h_initTab_(&cusTab, UNITS_TAB_REQUEST);
    unitsSet = h_tabReady_(&cuMembersTab) && h_tabReady_(&cusTab);
}

hTab *getCUtypesTab(void)
{
    return typesSet ? &cuTypesTab : NULL;
}

hTab *getCUmembersTab(void)
{
    return unitsSet && cuNumTypes > 0 ? &cuMembersTab : NULL;
}

hTab *getCUsTab(void)
{
    return unitsSet && cuNumTypes > 0 ? &cusTab : NULL;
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
    if (!inTab(&cuTypesTab, t))
        return 0;
    if (index != NULL)
        *index = entIndex(&cuTypesTab, t);
    return 1;
}

int isA_CU(const char *name)
{
    return name != NULL && inTab(&cusTab, name) ? 1 : 0;
}

int addCU_name(struct groupInfoEnt *unit)
{
    if (unit == NULL || unit->group == NULL || !unitsSet || inTab(&cusTab, unit->group))
        return 0;
    if (!addIndex(&cusTab, unit->group, unit->cuType)) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addCU_name", "calloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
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
    if (inTab(&cuMembersTab, memberKey(name))) {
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
    if (!unitsSet)
        return;
    int isNew = 0;
    hEnt *e = h_addEnt_(&cuMembersTab, memberKey(name).c_str(), &isNew);
    if (e != NULL && isNew && (e->data = strdup(unitName)) == NULL)
        h_delEnt_(&cuMembersTab, e);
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
    if (!typesSet || !unitsSet || name == NULL)
        return;
    hEnt *e = h_getEnt_(&cuMembersTab, memberKey(name).c_str());
    if (e != NULL)
        h_delEnt_(&cuMembersTab, e);
}

const char *cuUnitAt_(size_t i, int *type)
{
    if (i >= cuOrder.size())
        return NULL;
    if (type != NULL)
        *type = entIndex(&cusTab, cuOrder[i]);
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
        hEnt *holder = h_getEnt_(&cuMembersTab, memberKey(grp->group).c_str());
        if (holder == NULL || holder->data == NULL || !inTab(&cusTab, (const char *)holder->data))
            return 0;
        unit = getCU_HostGrpInfoEnt((const char *)holder->data);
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

int checkCU_exclusive(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                      const char *key)
{
    static const char cfn[] = "checkCU_exclusive";
    if (q == NULL || row == NULL || row->value == NULL || row->value[0] == '\0')
        return -1;
    const int line = lineNum != NULL ? *lineNum : 0;
    if (q->attribFlags & 0x10) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s cannot be specified for an NQS queue; "
                           "ignored", cfn, fname, line, key);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    char *copy = (char *)calloc(strlen(row->value) + 1, 1);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", cfn, "calloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    strcpy(copy, row->value);
    std::string value(copy);
    free(copy);
    auto refused = [&](int rc) {
        q->attribFlags &= ~bit;
        q->exclusiveCuLevel = 0;
        zukerrno = ZUKE_CONF_WARNING;
        return rc;
    };
    bool cuForm = strncasecmp(value.c_str(), "CU", 2) == 0;
    std::string type;
    if (cuForm) {
        size_t p = value.find_first_not_of(" \t", 2);
        if (p != std::string::npos) {
            size_t close = value[p] == '[' ? value.find(']', p) : std::string::npos;
            if (close == std::string::npos) {
                if (cuNumTypes > 0) {
                    zo_syslog(LOG_WARNING,
                              "%s: File %s in section Queue ending at line %d: Error near \"%s\", Expected "
                              "\"[compute unit type]\". Ignoring line.",
                              cfn, fname, line, value.c_str() + 2);
                    return refused(-1);
                }
                cuForm = false;
            } else if (value.find_first_not_of(" \t", close + 1) != std::string::npos) {
                if (cuNumTypes > 0) {
                    zo_syslog(LOG_WARNING,
                              "%s: File %s in section Queue ending at line %d: Error near \"%s\", no value expected "
                              "after ']'. Ignoring line.",
                              cfn, fname, line, value.c_str() + close + 1);
                    return refused(-1);
                }
                cuForm = false;
            } else {
                std::string inner = value.substr(p + 1, close - p - 1);
                size_t b = inner.find_first_not_of(" \t"), e = inner.find_last_not_of(" \t");
                type = b == std::string::npos ? "" : inner.substr(b, e - b + 1);
            }
        }
    }
    if (cuForm) {
        if (cuNumTypes <= 0) {
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: You cannot set a queue to EXCLUSIVE=CU until you have specified "
                      "COMPUTE_UNIT_TYPES in zuk.params. Ignoring the exclusive setting.",
                      cfn, fname, line);
            return refused(-1);
        }
        int level = cuDefaultType;
        if (!type.empty() && checkCU_type(type.c_str(), fname != NULL ? fname : "", line != 0 ? line : 1, 0,
                                          &level) == 0) {
            zo_syslog(LOG_WARNING,
                      "%s: File %s in section Queue ending at line %d: The type <%s> is not defined in "
                      "COMPUTE_UNIT_TYPES in zuk.params. Ignoring line.",
                      cfn, fname, line, type.c_str());
            return refused(-1);
        }
        char *text = strdup(type.c_str());
        if (text == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", cfn, "calloc");
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        free(q->exclusiveCuType);
        q->exclusiveCuType = text;
        q->attribFlags |= bit;
        q->exclusiveCuLevel = level;
        return 0;
    }
    const char *v = value.c_str();
    if (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0) {
        q->attribFlags |= bit;
        q->exclusiveCuLevel = 0;
        return 0;
    }
    if (strcasecmp(v, "n") == 0 || strcasecmp(v, "no") == 0) {
        q->attribFlags &= ~bit;
        q->exclusiveCuLevel = 0;
        return 0;
    }
    zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s value <%s> is not valid; line ignored", cfn,
              fname, line, key, v);
    return refused(-30);
}
