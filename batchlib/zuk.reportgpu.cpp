// GPU parts of the long report: the allocation table of -gpu, one row per
// GPU of every task on every execution host with its NVLink connections,
// and the per-host GPU usage block of a finished job, with the energy of
// each GPU added into the caller's sum.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.outbuf.h"

// Prints GPU data in two independent forms. One breaks the packed usage text of a host into
// indented lines and adds its energy figures to a sum that the caller owns and has to start at
// zero. The other walks the hosts, tasks and GPUs of the allocation record and prints a row for
// each GPU, working out the link column anew from all the host's tasks. That link text lives in a
// static buffer, so it has to be used before the next call.
static const size_t GPU_LINE_SIZE = 256;
static const size_t ENERGY_PREFIX = 17;  // "Energy Consumed: "

// Empty pieces are dropped: "0,,1," gives "0" and "1", and an empty text gives nothing.
static std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> pieces;
    size_t from = 0;
    // The last piece sets from to size + 1, which ends the loop; find accepts a start equal to the
    // size.
    while (from <= text.size()) {
        size_t to = text.find(at, from);
        if (to == std::string::npos)
            to = text.size();
        if (to > from)
            pieces.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return pieces;
}

// One line of the block, cut to the line buffer like every other.
static void prtGpuLine(const std::string &indent, const std::string &text, const char *sep, const char *end)
{
    char buf[GPU_LINE_SIZE];
    snprintf(buf, sizeof(buf), "%s%s%s%s", indent.c_str(), text.c_str(), sep, end);
    prtLine(buf);
}

// Formatted output nests metrics four blanks deeper than their GPU; unformatted output has no
// indent and ends each piece with "; ". A missing argument prints nothing and leaves the sum
// alone.
void prtGPUInfo(const char *indent, const char *value, double *energy)
{
    if (indent == NULL || value == NULL || energy == NULL)
        return;
    bool formatted = !unFormatSig;
    std::string first = formatted ? std::string(indent) + "    " : "";
    std::string second = formatted ? first + "    " : "";
    const char *sep = formatted ? "" : ";";
    const char *end = formatted ? "\n" : " ";

    // A dash anywhere marks the whole value as having no figures, and the text before it is read
    // as a comma list of ids: "0,1-" prints two GPUs with five unknown metrics each. The energy
    // sum is not touched.
    const char *dash = strchr(value, '-');
    if (dash != NULL) {
        static const char *const unknown[] = {
            "Total Execution Time: -", "Energy Consumed: -", "SM Utilization (%): -",
            "Memory Utilization (%): -", "Max GPU Memory Used: -",
        };
        for (const std::string &id : split(std::string(value, (size_t)(dash - value)), ',')) {
            prtGpuLine(first, "GPU ID: " + id, sep, end);
            for (const char *metric : unknown)
                prtGpuLine(second, metric, sep, end);
            if (formatted)
                prtLine("\n");
        }
        return;
    }
    // Entries are split at ';', the heading ends at '#', and metrics are split at '!'. From
    // "A#Energy Consumed: 12.5!B" come the heading A and two metric lines, and 12.5 is added to
    // the sum.
    for (const std::string &entry : split(value, ';')) {
        size_t mark = entry.find('#');
        // Without a '#' mark is npos, and substr then takes the whole entry.
        prtGpuLine(first, entry.substr(0, mark), sep, end);
        if (mark != std::string::npos) {
            for (const std::string &metric : split(entry.substr(mark + 1), '!')) {
                prtGpuLine(second, metric, sep, end);
                // The length test makes sure there is text after the prefix. atof stops at the
                // first character that is not part of the number, so a unit behind it does no
                // harm.
                if (metric.compare(0, 6, "Energy") == 0 && metric.size() > ENERGY_PREFIX)
                    *energy += atof(metric.c_str() + ENERGY_PREFIX);
            }
        }
        if (formatted)
            prtLine("\n");
    }
    if (formatted)
        prtLine("\n");
}

// ---- Allocation table ------------------------------------------------------

static const size_t NVLINK_SIZE = 512;
// Eight characters and the terminator; the table shows at most seven of them.
static const size_t MEM_CELL = 9;
static const size_t FACTOR_CELL = 7;
static const size_t ROW_SIZE = 512;
static const int MEGABYTES = 2;
static const int BITS_PER_WORD = 32;

// True only when the whole chain down to the mask exists and both counts are positive, so callers
// may read nvbits afterwards. A NULL gpu is allowed.
static bool hasNvlinkSet(const struct gpuData *gpu)
{
    return gpu != NULL && gpu->bdata != NULL && gpu->bdata->nvbits.ngpus > 0 && gpu->bdata->nvbits.num_seg > 0 &&
           gpu->bdata->nvbits.mask != NULL;
}

// Whether the GPU's own NVLink set names the other GPU; a GPU without a set
// of its own is linked to none.
static bool linkedTo(const struct gpuData *gpu, int otherId)
{
    // Negative ids are turned away here because they would give a negative index or shift below.
    if (!hasNvlinkSet(gpu) || otherId < 0)
        return false;
    const struct nvlinkBits *bits = &gpu->bdata->nvbits;
    // Id 37 is bit 5 of word 1; an id beyond the last word counts as not linked.
    int word = otherId / BITS_PER_WORD;
    if (word >= bits->num_seg)
        return false;
    return ((unsigned)bits->mask[word] >> (otherId % BITS_PER_WORD)) & 1u;
}

// Gives one mark for each distinct GPU with a link set among the host's tasks: '-' for the GPU
// itself, 'Y' for linked and 'N' for not, as in "-/Y/N". The order is that of the hash table's
// iteration, not of the ids. If no GPU has a set, the text stays "-".
char *genNvlinkStr(struct gpuData *gpu, struct gpuJobHostData *host)
{
    static char buf[NVLINK_SIZE];
    snprintf(buf, sizeof(buf), "-");
    if (gpu == NULL || host == NULL)
        return buf;

    hTab linked;
    h_initTab_(&linked, 2 * (host->ngpus > 0 ? host->ngpus : 1));
    for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
        const struct gpuTaskData *task = &host->tdata[t];
        for (int g = 0; task->gdata != NULL && g < task->ngpus; g++) {
            struct gpuData *other = task->gdata[g];
            if (!hasNvlinkSet(other))
                continue;
            char key[16];
            // Keyed by id, so a GPU shared by several tasks is counted once, with the first record
            // seen.
            snprintf(key, sizeof(key), "%d", other->id);
            int isNew = 0;
            hEnt *ent = h_addEnt_(&linked, key, &isNew);
            if (ent != NULL && isNew)
                ent->data = other;
        }
    }
    if (HTAB_NUM_ELEMENTS(&linked) > 0) {
        size_t pos = 0;
        hTabIter iter;
        // The limit leaves room for a slash, a mark and the terminator: the last pass may start at
        // 509 and fills up to 511.
        for (hEnt *ent = h_firstEnt_(&linked, &iter); ent != NULL && pos + 2 < sizeof(buf);
             ent = h_nextEnt_(&iter)) {
            const struct gpuData *other = (const struct gpuData *)ent->data;
            if (pos > 0)
                buf[pos++] = '/';
            buf[pos++] = other->id == gpu->id ? '-' : linkedTo(gpu, other->id) ? 'Y' : 'N';
        }
        buf[pos] = '\0';
    }
    // The entries point at the job's own GPU records, so only the table itself is released.
    h_freeTab_(&linked, HTAB_KEEP_DATA);
    return buf;
}

// A memory figure in the display unit (megabytes without one).
static void memCell(char (&cell)[MEM_CELL], int amount)
{
    int from = unifiedUnit == 0 || unifiedUnit == -1 ? MEGABYTES : unifiedUnit;
    float value = 0;
    int unit = 0;
    adjScaledInt2Float(amount, from, &value, &unit);
    char text[32];
    snprintf(text, sizeof(text), "%g%c", value, ZOR_UNIT_C[unit]);
    // The precision cuts the text to the eight characters that the cell holds.
    snprintf(cell, sizeof(cell), "%.*s", (int)sizeof(cell) - 1, text);
}

static const char *taskValue(const struct gpuTaskData *task, const char *key)
{
    for (int k = 0; task->kvs != NULL && k < task->numkvs; k++)
        if (task->kvs[k].key != NULL && strcmp(task->kvs[k].key, key) == 0)
            return task->kvs[k].val;
    return NULL;
}

static void prtGpuRow(struct gpuJobHostData *host, const struct gpuTaskData *task, struct gpuData *gpu,
                      bool firstRow)
{
    char mrsv[MEM_CELL];
    // A reservation set on the task takes the place of the host's figure and is shown as it was
    // sent, without scaling.
    const char *ownRsv = taskValue(task, "GPU_MEM_RSV");
    if (ownRsv != NULL)
        snprintf(mrsv, sizeof(mrsv), "%s", ownRsv);
    else
        memCell(mrsv, host->memrsv);

    // A GPU the master sent without basic data shows placeholders.
    struct gpuBasicData blank;
    // Zeroed fields make the row show zero memory and a factor of 0.0; only the two texts need a
    // dash.
    memset(&blank, 0, sizeof(blank));
    blank.model = (char *)"-";
    blank.socketid = (char *)"-";
    const struct gpuBasicData *b = gpu->bdata != NULL ? gpu->bdata : &blank;

    char mtotal[MEM_CELL];
    memCell(mtotal, b->mtotal);
    char factor[FACTOR_CELL];
    snprintf(factor, sizeof(factor), "%d.%d", b->major_factor, b->minor_factor);

    char row[ROW_SIZE];
    // Each text has a precision equal to its width, so a long one is cut and the columns hold.
    // Links of 16 GPUs take 31 characters and fit in the 32.
    snprintf(row, sizeof(row), " %-16.16s %-4d %-3d %-12.12s %-7.7s %-6.6s %-7.7s %-6.6s %-32.32s",
             firstRow && host->hostname != NULL ? host->hostname : " ", task->taskid, gpu->id,
             b->model != NULL ? b->model : "-", mtotal, factor, mrsv, b->socketid != NULL ? b->socketid : "-",
             genNvlinkStr(gpu, host));
    outPrintf_(stdoutBuffer_, "%s\n", row);
}

struct gpuColumn {
    int width;
    const char *title;
};

// The widths repeat those of the row format in prtGpuRow and have to change with them.
static const struct gpuColumn GPU_COLUMNS[] = {
    {16, "HOST"}, {4, "TASK"}, {3, "ID"}, {12, "MODEL"}, {7, "MTOTAL"},
    {6, "FACTOR"}, {7, "MRSV"}, {6, "SOCKET"}, {32, "NVLINK"},
};

void prtGpuAllocation(struct jobInfoEnt *job, int mode)
{
    if (job == NULL)
        return;
    const struct gpuJobData *alloc = job->ext.gpuAlloc;
    if (alloc == NULL || alloc->num_hosts < 1 || alloc->hData == NULL)
        return;
    prtLine(mode == 1 ? "\n GPU_ALLOCATION:\n" : "\nGPU_ALLOCATION:\n");
    // Stands for the blank that opens each row, so the titles line up with the cells.
    outPrintf_(stdoutBuffer_, " ");
    for (const struct gpuColumn &c : GPU_COLUMNS)
        prtWord(c.width, c.title, 0);
    outPrintf_(stdoutBuffer_, "\n");
    for (int h = 0; h < alloc->num_hosts; h++) {
        struct gpuJobHostData *host = &alloc->hData[h];
        // Set again for each host, so its name appears once, on its first printed row.
        bool firstRow = true;
        for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
            const struct gpuTaskData *task = &host->tdata[t];
            for (int g = 0; task->gdata != NULL && g < task->ngpus; g++) {
                // A missing GPU is passed over before firstRow is cleared, so the host name moves
                // to the next row that is printed.
                if (task->gdata[g] == NULL)
                    continue;
                prtGpuRow(host, task, task->gdata[g], firstRow);
                firstRow = false;
            }
        }
    }
}
