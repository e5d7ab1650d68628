// Dictionaries of a job query head: shared strings by table and string id,
// customised reason texts by code and by resource name. They point into the
// head without copying, so they live from one query opening to the next.
// Also the copy and release of a job's structured pending reasons.
#include "zuk.jobhead.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "lib.table.h"
#include "zuk.pendreason.h"
#include "zuk.util.h"

hTab *strRefTab = NULL;
hTab *strRefTabAddr = NULL;
int strTabCnt = 0;
int curSizeForReasonMsg = 0;


// Decimal key of a number, as every dictionary of the head keys them.
struct DecKey {
    char text[24];
    explicit DecKey(long long n) { snprintf(text, sizeof text, "%lld", n); }
};

void freeStrRefTab(void)
{
    if (strTabCnt >= 1 && strRefTab != NULL) {
        for (int i = 0; i < strTabCnt; i++)
            h_freeTab_(&strRefTab[i], HTAB_KEEP_DATA);
        if (strRefTabAddr != NULL)
            h_freeTab_(strRefTabAddr, HTAB_KEEP_DATA);
        free(strRefTab);
        free(strRefTabAddr);
        strRefTab = NULL;
        strRefTabAddr = NULL;
        strTabCnt = 0;
    }
}

void freeStrTabInfo(struct StrRefTable *table)
{
    if (table == NULL)
        return;
    for (int i = 0; table->refStrings != NULL && i < table->numRefStrings; i++)
        free(table->refStrings[i].refString);
    free(table->refStrings);
    table->refStrings = NULL;
}

int buildStrRefTab(struct jobInfoHead *head)
{
    static const char fn[] = "buildStrRefTab";
    if (head == NULL || head->numStrRefTable < 1 || head->strRefTable == NULL)
        return -1;
    freeStrRefTab();
    int n = head->numStrRefTable;
    strRefTabAddr = (hTab *)calloc(1, sizeof(hTab));
    strRefTab = (hTab *)calloc((size_t)n, sizeof(hTab));
    if (strRefTabAddr == NULL || strRefTab == NULL) {
        zo_syslog(LOG_ERR, failedSysMsg_, fn, "malloc");
        free(strRefTabAddr);
        free(strRefTab);
        strRefTabAddr = strRefTab = NULL;
        return -1;
    }
    strTabCnt = n;
    h_initTab_(strRefTabAddr, n);
    for (int t = 0; t < n; t++) {
        struct StrRefTable *table = &head->strRefTable[t];
        h_initTab_(&strRefTab[t], table->numRefStrings);
        for (int i = 0; table->refStrings != NULL && i < table->numRefStrings; i++) {
            struct refStringEnt *ref = &table->refStrings[i];
            if (ref->refString == NULL) {
                zo_syslog(LOG_DEBUG, failedSysMsg_, fn, "invalid value of refString");
                continue;
            }
            int isNew = 0;
            hEnt *ent = h_addEnt_(&strRefTab[t], DecKey(ref->stringId).text, &isNew);
            if (ent == NULL)
                continue;
            if (!isNew) {
                zo_syslog(LOG_DEBUG, failedSysMsg_, fn, "duplicate string id");
                continue;
            }
            ent->data = ref->refString;
        }
        int isNew = 0;
        hEnt *ent = h_addEnt_(strRefTabAddr, DecKey(table->tableId).text, &isNew);
        if (ent == NULL)
            continue;
        if (!isNew) {
            zo_syslog(LOG_DEBUG, failedSysMsg_, fn, "duplicate string table id");
            continue;
        }
        ent->data = &strRefTab[t];
    }
    return 0;
}

// Creates a message dictionary, or empties it without releasing its texts.
static int resetMsgTab(hTab **tab, int size)
{
    if (*tab != NULL) {
        h_freeTab_(*tab, HTAB_KEEP_DATA);
    } else if ((*tab = (hTab *)calloc(1, sizeof(hTab))) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    h_initTab_(*tab, size);
    return 0;
}

static int addMsg(hTab *tab, const char *key, char *text)
{
    int isNew = 0;
    hEnt *ent = h_addEnt_(tab, key, &isNew);
    if (ent == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    ent->data = text;   // a later duplicate takes the later text
    return 0;
}

int buildReasonMsgTab(struct jobInfoHead *head)
{
    if (head == NULL)
        return -1;
    if (head->numReasonMsgConf < 1 || head->reasonMsgConf == NULL)
        return 0;
    int codes = 0;
    for (int i = 0; i < head->numReasonMsgConf; i++)
        codes += head->reasonMsgConf[i].reasonIdCnt > 0 ? head->reasonMsgConf[i].reasonIdCnt : 0;
    if (resetMsgTab(&reasonMsgTab, codes) != 0)
        return -1;
    for (int i = 0; i < head->numReasonMsgConf; i++) {
        struct ReasonMsgConf *conf = &head->reasonMsgConf[i];
        for (int j = 0; conf->reasonIds != NULL && j < conf->reasonIdCnt; j++)
            if (addMsg(reasonMsgTab, DecKey(conf->reasonIds[j]).text, conf->reasonMsg) != 0)
                return -1;
    }
    return 0;
}

int buildRscReasonMsgTab(struct jobInfoHead *head)
{
    if (head == NULL)
        return -1;
    if (head->numRsrcMsgConf < 1 || head->rsrcMsgConf == NULL)
        return 0;
    if (resetMsgTab(&rsrcMsgTab, head->numRsrcMsgConf) != 0)
        return -1;
    for (int i = 0; i < head->numRsrcMsgConf; i++) {
        struct ResourceMsgConf *conf = &head->rsrcMsgConf[i];
        if (conf->rsrcName != NULL && addMsg(rsrcMsgTab, conf->rsrcName, conf->rsrcMsg) != 0)
            return -1;
    }
    return 0;
}

void emptyHeadMsgTabs(void)
{
    for (hTab *tab : {reasonMsgTab, rsrcMsgTab}) {
        if (tab != NULL) {
            h_freeTab_(tab, HTAB_KEEP_DATA);
            h_initTab_(tab, 1);
        }
    }
}

void freeReasonInfo(struct pendingReasonInfo *info)
{
    freePendingReasonInfo(info);
}

int copyReasonInfo(struct pendingReasonInfo *to, const struct pendingReasonInfo *from)
{
    static const char fn[] = "copyReasonInfo";
    if (to == NULL || from == NULL) {
        zo_syslog(LOG_ERR, "%s: The input parameters are invalid.", fn);
        freeReasonInfo(to);
        return -1;
    }
    *to = *from;
    if (from->numReasonRefs < 1 || from->reasonRefs == NULL) {
        to->reasonRefs = NULL;
        return 0;
    }
    to->reasonRefs = (struct reasonRefEntry *)calloc((size_t)from->numReasonRefs, sizeof(struct reasonRefEntry));
    if (to->reasonRefs == NULL) {
        zo_syslog(LOG_ERR, failedSysMsg_, fn, "calloc");
        to->reasonMsg = NULL;
        freeReasonInfo(to);
        return -1;
    }
    for (int i = 0; i < from->numReasonRefs; i++) {
        to->reasonRefs[i] = from->reasonRefs[i];
        to->reasonRefs[i].refs = NULL;
        int n = from->reasonRefs[i].numRefs;
        if (n > 0 && from->reasonRefs[i].refs != NULL) {
            if ((to->reasonRefs[i].refs = (int *)malloc(sizeof(int) * (size_t)n)) == NULL) {
                zo_syslog(LOG_ERR, failedSysMsg_, fn, "calloc");
                to->reasonMsg = NULL;
                freeReasonInfo(to);
                return -1;
            }
            memcpy(to->reasonRefs[i].refs, from->reasonRefs[i].refs, sizeof(int) * (size_t)n);
        }
    }
    return 0;
}
