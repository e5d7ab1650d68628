// The default job table: the header, the default and wide rows, the row
// forms beside them (-aps, -plan, -fwd, -prio and the array, Vendrasil and
// Vmr summary rows) and the headings of the eligibility sections.
#ifndef TARVO_JOBTABLE_H
#define TARVO_JOBTABLE_H

#include <string>

#include "zuk.h"

extern int startShowEligibleJob;
extern int startShowIneligibleJob;
extern int startShowNotPendingJob;
char *Timer2String(float seconds);
struct mrStatusRec *processExternalMessage(int numMsgs, struct jobExternalMsgReply **msgs);
int parseTaskStatus(const char *text, int *pend, int *run, int *done, int *exited);
// The id column width from ZUK_JOBID_DISP_LENGTH: 7 to 10, else 7.
int jobIdWidth(void);
void displayJobs(struct jobInfoEnt *job, struct jobInfoHead *head, unsigned options, int displayFormat,
                 unsigned options2);
// getOSUserName_ of a record's user: a listing's jobs belong to few users,
// and the last name converted is kept with its OS name.
int tableOSUserName(const char *zorName, char *buf, size_t size);
// The OS name kept for zorName by tableOSUserName and its length, NULL
// when none is kept.
const char *keptOSUserText_(const char *zorName, size_t *length);
// Re-arms the header (for a run that starts over).
void resetJobTable_(void);
// The field texts of one record that every row form of the table reuses.
struct jobRowTexts {
    int w;                     // the id column width
    const char *owner;
    const char *status;
    const char *queue;
    const char *fromHost;
    const char *hostText;      // execution hosts of the narrow rows
    std::string wideHostText;  // and of the wide rows
    const char *name;          // as the row shows it
    const char *submitText;
    int number;
    int index;
};
// The -WL, -WP and -WF columns of a row, each after one blank.
void printTimeColumns(struct jobInfoEnt *job, unsigned options);
// The header base of -aps, -prio, -fwd or -plan; NULL for the default one.
const char *variantHeaderBase(unsigned options, unsigned options2);
// The -aps, -plan or -fwd row when one applies: 1, else 0.
int printVariantRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat);
void printPrioRow(struct jobInfoEnt *job, const struct jobRowTexts *rt);
// The array, -vl or -mr summary row when one applies: 1, else 0.
int printSummaryRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat);
// Whether the options or the job may call for a summary or a variant row in
// place of the default one; a default listing asks for neither and makes no
// call for them.
inline bool maySummarize(const struct jobInfoEnt *job, unsigned options, unsigned options2)
{
    return job->jType == 3 || (options & QOPT_VL) != 0 || (options2 & QOPT2_MR) != 0;
}
inline bool mayVary(unsigned options, unsigned options2)
{
    return (options & (QOPT_APS | QOPT_FWD)) != 0 || (options2 & QOPT2_PLAN) != 0;
}
int isVLJob(struct jobInfoEnt *job, int *pend, int *run, int *done, int *exited);
int isVmrJob(struct jobInfoEnt *job);

#endif
