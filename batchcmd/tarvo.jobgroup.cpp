// Job-group records of the group view: a parent line for each run of
// records under one parent, the group rows (or, in the long view, a block
// per group) and the blank lines between the runs of groups, jobs and
// arrays; job and array records themselves are shown by the job display.
#include "tarvo.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "lib.id.h"
#include "zuk.outbuf.h"
#include "zuk.init.h"

#define JOB_RECORD 1
#define ARRAY_RECORD 3
#define PLAIN_BATCH_MODE 1
#define LINE_MAX_TEXT 512

static const char *groupStateWord(int status)
{
    static const char *const words[] = {"INACTIVE", "ACTIVE", "HOLD"};
    return status >= 0 && status < 3 ? words[status] : "UNKNOWN";
}

static bool parentChanged(std::string *current, const struct jobInfoEnt *job)
{
    const char *parent = job->groupPath != NULL ? job->groupPath : "";
    if (*current == parent)
        return false;
    *current = parent;
    return true;
}

// One section opens: a blank line after another one.
static void openSection(bool *open, bool *other, bool *third)
{
    if (!*open && (*other || *third))
        fputs("\n", stdout);
    *open = true;
    *other = *third = false;
}

void displayJgrp(struct jobInfoEnt *job, int displayFormat)
{
    static std::string currentParent;
    static bool jobTitleFlag = false, groupTitleFlag = false, arrayTitleFlag = false;

    char owner[LINE_MAX_TEXT];
    if (job->userName == NULL || getOSUserName_(job->userName, owner, sizeof(owner)) < 0)
        snprintf(owner, sizeof(owner), "%s", job->userName != NULL ? job->userName : "");

    if (parentChanged(&currentParent, job)) {
        jobTitleFlag = groupTitleFlag = arrayTitleFlag = false;
        if (zukMode_ != PLAIN_BATCH_MODE)
            printf("%s: %s\n", "Parent", currentParent.c_str());
    }
    if (job->jType == JOB_RECORD) {
        openSection(&jobTitleFlag, &groupTitleFlag, &arrayTitleFlag);
        return;
    }
    if (job->jType == ARRAY_RECORD) {
        openSection(&arrayTitleFlag, &groupTitleFlag, &jobTitleFlag);
        return;
    }
    if (!groupTitleFlag) {
        openSection(&groupTitleFlag, &jobTitleFlag, &arrayTitleFlag);
        fputs("GROUP        STAT    OWNER NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n", stdout);
    }
    const char *name = job->groupName != NULL ? job->groupName : "";
    if (displayFormat == DISP_WIDE)
        printf("%-8s ", name);
    else if (strlen(name) > 8)
        printf("%-7.7s* ", name);
    else
        printf("%-8.8s ", name);
    printf("%8.8s", groupStateWord(job->status));
    printf("%9.9s ", owner);
    // The counters come as total, PEND, PSUSP, RUN, SSUSP, USUSP, EXIT, DONE.
    const int *c = job->counter;
    printf("%5d %5d %5d %5d %5d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
}

static const char *textOrNull(const char *text)
{
    return text != NULL && *text != '\0' ? text : "NULL";
}

void displayJgrpLong(struct jobInfoEnt *job)
{
    static std::string currentParent;
    char line[LINE_MAX_TEXT];

    if (parentChanged(&currentParent, job) && zukMode_ != PLAIN_BATCH_MODE) {
        snprintf(line, sizeof(line), "\n%s: %s\n", "Parent", currentParent.c_str());
        prtLine(line);
    }
    if (job->jType == JOB_RECORD || job->jType == ARRAY_RECORD)
        return;
    outPuts_(stdoutBuffer_, "--------------------------------------------------------------------------------\n\n");
    const char *name = job->groupName != NULL ? job->groupName : "";
    if (currentParent == "/")
        snprintf(line, sizeof(line), "%s</%s>, ", "Group name", name);
    else
        snprintf(line, sizeof(line), "%s<%s/%s>, ", "Group name", currentParent.c_str(), name);
    prtLine(line);
    snprintf(line, sizeof(line), "Owner<%s>, ", job->userName != NULL ? job->userName : "");
    prtLine(line);
    snprintf(line, sizeof(line), "%s<%s>, ", "Status", groupStateWord(job->status));
    prtLine(line);
    snprintf(line, sizeof(line), "%s<%s>, ", "Time Event", textOrNull(job->submit.timeEvent));
    prtLine(line);
    snprintf(line, sizeof(line), "%s<%s>, ", "Dependency Condition", textOrNull(job->submit.dependCond));
    prtLine(line);
    snprintf(line, sizeof(line), "\n %s:\n", "Job counters");
    prtLine(line);
    prtLine(" NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n");
    const int *c = job->counter;
    snprintf(line, sizeof(line), " %5d %5d %5d %5d %5d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
    prtLine(line);
}
