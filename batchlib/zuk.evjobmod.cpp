// JOB_MODIFY2 lines: one modification of jobs. The option words say which
// submission fields are on the line; later formats add fields that the
// reader takes by the record's version. After a quoted field this reader
// leaves the cursor on the blank behind the closing quote.
#include "zuk.evjobmod.h"
#include "zuk.evsubmit.h"
#include "zuk.evrmt.h"
#include "lib.confmisc.h"
#include "lib.misc.h"
#include "zuk.evfield.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Option bits that put a field on the line.
enum {
    // These bits are tested against the first option word, options. Reader and writer test the
    // same constants, so a changed value would make the reader expect other fields than those on
    // lines already written.
    O_JOB_NAME = 0x1, O_QUEUE = 0x2, O_HOSTS = 0x4, O_IN_FILE = 0x8, O_OUT_FILE = 0x10,
    O_ERR_FILE = 0x20, O_USER_GROUP = 0x200, O_CHKPNT_PERIOD = 0x400, O_CHKPNT_DIR = 0x800,
    O_HOST_SPEC = 0x10000, O_DEPEND_COND = 0x20000, O_RES_REQ = 0x40000, O_XF = 0x80000,
    O_PRE_EXEC = 0x100000, O_LOGIN_SHELL = 0x200000, O_MAIL_USER = 0x400000,
    O_PROJECT_NAME = 0x2000000, O_EXCEPTION = 0x20000000, O_TIME_EVENT = 0x40000000,
};
enum {
    // These bits belong to options2, which is on the line from the first format, although several
    // of the fields they announce came later and also need a version test when read.
    O2_COMMAND = 0x2, O2_IN_FILE_SPOOL = 0x80, O2_COMMAND_SPOOL = 0x100, O2_PRIORITY = 0x200,
    O2_WARNING_TIME = 0x2000, O2_WARNING_ACTION = 0x4000, O2_RSV = 0x8000,
    O2_JOB_GROUP = 0x40000, O2_SLA = 0x80000, O2_EXTSCHED = 0x100000,
    O2_LICENSE_PROJECT = 0x200000,
};
enum {
    // Tested against options3, which the reader takes from version 7.0 on. A bit here counts on
    // reading only together with the version that brought its field.
    O3_APP = 0x1, O3_SPS = 0x4, O3_POST_EXEC = 0x10, O3_RUNTIME = 0x80, O3_REQUEUE = 0x200,
    O3_INIT_CHKPNT = 0x400, O3_MIG = 0x800,
};
// Tested against options4, read from version 9.1 on. Three of these bits announce a list, so a
// wrong bit shifts the cursor by a count and its entries, not by a single field.
enum { O4_CLUSTERS = 0x80, O4_EXCLUDE_GROUPS = 0x1000, O4_STAGE_IN = 0x200000, O4_DATA_GROUP = 0x800000 };

int quotedStr(char **cp, char **field, const char *label)
{
    // EV_AFTER_QUOTE is fixed here so that the quoted fields of this file leave the cursor in the
    // same place. The submit extension and the stage-in files are read by shared helpers, which
    // get the same constant for that reason.
    return evHeapStr_(cp, field, label, EV_AFTER_QUOTE);
}

int strIf(char **cp, int bit, char **field, const char *label)
{
    // With the bit clear neither the cursor nor the field is touched, so the record keeps what it
    // held on entry. Use gated() where a missing field must become an empty string.
    return bit ? quotedStr(cp, field, label) : 0;
}

// Read when the gate is open; else a copy of "" where a default is due.
int gated(char **cp, int open, int defaulted, char **field, const char *label)
{
    // An open gate wins over the default. Take rsvId: at version 5.0 with O2_RSV set it is read,
    // at 5.0 with the bit clear it becomes "", and at 3.0 both arguments are 0 and the pointer is
    // left alone.
    if (open)
        return quotedStr(cp, field, label);
    return defaulted ? evEmptyStr_(field) : 0;
}

int intIf(char **cp, int open, int *field, int otherwise, const char *literal)
{
    // Unlike strIf(), a closed gate stores a value, so the caller can tell "not on the line" from
    // what an earlier use of the record left behind.
    if (!open) {
        *field = otherwise;
        return 0;
    }
    return evInts_(cp, {field}, literal);
}

// A list of names: allocated whenever the count is not 0 (a negative one
// cannot be), each name an ordinary quoted field; a bad name keeps the count.
int names(char **cp, int *count, char ***array, const char *countLiteral, const char *label)
{
    // The count comes before the names on the line. When it is 0 the array pointer is not written,
    // so the record has to come in with it null.
    if (evCount_(cp, count, countLiteral))
        return ZUKE_EVENT_FORMAT;
    if (*count == 0)
        return 0;
    // The sign is tested before the cast: -1 as size_t would be an enormous element count. A
    // negative count and a failed allocation end alike, with count 0 and ZUKE_NO_MEM, so the count
    // never promises entries that a missing array lacks.
    if (*count < 0 || (*array = (char **)evCalloc_((size_t)*count, sizeof(char *))) == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        // Each name is stored straight into its slot, so those read before a failure already
        // belong to the record and go away with it.
        int rc = quotedStr(cp, &(*array)[i], label);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int transfers(char **cp, struct jobMod2Log *rec)
{
    // The count is on the line whenever O_XF is set, even when it is 0. Zero or less ends the list
    // here without an error, whereas names() turns a negative count into ZUKE_NO_MEM.
    if (evCount_(cp, &rec->nxf, "%s offset[%d:%d]: nxf"))
        return ZUKE_EVENT_FORMAT;
    if (rec->nxf <= 0)
        return 0;
    rec->xf = (struct xFile *)evCalloc_((size_t)rec->nxf, sizeof(struct xFile));
    if (rec->xf == NULL) {
        // The count must drop to 0 together with the missing array, since loops such as the one in
        // writeJobMod trust nxf and would index a null pointer.
        rec->nxf = 0;
        return ZUKE_NO_MEM;
    }
    // One transfer is three fields in a row: the two quoted names, then the number. With nxf at 2
    // the loop takes six fields, and the cursor ends where jobFile starts.
    for (int i = 0; i < rec->nxf; i++) {
        int rc;
        if ((rc = quotedStr(cp, &rec->xf[i].subFn, "xf[i].subFn")) ||
            (rc = quotedStr(cp, &rec->xf[i].execFn, "xf[i].execFn")))
            return rc;
        if (evInts_(cp, {&rec->xf[i].options}, "%s offset[%d:%d]: xf[%d].options", i))
            return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

int firstStretch(char **cpp, struct jobMod2Log *r)
{
    // Parsing moves a local cursor, and the caller's is advanced just before success is returned.
    // The fields carry no names on the line, so the order of reads here must stay equal to the
    // order of writes in writeJobMod.
    char *cp = *cpp;
    int rc;
    if ((rc = quotedStr(&cp, &r->jobIdStr, "jobIdStr")))
        return rc;
    // The option words have to be stored before anything optional is read, because they alone tell
    // which of the later fields exist.
    if (evInts_(&cp, {&r->options, &r->options2, &r->delOptions, &r->userId},
                "%s offset[%d:%d]: First 4 fields: options options2 delOptions userId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = quotedStr(&cp, &r->userName, "userName")))
        return rc;
    if (evInts_(&cp,
                {&r->submitTime, &r->umask, &r->numProcessors, &r->beginTime, &r->termTime,
                 &r->sigValue, &r->restartPid},
                "%s offset[%d:%d] Field[6-12]: submitTime umask numProcessors beginTime termTime "
                "sigValue restartPid"))
        return ZUKE_EVENT_FORMAT;
    // Local copies taken after the words were read; from here on they decide which field the
    // cursor stands on.
    int o = r->options, o2 = r->options2;
    // Each link stores its result in rc and the chain stops at the first nonzero one, so later
    // fields are not read from a cursor that is out of step. The host list is guarded by hand
    // because names() takes no gate.
    if ((rc = strIf(&cp, o & O_JOB_NAME, &r->jobName, "jobName")) ||
        (rc = strIf(&cp, o & O_QUEUE, &r->queue, "queue")) ||
        ((o & O_HOSTS) && (rc = names(&cp, &r->numAskedHosts, &r->askedHosts,
                                      "%s offset[%d:%d] numAskedHosts", "askedHosts[i]"))) ||
        (rc = strIf(&cp, o & O_RES_REQ, &r->resReq, "resReq")))
        return rc;
    // This loop stops short of the ZUK_RLIM_THREAD entry. That limit was added to the format later
    // and stands far behind on the line, where secondStretch() takes it.
    for (int i = 0; i < ZUK_RLIM_THREAD; i++)
        if (evInts_(&cp, {&r->rLimits[i]}, "%s offset[%d:%d] rLimits[%d]", i))
            return ZUKE_EVENT_FORMAT;
    // Either of two bits brings inFile: O_IN_FILE in options or O2_IN_FILE_SPOOL in options2. With
    // the second one inFileSpool follows as well, much later on the line, so the two names are
    // separate fields. subHomeDir has no bit and is always read.
    if ((rc = strIf(&cp, o & O_HOST_SPEC, &r->hostSpec, "hostSpec")) ||
        (rc = strIf(&cp, o & O_DEPEND_COND, &r->dependCond, "dependCond")) ||
        (rc = strIf(&cp, o & O_TIME_EVENT, &r->timeEvent, "timeEvent")) ||
        (rc = quotedStr(&cp, &r->subHomeDir, "subHomeDir")) ||
        (rc = strIf(&cp, (o & O_IN_FILE) || (o2 & O2_IN_FILE_SPOOL), &r->inFile, "inFile")) ||
        (rc = strIf(&cp, o & O_OUT_FILE, &r->outFile, "outFile")) ||
        (rc = strIf(&cp, o & O_ERR_FILE, &r->errFile, "errFile")) ||
        (rc = strIf(&cp, o2 & O2_COMMAND, &r->command, "command")))
        return rc;
    // Numbers are tested apart from the string chains because evInts_ only signals failure here;
    // its result is not passed on, and the caller gets ZUKE_EVENT_FORMAT instead.
    if ((o & O_CHKPNT_PERIOD) &&
        evInts_(&cp, {&r->chkpntPeriod}, "%s offset[%d:%d]: chkpntPeriod"))
        return ZUKE_EVENT_FORMAT;
    // The transfer list stands between chkpntDir and jobFile. Skipping it while O_XF is set would
    // make jobFile read the first transfer's subFn.
    if ((rc = strIf(&cp, o & O_CHKPNT_DIR, &r->chkpntDir, "chkpntDir")) ||
        ((o & O_XF) && (rc = transfers(&cp, r))) || (rc = quotedStr(&cp, &r->jobFile, "jobFile")) ||
        (rc = quotedStr(&cp, &r->fromHost, "fromHost")) || (rc = quotedStr(&cp, &r->cwd, "cwd")) ||
        (rc = strIf(&cp, o & O_PRE_EXEC, &r->preExecCmd, "preExecCmd")) ||
        (rc = strIf(&cp, o & O_MAIL_USER, &r->mailUser, "mailUser")) ||
        (rc = strIf(&cp, o & O_PROJECT_NAME, &r->projectName, "projectName")))
        return rc;
    if (evInts_(&cp, {&r->dulmPort, &r->maxNumProcessors},
                "%s offset[%d:%d]: dulmPort maxNumProcessors"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = strIf(&cp, o & O_LOGIN_SHELL, &r->loginShell, "loginShell")) ||
        (rc = quotedStr(&cp, &r->schedHostType, "schedHostType")) ||
        (rc = strIf(&cp, o & O_USER_GROUP, &r->userGroup, "userGroup")) ||
        (rc = strIf(&cp, o & O_EXCEPTION, &r->exceptList, "exceptList")))
        return rc;
    *cpp = cp;
    return 0;
}

int secondStretch(char **cpp, struct jobMod2Log *r)
{
    // From here on the version decides together with the bits. A new field must get a version test
    // at its exact place, or older lines would lose step at that point.
    char *cp = *cpp;
    int rc, o2 = r->options2;
    // This number sits in front of fields that older lines may also have, so a line from before
    // 4.0 goes straight on to the spool names or to userPriority.
    if (evAtLeast_(4.0) && evInts_(&cp, {&r->delOptions2}, "%s offset[%d:%d]: delOptions2"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = strIf(&cp, o2 & O2_IN_FILE_SPOOL, &r->inFileSpool, "inFileSpool")) ||
        (rc = strIf(&cp, o2 & O2_COMMAND_SPOOL, &r->commandSpool, "commandSpool")))
        return rc;
    // There is no version test on userPriority. With O2_PRIORITY set and both spool bits clear, a
    // reader below 4.0 therefore takes the first number after exceptList, which is the case
    // putsDelOptions2() guards.
    if ((o2 & O2_PRIORITY) && evInts_(&cp, {&r->userPriority}, "%s offset[%d:%d]: userPriority"))
        return ZUKE_EVENT_FORMAT;
    int at50 = evAtLeast_(5.0), at60 = evAtLeast_(6.0);
    // For the first four fields the default depends on the version, so an older line leaves the
    // pointers as they were. warningAction passes 1 instead and becomes "" at whatever version its
    // gate is closed.
    if ((rc = gated(&cp, at50 && (o2 & O2_RSV), at50, &r->rsvId, "rsvId")) ||
        (rc = gated(&cp, at60 && (o2 & O2_JOB_GROUP), at60, &r->jobGroup, "jobGroup")) ||
        (rc = gated(&cp, at60 && (o2 & O2_SLA), at60, &r->sla, "sla")) ||
        (rc = gated(&cp, at60 && (o2 & O2_EXTSCHED), at60, &r->extsched, "extsched")) ||
        (rc = gated(&cp, at60 && (o2 & O2_WARNING_ACTION), 1, &r->warningAction,
                    "warningAction")))
        return rc;
    // The period follows the action text on the line, although its bit is the lower of the two.
    // Line order is set by the writer, not by bit values.
    if (intIf(&cp, at60 && (o2 & O2_WARNING_TIME), &r->warningTimePeriod, -1,
              "%s offset[%d:%d]: warningTimePeriod"))
        return ZUKE_EVENT_FORMAT;
    // This gate uses evAbove_ where its neighbours use evAtLeast_. The difference shows at exactly
    // 6.0: such a line has jobGroup and sla under their bits but no licenseProject.
    if ((rc = gated(&cp, evAbove_(6.0) && (o2 & O2_LICENSE_PROJECT), 1, &r->licenseProject,
                    "licenseProject")))
        return rc;
    int at70 = evAtLeast_(7.0), at702 = evAtLeast_(7.02), at703 = evAtLeast_(7.03);
    if (at70 && evInts_(&cp, {&r->options3, &r->delOptions3},
                        "%s offset[%d:%d]: options3 delOptions3"))
        return ZUKE_EVENT_FORMAT;
    // Taken after the read above, since the bits come from this very line. Below 7.0 the word is
    // not read and may be stale, but that does no harm because each test of o3 below is joined
    // with a version of 7.0 or later.
    int o3 = r->options3;
    // Set before the string chain, so that a failure in app, spsString or postExecCmd still leaves
    // a defined thread limit in the record.
    r->rLimits[ZUK_RLIM_THREAD] = -1;
    if ((rc = gated(&cp, at70 && (o3 & O3_APP), 1, &r->app, "app")) ||
        (rc = gated(&cp, evAtLeast_(7.01) && (o3 & O3_SPS), 1, &r->spsString, "spsString")) ||
        (rc = gated(&cp, at702 && (o3 & O3_POST_EXEC), 1, &r->postExecCmd, "postExecCmd")))
        return rc;
    // runtimeEstimation needs its bit, while the thread limit is gated by version alone and is on
    // each line from 7.02 on. On an older line both become -1.
    if (intIf(&cp, at702 && (o3 & O3_RUNTIME), &r->runtimeEstimation, -1,
              "%s offset[%d:%d]: runtimeEstimation") ||
        intIf(&cp, at702, &r->rLimits[ZUK_RLIM_THREAD], -1,
              "%s offset[%d:%d]: rLimits[ZOR_RLIMIT_THREAD]"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gated(&cp, at703 && (o3 & O3_REQUEUE), 1, &r->requeueEValues, "requeueEValues")))
        return rc;
    // The two defaults differ: an absent initial checkpoint period is 0, an absent migration
    // threshold is -1.
    if (intIf(&cp, at703 && (o3 & O3_INIT_CHKPNT), &r->initChkpntPeriod, 0,
              "%s offset[%d:%d]: initChkpntPeriod") ||
        intIf(&cp, at703 && (o3 & O3_MIG), &r->migThreshold, -1,
              "%s offset[%d:%d]: migThreshold"))
        return ZUKE_EVENT_FORMAT;
    int at706 = evAtLeast_(7.06), at91 = evAtLeast_(9.1);
    // notifyCmd and jobDescription have no option bits, so from their versions on they are read
    // even when empty. The submit extension comes right behind jobDescription and is read under
    // the same 7.06 test.
    if ((rc = gated(&cp, evAtLeast_(7.04), 1, &r->notifyCmd, "notifyCmd")) ||
        (rc = gated(&cp, at706, 1, &r->jobDescription, "jobDescription")) ||
        (at706 && (rc = evReadSubmitExt_(&cp, &r->submitExt, EV_AFTER_QUOTE))) ||
        (rc = gated(&cp, at91, 1, &r->srcCluster, "srcCluster")))
        return rc;
    // Job ids of the two clusters are read as 64-bit numbers through evInt64_, and each stands
    // behind the name of its cluster. That is why the strings and numbers alternate here instead
    // of being grouped.
    if (at91 && evInt64_(&cp, &r->srcJobId, "%s offset[%d:%d] srcJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gated(&cp, at91, 1, &r->dstCluster, "dstCluster")))
        return rc;
    if (at91 && (evInt64_(&cp, &r->dstJobId, "%s offset[%d:%d] dstJobId") ||
                 evInts_(&cp, {&r->options4, &r->delOptions4},
                         "%s offset[%d:%d]: options4 delOptions3")))
        return ZUKE_EVENT_FORMAT;
    // The cluster list is gated by its bit without a version test. Below 9.1 options4 is not read,
    // so the record must come in with that bit clear, or the reader would look for a count that is
    // not there.
    int o4 = r->options4;
    if ((o4 & O4_CLUSTERS) &&
        (rc = names(&cp, &r->numAskedClusters, &r->askedClusters,
                    "%s offset[%d:%d] numAskedClusters", "askedClusters[i]")))
        return rc;
    // The value an older line ends up with. From 9.1 on the number on the line replaces it.
    r->rmtJobCtrlStage = -1;
    if (at91) {
        if (evInts_(&cp, {&r->rmtJobCtrlStage}, "%s offset[%d:%d]: rmtJobCtrlStage") ||
            evCount_(&cp, &r->numRmtCtrl, "%s offset[%d:%d]: numRmtCtrl"))
            return ZUKE_EVENT_FORMAT;
        // The count is read first and then handed over by address with the array, so the helper
        // can correct both when it cannot build the list.
        if ((rc = evRmtResults_(&cp, &r->numRmtCtrl, &r->rmtCtrlResult)))
            return rc;
    }
    if ((rc = gated(&cp, at91, 1, &r->outdir, "outdir")) ||
        (rc = gated(&cp, at91, 1, &r->gdTmpls, "gdTmpls")) ||
        (rc = gated(&cp, at91, 1, &r->gdVmActions, "gdVmActions")))
        return rc;
    // Three numbers and one quoted string form a block without option bits. The string is read
    // even when the numbers are 0, so the writer must put it on each line.
    if (evAtLeast_(9.11)) {
        struct networkReq *net = &r->network;
        if (evInts_(&cp, {&net->options, &net->nInstance, &net->nProtocol},
                    "%s offset[%d:%d] network options nInstance nProtocol"))
            return ZUKE_EVENT_FORMAT;
        if ((rc = quotedStr(&cp, &net->protocols, "protocols")))
            return rc;
    }
    int at913 = evAtLeast_(9.13);
    // Cleared before the chain, so that an older version, or a failure in allocHostfilePath,
    // leaves a null pointer here and not one from an earlier use of the record.
    r->allocHosts = NULL;
    if ((rc = gated(&cp, at913, 1, &r->allocHostfilePath, "allocHostfilePath")) ||
        (at913 && (rc = evReadAllocHosts_(&cp, &r->allocHosts))) ||
        (at913 && (o4 & O4_STAGE_IN) &&
         (rc = evReadStinFiles_(&cp, &r->nStinFile, &r->stinFile, EV_AFTER_QUOTE))) ||
        (rc = gated(&cp, at913 && (o4 & O4_DATA_GROUP), 1, &r->dataGrp, "dataGrp")))
        return rc;
    // The second result list has its own count and its own helpers. It must not be read with
    // evRmtResults_, which fills the other array type.
    if (evAtLeast_(10.1)) {
        if (evCount_(&cp, &r->numRmtCtrlResult2, "%s offset[%d:%d] numRmtCtrlResult2"))
            return ZUKE_EVENT_FORMAT;
        if ((rc = evNewRmtResults_(&cp, &r->numRmtCtrlResult2, &r->rmtCtrlResult2)))
            return rc;
    }
    *cpp = cp;
    return 0;
}

} // namespace

int readJobMod(char *line, struct jobMod2Log *rec)
{
    // The two stretches share one cursor. evCompleteSubmit_ has to run after both, as it takes
    // submitExt and the full rLimits array, and the thread limit is not known before the second
    // stretch. On failure nothing is released here: strings read so far stay in rec for
    // freeJobMod2Log.
    char *cp = line;
    int rc;
    if ((rc = firstStretch(&cp, rec)) || (rc = secondStretch(&cp, rec)) ||
        (rc = evCompleteSubmit_(rec->submitExt, &rec->projectName, rec->rLimits, rec->rLimits64)))
        return rc;
    // The last field of the line, read after the record has been completed. Both the version and
    // the bit are needed, since options4 exists from 9.1 on but this list from 10.108 on.
    if (evAtLeast_(10.108) && (rec->options4 & O4_EXCLUDE_GROUPS))
        return names(&cp, &rec->numExcludeUsrGroups, &rec->excludeUsrGroups,
                     "%s offset[%d:%d] numExcludeUsrGroups", "excludeUsrGroups[i]");
    return 0;
}

namespace {

int putIntIf(evOut_ *fp, int bit, int value)
{
    // A clear bit writes nothing, not even a placeholder, because the reader would take a
    // placeholder for the next field.
    return bit ? evPutf_(fp, " %d", value) : 0;
}

int putNames(evOut_ *fp, int bit, int count, char **array)
{
    // The counterpart of names() on the writing side: count and entries are written together or
    // not at all.
    return bit ? evPutStrList_(fp, count, array) : 0;
}

} // namespace

// Whether a line of the given version carries delOptions2. A reader older
// than 4.0 has no such field and takes userPriority, whatever its version,
// from the number there when no spooled file stands between them, so such
// a line leaves it out; that reader sets it to 0 all the same.
static int putsDelOptions2(const char *version, int o2)
{
    // The mask is 0x380 and the test asks for exactly 0x200. With o2 at 0x200 the version decides;
    // with 0x280 a spooled input file is also present and the number is written; with 0 there is
    // no priority that could be misread, so it is written too.
    if (version == NULL || (o2 & (O2_PRIORITY | O2_IN_FILE_SPOOL | O2_COMMAND_SPOOL)) != O2_PRIORITY)
        return 1;
    return evAtLeast_(getEventLogVersionNumber(version), 4.0);
}

int writeJobMod(evOut_ *fp, struct jobMod2Log *r, const char *version)
{
    // Must come before the limits are printed, because the loops below write rLimits and not
    // rLimits64.
    evLimitsOut_(r->rLimits64, r->rLimits);
    // An event is one line ended by a newline, so a line break inside one of these commands or
    // texts would cut the record in two. subNewLine_ returns nothing that is used, so it works on
    // the record's own strings.
    char *flat[] = {r->dependCond, r->preExecCmd, r->postExecCmd, r->requeueEValues};
    for (char *f : flat)
        subNewLine_(f);
    // The words are printed and also decide what follows. Both uses must see the same values, so
    // do not change the record's option words between here and the end.
    int rc, o = r->options, o2 = r->options2, o3 = r->options3, o4 = r->options4;
    // This order mirrors firstStretch(). A field moved, added or dropped here needs the same
    // change there, because the reader has nothing but position to go by.
    if ((rc = evPutStr_(fp, r->jobIdStr)) ||
        (rc = evPutf_(fp, " %d %d %d %d", o, o2, r->delOptions, r->userId)) ||
        (rc = evPutStr_(fp, r->userName)) ||
        (rc = evPutf_(fp, " %d %d %d %d %d %d %d", r->submitTime, r->umask, r->numProcessors,
                      r->beginTime, r->termTime, r->sigValue, r->restartPid)) ||
        (rc = evPutIf_(fp, o & O_JOB_NAME, r->jobName)) || (rc = evPutIf_(fp, o & O_QUEUE, r->queue)) ||
        (rc = putNames(fp, o & O_HOSTS, r->numAskedHosts, r->askedHosts)) ||
        (rc = evPutIf_(fp, o & O_RES_REQ, r->resReq)))
        return rc;
    for (int i = 0; i < ZUK_RLIM_THREAD; i++)
        if ((rc = evPutf_(fp, " %d", r->rLimits[i])))
            return rc;
    // For the transfers just the count is written here, under O_XF; the entries come from the loop
    // below. The inFile test repeats the reader's two-bit condition word for word.
    if ((rc = evPutIf_(fp, o & O_HOST_SPEC, r->hostSpec)) ||
        (rc = evPutIf_(fp, o & O_DEPEND_COND, r->dependCond)) ||
        (rc = evPutIf_(fp, o & O_TIME_EVENT, r->timeEvent)) || (rc = evPutStr_(fp, r->subHomeDir)) ||
        (rc = evPutIf_(fp, (o & O_IN_FILE) || (o2 & O2_IN_FILE_SPOOL), r->inFile)) ||
        (rc = evPutIf_(fp, o & O_OUT_FILE, r->outFile)) ||
        (rc = evPutIf_(fp, o & O_ERR_FILE, r->errFile)) ||
        (rc = evPutIf_(fp, o2 & O2_COMMAND, r->command)) ||
        (rc = putIntIf(fp, o & O_CHKPNT_PERIOD, r->chkpntPeriod)) ||
        (rc = evPutIf_(fp, o & O_CHKPNT_DIR, r->chkpntDir)) || (rc = putIntIf(fp, o & O_XF, r->nxf)))
        return rc;
    // The bit is part of the loop condition because nxf may be positive while O_XF is clear. No
    // count has been written then, and entries without one could not be read back.
    for (int i = 0; (o & O_XF) && i < r->nxf; i++)
        if ((rc = evPutStr_(fp, r->xf[i].subFn)) || (rc = evPutStr_(fp, r->xf[i].execFn)) ||
            (rc = evPutf_(fp, " %d", r->xf[i].options)))
            return rc;
    if ((rc = evPutStr_(fp, r->jobFile)) || (rc = evPutStr_(fp, r->fromHost)) ||
        (rc = evPutStr_(fp, r->cwd)) || (rc = evPutIf_(fp, o & O_PRE_EXEC, r->preExecCmd)) ||
        (rc = evPutIf_(fp, o & O_MAIL_USER, r->mailUser)) ||
        ((o & O_PROJECT_NAME) && (rc = evPutProject_(fp, r->projectName))) ||
        (rc = evPutf_(fp, " %d %d", r->dulmPort, r->maxNumProcessors)) ||
        (rc = evPutIf_(fp, o & O_LOGIN_SHELL, r->loginShell)) ||
        (rc = evPutStr_(fp, r->schedHostType)) ||
        (rc = evPutIf_(fp, o & O_USER_GROUP, r->userGroup)) ||
        (rc = evPutIf_(fp, o & O_EXCEPTION, r->exceptList)))
        return rc;
    // Apart from delOptions2 no field here depends on the version. An older reader stops after the
    // last field it knows and ignores the rest, but delOptions2 stands in front of fields it does
    // read. A null protocols is written as "" because the reader expects a quoted field there.
    if ((putsDelOptions2(version, o2) && (rc = evPutf_(fp, " %d", r->delOptions2))) ||
        (rc = evPutIf_(fp, o2 & O2_IN_FILE_SPOOL, r->inFileSpool)) ||
        (rc = evPutIf_(fp, o2 & O2_COMMAND_SPOOL, r->commandSpool)) ||
        (rc = putIntIf(fp, o2 & O2_PRIORITY, r->userPriority)) ||
        (rc = evPutIf_(fp, o2 & O2_RSV, r->rsvId)) || (rc = evPutIf_(fp, o2 & O2_JOB_GROUP, r->jobGroup)) ||
        (rc = evPutIf_(fp, o2 & O2_SLA, r->sla)) || (rc = evPutIf_(fp, o2 & O2_EXTSCHED, r->extsched)) ||
        (rc = evPutIf_(fp, o2 & O2_WARNING_ACTION, r->warningAction)) ||
        (rc = putIntIf(fp, o2 & O2_WARNING_TIME, r->warningTimePeriod)) ||
        (rc = evPutIf_(fp, o2 & O2_LICENSE_PROJECT, r->licenseProject)) ||
        (rc = evPutf_(fp, " %d %d", o3, r->delOptions3)) || (rc = evPutIf_(fp, o3 & O3_APP, r->app)) ||
        (rc = evPutIf_(fp, o3 & O3_SPS, r->spsString)) ||
        (rc = evPutIf_(fp, o3 & O3_POST_EXEC, r->postExecCmd)) ||
        (rc = putIntIf(fp, o3 & O3_RUNTIME, r->runtimeEstimation)) ||
        (rc = evPutf_(fp, " %d", r->rLimits[ZUK_RLIM_THREAD])) ||
        (rc = evPutIf_(fp, o3 & O3_REQUEUE, r->requeueEValues)) ||
        (rc = putIntIf(fp, o3 & O3_INIT_CHKPNT, r->initChkpntPeriod)) ||
        (rc = putIntIf(fp, o3 & O3_MIG, r->migThreshold)) || (rc = evPutStr_(fp, r->notifyCmd)) ||
        (rc = evPutStr_(fp, r->jobDescription)) || (rc = evPutSubmitExt_(fp, r->submitExt)) ||
        (rc = evPutStr_(fp, r->srcCluster)) || (rc = evPutf_(fp, " %lld", (long long)r->srcJobId)) ||
        (rc = evPutStr_(fp, r->dstCluster)) || (rc = evPutf_(fp, " %lld", (long long)r->dstJobId)) ||
        (rc = evPutf_(fp, " %d %d", o4, r->delOptions4)) ||
        (rc = putNames(fp, o4 & O4_CLUSTERS, r->numAskedClusters, r->askedClusters)) ||
        (rc = evPutf_(fp, " %d %d", r->rmtJobCtrlStage, r->numRmtCtrl)) ||
        (rc = evPutRmtResults_(fp, r->numRmtCtrl, r->rmtCtrlResult)) ||
        (rc = evPutStr_(fp, r->outdir)) || (rc = evPutStr_(fp, r->gdTmpls)) ||
        (rc = evPutStr_(fp, r->gdVmActions)) ||
        (rc = evPutf_(fp, " %d %d %d", r->network.options, r->network.nInstance,
                      r->network.nProtocol)) ||
        (rc = evPutStr_(fp, r->network.protocols != NULL ? r->network.protocols : "")) ||
        (rc = evPutStr_(fp, r->allocHostfilePath)) || (rc = evPutAllocHosts_(fp, r->allocHosts)) ||
        ((o4 & O4_STAGE_IN) && (rc = evPutStinFiles_(fp, r->nStinFile, r->stinFile))) ||
        (rc = evPutIf_(fp, o4 & O4_DATA_GROUP, r->dataGrp)) ||
        (rc = evPutf_(fp, " %d", r->numRmtCtrlResult2)) ||
        (rc = evPutNewRmtResults_(fp, r->numRmtCtrlResult2, r->rmtCtrlResult2)) ||
        (rc = putNames(fp, o4 & O4_EXCLUDE_GROUPS, r->numExcludeUsrGroups, r->excludeUsrGroups)))
        return rc;
    // The newline closes the record and is written last, so it is not reached when an earlier
    // field failed.
    return evPutf_(fp, "\n");
}

// The heap strings of the record, for its release and its copy.
static char *jobMod2Log::*const modHeapStrings[] = {
    &jobMod2Log::jobIdStr, &jobMod2Log::userName, &jobMod2Log::jobName, &jobMod2Log::queue,
    &jobMod2Log::resReq, &jobMod2Log::hostSpec, &jobMod2Log::dependCond, &jobMod2Log::timeEvent,
    &jobMod2Log::subHomeDir, &jobMod2Log::inFile, &jobMod2Log::outFile, &jobMod2Log::errFile,
    &jobMod2Log::command, &jobMod2Log::inFileSpool, &jobMod2Log::commandSpool,
    &jobMod2Log::chkpntDir, &jobMod2Log::jobFile, &jobMod2Log::fromHost, &jobMod2Log::cwd,
    &jobMod2Log::preExecCmd, &jobMod2Log::mailUser, &jobMod2Log::projectName,
    &jobMod2Log::loginShell, &jobMod2Log::schedHostType, &jobMod2Log::userGroup,
    &jobMod2Log::exceptList, &jobMod2Log::rsvId, &jobMod2Log::extsched, &jobMod2Log::warningAction,
    &jobMod2Log::jobGroup, &jobMod2Log::sla, &jobMod2Log::licenseProject, &jobMod2Log::app,
    &jobMod2Log::spsString, &jobMod2Log::postExecCmd, &jobMod2Log::requeueEValues,
    &jobMod2Log::notifyCmd, &jobMod2Log::jobDescription, &jobMod2Log::srcCluster,
    &jobMod2Log::dstCluster, &jobMod2Log::outdir, &jobMod2Log::gdTmpls, &jobMod2Log::gdVmActions,
    &jobMod2Log::allocHostfilePath, &jobMod2Log::dataGrp,
};

void freeJobMod2Log(struct jobMod2Log *rec)
{
    // One table drives release and copy. A new heap string of the record must be added to it:
    // otherwise it leaks here, and cpJobModEvent leaves the copy pointing at the source's memory.
    for (char *jobMod2Log::*f : modHeapStrings) {
        free(rec->*f);
        // The null makes a second call harmless for these strings, as free() accepts it.
        rec->*f = NULL;
    }
    evFreeSubmitLists_(rec);
    evFreeRmtResults_(&rec->numRmtCtrl, &rec->rmtCtrlResult);
    evFreeNewRmtResults_(&rec->numRmtCtrlResult2, &rec->rmtCtrlResult2);
}

int cpJobModEvent(struct jobMod2Log *dst, const struct jobMod2Log *src)
{
    // Null arguments give -1, apart from the ZUKE_NO_MEM of a failed copy. What dst held before is
    // overwritten and not released, so free a used record first.
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // The struct assignment copied the source's pointers. They are dropped at once, before
    // anything can fail, so that releasing dst cannot free memory that src still owns.
    for (char *jobMod2Log::*f : modHeapStrings)
        dst->*f = NULL;
    dst->rmtCtrlResult = NULL;
    dst->numRmtCtrl = 0;
    dst->rmtCtrlResult2 = NULL;
    dst->numRmtCtrlResult2 = 0;
    // A failure is noted in ok and the work goes on. Each string then ends as its own copy or as
    // null, which lets the caller pass even a failed copy to freeJobMod2Log.
    int ok = evCopySubmitLists_(dst, src);
    // Every string of the copy is set: a null one becomes "".
    for (char *jobMod2Log::*f : modHeapStrings)
        if ((dst->*f = strdup(src->*f != NULL ? src->*f : "")) == NULL)
            ok = 0;
    // The comparison binds tighter than &=, so a result of 0 keeps ok and another one clears it.
    // The call is made even when ok is already 0.
    ok &= evCopyRmtResults_(src->numRmtCtrl, src->rmtCtrlResult, &dst->rmtCtrlResult) == 0;
    // The count is derived from the array that was really made, not just taken from src, so that
    // it cannot promise entries to a null array.
    dst->numRmtCtrl = evListCount_(src->numRmtCtrl, dst->rmtCtrlResult);
    ok &= evCopyNewRmtResults_(src->numRmtCtrlResult2, src->rmtCtrlResult2, &dst->rmtCtrlResult2) == 0;
    dst->numRmtCtrlResult2 = evListCount_(src->numRmtCtrlResult2, dst->rmtCtrlResult2);
    return ok ? 0 : ZUKE_NO_MEM;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobMod(FILE *fp, struct jobMod2Log *r)
{
    // A null version makes putsDelOptions2() return 1, which gives the newest layout. The cast
    // matters because a bare NULL has no pointer type of its own, while the writer's third
    // parameter is a const char pointer.
    return evStreamForm_(fp, writeJobMod, r, (const char *)NULL);
}
