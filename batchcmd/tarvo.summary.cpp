// The two displays that summarise jobs instead of listing them: the slot
// counters by state (-sum), one header and one row of fixed-width columns,
// and the summary of why the selected jobs pend (-psum), one line per
// reason with its number of jobs or of occurrences.
#include "tarvo.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

// Both displays print straight to standard output. The slot counters are first formatted into one
// buffer, where special values are swapped for words before the row goes out. The pending summary
// makes a first pass that adds up the jobs and cuts the reason texts in place, then a printing
// pass, so displaying a summary changes the caller's strings. Its level picks which host lists
// appear: the combined one, or at 2 and 3 the split ones.
#define COUNTER_ROW_MAX 500

void displayJobstatusCount(const struct jobQueryCounters *counters)
{
    // The seventh column has two meanings, and the same flag picks its heading below, so both
    // choices must change together.
    int seventh = zukGdDispProvisionTime ? counters->provSlots : counters->psuspSlots;
    if (!noheader)
        printf("%-10s %-10s %-10s %-10s %-10s %-10s %-10s\n", "RUN", "SSUSP", "USUSP", "UNKNOWN", "PEND", "FWD_PEND",
               zukGdDispProvisionTime ? "PROV" : "PSUSP");
    char row[COUNTER_ROW_MAX];
    snprintf(row, sizeof(row), "%-10d %-10d %-10d %-10d %-10d %-10d %-10d\n", counters->runSlots,
             counters->ssuspSlots, counters->ususpSlots, counters->unknownSlots, counters->pendSlots,
             counters->fwdPendSlots, seventh);
    // Same-length replacements keep the columns aligned.
    stringReplace(row, "-1", "- ");
    // 2147483647 is the largest int and fills its ten-character column exactly; the two blanks
    // after INFINITE keep that width.
    stringReplace(row, "2147483647", "INFINITE  ");
    fputs(row, stdout);
}

// A reason's first line up to its first ';', without surrounding blanks.
static void shortenReason(struct jobPendingSummaryElem *e)
{
    if (e->reasonmsg == NULL)
        return;
    // strcspn gives the full length when nothing matches, so the store then only rewrites the
    // terminator. "Slots busy; 3 hosts" becomes "Slots busy".
    e->reasonmsg[strcspn(e->reasonmsg, "\n")] = '\0';
    e->reasonmsg[strcspn(e->reasonmsg, ";")] = '\0';
    trim(e->reasonmsg);
}

static void printOccurrences(const struct jobPendingSummaryElem *list, int n)
{
    for (int i = 0; list != NULL && i < n; i++) {
        if (list[i].occurrence <= 0)
            continue;
        printf(list[i].occurrence == 1 ? "  %-64s %-ld occurrence\n" : "  %-64s %-ld occurrences\n",
               list[i].reasonmsg != NULL ? list[i].reasonmsg : "", (long)list[i].occurrence);
    }
}

void displayJobPendingSummary(struct jobPendingSummary *summary, int level, const char *hostName)
{
    char published[64];
    time_t now = my_time(NULL);
    struct tm local;
    // Neither call leaves usable text when it fails, so the time falls back to an empty string.
    if (localtime_r(&now, &local) == NULL || strftime(published, sizeof(published), "%c", &local) == 0)
        published[0] = '\0';

    // A host name matters here only when it is the name of a cluster.
    const char *cluster = hostName != NULL && zo_isclustername(hostName) == 1 ? hostName : zo_getclustername();

    long total = 0;
    for (int i = 0; summary->mainreasons != NULL && i < summary->nMainreasons; i++) {
        total += summary->mainreasons[i].pendjobsnum;
        shortenReason(&summary->mainreasons[i]);
    }
    for (int i = 0; summary->hostreasons != NULL && i < summary->nHostreasons; i++)
        shortenReason(&summary->hostreasons[i]);

    printf("Pending reason summary: published %s\n", published);
    printf("Summarizing %ld pending jobs in cluster (%s): \n", total, cluster != NULL ? cluster : "");
    for (int i = 0; summary->mainreasons != NULL && i < summary->nMainreasons; i++) {
        const struct jobPendingSummaryElem *e = &summary->mainreasons[i];
        if (e->pendjobsnum <= 0)
            continue;
        printf(e->pendjobsnum == 1 ? "  %-64s %-ld job\n" : "  %-64s %-ld jobs\n",
               e->reasonmsg != NULL ? e->reasonmsg : "", (long)e->pendjobsnum);
    }
    if (summary->nHostreasons > 0) {
        fputs("\nIndividual host based reasons:\n", stdout);
        // At levels 2 and 3 the heading still prints, but the combined list gives way to the split
        // lists below.
        if (level != 2 && level != 3)
            printOccurrences(summary->hostreasons, summary->nHostreasons);
    }
    if ((level == 2 || level == 3) && summary->nCandidaterns > 0) {
        fputs(" Candidate host pending reasons:\n", stdout);
        printOccurrences(summary->candidaterns, summary->nCandidaterns);
    }
    if (level == 3 && summary->nNoncandidaterns > 0) {
        fputs("\n Non-candidate host pending reasons:\n", stdout);
        printOccurrences(summary->noncandidaterns, summary->nNoncandidaterns);
    }
}
