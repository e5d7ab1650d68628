// GPU codecs: a job's GPU allocation (hosts, tasks, GPUs) and a host's GPU
// data by hand-written codecs, the descriptor tables of the same job records
// for the extended job block, and their release routines. Decoders bound
// every count by the bytes left and leave nothing half-linked behind.
#include "zuk.xdrgpu.h"
#include "lib.xdr.h"
#include "zuk.util.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


// Moves GPU records between memory and an XDR stream, with one routine per record serving encode,
// decode and free according to x_op. A job is walked from hosts to tasks to GPUs, a host goes
// straight to its GPUs, and both paths meet in xdr_gpuData, which adds the optional basic and
// extended parts. When decoding, a count is checked against its smallest element size before
// memory is allocated for it. GPU records carry a holder count, ref, which the release routines
// lower before they free anything. The size functions at the end add up the same fields for a
// caller that needs a length estimate.
static void logFail(const char *fn, const char *call, const char *what)
{
    zo_syslog(LOG_ERR, failedItemMsg_, fn, call, what);
}

// Smallest encodings, used to bound counts read from a peer.
#define GPU_HOST_MIN_BYTES 24
// A task takes at least 12 bytes: 4 for taskid, 4 for ngpus and 4 for an empty kvs list. Raising
// this above the true minimum would reject valid messages.
#define GPU_TASK_MIN_BYTES 12
// The 16 bytes are id, the two presence flags and an empty kvs list, which is all that a GPU
// without basic and extended data sends.
#define GPU_DATA_MIN_BYTES 16
// A job id travels as two XDR ints of 4 bytes, the job number and the array index.
#define JOBID_WIRE_BYTES 8

// ---- Descriptor tables ------------------------------------------------------

const structinfo __structinfo_gpuBasicData[] = {
    {0, "model", offsetof(struct gpuBasicData, model), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "mtotal", offsetof(struct gpuBasicData, mtotal), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "major_factor", offsetof(struct gpuBasicData, major_factor), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "minor_factor", offsetof(struct gpuBasicData, minor_factor), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "avail_mem", offsetof(struct gpuBasicData, avail_mem), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "rsv_mem", offsetof(struct gpuBasicData, rsv_mem), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {6, "socketid", offsetof(struct gpuBasicData, socketid), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {7, "nvbits.ngpus", offsetof(struct gpuBasicData, nvbits.ngpus), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {8, "nvbits.num_seg", offsetof(struct gpuBasicData, nvbits.num_seg), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {9, "nvbits.mask", offsetof(struct gpuBasicData, nvbits.mask), 8, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct gpuBasicData),
};

// The fourth column tells how a field is held: FIELDTYPE_ELEM for a single value, FIELDTYPE_PTR
// for a pointer to one record, and a plain number for an array, naming the row with its element
// count. Here runJobIDs has 9, the row of numRUN. Whoever inserts or moves a row must renumber
// these references too.
const structinfo __structinfo_gpuExtData[] = {
    {0, "jexcl", offsetof(struct gpuExtData, jexcl), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "mode", offsetof(struct gpuExtData, mode), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "temp", offsetof(struct gpuExtData, temp), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "ecc", offsetof(struct gpuExtData, ecc), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "pstate", offsetof(struct gpuExtData, pstate), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "ut", offsetof(struct gpuExtData, ut), FIELDTYPE_ELEM, &xdr_prim_float, NULL},
    {6, "mut", offsetof(struct gpuExtData, mut), FIELDTYPE_ELEM, &xdr_prim_float, NULL},
    {7, "status", offsetof(struct gpuExtData, status), FIELDTYPE_ELEM, &xdr_prim_20char, NULL},
    {8, "error", offsetof(struct gpuExtData, error), FIELDTYPE_ELEM, &xdr_prim_1024char, NULL},
    {9, "numRUN", offsetof(struct gpuExtData, numRUN), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {10, "runJobIDs", offsetof(struct gpuExtData, runJobIDs), 9, &xdr_prim_long, NULL},
    {11, "numSUSP", offsetof(struct gpuExtData, numSUSP), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {12, "suspJobIDs", offsetof(struct gpuExtData, suspJobIDs), 11, &xdr_prim_long, NULL},
    {13, "numPEND", offsetof(struct gpuExtData, numPEND), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {14, "pendJobIDs", offsetof(struct gpuExtData, pendJobIDs), 13, &xdr_prim_long, NULL},
    STRUCTINFO_END(struct gpuExtData),
};

// Row 5 carries ref, which xdr_gpuData does not send and sets to 0 on decode, so the table and the
// hand-written codec describe different encodings of the same struct.
const structinfo __structinfo_gpuData[] = {
    {0, "id", offsetof(struct gpuData, id), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "bdata", offsetof(struct gpuData, bdata), FIELDTYPE_PTR, NULL, __structinfo_gpuBasicData},
    {2, "edata", offsetof(struct gpuData, edata), FIELDTYPE_PTR, NULL, __structinfo_gpuExtData},
    {3, "numkvs", offsetof(struct gpuData, numkvs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "kvs", offsetof(struct gpuData, kvs), 3, NULL, __structinfo_keyVal},
    {5, "ref", offsetof(struct gpuData, ref), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct gpuData),
};

// One entry of a task's GPU list: a pointer to its gpuData.
struct gDataPtr {
    struct gpuData *gdata;
};

// A task's gdata is an array of pointers, while a table describes an array element as a struct.
// Wrapping the pointer in gDataPtr lets each slot be treated as a one-field record whose row leads
// on to the gpuData.
const structinfo __structinfo_gDataArrayPtrXdrComplex[] = {
    {0, "gdata", offsetof(struct gDataPtr, gdata), FIELDTYPE_PTR, NULL, __structinfo_gpuData},
    STRUCTINFO_END(struct gDataPtr),
};

// The lists come in another order than in codeTask: here the GPUs precede the kvs, there the kvs
// precede the GPUs. A change to one form therefore can't simply be copied to the other.
const structinfo __structinfo_gpuTaskData[] = {
    {0, "taskid", offsetof(struct gpuTaskData, taskid), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "ngpus", offsetof(struct gpuTaskData, ngpus), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "gdata", offsetof(struct gpuTaskData, gdata), 1, NULL, __structinfo_gDataArrayPtrXdrComplex},
    {3, "numkvs", offsetof(struct gpuTaskData, numkvs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "kvs", offsetof(struct gpuTaskData, kvs), 3, NULL, __structinfo_keyVal},
    STRUCTINFO_END(struct gpuTaskData),
};

// tdata takes its length from row 4, num_task, and kvs from row 6. The ngpus in row 2 is a plain
// value that sizes no array in this struct.
const structinfo __structinfo_gpuJobHostData[] = {
    {0, "hostname", offsetof(struct gpuJobHostData, hostname), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "flag", offsetof(struct gpuJobHostData, flag), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "ngpus", offsetof(struct gpuJobHostData, ngpus), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "memrsv", offsetof(struct gpuJobHostData, memrsv), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "num_task", offsetof(struct gpuJobHostData, num_task), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "tdata", offsetof(struct gpuJobHostData, tdata), 4, NULL, __structinfo_gpuTaskData},
    {6, "numkvs", offsetof(struct gpuJobHostData, numkvs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {7, "kvs", offsetof(struct gpuJobHostData, kvs), 6, NULL, __structinfo_keyVal},
    STRUCTINFO_END(struct gpuJobHostData),
};

const structinfo __structinfo_gpuJobData[] = {
    {0, "num_hosts", offsetof(struct gpuJobData, num_hosts), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "hData", offsetof(struct gpuJobData, hData), 0, NULL, __structinfo_gpuJobHostData},
    STRUCTINFO_END(struct gpuJobData),
};

// ---- Release ---------------------------------------------------------------

static void freeKvsOf(int *numkvs, struct keyVal **kvs)
{
    // The release needs the old count, so both fields are cleared only afterwards. That leaves an
    // empty list, and a later release of the same record sees NULL and 0 instead of a stale
    // pointer.
    freeKeyVals_(*kvs, *numkvs);
    *kvs = NULL;
    *numkvs = 0;
}

// Frees the record as well as its contents, unlike the XDR_FREE branch of xdr_gpuBasicData, which
// leaves the struct to its owner.
static void freeBasicData(struct gpuBasicData *bd)
{
    free(bd->model);
    free(bd->socketid);
    free(bd->nvbits.mask);
    free(bd);
}

// The status and error texts are arrays inside the struct, so only the three id lists need a free
// of their own before the record goes.
static void freeExtData(struct gpuExtData *ed)
{
    free(ed->runJobIDs);
    free(ed->suspJobIDs);
    free(ed->pendJobIDs);
    free(ed);
}

// Gives up one hold on a GPU and, when no holder remains, releases what the record points to. The
// record itself stays allocated, because releaseGpuList still reads its ref afterwards to decide
// whether to free it.
void freeGPUData(struct gpuData *gd)
{
    // A ref of 2 drops to 1 and the data stays for the other holder. A ref of 1 drops to 0, and a
    // freshly decoded 0 drops to -1; both go on to the release.
    if (gd == NULL || --gd->ref > 0)
        return;
    gd->id = 0;
    if (gd->bdata != NULL)
        freeBasicData(gd->bdata);
    gd->bdata = NULL;
    if (gd->edata != NULL)
        freeExtData(gd->edata);
    gd->edata = NULL;
    freeKvsOf(&gd->numkvs, &gd->kvs);
}

// Drops one holder of each GPU, then frees the records nobody holds.
static void releaseGpuList(struct gpuData **gdata, int n)
{
    if (gdata == NULL)
        return;
    // The holds are dropped in a first pass because the second one judges by the lowered ref:
    // below 1 the record is freed, otherwise it stays for its other holders. NULL slots, left by a
    // decode that stopped halfway, are skipped in both passes.
    for (int i = 0; i < n; i++)
        freeGPUData(gdata[i]);
    for (int i = 0; i < n; i++)
        if (gdata[i] != NULL && gdata[i]->ref < 1)
            free(gdata[i]);
    free(gdata);
}

// Empties a host entry without freeing it, since the entries lie inside the job's hData array. The
// tasks are walked while num_task still holds its old value and before tdata is freed.
void freeGPUJobHostData(struct gpuJobHostData *host)
{
    if (host == NULL)
        return;
    free(host->hostname);
    host->hostname = NULL;
    for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
        struct gpuTaskData *task = &host->tdata[t];
        // The list is released with the task's own ngpus, so that count must match the length of
        // gdata until this call returns.
        releaseGpuList(task->gdata, task->ngpus);
        task->gdata = NULL;
        task->ngpus = 0;
        freeKvsOf(&task->numkvs, &task->kvs);
    }
    free(host->tdata);
    host->tdata = NULL;
    host->ngpus = 0;
    host->memrsv = 0;
    host->num_task = 0;
    freeKvsOf(&host->numkvs, &host->kvs);
}

// Each host must be emptied before the array goes, as the pointers to its tasks and GPUs are
// stored there. The job struct stays with the caller, reset to zero hosts.
void freeGPUJobData(struct gpuJobData *job)
{
    if (job == NULL)
        return;
    for (int h = 0; job->hData != NULL && h < job->num_hosts; h++)
        freeGPUJobHostData(&job->hData[h]);
    free(job->hData);
    job->hData = NULL;
    job->num_hosts = 0;
}

// Resets the host's figures and releases its lists, but leaves the struct itself to the caller.
// The result is 0 in every case, NULL included, so it carries no error.
int freeGPUHostData(struct gpuHostData *host)
{
    if (host == NULL)
        return 0;
    host->avail_shared_ngpus = host->avail_excl_ngpus = host->alloc_jsexcl_ngpus = 0;
    freeKvsOf(&host->numkvs, &host->kvs);
    // ngpus is the length of the list here and may only be cleared after this call, or the GPU
    // records would be lost.
    releaseGpuList(host->gdata, host->ngpus);
    host->gdata = NULL;
    host->ngpus = 0;
    return 0;
}

// ---- Link map, basic and extended data --------------------------------------

bool_t xdr_nvlink(XDR *xdrs, struct nvlinkBits *nv, ZORHeader *)
{
    static const char fn[] = "xdr_nvlink";

    if (xdrs->x_op == XDR_FREE) {
        nv->num_seg = 0;
        free(nv->mask);
        nv->mask = NULL;
        return TRUE;
    }
    // The pointer is cleared before anything is read, so a failure in the first ints leaves NULL
    // behind rather than an old address that a later release would free.
    if (xdrDecoding_(xdrs)) {
        nv->ngpus = nv->num_seg = 0;
        nv->mask = NULL;
    }
    if (!xdr_int(xdrs, &nv->ngpus)) {
        logFail(fn, "xdr_int", "ngpus");
        return FALSE;
    }
    // Each mask element is a 4-byte int, so a num_seg of 10 asks for 40 bytes. A rejected count is
    // set back to 0 to keep it in step with the empty mask.
    if (!xdr_int(xdrs, &nv->num_seg) || !countFits_(xdrs, nv->num_seg, 4)) {
        logFail(fn, "xdr_int", "num_seg");
        if (xdrDecoding_(xdrs))
            nv->num_seg = 0;
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && nv->num_seg >= 1
        && (nv->mask = (int *)calloc((size_t)nv->num_seg, sizeof(int))) == NULL) {
        logFail(fn, "calloc", "mask");
        nv->num_seg = 0;
        return FALSE;
    }
    // This stops an encoder whose record claims segments but has no mask; a decoder has already
    // allocated it by now. The count has been written by then, so the stream can't be used
    // further.
    if (nv->num_seg > 0 && nv->mask == NULL)
        return FALSE;
    for (int i = 0; i < nv->num_seg; i++) {
        if (!xdr_int(xdrs, &nv->mask[i])) {
            char what[32];
            snprintf(what, sizeof what, "mask[%d]", i);
            logFail(fn, "xdr_int", what);
            if (xdrDecoding_(xdrs)) {
                free(nv->mask);
                nv->mask = NULL;
                nv->num_seg = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// Fields go out in the fixed order model, five ints, socketid, link map. A failed decode keeps the
// strings read so far in the record, and the owner releases them through freeGPUData.
bool_t xdr_gpuBasicData(XDR *xdrs, struct gpuBasicData *bd, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuBasicData";

    if (xdrs->x_op == XDR_FREE) {
        free(bd->model);
        free(bd->socketid);
        bd->model = bd->socketid = NULL;
        return xdr_nvlink(xdrs, &bd->nvbits, hdr);
    }
    // Clearing the whole record makes each pointer NULL, so it can be released properly wherever
    // the decode stops.
    if (xdrDecoding_(xdrs))
        memset(bd, 0, sizeof *bd);
    if (!xdr_var_string(xdrs, &bd->model)) {
        logFail(fn, "xdr_var_string", "model");
        return FALSE;
    }
    const struct {
        int *field;
        const char *name;
    } ints[] = {{&bd->mtotal, "mtotal"},
                {&bd->major_factor, "major_factor"},
                {&bd->minor_factor, "minor_factor"},
                {&bd->avail_mem, "avail_mem"},
                {&bd->rsv_mem, "rsv_mem"}};
    for (const auto &f : ints) {
        if (!xdr_int(xdrs, f.field)) {
            logFail(fn, "xdr_int", f.name);
            return FALSE;
        }
    }
    if (!xdr_var_string(xdrs, &bd->socketid)) {
        logFail(fn, "xdr_var_string", "socketid");
        return FALSE;
    }
    if (!xdr_nvlink(xdrs, &bd->nvbits, hdr)) {
        logFail(fn, "xdr_nvlink", "nvbits");
        return FALSE;
    }
    return TRUE;
}

// Drops all three lists at once and zeroes their counts, so no count is left standing without its
// array.
static void freeIdLists(struct gpuExtData *ed)
{
    int64_t **lists[] = {&ed->runJobIDs, &ed->suspJobIDs, &ed->pendJobIDs};
    for (int64_t **l : lists) {
        free(*l);
        *l = NULL;
    }
    ed->numRUN = ed->numSUSP = ed->numPEND = 0;
}

// One list of job ids, each as job number and array index.
static bool_t codeIdList(XDR *xdrs, struct gpuExtData *ed, int *count, int64_t **ids, const char *countName,
                         const char *listName)
{
    static const char fn[] = "xdr_gpuExtData";

    if (xdrDecoding_(xdrs))
        *ids = NULL;
    // With 8 bytes for each id, a count of 100 needs 800 bytes. On failure all three lists are
    // freed, even those not yet read, so the record must start out zeroed; xdr_gpuData provides
    // this by using calloc.
    if (!xdr_int(xdrs, count) || !countFits_(xdrs, *count, JOBID_WIRE_BYTES)) {
        logFail(fn, "xdr_int", countName);
        if (xdrDecoding_(xdrs))
            freeIdLists(ed);
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && *count >= 1 && (*ids = (int64_t *)calloc((size_t)*count, sizeof(int64_t))) == NULL) {
        logFail(fn, "calloc", listName);
        freeIdLists(ed);
        return FALSE;
    }
    if (*count > 0 && *ids == NULL)
        return FALSE;
    // In memory an id is one 64-bit value, on the wire two ints. The encoder splits it before the
    // two calls and the decoder joins it after them, so the same pair of xdr_int calls serves both
    // directions.
    for (int i = 0; i < *count; i++) {
        int job = 0, index = 0;
        if (!xdrDecoding_(xdrs))
            jobId64To32((*ids)[i], &job, &index);
        if (!xdr_int(xdrs, &job) || !xdr_int(xdrs, &index)) {
            char what[96];
            snprintf(what, sizeof what, "%s[%d]:%d:%d", listName, i, job, index);
            logFail(fn, "xdr_int", what);
            if (xdrDecoding_(xdrs))
                freeIdLists(ed);
            return FALSE;
        }
        if (xdrDecoding_(xdrs))
            jobId32To64(&(*ids)[i], job, index);
    }
    return TRUE;
}

bool_t xdr_gpuExtData(XDR *xdrs, struct gpuExtData *ed, ZORHeader *)
{
    static const char fn[] = "xdr_gpuExtData";

    if (xdrs->x_op == XDR_FREE) {
        ed->status[0] = '\0';
        ed->error[0] = '\0';
        freeIdLists(ed);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        ed->jexcl = ed->mode = ed->temp = ed->ecc = ed->pstate = 0;
    const struct {
        int *field;
        const char *name;
    } ints[] = {{&ed->jexcl, "jexcl"}, {&ed->mode, "mode"}, {&ed->temp, "temp"}, {&ed->ecc, "ecc"},
                {&ed->pstate, "pstate"}};
    for (const auto &f : ints) {
        if (!xdr_int(xdrs, f.field)) {
            logFail(fn, "xdr_int", f.name);
            return FALSE;
        }
    }
    if (!xdr_float(xdrs, &ed->ut)) {
        logFail(fn, "xdr_float", "ut");
        return FALSE;
    }
    if (!xdr_float(xdrs, &ed->mut)) {
        logFail(fn, "xdr_float", "mut");
        return FALSE;
    }
    // Texts go straight to the fixed fields, bounded to leave the terminator.
    const struct {
        char *field;
        u_int size;
        const char *name;
    } texts[] = {{ed->status, GPU_STATUS_LEN, "status"}, {ed->error, GPU_ERROR_LEN, "error"}};
    for (const auto &t : texts) {
        // xdr_string takes the address of a char pointer and, when decoding into one that isn't
        // NULL, writes to that place instead of allocating. The local p supplies such a pointer to
        // the fixed field.
        char *p = t.field;
        // A text that fills its field has no terminator, and xdr_string would read past the end to
        // find its length. The encoder therefore refuses it.
        if (!xdrDecoding_(xdrs) && strnlen(p, t.size) == t.size)
            return FALSE;
        if (!xdr_string(xdrs, &p, t.size - 1)) {
            logFail(fn, "xdr_string", t.name);
            if (xdrDecoding_(xdrs))
                t.field[0] = '\0';
            return FALSE;
        }
    }
    // The lists follow in the order running, suspended, pending, and the && chain stops at the
    // first failure, so nothing is read from a stream that is already out of step.
    return codeIdList(xdrs, ed, &ed->numRUN, &ed->runJobIDs, "numRUN", "runJobIDs")
           && codeIdList(xdrs, ed, &ed->numSUSP, &ed->suspJobIDs, "numSUSP", "suspJobIDs")
           && codeIdList(xdrs, ed, &ed->numPEND, &ed->pendJobIDs, "numPEND", "pendJobIDs");
}

// ---- One GPU ---------------------------------------------------------------

bool_t xdr_gpuData(XDR *xdrs, struct gpuData *gd, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuData";

    if (xdrs->x_op == XDR_FREE) {
        // Setting ref to 0 makes the next call release the contents whatever number of holders was
        // recorded. The gpuData struct itself is not freed here.
        gd->ref = 0;
        freeGPUData(gd);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        gd->id = gd->ref = 0;
        gd->bdata = NULL;
        gd->edata = NULL;
    }
    // Whether each optional part follows is sent as a 0 or 1 ahead of the data. The encoder takes
    // these from the pointers; the decoder starts with 0 and overwrites them from the stream.
    int hasB = gd->bdata != NULL, hasE = gd->edata != NULL;
    if (!xdr_int(xdrs, &gd->id)) {
        logFail(fn, "xdr_int", "id");
        return FALSE;
    }
    if (!xdr_int(xdrs, &hasB)) {
        logFail(fn, "xdr_int", "hasBData");
        return FALSE;
    }
    if (!xdr_int(xdrs, &hasE)) {
        logFail(fn, "xdr_int", "hasEData");
        return FALSE;
    }
    if (xdrDecoding_(xdrs)) {
        // Only the value 1 counts as present. With any other value the pointer stays NULL and no
        // bytes are read for that part, in line with the checks below.
        if (hasB == 1 && (gd->bdata = (struct gpuBasicData *)calloc(1, sizeof *gd->bdata)) == NULL)
            return FALSE;
        if (hasE == 1 && (gd->edata = (struct gpuExtData *)calloc(1, sizeof *gd->edata)) == NULL)
            return FALSE;
    }
    if (hasB == 1 && !xdr_gpuBasicData(xdrs, gd->bdata, hdr)) {
        logFail(fn, "xdr_gpuBasicData", "bdata");
        return FALSE;
    }
    if (hasE == 1 && !xdr_gpuExtData(xdrs, gd->edata, hdr)) {
        logFail(fn, "xdr_gpuExtData", "edata");
        return FALSE;
    }
    if (!xdr_kvs(xdrs, &gd->numkvs, &gd->kvs, hdr)) {
        logFail(fn, "xdr_kvs", "kvs");
        return FALSE;
    }
    return TRUE;
}

// ---- A job's allocation -------------------------------------------------------

static bool_t codeTask(XDR *xdrs, struct gpuTaskData *task, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuAlloc";

    if (!xdr_int(xdrs, &task->taskid)) {
        logFail(fn, "xdr_int", "taskid");
        return FALSE;
    }
    if (!xdr_kvs(xdrs, &task->numkvs, &task->kvs, hdr)) {
        logFail(fn, "xdr_kvs", "kvs");
        return FALSE;
    }
    if (!xdr_int(xdrs, &task->ngpus) || !countFits_(xdrs, task->ngpus, GPU_DATA_MIN_BYTES)) {
        logFail(fn, "xdr_int", "ngpus");
        if (xdrDecoding_(xdrs))
            task->ngpus = 0;
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && task->ngpus > 0
        && (task->gdata = (struct gpuData **)calloc((size_t)task->ngpus, sizeof(struct gpuData *))) == NULL) {
        logFail(fn, "calloc", "gdata");
        task->ngpus = 0;
        return FALSE;
    }
    for (int g = 0; g < task->ngpus; g++) {
        // The GPU records are allocated one by one, just before each is read. If the third of five
        // fails, the last two slots are still NULL from calloc, and the release skips them.
        if (xdrDecoding_(xdrs) && (task->gdata[g] = (struct gpuData *)calloc(1, sizeof(struct gpuData))) == NULL) {
            logFail(fn, "calloc", "gdata");
            return FALSE;
        }
        if (task->gdata == NULL || task->gdata[g] == NULL || !xdr_gpuData(xdrs, task->gdata[g], hdr)) {
            logFail(fn, "xdr_gpuData", "gdata");
            return FALSE;
        }
    }
    return TRUE;
}

static bool_t codeHost(XDR *xdrs, struct gpuJobHostData *host, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuAlloc";

    if (!xdr_var_string(xdrs, &host->hostname)) {
        logFail(fn, "xdr_var_string", "hostname");
        return FALSE;
    }
    const struct {
        int *field;
        const char *name;
    } ints[] = {{&host->flag, "flag"}, {&host->ngpus, "ngpus"}, {&host->memrsv, "memrsv"}};
    for (const auto &f : ints) {
        // The host's ngpus is passed on as it stands and isn't compared with the sum over its
        // tasks.
        if (!xdr_int(xdrs, f.field)) {
            logFail(fn, "xdr_int", f.name);
            return FALSE;
        }
    }
    if (!xdr_kvs(xdrs, &host->numkvs, &host->kvs, hdr)) {
        logFail(fn, "xdr_kvs", "kvs");
        return FALSE;
    }
    // Each task needs 12 bytes, so with 60 bytes left at most 5 tasks are possible. Zeroing a
    // rejected count keeps the release loop from relying on it.
    if (!xdr_int(xdrs, &host->num_task) || !countFits_(xdrs, host->num_task, GPU_TASK_MIN_BYTES)) {
        logFail(fn, "xdr_int", "num_task");
        if (xdrDecoding_(xdrs))
            host->num_task = 0;
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && host->num_task > 0
        && (host->tdata = (struct gpuTaskData *)calloc((size_t)host->num_task, sizeof(struct gpuTaskData)))
               == NULL) {
        logFail(fn, "calloc", "tdata");
        host->num_task = 0;
        return FALSE;
    }
    if (host->num_task > 0 && host->tdata == NULL)
        return FALSE;
    for (int t = 0; t < host->num_task; t++)
        if (!codeTask(xdrs, &host->tdata[t], hdr))
            return FALSE;
    return TRUE;
}

bool_t xdr_gpuAlloc(XDR *xdrs, struct gpuJobData *job, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuAlloc";

    // The free request is handled first, because the code below would otherwise start to code
    // fields.
    if (xdrs->x_op == XDR_FREE) {
        freeGPUJobData(job);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        job->hData = NULL;
    if (!xdr_int(xdrs, &job->num_hosts) || !countFits_(xdrs, job->num_hosts, GPU_HOST_MIN_BYTES)) {
        logFail(fn, "xdr_int", "num_hosts");
        if (xdrDecoding_(xdrs))
            job->num_hosts = 0;
        return FALSE;
    }
    // A job without hosts consists of its count alone. A decoded one ends here with hData NULL,
    // which counts as success.
    if (job->num_hosts == 0)
        return TRUE;
    if (xdrDecoding_(xdrs)
        && (job->hData = (struct gpuJobHostData *)calloc((size_t)job->num_hosts, sizeof(struct gpuJobHostData)))
               == NULL) {
        logFail(fn, "calloc", "hData");
        job->num_hosts = 0;
        return FALSE;
    }
    if (job->hData == NULL)
        return FALSE;
    for (int h = 0; h < job->num_hosts; h++) {
        // Cleanup for the whole tree sits here: codeHost and codeTask just return FALSE, and the
        // decoder then frees the finished hosts along with the partly read one. An encoder must
        // not do this, as the job belongs to its caller.
        if (!codeHost(xdrs, &job->hData[h], hdr)) {
            if (xdrDecoding_(xdrs))
                freeGPUJobData(job);
            return FALSE;
        }
    }
    return TRUE;
}

// ---- A host's GPU data ---------------------------------------------------------

bool_t xdr_gpuHostData(XDR *xdrs, struct gpuHostData *host, ZORHeader *hdr)
{
    static const char fn[] = "xdr_gpuHostData";

    if (xdrs->x_op == XDR_FREE) {
        freeGPUHostData(host);
        return TRUE;
    }
    int count = 0;
    if (xdrDecoding_(xdrs)) {
        host->ngpus = host->avail_shared_ngpus = host->avail_excl_ngpus = host->alloc_jsexcl_ngpus = 0;
        host->gdata = NULL;
    } else {
        // Empty slots aren't sent, so the count covers only the filled ones. With ngpus 3 and a
        // NULL in the middle, 2 is sent, and the receiver gets a dense list of 2.
        for (int i = 0; host->gdata != NULL && i < host->ngpus; i++)
            count += host->gdata[i] != NULL;
    }
    if (!xdr_int(xdrs, &count) || !countFits_(xdrs, count, GPU_DATA_MIN_BYTES)) {
        logFail(fn, "xdr_int", "ngpus");
        return FALSE;
    }
    const struct {
        int *field;
        const char *name;
    } ints[] = {{&host->avail_shared_ngpus, "avail_shared_ngpus"},
                {&host->avail_excl_ngpus, "avail_excl_ngpus"},
                {&host->alloc_jsexcl_ngpus, "alloc_jsexcl_ngpus"}};
    for (const auto &f : ints) {
        if (!xdr_int(xdrs, f.field)) {
            logFail(fn, "xdr_int", f.name);
            return FALSE;
        }
    }
    if (xdrDecoding_(xdrs) && count >= 1) {
        if ((host->gdata = (struct gpuData **)calloc((size_t)count, sizeof(struct gpuData *))) == NULL) {
            logFail(fn, "calloc", "gdata");
            return FALSE;
        }
        // ngpus is set only once the array exists and before the slots are filled, so a failed
        // allocation further on still leaves a length that covers each record made.
        host->ngpus = count;
        for (int i = 0; i < count; i++) {
            if ((host->gdata[i] = (struct gpuData *)calloc(1, sizeof(struct gpuData))) == NULL) {
                char what[32];
                snprintf(what, sizeof what, "gdata[%d]", i);
                logFail(fn, "calloc", what);
                return FALSE;
            }
        }
    }
    for (int i = 0; host->gdata != NULL && i < host->ngpus; i++) {
        // This skip must match the counting loop above, or the number of records sent would differ
        // from the count in front of them.
        if (host->gdata[i] == NULL)
            continue;
        if (!xdr_gpuData(xdrs, host->gdata[i], hdr)) {
            char what[32];
            snprintf(what, sizeof what, "gdata[%d]", i);
            logFail(fn, "xdr_gpuData", what);
            return FALSE;
        }
    }
    if (!xdr_kvs(xdrs, &host->numkvs, &host->kvs, hdr)) {
        logFail(fn, "xdr_kvs", "kvs");
        return FALSE;
    }
    return TRUE;
}

// ---- Size estimates --------------------------------------------------------------

int xdrsize_kvs(const struct keyVal *kvs, int count)
{
    if (kvs == NULL || count <= 0)
        return 0;
    int size = 4;
    for (int i = 0; i < count; i++)
        size += xdrsize_keyVal(&kvs[i]);
    return size;
}

int xdrsize_nvlink(const struct nvlinkBits *nv)
{
    // The 8 bytes are ngpus and num_seg, followed by 4 for each segment: three segments give 8 +
    // 12 = 20.
    return 8 + 4 * nv->num_seg;
}

int xdrsize_gpuBasicData(const struct gpuBasicData *bd)
{
    if (bd == NULL)
        return 0;
    // The 20 bytes cover the five ints between the two strings; a NULL string adds nothing.
    return 20 + (bd->model ? xdrsize_str_(bd->model) : 0) + (bd->socketid ? xdrsize_str_(bd->socketid) : 0)
           + xdrsize_nvlink(&bd->nvbits);
}

int xdrsize_gpuExtData(const struct gpuExtData *ed)
{
    if (ed == NULL)
        return 0;
    // Each job id adds 8 bytes to the fixed part, so two running and one pending give 1084 + 24 =
    // 1108.
    return 1084 + 8 * (ed->numRUN + ed->numSUSP + ed->numPEND);
}

int xdrsize_gpuData(const struct gpuData *gd)
{
    if (gd == NULL)
        return 0;
    // A GPU with neither optional part nor kvs comes to 16, the same as GPU_DATA_MIN_BYTES,
    // because the three helpers then return 0.
    return 16 + xdrsize_gpuBasicData(gd->bdata) + xdrsize_gpuExtData(gd->edata) + xdrsize_kvs(gd->kvs, gd->numkvs);
}

int xdrsize_gpuHostData(const struct gpuHostData *host)
{
    if (host == NULL)
        return 0;
    // The 16 bytes are the GPU count and the three availability and allocation figures. A NULL
    // slot adds 0, matching the codec, which doesn't send it.
    int size = 16;
    for (int i = 0; host->gdata != NULL && i < host->ngpus; i++)
        size += xdrsize_gpuData(host->gdata[i]);
    return size + xdrsize_kvs(host->kvs, host->numkvs);
}
