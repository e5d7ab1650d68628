// Internal side of the job query head dictionaries, shared by the query
// openings and the pending-reason texts.
#ifndef ZUK_JOBHEAD_H
#define ZUK_JOBHEAD_H

#include "zuk.h"

// One hash table per string table of the head (decimal string id -> text)
// and the table of tables (decimal table id -> one of them).
extern hTab *strRefTab;
extern hTab *strRefTabAddr;
extern int strTabCnt;
// Running size of the pending-reason texts cached for the open query.
extern int curSizeForReasonMsg;

int buildStrRefTab(struct jobInfoHead *head);
int buildReasonMsgTab(struct jobInfoHead *head);
int buildRscReasonMsgTab(struct jobInfoHead *head);
void freeStrRefTab(void);
void freeStrTabInfo(struct StrRefTable *table);
// Empties the two message dictionaries without releasing their texts.
void emptyHeadMsgTabs(void);

#endif
