// Text forms of a job's GPU allocation: five texts (tasks and GPU ids per
// host, then models, factors, sockets and NVLink bits of those GPUs) written
// from a gpuJobData and decoded back into one, for every host or for one.
// Texts 1 to 4 name hosts by their position in the first text.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.table.h"
#include "zuk.gpustr.h"
#include "zuk.util.h"

// The order is a contract: a name's position is the index of its text in a set, and the
// generator's table numbers TAB_MODEL to TAB_NVLINK use the same 1 to 4 to place their texts.
static const char *const persistNames[GPU_PERSIST_TEXTS] = {"GPU_ALLOC", "GPU_MODELS", "GPU_FACTORS",
                                                            "GPU_SOCKETS", "GPU_NVLINK"};

// Working tables of the generator and the decoder: small, one per call.
#define GPU_WORK_TAB_SIZE 11
// Starting room of a generated text; it grows as needed.
#define GPU_TEXT_START 512
// Room for a model name.
#define GPU_MODEL_NAME_LEN 512


bool gpuLogOn_(void)
{
    return logclassArray != NULL && logclassArray[LC2_GPU] == '1';
}

const char *gpuPersistName_(int index)
{
    return index >= 0 && index < GPU_PERSIST_TEXTS ? persistNames[index] : NULL;
}

// Overwrites *set without looking at it, so a set still held there must be freed first. The slots
// start NULL, which marks a text as absent.
int createGPUJobPersistAlloc(GPUJobPersistAlloc **set, const char *caller)
{
    if (set == NULL)
        return -1;
    *set = (GPUJobPersistAlloc *)calloc(GPU_PERSIST_TEXTS, sizeof(GPUJobPersistAlloc));
    if (*set == NULL) {
        zo_syslog(LOG_ERR, failedMsg_, caller != NULL ? caller : "createGPUJobPersistAlloc", "calloc");
        return -1;
    }
    return 0;
}

// Resets *set to NULL, so a second call on the same variable does nothing;
// fillGPUAllocForPersistenceLog relies on that.
int freeGPUJobPersistAlloc(GPUJobPersistAlloc **set)
{
    if (set == NULL || *set == NULL)
        return 0;
    for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
        free((*set)[i]);
    free(*set);
    *set = NULL;
    return 0;
}

void dumpGPUJobPersistAlloc(GPUJobPersistAlloc *set)
{
    if (set == NULL)
        return;
    for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
        zo_syslog(LOG_DEBUG2, "[%s: %s]", persistNames[i], set[i] != NULL ? set[i] : "-");
}

// ---- Splitter ---------------------------------------------------------------

int parseGPUAllocSegment(char *text, char ***prefix, char ***content, int *count, int level)
{
    // Cuts text in place into pieces of prefix, opener, content and closer: level 1 uses braces,
    // level 2 square brackets, level 3 a colon and commas. The decoders go down level by level,
    // each time splitting a content of the level above. The caller frees the two arrays, but their
    // strings point into text, which must live as long as they are used.
    static const char fn[] = "parseGPUAllocSegment";
    static const char openers[] = "{[:";
    static const char closers[] = "}],";
    if (prefix == NULL || content == NULL || count == NULL || level < 1 || level > 3)
        return -1;
    char opener = openers[level - 1];
    char closer = closers[level - 1];
    *count = 0;
    if (text == NULL)
        return 0;

    // A piece ends at each closer, and text behind the last closer is one more. Level 3 "1:0,1"
    // has one comma and a rest, so 2 pieces.
    int pieces = 0;
    const char *last = text;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == closer) {
            pieces++;
            last = p + 1;
        }
    }
    if (*last != '\0')
        pieces++;
    if (pieces == 0)
        return 0;

    // The arrays of an earlier split are released here, so both pointers must be NULL or heap
    // memory on entry.
    free(*prefix);
    free(*content);
    *prefix = *content = NULL;
    if ((*prefix = (char **)calloc((size_t)pieces, sizeof(char *))) == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "prefix");
        return -1;
    }
    if ((*content = (char **)calloc((size_t)pieces, sizeof(char *))) == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "content");
        free(*prefix);
        *prefix = NULL;
        return -1;
    }

    // In "1:0,1" the first round finds the colon and stores prefix "1" with content "0"; the
    // second finds none and stores a NULL prefix with content "1", so the task id is in prefix[0]
    // alone. A prefix can also be empty instead of NULL, as for the second task in "0[1:0][2:1]".
    int n = 0;
    char *rest = text;
    while (*rest != '\0' && n < pieces) {
        char *pre = NULL;
        char *open = strchr(rest, opener);
        if (open != NULL) {
            *open = '\0';
            pre = rest;
            rest = open + 1;
        }
        char *close = strchr(rest, closer);
        if (close != NULL) {
            *close = '\0';
            (*prefix)[n] = pre;
            (*content)[n++] = rest;
            rest = close + 1;
            continue;
        }
        if (*rest != '\0') {
            (*prefix)[n] = pre;
            (*content)[n++] = rest;
        }
        break;
    }
    // An opener with nothing behind it, such as "5:" at level 3, was counted but not stored. The
    // whole split is then refused instead of handing out fewer pieces.
    if (n < pieces) {
        free(*prefix);
        free(*content);
        *prefix = *content = NULL;
        *count = 0;
        return -1;
    }
    *count = n;
    return 0;
}

// ---- Generation -------------------------------------------------------------

// Tables of the generator, by what they collect.
enum { TAB_MODEL = 1, TAB_FACTOR, TAB_SOCKET, TAB_NVLINK, TAB_SEEN, GPU_GEN_TABS };

// One host index's GPUs under one value, with their bit texts for NVLink.
struct gpuTmpList {
    int count;
    int room;
    int *ids;
    // Owned texts, parallel to ids; NULL in every table but the NVLink one.
    char **bits;
};

// The GPUs of every host index that share one value.
struct gpuAllocTmpInfo {
    int numHosts;
    struct gpuTmpList *hosts;
};

// Handed to h_freeTab_ to release table data. Entries can be half built when generation fails
// midway, hence the NULL checks on hosts and bits.
void freeGPUAllocTabEntry(void *data)
{
    struct gpuAllocTmpInfo *info = (struct gpuAllocTmpInfo *)data;
    if (info == NULL)
        return;
    for (int h = 0; info->hosts != NULL && h < info->numHosts; h++) {
        struct gpuTmpList *l = &info->hosts[h];
        for (int i = 0; l->bits != NULL && i < l->count; i++)
            free(l->bits[i]);
        free(l->bits);
        free(l->ids);
    }
    free(info->hosts);
    free(info);
}

// Files one GPU under its host index in the list of one attribute value. The list gets its full
// size at that host's first GPU, and more GPUs than hostGpus are an error, not a reason to grow.
static int appendTmpGpu(struct gpuAllocTmpInfo *info, int hostIndex, int hostGpus, int id, struct nvlinkBits *bits)
{
    static const char fn[] = "saveGPUAllocTmpInfo";
    if (info->hosts == NULL || hostIndex < 0 || hostIndex >= info->numHosts)
        return -1;
    struct gpuTmpList *l = &info->hosts[hostIndex];
    if (l->ids == NULL) {
        // A host's list holds at most its own distinct GPUs.
        if (hostGpus < 1)
            return -1;
        l->ids = (int *)calloc((size_t)hostGpus, sizeof(int));
        l->bits = (char **)calloc((size_t)hostGpus, sizeof(char *));
        if (l->ids == NULL || l->bits == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "tinfo->ngpus/info");
            return -1;
        }
        l->room = hostGpus;
    }
    if (l->count >= l->room) {
        zo_syslog(LOG_DEBUG, "%s: host index %d holds more GPUs than its count %d", fn, hostIndex, l->room);
        return -1;
    }
    char *text = NULL;
    if (bits != NULL && encodeNvlinkStringForGPU(bits, &text) != 0)
        return -1;
    l->ids[l->count] = id;
    l->bits[l->count++] = text;
    return 0;
}

// Sorts one GPU into the tables by model, factor, socket and NVLink, so that GPUs of equal value
// end up in one entry whatever their host. An attribute the GPU lacks is skipped, but a GPU with
// no basic data at all fails the whole generation.
int saveGPUAllocTmpInfo(hTab *tabs, int numHosts, int hostGpus, int hostIndex, struct gpuData *gd)
{
    static const char fn[] = "saveGPUAllocTmpInfo";
    if (tabs == NULL || gd == NULL)
        return -1;
    char key[64];
    // Tasks on a host may share a GPU. Its key, "2@0" for GPU 2 on host index 0, is new only once,
    // so the attribute texts list it once while the first text names it under each task.
    snprintf(key, sizeof key, "%d@%d", gd->id, hostIndex);
    int isNew = 0;
    if (h_addEnt_(&tabs[TAB_SEEN], key, &isNew) == NULL)
        return -1;
    if (!isNew)
        return 0;
    struct gpuBasicData *bd = gd->bdata;
    if (bd == NULL)
        return -1;
    // Keys look like "abc-8192" for model and mtotal or "5.1" for the two factors. "NVLINK" is a
    // fixed key: that table has a single entry, and the bits of each GPU are kept beside its id.
    for (int t = TAB_MODEL; t <= TAB_NVLINK; t++) {
        std::string value;
        if (t == TAB_MODEL && bd->model != NULL)
            value = std::string(bd->model) + "-" + std::to_string(bd->mtotal);
        else if (t == TAB_FACTOR && bd->major_factor != 0)
            value = std::to_string(bd->major_factor) + "." + std::to_string(bd->minor_factor);
        else if (t == TAB_SOCKET && bd->socketid != NULL)
            value = bd->socketid;
        else if (t == TAB_NVLINK && bd->nvbits.ngpus != 0)
            value = "NVLINK";
        else
            continue;
        hEnt *e = h_addEnt_(&tabs[t], value.c_str(), &isNew);
        if (e == NULL)
            return -1;
        if (isNew) {
            struct gpuAllocTmpInfo *info = (struct gpuAllocTmpInfo *)calloc(1, sizeof *info);
            if (info == NULL) {
                zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "tinfo");
                return -1;
            }
            // Linked to the table before hosts is allocated, so that the caller's h_freeTab_ still
            // releases it if that fails.
            e->data = info;
            if ((info->hosts = (struct gpuTmpList *)calloc((size_t)numHosts, sizeof *info->hosts)) == NULL) {
                zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "tinfo->ngpus/info");
                return -1;
            }
            info->numHosts = numHosts;
        }
        struct gpuAllocTmpInfo *info = (struct gpuAllocTmpInfo *)e->data;
        if (info == NULL || appendTmpGpu(info, hostIndex, hostGpus, gd->id, t == TAB_NVLINK ? &bd->nvbits : NULL) != 0)
            return -1;
    }
    return 0;
}

static int appendGpuPiece(char **text, int *room, const std::string &piece, const char *caller)
{
    return addGPUPersistAllocString(text, room, piece.c_str(), (int)piece.size(), caller);
}

// Writes one piece per table entry. Style 1 gives the value and its hosts, as in
// abc-8192{0[0,1]1[0]} for GPUs 0 and 1 of host 0 and GPU 0 of host 1. Style 2 leaves out value
// and braces and serves the one-entry NVLink table, as in 0[0#011,1#101].
int generateGPUAllocStringFromTab(char **text, hTab *tab, int style)
{
    static const char fn[] = "generateGPUAllocStringFromTab";
    int room = GPU_TEXT_START;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(tab, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        struct gpuAllocTmpInfo *info = (struct gpuAllocTmpInfo *)e->data;
        std::string piece;
        if (style == 1)
            piece = std::string(e->key) + "{";
        for (int h = 0; info != NULL && h < info->numHosts; h++) {
            struct gpuTmpList *l = &info->hosts[h];
            if (l->count < 1)
                continue;
            piece += std::to_string(h) + "[";
            for (int i = 0; i < l->count; i++) {
                if (i > 0)
                    piece += ",";
                piece += std::to_string(l->ids[i]);
                if (l->bits[i] != NULL)
                    piece += std::string("#") + l->bits[i];
            }
            piece += "]";
        }
        if (style == 1)
            piece += "}";
        int rc = appendGpuPiece(text, &room, piece, fn);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// Walks hosts, tasks and GPUs once, writing the first text directly and collecting attributes in
// tables that become texts 1 to 4 at the end. Mode 1 gives the first text alone. Host h1 with
// memrsv 0 and task 1 on GPUs 0 and 1 gives h1{0[1:0,1]}. On failure *out is freed and NULL.
int generateGPUPersistAllocString(GPUJobPersistAlloc **out, struct gpuJobData *job, int mode, const char *cluster)
{
    static const char fn[] = "generateGPUPersistAllocString";
    if (out == NULL || job == NULL)
        return -1;
    if (createGPUJobPersistAlloc(out, fn) != 0)
        return -1;
    GPUJobPersistAlloc *set = *out;
    bool attributes = mode != 1;
    hTab tabs[GPU_GEN_TABS];
    if (attributes)
        for (int t = 0; t < GPU_GEN_TABS; t++)
            h_initTab_(&tabs[t], GPU_WORK_TAB_SIZE);

    int rc = 0;
    int room = GPU_TEXT_START;
    for (int i = 0; rc == 0 && job->hData != NULL && i < job->num_hosts; i++) {
        struct gpuJobHostData *host = &job->hData[i];
        const char *name = host->hostname != NULL ? host->hostname : "";
        std::string head = name;
        // A name that already holds "@" gets no cluster. Otherwise h1 in cluster c1 starts as
        // h1@c1{0: with a colon after memrsv, where atoi in the decoder stops.
        if (cluster != NULL && strchr(name, '@') == NULL)
            head += std::string("@") + cluster + "{" + std::to_string(host->memrsv) + ":";
        else
            head += "{" + std::to_string(host->memrsv);
        rc = appendGpuPiece(&set[GPU_PERSIST_ALLOC], &room, head, fn);
        for (int t = 0; rc == 0 && host->tdata != NULL && t < host->num_task; t++) {
            struct gpuTaskData *task = &host->tdata[t];
            std::string piece = "[" + std::to_string(task->taskid) + ":";
            for (int g = 0; rc == 0 && task->gdata != NULL && g < task->ngpus; g++) {
                struct gpuData *gd = task->gdata[g];
                if (gd == NULL) {
                    rc = -1;
                    break;
                }
                piece += (g > 0 ? "," : "") + std::to_string(gd->id);
                // i goes into the attribute texts as the host's index, so it must stay the host's
                // position in the first text.
                if (attributes)
                    rc = saveGPUAllocTmpInfo(tabs, job->num_hosts, host->ngpus, i, gd);
            }
            piece += "]";
            if (rc == 0)
                rc = appendGpuPiece(&set[GPU_PERSIST_ALLOC], &room, piece, fn);
        }
        if (rc == 0)
            rc = appendGpuPiece(&set[GPU_PERSIST_ALLOC], &room, "}", fn);
    }
    for (int t = TAB_MODEL; rc == 0 && attributes && t <= TAB_NVLINK; t++)
        if (HTAB_NUM_ELEMENTS(&tabs[t]) > 0)
            rc = generateGPUAllocStringFromTab(&set[t], &tabs[t], t == TAB_NVLINK ? 2 : 1);
    // Reached on success and failure alike, since the loops above end on rc instead of returning.
    // TAB_SEEN and table 0 carry no data to free.
    if (attributes) {
        for (int t = TAB_MODEL; t <= TAB_NVLINK; t++)
            h_freeTab_(&tabs[t], freeGPUAllocTabEntry);
        h_freeTab_(&tabs[TAB_SEEN], HTAB_KEEP_DATA);
        h_freeTab_(&tabs[0], HTAB_KEEP_DATA);
    }
    if (rc != 0) {
        freeGPUJobPersistAlloc(out);
        return -1;
    }
    return 0;
}

// ---- Decoding ---------------------------------------------------------------

struct gpuData *addGPU2JobAlloc(int hostIndex, int gpuId, hTab *tab)
{
    // One gpuData exists per GPU and host: the first task to name it creates it, later ones get
    // the same pointer and raise ref. The key is built as in the generator, from GPU id and host
    // position.
    char key[64];
    snprintf(key, sizeof key, "%d@%d", gpuId, hostIndex);
    int isNew = 0;
    hEnt *e = h_addEnt_(tab, key, &isNew);
    if (e == NULL)
        return NULL;
    if (!isNew) {
        struct gpuData *gd = (struct gpuData *)e->data;
        gd->ref++;
        return gd;
    }
    struct gpuData *gd = (struct gpuData *)calloc(1, sizeof *gd);
    if (gd == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, "addGPU2JobAlloc", "calloc", "gdata");
        // An entry left without data would give the next call for this key a NULL pointer to count
        // on.
        h_delEnt_(tab, e);
        return NULL;
    }
    gd->id = gpuId;
    gd->ref = 1;
    e->data = gd;
    return gd;
}

// Only looks up and never adds: a GPU that the first text did not list gives NULL, which the
// attribute decoders treat as an error. The key is compared as text, so "0" and "00" are different
// ids.
struct gpuData *getGPUDataFromTab(const char *hostIndex, const char *gpuId, hTab *tab)
{
    if (hostIndex == NULL || gpuId == NULL || tab == NULL)
        return NULL;
    // The key holds the whole id text, however long.
    std::string key = std::string(gpuId) + "@" + hostIndex;
    hEnt *e = h_getEnt_(tab, key.c_str());
    return e != NULL ? (struct gpuData *)e->data : NULL;
}

// "abc-8192" gives name "abc" and mtotal 8192; without a dash mtotal is 0. name must have room for
// GPU_MODEL_NAME_LEN characters, and a longer one is refused rather than cut.
int parseGPUModelName(const char *value, char *name, int *mtotal)
{
    if (value == NULL || name == NULL || mtotal == NULL)
        return -1;
    const char *dash = strchr(value, '-');
    size_t len = dash != NULL ? (size_t)(dash - value) : strlen(value);
    if (len >= GPU_MODEL_NAME_LEN)
        return -1;
    memcpy(name, value, len);
    name[len] = '\0';
    *mtotal = dash != NULL ? atoi(dash + 1) : 0;
    return 0;
}

// "5.1" gives 5 and 1, and "5" gives 5 and 0.
int parseGPUFactor(const char *value, int *major, int *minor)
{
    if (value == NULL || major == NULL || minor == NULL)
        return -1;
    *major = atoi(value);
    const char *dot = strchr(value, '.');
    *minor = dot != NULL ? atoi(dot + 1) : 0;
    return 0;
}

// Returns the sscanf count, not a 0 or -1 status: 2 for "0#011", 1 for a bare "0" with *bits left
// empty, and below 0 for an empty item. *bits has room for the whole item, so %s cannot overrun
// it.
int parseGPUNvlinkString(const char *item, int *gpuId, char **bits)
{
    if (item == NULL || gpuId == NULL || bits == NULL)
        return -1;
    *bits = (char *)calloc(strlen(item) + 1, 1);
    if (*bits == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, "parseGPUNvlinkString", "calloc", "nvinfo");
        return -1;
    }
    return sscanf(item, "%d#%s", gpuId, *bits);
}

// Split arrays of the decoders, released together.
struct segment {
    // Only the arrays are owned; the strings lie in the text that was split. A copy would free the
    // same arrays twice, so segments stay local to one block.
    char **prefix = NULL;
    char **content = NULL;
    int count = 0;
    ~segment()
    {
        free(prefix);
        free(content);
    }
    int split(char *text, int level) { return parseGPUAllocSegment(text, &prefix, &content, &count, level); }
};

static struct gpuBasicData *basicOf(struct gpuData *gd, const char *who)
{
    if (gd->bdata == NULL && (gd->bdata = (struct gpuBasicData *)calloc(1, sizeof *gd->bdata)) == NULL)
        zo_syslog(LOG_ERR, failedItemMsg_, who, "calloc", "bdata");
    return gd->bdata;
}

// Builds hosts, tasks and GPUs from the first text and fills tab, which the attribute decoders
// need. With a host name the first match is taken, both names having gone through stripDomain_,
// and *hostIndex gets its position. With NULL all hosts are taken and *hostIndex stays as it came.
int decodeGPUAllocString(char *text, struct gpuJobData *job, const char *host, int *hostIndex, hTab *tab)
{
    static const char fn[] = "decodeGPUAllocString";
    if (job == NULL || hostIndex == NULL || tab == NULL)
        return -1;
    if (host != NULL)
        *hostIndex = -1;
    segment hosts;
    if (hosts.split(text, 1) != 0)
        return -1;
    if (job->hData == NULL) {
        job->num_hosts = host != NULL ? 1 : hosts.count;
        if (job->num_hosts > 0 &&
            (job->hData = (struct gpuJobHostData *)calloc((size_t)job->num_hosts, sizeof *job->hData)) == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "hData");
            job->num_hosts = 0;
            return -1;
        }
    }
    std::string wanted;
    if (host != NULL) {
        wanted = host;
        stripDomain_(&wanted[0]);
        wanted.resize(strlen(wanted.c_str()));
    }
    int used = 0;
    for (int i = 0; i < hosts.count; i++) {
        char *name = hosts.prefix[i];
        if (name == NULL)
            return -1;
        if (host != NULL) {
            std::string bare = name;
            stripDomain_(&bare[0]);
            if (strcmp(bare.c_str(), wanted.c_str()) != 0)
                continue;
        }
        if (used >= job->num_hosts)
            return -1;
        segment tasks;
        if (tasks.split(hosts.content[i], 2) != 0)
            return -1;
        // used counts filled entries, i counts hosts in the text. If the wanted host is third, its
        // data goes to hData[0], but *hostIndex and the table keys use 2, as the attribute texts
        // do.
        struct gpuJobHostData *entry = &job->hData[used++];
        if (entry->num_task == 0 && tasks.count > 0) {
            if ((entry->tdata = (struct gpuTaskData *)calloc((size_t)tasks.count, sizeof *entry->tdata)) == NULL) {
                zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "tData");
                return -1;
            }
            entry->num_task = tasks.count;
        }
        if ((entry->hostname = strdup(name)) == NULL)
            return -1;
        if (tasks.count > 0 && tasks.prefix[0] != NULL)
            entry->memrsv = atoi(tasks.prefix[0]);
        // The growth of the table is the number of distinct GPUs on this host: tasks [1:0,1][2:1]
        // add 0 and 1, so ngpus is 2 though three are named.
        int before = HTAB_NUM_ELEMENTS(tab);
        for (int j = 0; j < tasks.count && j < entry->num_task; j++) {
            segment gpus;
            if (gpus.split(tasks.content[j], 3) != 0)
                return -1;
            struct gpuTaskData *task = &entry->tdata[j];
            if (gpus.count > 0) {
                if ((task->gdata = (struct gpuData **)calloc((size_t)gpus.count, sizeof(void *))) == NULL) {
                    zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "gdata");
                    return -1;
                }
                task->ngpus = gpus.count;
                if (gpus.prefix[0] != NULL)
                    task->taskid = atoi(gpus.prefix[0]);
            }
            for (int g = 0; g < gpus.count; g++)
                if ((task->gdata[g] = addGPU2JobAlloc(i, atoi(gpus.content[g]), tab)) == NULL)
                    return -1;
        }
        entry->ngpus = HTAB_NUM_ELEMENTS(tab) - before;
        if (host != NULL) {
            *hostIndex = i;
            break;
        }
    }
    return 0;
}

// The three attribute texts share one shape: value{index[ids]index[ids]...}.
enum attrKind { ATTR_MODEL, ATTR_FACTOR, ATTR_SOCKET };

// Unpacks values, hosts and GPU ids in three splits and writes the value to each GPU found in tab.
// A hostIndex below 0 means all hosts; who is just the name for the log.
static int decodeAttrString(char *text, int hostIndex, hTab *tab, enum attrKind kind, const char *who)
{
    segment values;
    if (values.split(text, 1) != 0)
        return -1;
    for (int v = 0; v < values.count; v++) {
        segment hosts;
        if (hosts.split(values.content[v], 2) != 0)
            return -1;
        const char *value = values.prefix[v];
        char model[GPU_MODEL_NAME_LEN];
        int first = 0, second = 0;
        if (kind == ATTR_MODEL && parseGPUModelName(value, model, &first) != 0)
            return -1;
        if (kind == ATTR_FACTOR && parseGPUFactor(value, &first, &second) != 0)
            return -1;
        for (int h = 0; h < hosts.count; h++) {
            const char *index = hosts.prefix[h] != NULL ? hosts.prefix[h] : "";
            if (hostIndex >= 0 && atoi(index) != hostIndex)
                continue;
            segment gpus;
            if (gpus.split(hosts.content[h], 3) != 0)
                return -1;
            for (int g = 0; g < gpus.count; g++) {
                struct gpuData *gd = getGPUDataFromTab(index, gpus.content[g], tab);
                if (gd == NULL)
                    return -1;
                struct gpuBasicData *bd = basicOf(gd, who);
                if (bd == NULL)
                    return -1;
                if (kind == ATTR_MODEL) {
                    if (bd->model == NULL && (bd->model = strdup(model)) == NULL)
                        return -1;
                    bd->mtotal = first;
                } else if (kind == ATTR_FACTOR) {
                    bd->major_factor = first;
                    bd->minor_factor = second;
                } else if (bd->socketid == NULL && (bd->socketid = strdup(value != NULL ? value : "")) == NULL) {
                    return -1;
                }
            }
            // Leaves only this value's host list. The next value is still searched, because one
            // host can have GPUs of several models.
            if (hostIndex >= 0)
                break;
        }
    }
    return 0;
}

int decodeGPUModelString(char *text, int hostIndex, hTab *tab)
{
    return decodeAttrString(text, hostIndex, tab, ATTR_MODEL, "decodeGPUModelString");
}

int decodeGPUFactorString(char *text, int hostIndex, hTab *tab)
{
    return decodeAttrString(text, hostIndex, tab, ATTR_FACTOR, "decodeGPUFactorString");
}

int decodeGPUSocketString(char *text, int hostIndex, hTab *tab)
{
    return decodeAttrString(text, hostIndex, tab, ATTR_SOCKET, "decodeGPUSocketString");
}

int decodeGPUNVLinkString(char *text, int hostIndex, hTab *tab)
{
    static const char fn[] = "decodeGPUNVLinkString";
    // This text has no value level, so the split starts at level 2, and items such as 0#011 carry
    // the bits behind the id.
    segment hosts;
    if (hosts.split(text, 2) != 0)
        return -1;
    for (int h = 0; h < hosts.count; h++) {
        const char *index = hosts.prefix[h] != NULL ? hosts.prefix[h] : "";
        if (hostIndex >= 0 && atoi(index) != hostIndex)
            continue;
        segment items;
        if (items.split(hosts.content[h], 3) != 0)
            return -1;
        for (int k = 0; k < items.count; k++) {
            int id = 0;
            char *bits = NULL;
            if (parseGPUNvlinkString(items.content[k], &id, &bits) < 0)
                return -1;
            struct gpuData *gd = getGPUDataFromTab(index, std::to_string(id).c_str(), tab);
            int rc = gd == NULL ? -1 : 0;
            struct gpuBasicData *bd = NULL;
            if (rc == 0 && (gd->bdata == NULL || gd->bdata->nvbits.num_seg < 1)) {
                if ((bd = basicOf(gd, fn)) == NULL)
                    rc = -1;
            }
            if (rc == 0 && bd != NULL) {
                int len = (int)strlen(bits);
                // Rounds up to whole 32-bit words: 3 bits need 1 word, 33 need 2. An empty bit
                // text still gets 1, so num_seg is at least 1 and the test above sees the mask as
                // set.
                int words = (len + 31) / 32;
                if (words < 1)
                    words = 1;
                if ((bd->nvbits.mask = (int *)calloc((size_t)words, sizeof(int))) == NULL) {
                    zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "nvbits.mask");
                    rc = -1;
                } else {
                    bd->nvbits.num_seg = words;
                    // Character p goes to bit p % 32 of word p / 32, so "011" sets bits 1 and 2
                    // and the word is 6. The shift is unsigned because bit 31 does not fit a
                    // signed 1.
                    for (int p = 0; p < len; p++)
                        if (bits[p] == '1')
                            bd->nvbits.mask[p / 32] |= (int)(1u << (p % 32));
                    bd->nvbits.ngpus = len;
                }
            }
            free(bits);
            if (rc != 0)
                return -1;
        }
        if (hostIndex >= 0)
            break;
    }
    return 0;
}

// Runs the five decoders in a fixed order: the first fills tab and hostIndex, and the others look
// their GPUs up there. It stops at the first error and clears what job holds; the struct itself
// stays the caller's. Only the first text is required, as a missing one becomes an empty text that
// decodes to nothing.
int parseGPUPersistAllocString(GPUJobPersistAlloc *set, struct gpuJobData *job, const char *host)
{
    static const char fn[] = "parseGPUPersistAllocString";
    if (set == NULL || set[GPU_PERSIST_ALLOC] == NULL || job == NULL)
        return -1;
    if ((logclass & LC_TRACE) != 0 && gpuLogOn_()) {
        zo_syslog(LOG_DEBUG, "%s: Entering ...", fn);
        dumpGPUJobPersistAlloc(set);
    }
    // The decoders cut their text in place: work on copies.
    std::string texts[GPU_PERSIST_TEXTS];
    for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
        texts[i] = set[i] != NULL ? set[i] : "";
    hTab tab;
    h_initTab_(&tab, GPU_WORK_TAB_SIZE);
    int hostIndex = -1;
    int rc = decodeGPUAllocString(&texts[GPU_PERSIST_ALLOC][0], job, host, &hostIndex, &tab);
    if (rc == 0)
        rc = decodeGPUModelString(&texts[GPU_PERSIST_MODELS][0], hostIndex, &tab);
    if (rc == 0)
        rc = decodeGPUFactorString(&texts[GPU_PERSIST_FACTORS][0], hostIndex, &tab);
    if (rc == 0)
        rc = decodeGPUSocketString(&texts[GPU_PERSIST_SOCKETS][0], hostIndex, &tab);
    if (rc == 0)
        rc = decodeGPUNVLinkString(&texts[GPU_PERSIST_NVLINK][0], hostIndex, &tab);
    if (rc != 0)
        freeGPUJobData(job);
    // After a success the gpuData in the table belong to the job's tasks, so the table goes
    // without them.
    h_freeTab_(&tab, HTAB_KEEP_DATA);
    return rc != 0 ? -1 : 0;
}
