// The rest of the long report's submission line: every request the job was
// submitted with beyond its files, item by item through the line printer,
// ended by ";\n". Most items come from the option words; the newer ones
// travel in the submission's extension list.
#include "zuk.h"
#include "zuk.report.h"
#include "zuk.util.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Cuts of the provisioning items, kept from the fixed buffers they were
// once formatted in.
static const int TEMPLATE_MAX = 511;
// Counts the bytes of the whole item, label and brackets included, so an item that is cut loses
// its closing ">". The template item cannot reach this length, since its text is already held to
// TEMPLATE_MAX.
static const int GD_ITEM_MAX = 4222;
static const int GD_PERIOD_MAX = 4095;

// Reads a number from the extension list, with "absent" for a key that is not there. The cast is
// needed because the lookup takes a pointer to non-const.
static int extInt(const struct submit_ext *ext, int key, int absent)
{
    const char *v = get_pairFromSubmit_ext((struct submit_ext *)ext, key);
    return v != NULL ? atoi(v) : absent;
}

// Writes to buf without a length check. The longest text, two 11-character numbers with
// "Processors Requested", takes 47 bytes with its terminator. Limits of 4 and 8 give ", 4-8
// Processors Requested", equal ones a single number. The length is returned.
int getProcessorsInfo(char *buf, struct jobInfoEnt *job)
{
    const char *word = HPC_Allocation_configured() ? "Task(s)" : "Processors Requested";
    const struct submit *s = &job->submit;
    if (s->numProcessors != s->maxNumProcessors)
        return sprintf(buf, ", %d-%d %s", s->numProcessors, s->maxNumProcessors, word);
    return sprintf(buf, ", %d %s", s->numProcessors, word);
}

static void prtNotification(const struct submit *s)
{
    int bits = extInt(s->submitExt, SUBMIT_EXT_OPTIONS6, 0);
    // The exit bit lives in the extension list, unlike the begin and end bits. It counts as an end
    // notification and decides the wording: when end and exit are both set, the line says "exits".
    bool onExit = (bits & SUB6_NOTIFY_EXIT) != 0;
    bool begins = (s->options & SUB_NOTIFY_BEGIN) != 0;
    bool ends = (s->options & SUB_NOTIFY_END) != 0 || onExit;
    if (begins && ends)
        prtLinef_(", %s", onExit ? "Notify when job begins/exits" : "Notify when job begins/ends");
    else if (begins)
        prtLinef_(", %s", "Notify when job begins");
    else if (ends)
        prtLinef_(", %s", onExit ? "Notify when job exits" : "Notify when job ends");
    // Independent of the begin and end wording, so both items can appear on one line.
    if (bits & SUB6_NOTIFY_STATE) {
        const char *state = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_NOTIFY_LIST);
        prtLinef_(", %s <%s> %s", "Job requested notification when it reaches the", state ? state : "", "state");
    }
}

// The checkpoint directory names the job's own subdirectory: whatever
// follows its last "/" is the job's 64-bit id.
static void prtCheckpoint(struct jobInfoEnt *job)
{
    const struct submit *s = &job->submit;
    // The periods are divided by 60 as whole numbers, so 90 prints as 1 minute.
    if (s->initChkpntPeriod != 0)
        prtLinef_(", Initial checkpoint period %d minute(s)", s->initChkpntPeriod / 60);
    if (s->chkpntPeriod != 0)
        prtLinef_(", Checkpoint period %d minute(s)", s->chkpntPeriod / 60);
    if (!present_(s->chkpntDir))
        return;
    std::string item = std::string(", Checkpoint directory <") + s->chkpntDir + ">";
    // The search runs over the finished item. This works because the label has no "/", so a slash
    // found can only come from the directory.
    size_t slash = item.rfind('/');
    if (slash != std::string::npos) {
        // Cutting after the slash also removes the closing ">", which is why it is added again
        // behind the job id. A directory without a slash is printed as it stands.
        item.erase(slash + 1);
        item += zuk_jobidinstr(job->jobId);
        item += ">";
    }
    prtLine(item.c_str());
}

static void prtTextItem(const char *label, const char *text)
{
    if (present_(text))
        prtLinef_(", %s <%s>", label, text);
}

// Only the first name carries the label; the others follow in brackets of their own, as in ",
// Specified Hosts <a>, <b>". A NULL name prints as "<>" and keeps its place.
static void prtNameList(const char *label, char **names, int count)
{
    if (count == 0 || names == NULL)
        return;
    prtLinef_(", %s <%s>", label, names[0] ? names[0] : "");
    for (int i = 1; i < count; i++)
        prtLinef_(", <%s>", names[i] ? names[i] : "");
}

static void prtProvisioning(const struct submit *s)
{
    int o4 = s->options4;
    // The template bit governs the whole group: without it, machine type, vm action and migration
    // are not printed even if their bits are set. At most the explicit "none" appears.
    if (!(o4 & SUB4_GD_TEMPLATE)) {
        if (o4 & SUB4_GD_TEMPLATE_NONE)
            prtLinef_("%s <%s>", ", Requested machine template", "none");
        return;
    }
    // The temporary string lives until the end of the full statement, so the pointer from c_str()
    // stays valid during the call.
    prtLinef_("%.*s", GD_ITEM_MAX, (std::string(", Requested machine template <") +
                                    std::string(s->gdTmpls ? s->gdTmpls : "").substr(0, TEMPLATE_MAX) + ">")
                                       .c_str());
    // If several type bits are set, vm goes before pm and pm before any.
    if (o4 & (SUB4_GD_MTYPE_VM | SUB4_GD_MTYPE_PM | SUB4_GD_MTYPE_ANY))
        prtLinef_("%s <%s>", ", Requested machine type",
                  (o4 & SUB4_GD_MTYPE_VM) ? "vm" : (o4 & SUB4_GD_MTYPE_PM) ? "pm" : "any");
    if (o4 & SUB4_GD_PREEMPTACTION_VM)
        prtLinef_("%.*s", GD_ITEM_MAX,
                  (std::string(", Requested vm action <") + (s->gdVmActions ? s->gdVmActions : "") + ">").c_str());
    if (o4 & (SUB4_GD_MIGRATABLE | SUB4_GD_NOT_MIGRATABLE))
        prtLinef_("%s <%s>", ", Requested livemigvm", (o4 & SUB4_GD_MIGRATABLE) ? "y" : "n");
}

// A limit appears only when its option bit is set and the extension list has a value for it. The
// stored number is divided by 60, so 7200 prints as 120 minutes.
static void prtPendingLimits(const struct submit *s)
{
    if (s->submitExt == NULL)
        return;
    const char *limit = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_PEND_LIMIT);
    if ((s->options4 & SUB4_PEND_TIME_LIMIT) && limit != NULL)
        prtLinef_(", Specified pending time limit <%d> minutes", atoi(limit) / 60);
    const char *eligible = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_ELIGIBLE_PEND_LIMIT);
    if ((s->options4 & SUB4_ELIGIBLE_PEND_TIME_LIMIT) && eligible != NULL)
        prtLinef_(", Specified eligible pending time limit <%d> minutes", atoi(eligible) / 60);
}

// The GPU request as the extension list carries it, field by field; an
// absent key leaves its field at zero.
static const struct {
    // Each row ties a key to a place in gpuReqEnt. A row marked as text must name a character
    // array of at least GPU_REQ_TEXT_SIZE bytes inside the structure, and any other row an int,
    // because prtGpuRequest() writes there through the bare offset.
    int key;
    size_t offset;
    bool text;
} gpuKeys[] = {
    {1036, offsetof(struct gpuReqEnt, num), false},         {1037, offsetof(struct gpuReqEnt, mode), false},
    {1038, offsetof(struct gpuReqEnt, mps), false},         {1040, offsetof(struct gpuReqEnt, j_exclusive), false},
    {1085, offsetof(struct gpuReqEnt, aff), false},         {1105, offsetof(struct gpuReqEnt, block), false},
    {1106, offsetof(struct gpuReqEnt, gpack), false},       {1103, offsetof(struct gpuReqEnt, numScope), false},
    {1070, offsetof(struct gpuReqEnt, gmodel), true},       {1071, offsetof(struct gpuReqEnt, gmem), true},
    {1072, offsetof(struct gpuReqEnt, gtile), true},        {1073, offsetof(struct gpuReqEnt, nvlink), true},
};

// Rebuilds the request structure from the extension list and has getGpuReqAsString() turn it into
// text. The item is printed even when no key was found or no text came back, in the latter case as
// the label alone.
static void prtGpuRequest(const struct submit *s)
{
    struct gpuReqEnt req;
    memset(&req, 0, sizeof(req));
    const struct submit_ext *ext = s->submitExt;
    // Walks through the list itself rather than looking up each key, so if a key occurs twice the
    // later value wins.
    for (int i = 0; ext != NULL && i < ext->count; i++) {
        for (const auto &k : gpuKeys) {
            if (ext->ids[i] != k.key || ext->values[i] == NULL)
                continue;
            char *field = (char *)&req + k.offset;
            if (k.text)
                snprintf(field, GPU_REQ_TEXT_SIZE, "%s", ext->values[i]);
            else
                *(int *)field = atoi(ext->values[i]);
        }
    }
    char *text = getGpuReqAsString(&req);
    if (text != NULL)
        prtLinef_(", %s <%s>", "Requested GPU", text);
    else
        prtLinef_(", %s", "Requested GPU");
    // The returned text is released here; free() accepts the NULL of the other branch.
    free(text);
}

// The order of the rows is the order of the printed options. A new row needs its bit in
// CSM_OPTION_BITS as well, or it would be passed over whenever it is the only option set.
static const struct {
    int bit, key;
    const char *name;
} csmOptions[] = {
    {SUB5_RUV, SUBMIT_EXT_RUV, "ruv"},
    {SUB5_CORE_ISOLATION, SUBMIT_EXT_CORE_ISOLATION, "core_isolation"},
    {SUB5_CN_MEM, SUBMIT_EXT_CN_MEM, "cn_mem"},
    {SUB5_KIB, SUBMIT_EXT_KIB, "kib"},
    {SUB5_STEP_CGROUP, SUBMIT_EXT_STEP_CGROUP, "step_cgroup"},
    {SUB5_ALLOC_FLAGS, SUBMIT_EXT_ALLOC_FLAGS, "alloc_flags"},
    {SUB5_SMT, SUBMIT_EXT_SMT, "smt"},
};
static const int CSM_OPTION_BITS =
    SUB5_RUV | SUB5_CORE_ISOLATION | SUB5_CN_MEM | SUB5_KIB | SUB5_STEP_CGROUP | SUB5_ALLOC_FLAGS | SUB5_SMT;

// Prints all options as one item, as in "<ruv=2: smt=4>". Each needs both its bit in the options
// word and a value under its own key.
static void prtCsmOptions(const struct submit *s)
{
    const char *bitsText = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_OPTIONS5);
    if (bitsText == NULL)
        return;
    int bits = atoi(bitsText);
    if (!(bits & CSM_OPTION_BITS))
        return;
    std::string item = ", Requested RUV Options <";
    bool any = false;
    for (const auto &o : csmOptions) {
        const char *value = (bits & o.bit) ? get_pairFromSubmit_ext(s->submitExt, o.key) : NULL;
        if (value == NULL)
            continue;
        char piece[512];
        // The separator depends on what has been written so far, not on the row number, so skipped
        // rows leave no stray ": ". A piece is cut at 511 characters.
        snprintf(piece, sizeof(piece), "%s%s=%s", any ? ": " : "", o.name, value);
        item += piece;
        any = true;
    }
    // Bits without a single value print nothing, not even the opened label.
    if (any)
        prtLine((item + ">").c_str());
}

// Writes the items in a fixed order, each beginning with its own ", " so that any of them can be
// missing. Option bits decide most items; plain texts and lists are printed when they are present.
// The job itself is not changed.
void prtSubDetails(struct jobInfoEnt *job)
{
    const struct submit *s = &job->submit;
    prtNotification(s);
    if (s->options & SUB_EXCLUSIVE)
        prtLinef_(", %s", "Exclusive Execution");
    if (s->options & SUB_RERUNNABLE)
        prtLinef_(", %s", "Re-runnable");
    if (s->options3 & SUB3_NOT_RERUNNABLE)
        prtLinef_(", %s", "Not Re-runnable");
    if (s->options & SUB_RESTART)
        prtLinef_(", %s", (s->options & SUB_RESTART_FORCE) ? "Restart force" : "Restart");
    // Passes the whole job, since the id printed in the directory is not part of the submission.
    if (s->options & SUB_CHKPNT_DIR)
        prtCheckpoint(job);
    // A job with both limits at 1 or below gets no processor item. The 128 bytes are ample for the
    // unchecked sprintf() in getProcessorsInfo().
    if (s->numProcessors > 1 || s->maxNumProcessors > 1) {
        char buf[128];
        getProcessorsInfo(buf, job);
        prtLine(buf);
    }
    if (s->options3 & SUB3_AUTO_RESIZABLE)
        prtLinef_(", %s", "Autoresizable");
    // The set bit alone brings the item up, and a missing command is printed as the word NULL.
    if (s->options3 & SUB3_RESIZE_NOTIFY_CMD)
        prtLinef_(", %s <%s>", "Notification command", s->notifyCmd ? s->notifyCmd : "NULL");
    prtTextItem("Requested Resources", s->resReq);
    if (present_(s->dependCond)) {
        // The orphan setting is shown only as an addition to a dependency condition, never alone.
        bool orphanTerm = (s->options4 & SUB4_ORPHAN_TERM_NO_WAIT) != 0;
        prtLinef_(", %s <%s>%s%s", "Dependency Condition", s->dependCond, orphanTerm ? " - " : "",
                  orphanTerm ? "immediate orphan termination for job <Y>" : "");
    }
    prtTextItem("Time Event", s->timeEvent);
    prtTextItem("Login Shell", s->loginShell);
    prtTextItem("Pre-execution Command", s->preExecCmd);
    prtTextItem("Post-execution Command", s->postExecCmd);
    prtTextItem("Requeue Exit Values", s->requeueEValues);
    prtNameList("Specified Hosts", s->askedHosts, s->numAskedHosts);
    prtNameList("Specified Clusters", s->askedClusters, s->numAskedClusters);
    if (s->options & SUB_WINDOW_SIG)
        prtLinef_(", %s <%d>", "Signal Value", sig_decode(s->sigValue));
    prtTextItem("Exception handlers", s->exceptList);
    // The bit is not enough here: a priority of 0 or less is left out.
    if ((s->options2 & SUB2_JOB_PRIORITY) && s->userPriority > 0)
        prtLinef_(", %s <%d>", "User Priority", s->userPriority);
    if (s->options2 & SUB2_WARNING_ACTION)
        prtLinef_(", Job warning action <%s>", s->warningAction ? s->warningAction : "");
    if (s->options2 & SUB2_WARNING_TIME_PERIOD)
        prtLinef_(", Job action warning time <%d minute(s)>", s->warningTimePeriod / 60);
    if (s->options3 & SUB3_MIG)
        prtLinef_(", Migration threshold %d minute(s)", s->migThreshold / 60);
    prtProvisioning(s);
    if (s->options4 & SUB4_NETWORK)
        prtLinef_(", %s <%s>", "Requested Network", s->networkReq ? s->networkReq : "");
    if (s->options4 & SUB4_GD_CHKPNT_VM) {
        const char *period = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_GD_CHKPNT);
        prtLinef_("%.*s", GD_PERIOD_MAX,
                  (std::string(", GD Checkpoint period <") + (period ? period : "") + ">").c_str());
    }
    if (s->options4 & SUB4_MEM_SWAP_HOST_LIMIT)
        prtLinef_(", %s", "memory/swap limit enforced per-job/per-host");
    if (s->options4 & SUB4_DATA_REQ) {
        prtLiteral_(", Data Requirement Requested");
        // The user group is reported only together with a data requirement.
        if (s->options4 & SUB4_DATA_USER_GROUP)
            prtLinef_(", %s <%s>", "Data User Group", s->dataGrp ? s->dataGrp : "");
    }
    if (s->options4 & SUB4_STAGE)
        prtLiteral_(", Stage requirement requested");
    prtPendingLimits(s);
    if (s->options4 & SUB4_GPU_REQ)
        prtGpuRequest(s);
    prtCsmOptions(s);
    // The same extension word that prtNotification() reads; an absent word counts as 0, so the
    // item is skipped.
    if (extInt(s->submitExt, SUBMIT_EXT_OPTIONS6, 0) & SUB6_JOBAFF) {
        const char *attrs = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_JOBAFF);
        if (attrs != NULL)
            prtLinef_(", %s <%s>", "Requested Attributes", attrs);
    }
    // Ends the line whether or not any item was printed.
    prtLiteral_(";\n");
}
