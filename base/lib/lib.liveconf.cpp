// Live reconfiguration line model: every configuration file the hosting
// daemon may edit is kept as a list of logical lines and sections, fed one
// physical line at a time; items are tokenized and indexed by "id@section",
// and printing the lists in order gives the file back byte for byte.
#include "lib.liveconf.h"
#include "lib.liveedit.h"
#include "lib.host.h"
#include "lib.misc.h"
#include "lib.table.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

int Lic_flagCaller = 0;
char *LiC_Psis_confWorkingDir = NULL;
int LiC_Psis_enablePersist = 1;
int LiC_Psis_persistFailFlag = 0;
char LiC_Psis_persistFailMsg[LIC_PERSIST_MSG_LEN];
int LiC_Psis_persistCheckMode = 0;
int LiC_Psis_enableThread = 0;
int LiC_Psis_newStart = 0;
int forceCreateFlag = 0;
int needCreateFlag = 0;
int LiC_Psis_writeFailed = 0;
LiC_chUserFn LiC_Psis_chToManagerUser = NULL;
LiC_chUserFn LiC_Psis_chToBatchUser = NULL;
LiC_whichFileFn LiC_Psis_whichFileReading = NULL;
LiC_getNameFn LiC_Psis_getName4LimitV = NULL;
confMappingFile *LiC_Psis_confMappingFile = NULL;
hTab *LiC_ConfCheckSum = NULL;
listHeader *attrCmpFuncList = NULL;
int LiC_OnlyParenthesesValue = 0;

static const char OUT_OF_MEMORY[] = "%s: %s() failed.";

int LiC_debugOn_(void)
{
    return logclassArray != NULL && logclassArray[LC2_LIVECONF] == '1';
}

void LiC_toManager_(void)
{
    if (LiC_Psis_chToManagerUser != NULL)
        LiC_Psis_chToManagerUser();
}

void LiC_toBatch_(void)
{
    if (LiC_Psis_chToBatchUser != NULL)
        LiC_Psis_chToBatchUser();
}

// ---- Registration and access ----

int LiC_registerLineList(int fileId, listHeader *lineList)
{
    if (lineList == NULL || LiC_Psis_confMappingFile == NULL)
        return -1;
    fileLineListEntry *e = (fileLineListEntry *)calloc(1, sizeof(*e));
    if (e == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, __func__, "calloc");
        return -1;
    }
    e->fileId = fileId;
    e->lineList = lineList;
    listInsertEntryAtBack(LiC_Psis_confMappingFile->listOfLineList, (listEntry *)e);
    return 0;
}

int LiC_registerOperation(operationEntry *op)
{
    if (op == NULL || LiC_Psis_confMappingFile == NULL)
        return -1;
    listInsertEntryAtBack(LiC_Psis_confMappingFile->listOfOperationTable, (listEntry *)op);
    return 0;
}

fileLineListEntry *LiC_getFileLineListEntry(int fileId)
{
    if (LiC_Psis_confMappingFile == NULL || LiC_Psis_confMappingFile->listOfLineList == NULL)
        return NULL;
    listHeader *l = LiC_Psis_confMappingFile->listOfLineList;
    for (listEntry *e = l->forw; e != (listEntry *)l; e = e->forw)
        if (((fileLineListEntry *)e)->fileId == fileId)
            return (fileLineListEntry *)e;
    return NULL;
}

listHeader *LiC_getFileLineList(int fileId)
{
    fileLineListEntry *e = LiC_getFileLineListEntry(fileId);
    return e != NULL ? e->lineList : NULL;
}

hTab *LiC_getItemTable(void)
{
    return LiC_Psis_confMappingFile != NULL ? &LiC_Psis_confMappingFile->itemTable : NULL;
}

void LiC_setTimebaseFlag(int fileId)
{
    fileLineListEntry *e = LiC_getFileLineListEntry(fileId);
    if (e != NULL)
        e->timeBased = 1;
}

int LiC_getTimebaseFlag(int fileId)
{
    fileLineListEntry *e = LiC_getFileLineListEntry(fileId);
    return e != NULL ? e->timeBased : 0;
}

// ---- Conditions ----

static bool isBlankOrEol(char c)
{
    return c == ' ' || c == '\t' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\v';
}

// Cuts a condition name at its first '#' and drops trailing white space.
static void trimCondComment(char *cond)
{
    char *hash = strchr(cond, '#');
    if (hash != NULL)
        *hash = '\0';
    size_t n = strlen(cond);
    while (n > 0 && isBlankOrEol(cond[n - 1]))
        cond[--n] = '\0';
}

void LiC_trimCommentsInConds(struct condConf *conf)
{
    if (conf == NULL || conf->condNames == NULL)
        return;
    for (int i = 0; i < conf->condCount; i++)
        if (conf->condNames[i] != NULL)
            trimCondComment(conf->condNames[i]);
}

int LiC_checkCond(struct condConf *conf, const char *cond)
{
    if (conf == NULL || cond == NULL || conf->condNames == NULL)
        return 0;
    std::string c(cond);
    trimCondComment(c.data());
    c.resize(strlen(c.c_str()));
    for (int i = 0; i < conf->condCount; i++)
        if (conf->condNames[i] != NULL && c == conf->condNames[i])
            return conf->condValues != NULL && conf->condValues[i] != 0;
    return 0;
}

// A branch nested under a condition that does not hold is out of time
// whatever its own condition says, so the flag of a node is that of its
// parent joined with its own.
static int readNode(int fileId, struct condConf *conf, struct confNode *node, int flag)
{
    for (; node != NULL; node = node->nextNode, flag = flag ? 1 : 0) {
        bool holds = node->cond != NULL && LiC_checkCond(conf, node->cond);
        if (node->thenNode != NULL) {
            int rc = readNode(fileId, conf, node->thenNode, flag && holds);
            if (rc != 0)
                return rc;
        }
        if (node->elseNode != NULL) {
            int rc = readNode(fileId, conf, node->elseNode, flag && node->cond != NULL && !holds);
            if (rc != 0)
                return rc;
        }
        for (int i = 0; i < node->lineCount; i++) {
            int rc = LiC_lineListenerFunc(fileId, node->lines[i], flag);
            if (rc != 0)
                return rc;
        }
    }
    return 0;
}

int LiC_readFileByConf(int fileId, struct condConf *conf, struct confNode *node, int flag)
{
    if (!LiC_Psis_enablePersist)
        return 0;
    if (conf == NULL || node == NULL)
        return -1;
    if (node->thenNode == NULL && node->elseNode == NULL && node->lineCount == 0 &&
        node->nextNode == NULL)
        return -1;
    int rc = readNode(fileId, conf, node, flag);
    LiC_flushReader_();
    return rc;
}

// ---- Line constructors ----

static lineEntry *newLineEntry(const char *text, int kind)
{
    lineEntry *e = (lineEntry *)calloc(1, sizeof(*e));
    char *copy = text != NULL ? strdup(text) : NULL;
    if (e == NULL || (text != NULL && copy == NULL)) {
        free(e);
        free(copy);
        return NULL;
    }
    e->kind = kind;
    e->data = copy;
    return e;
}

lineEntry *LiC_createCommentsEntry(const char *text)
{
    return newLineEntry(text, LIC_LINE_COMMENT);
}

lineEntry *LiC_createEmptyEntry(const char *text)
{
    return newLineEntry(text, LIC_LINE_EMPTY);
}

lineEntry *LiC_createSectionLineEntry(const char *text, int kind)
{
    return newLineEntry(text, kind);
}

int LiC_putLineEntry(listHeader *list, int kind, const char *text)
{
    static const char fn[] = "LiC_putLineEntry";
    if (list == NULL) {
        if (!LiC_Psis_enablePersist)
            return 0;
        zo_syslog(LOG_ERR, "%s: destination line list is NULL.", fn);
        return -1;
    }
    lineEntry *e = NULL;
    if (kind == LIC_LINE_COMMENT || kind == LIC_LINE_OUTOFTIME)
        e = LiC_createCommentsEntry(text);
    else if (kind == LIC_LINE_EMPTY)
        e = LiC_createEmptyEntry(text);
    if (e == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: lineEntry by LiC_createCommentsEntry or LiC_createEmptyEntry or is NULL.", fn);
        return -1;
    }
    listInsertEntryAtBack(list, (listEntry *)e);
    return 0;
}

// ---- Release ----

// List destroyers take the entry as the lists know it.
static void destroyLine(listEntry *e)
{
    LiC_freeLineEntry((lineEntry *)e);
}

void LiC_freeItemInfoEntry(itemInfoEntry *tok)
{
    if (tok == NULL)
        return;
    if (!tok->pooled) {
        LiC_releaseTokenTitle_(tok);
        LiC_releaseTokenText_(tok);
        free(tok);
        return;
    }
    // A pooled token is not written to on its way out: its block goes
    // with the pool, and only what it holds from the heap is freed.
    LiC_freeTokenHeld_(tok);
}


void LiC_freeCommentsEntry(lineEntry *entry)
{
    if (entry == NULL)
        return;
    free(entry->data);
    free(entry);
}

void LiC_freeEmptyEntry(lineEntry *entry)
{
    LiC_freeCommentsEntry(entry);
}

void LiC_freeSectionEntry(lineEntry *entry)
{
    if (entry == NULL)
        return;
    LiC_freeSection((section *)entry->data);
    free(entry);
}

void LiC_freeLineEntry(lineEntry *entry)
{
    if (entry == NULL)
        return;
    if (entry->kind == LIC_LINE_SECTION)
        LiC_freeSectionEntry(entry);
    else if (entry->kind == LIC_LINE_EMPTY)
        LiC_freeEmptyEntry(entry);
    else
        LiC_freeCommentsEntry(entry);   // every other kind holds a heap text too
}

void LiC_freeItemInTable(item *it)
{
    if (it == NULL)
        return;
    LiC_freeItemInfoList_(it->itemInfoList);
    free(it);
}

static void freeItemData(void *data)
{
    LiC_freeItemInTable((item *)data);
}

void LiC_freeItemTable(void)
{
    hTab *tab = LiC_getItemTable();
    if (tab == NULL)
        return;
    // Items are released in the order they were made rather than in hash
    // order, so that a model of many thousand items goes back to the
    // allocator walking memory forwards.
    std::vector<item *> items;
    try {
        items.reserve((size_t)tab->numEnts);
    } catch (...) {
        h_freeTab_(tab, freeItemData);
        return;
    }
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(tab, &iter); ent != NULL; ent = h_nextEnt_(&iter))
        if (ent->data != NULL)
            items.push_back((item *)ent->data);
    std::sort(items.begin(), items.end(), std::less<item *>());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    h_freeTab_(tab, HTAB_KEEP_DATA);
    for (item *it : items)
        LiC_freeItemInTable(it);
}

void LiC_freeFileLineEntry(fileLineListEntry *entry)
{
    if (entry == NULL)
        return;
    if (entry->lineList != NULL)
        listDestroy(entry->lineList, destroyLine);
    free(entry);
}

void LiC_freeOperationEntry(operationEntry *entry)
{
    if (entry == NULL)
        return;
    free(entry->sectionName);
    free(entry->fileName);
    free(entry);
}

void LiC_freeOrgLineList(orgLine *raw)
{
    if (raw == NULL)
        return;
    free(raw->text);
    free(raw);
}

// ---- Item table ----

static std::string officialId(const char *name, const char *sectionName)
{
    static const char fn[] = "LiC_putItemToTable";
    if (strcmp(sectionName, "Host") != 0)
        return name;
    char official[1025];
    if (ns_getHostNameByName_(name, official, sizeof(official)) != NULL)
        return official;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "%s: can not get official name for host <%s>", fn, name);
    return name;
}

static std::string pointerKey(const std::string &id, const void *addr, const char *sectionName)
{
    char buf[LIC_NAME_BUF_LEN];
    snprintf(buf, sizeof(buf), "%s_%p@%s", id.c_str(), addr, sectionName);
    return buf;
}

// Enters data under key; the heap copy of the key, or NULL (logged).
static char *enterKey(hTab *tab, const std::string &key, void *data, const char *fn, const char *verb)
{
    char *copy = strdup(key.c_str());
    int isNew = 0;
    hEnt *ent = copy != NULL ? h_addEnt_(tab, key.c_str(), &isNew) : NULL;
    if (ent == NULL) {
        free(copy);
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "calloc");
        return NULL;
    }
    ent->data = data;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG3, "%s: Item key=<%s> with address <%p> %s into item table.", fn, key.c_str(), data,
                  verb);
    return copy;
}

char *LiC_putItemToTable(const char *name, const char *sectionName, item *it, int fileId)
{
    static const char fn[] = "LiC_putItemToTable";
    hTab *tab = LiC_getItemTable();
    if (name == NULL || sectionName == NULL || it == NULL || tab == NULL)
        return NULL;
    std::string id = officialId(name, sectionName);
    if (id.size() + strlen(sectionName) + LIC_ITEM_KEY_SLACK > LIC_NAME_BUF_LEN) {
        if (!LiC_Psis_persistCheckMode)
            zo_syslog(LOG_ERR, "%s: name <%s@%s> too long", fn, id.c_str(), sectionName);
        LiC_setPersistFail(1, NULL);
        return NULL;
    }
    int type = LiC_getObjectType(sectionName);
    operationEntry *op = type >= 0 ? LiC_getObjectConf(type) : NULL;
    if (op != NULL && op->fileId != fileId)
        id += "_";
    std::string key = id + "@" + sectionName;
    hEnt *old = h_getEnt_(tab, key.c_str());
    if (old != NULL) {
        if (type == 0 || type == 2) {
            // The definition read last owns the plain key.
            item *prev = (item *)old->data;
            std::string moved = pointerKey(id, prev, sectionName);
            char *movedKey = enterKey(tab, moved, prev, fn, "reinserted");
            if (movedKey == NULL)
                return NULL;
            if (prev != NULL && prev->line != NULL) {
                free(prev->line->data);
                prev->line->data = movedKey;
            } else {
                free(movedKey);
            }
            h_rmEnt_(tab, old);
        } else {
            key = pointerKey(id, it, sectionName);
        }
    }
    return enterKey(tab, key, it, fn, "inserted");
}

// ---- Items and sections ----

static item *newItem(section *sect, lineEntry *line)
{
    item *it = (item *)calloc(1, sizeof(*it));
    if (it == NULL)
        return NULL;
    it->sect = sect;
    it->line = line;
    if ((it->itemInfoList = LiC_newTokenList_("itemInfoList")) == NULL) {
        free(it);
        return NULL;
    }
    return it;
}

item *LiC_createItemElementV(const char *text, lineEntry *line, section *sect, char *nameBuf)
{
    if (text == NULL || sect == NULL)
        return NULL;
    item *it = newItem(sect, line);
    char *copy = strdup(text);
    if (it == NULL || copy == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, "LiC_createItemElementV", "calloc");
        free(copy);
        LiC_freeItemInTable(it);
        return NULL;
    }
    int rc = LiC_fillListWithOneItem(copy, it->itemInfoList, sect, 0, nameBuf);
    free(copy);
    if (rc != 0) {
        LiC_freeItemInTable(it);
        return NULL;
    }
    return it;
}

// Moves every token of from to the back of to.
static void spliceTokens(listHeader *to, listHeader *from)
{
    while (from->numEnts > 0) {
        listEntry *e = from->forw;
        listRemoveEntry(from, e);
        listInsertEntryAtBack(to, e);
    }
}

// The text of a line without its last line feed.
static std::string withoutLastLf(const char *text)
{
    std::string s(text);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

item *LiC_createItemElementH(const char *text, lineEntry *line, section *sect, char *nameBuf,
                             listHeader *rawLines)
{
    static const char fn[] = "LiC_createItemElementH";
    (void)text;
    if (sect == NULL || rawLines == NULL)
        return NULL;
    item *it = newItem(sect, line);
    if (it == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "calloc");
        return NULL;
    }
    bool seenItem = false, failed = false;
    for (listEntry *e = rawLines->forw; e != (listEntry *)rawLines && !failed; e = e->forw) {
        orgLine *r = (orgLine *)e;
        if (r->kind == LIC_LINE_END)
            break;
        if (r->kind == LIC_LINE_ITEM) {
            seenItem = true;
            listHeader *tmp = listCreate("itemInfoList");
            char *copy = strdup(r->text);
            int rc = -1;
            if (tmp != NULL && copy != NULL)
                rc = LiC_fillListWithOneItem(copy, tmp, sect, 0,
                                             nameBuf != NULL && nameBuf[0] == '\0' ? nameBuf : NULL);
            free(copy);
            if (rc == 0)
                spliceTokens(it->itemInfoList, tmp);
            else if (tmp == NULL || LiC_putTempItemEntry(LIC_TOK_COMMENT, r->text, it->itemInfoList) == NULL)
                failed = true;
            LiC_freeItemInfoList_(tmp);
            continue;
        }
        if (!seenItem)
            continue;
        if (r->kind == LIC_LINE_EMPTY) {
            // A line of blanks keeps its blanks.
            std::string blanks = withoutLastLf(r->text);
            if (!blanks.empty() && LiC_putTempItemEntry(LIC_TOK_BLANK, blanks.c_str(), it->itemInfoList) == NULL)
                failed = true;
            else if (LiC_putTempItemEntry(LIC_TOK_LF, "\n", it->itemInfoList) == NULL)
                failed = true;
        } else {
            std::string body = withoutLastLf(r->text);
            if (LiC_putTempItemEntry(LIC_TOK_COMMENT, body.c_str(), it->itemInfoList) == NULL ||
                LiC_putTempItemEntry(LIC_TOK_LF, "\n", it->itemInfoList) == NULL)
                failed = true;
        }
    }
    if (failed || !seenItem || it->itemInfoList->numEnts == 0) {
        LiC_freeItemInTable(it);
        return NULL;
    }
    return it;
}

static lineEntry *asComment(lineEntry *e, const char *text)
{
    char *copy = strdup(text);
    if (copy == NULL) {
        free(e);
        return NULL;
    }
    e->kind = LIC_LINE_COMMENT;
    e->data = copy;
    return e;
}

lineEntry *LiC_createItemEntry(const char *text, int kind, section *sect, listHeader *rawLines,
                               int fileId)
{
    static const char fn[] = "LiC_createItemEntry";
    if (text == NULL || sect == NULL)
        return NULL;
    lineEntry *e = (lineEntry *)calloc(1, sizeof(*e));
    if (e == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "calloc");
        return NULL;
    }
    // The item's name, only until it is entered into the item table.
    char name[LIC_NAME_BUF_LEN];
    name[0] = '\0';
    e->kind = LIC_LINE_ITEM;
    item *it = NULL;
    if (sect->format == LIC_FMT_VERTICAL) {
        it = LiC_createItemElementV(text, e, sect, name);
        if (it == NULL) {
            if (LiC_debugOn_() && !LiC_Psis_persistCheckMode)
                zo_syslog(LOG_DEBUG, "%s: format error: <%s>", fn, text);
            return asComment(e, text);
        }
        bool unnamed = name[0] == '\0' || strcmp(name, "-") == 0;
        if (unnamed && LiC_Psis_getName4LimitV == NULL) {
            if (LiC_debugOn_())
                zo_syslog(LOG_DEBUG, "%s: LiC_Psis_getName4LimitV is not registered.", fn);
            LiC_freeItemInTable(it);
            return asComment(e, text);
        }
        if (kind == LIC_LINE_OUTOFTIME)
            snprintf(name, LIC_NAME_BUF_LEN, "%s", LIC_OUTOFTIME_NAME);
        if (name[0] == '\0' || strcmp(name, "-") == 0) {
            LiC_Psis_getName4LimitV(sect->name, LiC_Psis_newStart, name);
            name[LIC_NAME_BUF_LEN - 1] = '\0';
            LiC_Psis_newStart = 0;
        }
    } else {
        it = LiC_createItemElementH(text, e, sect, name, rawLines);
        if (it == NULL) {
            if (!LiC_Psis_persistCheckMode)
                zo_syslog(LOG_WARNING, "%s: Create item failed.", fn);
            return asComment(e, text);
        }
    }
    char *key = LiC_putItemToTable(name, sect->name != NULL ? sect->name : "", it, fileId);
    if (key == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "LiC_putItemToTable");
        LiC_freeItemInTable(it);
        free(e);
        return NULL;
    }
    e->data = key;
    return e;
}

int LiC_createSectionTitleList(const char *text, section *sect)
{
    if (text == NULL || sect == NULL)
        return -1;
    if (sect->titleList == NULL && (sect->titleList = LiC_newTokenList_("titleList")) == NULL)
        return -1;
    char *copy = strdup(text);
    if (copy == NULL)
        return -1;
    char format = sect->format;
    sect->format = LIC_FMT_TITLE;
    int rc = LiC_fillListWithOneItem(copy, sect->titleList, sect, 0, NULL);
    free(copy);
    sect->format = format;
    LiC_calcSectionTitleNum(sect);
    return rc;
}

// The second word of a begin line.
static char *secondWord(const char *text)
{
    const char *p = text;
    while (*p != '\0' && isBlankOrEol(*p))
        p++;
    while (*p != '\0' && !isBlankOrEol(*p))
        p++;
    while (*p != '\0' && isBlankOrEol(*p))
        p++;
    const char *q = p;
    while (*q != '\0' && !isBlankOrEol(*q))
        q++;
    return strndup(p, (size_t)(q - p));
}

static void appendSectionLine(section *sect, const char *text, int kind)
{
    lineEntry *le = LiC_createSectionLineEntry(text, kind);
    if (le == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, "LiC_createSectionEntry", "LiC_createSectionLineEntry");
        return;
    }
    listInsertEntryAtBack(sect->lineList, (listEntry *)le);
}

// Takes the items of a section that is given up out of the item table, so
// that no entry is left pointing at it.
static void dropSectionItems(section *sect)
{
    hTab *tab = LiC_getItemTable();
    if (tab == NULL || sect->lineList == NULL)
        return;
    for (listEntry *e = sect->lineList->forw; e != (listEntry *)sect->lineList; e = e->forw) {
        lineEntry *le = (lineEntry *)e;
        if (le->kind != LIC_LINE_ITEM || le->data == NULL)
            continue;
        hEnt *ent = h_getEnt_(tab, (const char *)le->data);
        if (ent != NULL && ent->data != NULL && ((item *)ent->data)->sect == sect) {
            LiC_freeItemInTable((item *)ent->data);
            h_rmEnt_(tab, ent);
        }
    }
}

// Makes an item entry (or the comment line it falls back to) and appends
// it to the section; false when not even that could be made.
static bool appendItem(section *sect, const char *text, int kind, listHeader *rawLines, int fileId)
{
    lineEntry *le = LiC_createItemEntry(text, kind, sect, rawLines, fileId);
    if (le == NULL)
        return false;
    listInsertEntryAtBack(sect->lineList, (listEntry *)le);
    if (le->kind == LIC_LINE_ITEM)
        sect->itemCount++;
    return true;
}

lineEntry *LiC_createSectionEntry(listHeader *rawLines, fileLineListEntry *file)
{
    static const char fn[] = "LiC_createSectionEntry";
    if (rawLines == NULL || file == NULL)
        return NULL;
    section *sect = (section *)calloc(1, sizeof(*sect));
    lineEntry *own = (lineEntry *)calloc(1, sizeof(*own));
    if (sect == NULL || own == NULL || (sect->lineList = listCreate("section->lineList")) == NULL) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, sect == NULL || own == NULL ? "calloc" : "listCreate");
        free(sect);
        free(own);
        return NULL;
    }
    // The section's tokens live as long as the model that gives them back.
    LiC_poolTokens_(LiC_Psis_confMappingFile != NULL);
    sect->format = LIC_FMT_HORIZONTAL;
    sect->fileLineList = file->lineList;
    sect->sectionLine = own;
    own->kind = LIC_LINE_SECTION;
    own->data = sect;
    std::string acc;
    bool accumulating = false;
    int prevKind = LIC_LINE_COMMENT;
    bool failed = false;
    for (listEntry *e = rawLines->forw; e != (listEntry *)rawLines && !failed; e = e->forw) {
        orgLine *r = (orgLine *)e;
        int k = r->kind;
        if (k == LIC_LINE_OUTOFTIME)
            r->kind = LIC_LINE_COMMENT;
        if (k == LIC_LINE_END && accumulating) {
            if (!appendItem(sect, acc.c_str(), prevKind, rawLines, file->fileId)) {
                failed = true;
                break;
            }
            acc.clear();
            accumulating = false;
        }
        // Out-of-time lines before the first key line of a horizontal
        // section stay lines of their own: the item starts at a key line.
        bool startsItem = k == LIC_LINE_ITEM ||
                          (k == LIC_LINE_OUTOFTIME && sect->format == LIC_FMT_VERTICAL);
        if (startsItem || accumulating) {
            if (sect->format == LIC_FMT_VERTICAL) {
                if (!appendItem(sect, r->text, k, rawLines, file->fileId)) {
                    failed = true;
                    break;
                }
                accumulating = false;
            } else {
                accumulating = true;
                acc += r->text;
            }
        } else {
            if (k == LIC_LINE_BEGIN) {
                char *name = secondWord(r->text);
                if (name == NULL) {
                    failed = true;
                    break;
                }
                free(sect->name);
                sect->name = name;
            } else if (k == LIC_LINE_TITLE) {
                sect->format = LIC_FMT_VERTICAL;
                if (LiC_createSectionTitleList(r->text, sect) != 0) {
                    failed = true;
                    break;
                }
            }
            appendSectionLine(sect, r->text, k == LIC_LINE_OUTOFTIME ? LIC_LINE_COMMENT : k);
        }
        prevKind = r->kind;
    }
    LiC_poolTokens_(false);
    if (failed) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "LiC_createItemEntry");
        dropSectionItems(sect);
        LiC_freeSection(sect);
        free(own);
        return NULL;
    }
    return own;
}

int LiC_putSectionEntry(fileLineListEntry *file, int kind, listHeader *rawLines)
{
    static const char fn[] = "LiC_putSectionEntry";
    (void)kind;
    if (file == NULL || file->lineList == NULL) {
        if (!LiC_Psis_enablePersist)
            return 0;
        zo_syslog(LOG_ERR, "%s: destination line list is NULL.", fn);
        return -1;
    }
    lineEntry *e = LiC_createSectionEntry(rawLines, file);
    if (e == NULL) {
        zo_syslog(LOG_ERR, "%s: section list is NULL.", fn);
        return -1;
    }
    listInsertEntryAtBack(file->lineList, (listEntry *)e);
    return 0;
}

// ---- Reading ----

int LiC_slashCheck(const char *line)
{
    if (line == NULL || line[0] == '\0' || strchr(line, '#') != NULL)
        return 0;
    const char *slash = strrchr(line, '\\');
    if (slash == NULL)
        return 0;
    size_t len = strlen(line);
    for (const char *p = slash + 1; p < line + len - 1; p++)
        if (!isLineBlank_(*p))
            return 0;
    return 1;
}

static bool skippable(char c)
{
    return isLineBlank_(c) || c == '\\' || c == '\n';
}

// The state of the classifier: a begin line seen and no title or item yet.
static bool beginSeen = false;

static bool firstWordIs(const char *text, const char *word)
{
    const char *p = text;
    while (*p != '\0' && isBlankOrEol(*p))
        p++;
    size_t n = strlen(word);
    return strncasecmp(p, word, n) == 0 && p[n] != '\0' && isBlankOrEol(p[n]);
}

int LiC_lineTypeCheck(const char *text)
{
    if (text == NULL)
        return LIC_LINE_EMPTY;
    if (text[0] == '#')
        return LIC_LINE_COMMENT;
    const char *hash = strchr(text, '#');
    if (hash != NULL) {
        const char *p = text;
        while (p < hash && skippable(*p))
            p++;
        if (p == hash)
            return LIC_LINE_COMMENT;
    }
    if (strcmp(text, "\n") == 0)
        return LIC_LINE_EMPTY;
    const char *p = text;
    while (*p != '\0' && skippable(*p))
        p++;
    if (*p == '\0')
        return LIC_LINE_EMPTY;
    if (firstWordIs(text, "begin")) {
        beginSeen = true;
        return LIC_LINE_BEGIN;
    }
    if (firstWordIs(text, "end"))
        return LIC_LINE_END;
    if (beginSeen) {
        beginSeen = false;
        bool equal = false;
        for (const char *part = text; *part != '\0' && !equal;) {
            const char *lf = strchr(part, '\n');
            const char *stop = lf != NULL ? lf : part + strlen(part);
            for (const char *q = part; q < stop && *q != '#'; q++)
                if (*q == '=') {
                    equal = true;
                    break;
                }
            part = lf != NULL ? lf + 1 : stop;
        }
        if (!equal)
            return LIC_LINE_TITLE;
    }
    return LIC_LINE_ITEM;
}

// Reader state carried from one listener call to the next.
static struct {
    std::string logical;          // the logical line being assembled
    bool assembling = false;
    int logicalFlag = 1;
    listHeader *sectionOrgLineList = NULL;   // &rawLines while a section is read
    // The raw lines of the section being read, each with its text behind
    // it, are carved from a pool given back whole at the section's end: a
    // section of many thousand lines then costs the allocator no block and
    // no free per line.
    listHeader rawLines;
    livePool_ rawPool;
    bool inSection = false;
    std::string lastSectionName;
    int fileId = 0;               // the file the state above belongs to
    bool hasFile = false;
} reader;

static void dropRawLines(void)
{
    reader.sectionOrgLineList = NULL;
    LiC_releasePool_(&reader.rawPool);
}

static void rawLinesAsComments(listHeader *dest)
{
    listHeader *raw = reader.sectionOrgLineList;
    if (raw == NULL)
        return;
    for (listEntry *e = raw->forw; e != (listEntry *)raw; e = e->forw)
        LiC_putLineEntry(dest, LIC_LINE_COMMENT, ((orgLine *)e)->text);
}

void LiC_flushReader_(void)
{
    if (reader.hasFile) {
        listHeader *dest = LiC_getFileLineList(reader.fileId);
        rawLinesAsComments(dest);
        if (reader.assembling)
            LiC_putLineEntry(dest, LIC_LINE_COMMENT, reader.logical.c_str());
    }
    dropRawLines();
    reader.logical.clear();
    reader.assembling = false;
    reader.inSection = false;
    reader.lastSectionName.clear();
    reader.hasFile = false;
    beginSeen = false;
}

static int appendRawLine(const std::string &text, int flag, int kind)
{
    if (reader.sectionOrgLineList == NULL) {
        listInit(&reader.rawLines);
        reader.sectionOrgLineList = &reader.rawLines;
    }
    orgLine *r = (orgLine *)LiC_carve_(&reader.rawPool, sizeof(orgLine) + text.size() + 1);
    if (r == NULL)
        return -1;
    r->forw = r->back = NULL;
    r->text = (char *)(r + 1);
    memcpy(r->text, text.c_str(), text.size() + 1);
    r->flag = flag;
    r->kind = kind;
    listInsertEntryAtBack(reader.sectionOrgLineList, (listEntry *)r);
    return 0;
}

int LiC_lineListenerFunc(int fileId, const char *line, int flag)
{
    static const char fn[] = "LiC_lineListenerFunc";
    if (reader.hasFile && reader.fileId != fileId)
        LiC_flushReader_();
    fileLineListEntry *file = LiC_getFileLineListEntry(fileId);
    listHeader *dest = file != NULL ? file->lineList : NULL;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG3, "%s: Flag:<%d> Line:<%s>", fn, flag, line != NULL ? line : "");
    if (line == NULL)
        return -1;
    if (flag == 0)
        LiC_setTimebaseFlag(fileId);
    reader.fileId = fileId;
    reader.hasFile = true;
    // The logical line is built in place, keeping its room from one line
    // to the next, so that a file of many lines costs no allocation per line.
    bool bareEnd = strcmp(line, "End") == 0 && !reader.assembling;
    if (bareEnd && !reader.inSection && flag != 0)
        return 0;
    // A bare End of a section under a condition that does not hold closes
    // lines stored as comments, and stays with them.
    if (!reader.assembling) {
        reader.logical.clear();
        reader.logicalFlag = flag;
        reader.assembling = true;
    }
    if (bareEnd && reader.inSection)
        reader.logical.append("End ").append(reader.lastSectionName);
    else
        reader.logical.append(line);
    reader.logical += '\n';
    if (LiC_slashCheck(line))
        return 0;
    int kind = LiC_lineTypeCheck(reader.logical.c_str());
    if (reader.logicalFlag == 0 && kind != LIC_LINE_COMMENT)
        kind = LIC_LINE_OUTOFTIME;
    int rc = 0;   // a missing destination list is reported, not fatal
    if (kind == LIC_LINE_BEGIN) {
        dropRawLines();
        reader.inSection = true;
        char *name = secondWord(reader.logical.c_str());
        reader.lastSectionName = name != NULL ? name : "";
        free(name);
    }
    if (!reader.inSection) {
        if (kind == LIC_LINE_COMMENT || kind == LIC_LINE_OUTOFTIME || kind == LIC_LINE_EMPTY)
            LiC_putLineEntry(dest, kind, reader.logical.c_str());
    } else if (appendRawLine(reader.logical, reader.logicalFlag, kind) < 0) {
        zo_syslog(LOG_ERR, OUT_OF_MEMORY, fn, "calloc");
        rc = -1;
    } else if (kind == LIC_LINE_END) {
        reader.inSection = false;
        if (LiC_putSectionEntry(file, LIC_LINE_SECTION, reader.sectionOrgLineList) < 0 &&
            file != NULL && dest != NULL) {
            // A section that cannot be built keeps its lines as comments.
            rawLinesAsComments(dest);
        }
        dropRawLines();
    }
    reader.logical.clear();
    reader.assembling = false;
    return rc;
}
