// The command's analytics client: per job, the energy it consumed and its
// I/O on the parallel file system, asked of the analytics data service as
// JSON over the plain connection opened at start-up or, for an HTTPS
// server, one libcurl transfer per question with TLS verification on. Any
// failure only leaves the figure out.
#include "tarvo.kelvane.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cjson/cJSON.h>
#include <curl/curl.h>

#include "lib.channel.h"
#include "tarvo.flexiblevalues.h"
#include "tarvo.h"
#include "zuk.kelvane.h"

#define KL_ENERGY_PATH "/vantle/ws/kelvane/api/10.1/tarvo"
#define KL_IO_PATH "/vantle/ws/kelvane/api/10.1/tarvo/io"
#define KL_IO_TYPE "vusk"
#define KL_IO_REQ_MAX 4096
// Plain-mode requests on one connection before it is renewed.
#define KL_RENEW_AFTER 200
#define KL_HTTP_OK 200

static const char httpTemplate[] = "POST %s HTTP/1.1\r\nAccept: */*\r\nHost: %s:%d\r\nUser-Agent: zor tarvo <0.1>\r\n"
                                   "Content-Type: application/json\r\nContent-Length: %d\r\n\r\n%s";

char *kelvaneUrl = NULL;
char *kelvaneIOReq = NULL;
static char kelvaneIOBuf[KL_IO_REQ_MAX];
static int ioRequests = 0;

size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp)
{
    size_t n = size * nmemb;
    struct MemoryStruct *mem = (struct MemoryStruct *)userp;
    char *grown = (char *)realloc(mem->memory, mem->size + n + 1);
    if (grown == NULL) {
        fprintf(stderr, "%s: %s() failed, %m.\n", "WriteMemoryCallback", "realloc ");
        return 0;
    }
    mem->memory = grown;
    memcpy(mem->memory + mem->size, contents, n);
    mem->size += n;
    mem->memory[mem->size] = '\0';
    return n;
}

char *getBlockFromKelvane(int *len, const char *scrollId)
{
    *len = 0;
    if (kelvaneUrl == NULL)
        return NULL;
    const char *body = scrollId != NULL ? inScroll_id(scrollId) : kelvaneReq;
    if (body == NULL)
        return NULL;
    CURL *curl = curl_easy_init();
    if (curl == NULL)
        return NULL;
    struct MemoryStruct reply = {NULL, 0};
    struct curl_slist *headers = curl_slist_append(NULL, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, kelvaneUrl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)strlen(body));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, (void *)&reply);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    CURLcode cc = curl_easy_perform(curl);
    if (cc == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (debugkl)
        fprintf(stderr, "Request:\n%s\n%s\nResponse:\n%s\n", kelvaneUrl, body,
                reply.memory != NULL ? reply.memory : "");
    if (cc != CURLE_OK || status != KL_HTTP_OK || reply.memory == NULL) {
        free(reply.memory);
        return NULL;
    }
    *len = (int)reply.size;
    return reply.memory;
}

// ---- Requests ----------------------------------------------------------------

// The job's id and the local cluster name, the start of both requests;
// NULL when the cluster name cannot be had.
static cJSON *jobsRequest(const char *key, cJSON **job, cJSON **object)
{
    const char *cluster = zo_getclustername();
    if (cluster == NULL)
        return NULL;
    cJSON *root = cJSON_CreateObject();
    *object = cJSON_AddObjectToObject(root, key);
    if (*object == NULL || cJSON_AddStringToObject(*object, "cluster", cluster) == NULL) {
        cJSON_Delete(root);
        return NULL;
    }
    *job = cJSON_CreateObject();
    return root;
}

static int addJobs(cJSON *object, cJSON *job)
{
    cJSON *jobs = cJSON_AddArrayToObject(object, "jobs");
    if (jobs == NULL || job == NULL) {
        cJSON_Delete(job);
        return -1;
    }
    cJSON_AddItemToArray(jobs, job);
    return 0;
}

// The whole plain-mode request in a new heap text.
static char *plainRequest(const char *path, const char *host, int port, const char *body)
{
    int n = snprintf(NULL, 0, httpTemplate, path, host, port, (int)strlen(body), body);
    char *text = n >= 0 ? (char *)malloc((size_t)n + 1) : NULL;
    if (text != NULL)
        snprintf(text, (size_t)n + 1, httpTemplate, path, host, port, (int)strlen(body), body);
    return text;
}

static char *withPath(const char *base, const char *path)
{
    size_t size = strlen(base) + strlen(path) + 1;
    char *url = (char *)malloc(size);
    if (url != NULL)
        snprintf(url, size, "%s%s", base, path);
    return url;
}

// The request's JSON text with the job entry in its "jobs" array (the
// tree is released); NULL when any part of it failed.
static char *printedRequest(cJSON *root, cJSON *object, cJSON *entry, bool ok)
{
    if (!ok) {
        cJSON_Delete(entry);
        entry = NULL;
    }
    char *body = addJobs(object, entry) == 0 ? cJSON_Print(root) : NULL;
    cJSON_Delete(root);
    return body;
}

// An HTTPS request: the body and the base URL with the path become the
// current request (what they held is the caller's); takes the body.
static int httpsRequest(char *body, const char *url, const char *path)
{
    char *fullUrl = withPath(url, path);
    if (fullUrl == NULL) {
        free(body);
        return -1;
    }
    kelvaneReq = body;
    kelvaneUrl = fullUrl;
    return 0;
}

int createJEnergyJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url)
{
    if (job == NULL || job->startTime <= 0)
        return -1;
    cJSON *entry = NULL, *object = NULL;
    cJSON *root = jobsRequest("reqEnergy", &entry, &object);
    if (root == NULL)
        return -1;
    bool ok = entry != NULL && cJSON_AddStringToObject(entry, "job_id", zuk_jobid2str(job->jobId)) != NULL;
    cJSON *hosts = ok ? cJSON_AddArrayToObject(entry, "host_name") : NULL;
    ok = hosts != NULL;
    for (int i = 0; ok && i < job->numExecHosts; i++) {
        const char *h = job->execHosts[i] != NULL ? job->execHosts[i] : "";
        cJSON *name = cJSON_CreateString(std::string(h, strcspn(h, ".@")).c_str());
        ok = name != NULL && cJSON_AddItemToArray(hosts, name);
    }
    ok = ok && cJSON_AddNumberToObject(entry, "start_time", job->startTime) != NULL;
    if (ok && job->endTime != 0)
        ok = cJSON_AddNumberToObject(entry, "end_time", job->endTime) != NULL;
    char *body = printedRequest(root, object, entry, ok);
    if (body == NULL)
        return -1;
    if (url[0] != '\0') {
        char *oldReq = kelvaneReq, *oldUrl = kelvaneUrl;
        if (httpsRequest(body, url, KL_ENERGY_PATH) < 0)
            return -1;
        free(oldReq);
        free(oldUrl);
        return 0;
    }
    char *request = plainRequest(KL_ENERGY_PATH, host, port, body);
    free(body);
    if (request == NULL)
        return -1;
    free(kelvaneReq);
    kelvaneReq = request;
    return 0;
}

int createJIOJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url)
{
    if (job == NULL || job->submitTime <= 0)
        return -1;
    cJSON *entry = NULL, *object = NULL;
    cJSON *root = jobsRequest("reqIO", &entry, &object);
    if (root == NULL)
        return -1;
    const char *type = KL_IO_TYPE;
    cJSON *types = cJSON_CreateStringArray(&type, 1);
    bool ok = types != NULL && cJSON_AddItemToObject(object, "type", types);
    ok = ok && entry != NULL && cJSON_AddStringToObject(entry, "job_id", zuk_jobid2str(job->jobId)) != NULL;
    ok = ok && cJSON_AddNumberToObject(entry, "submit_time_utc", job->submitTime / 60 * 60) != NULL;
    char *body = printedRequest(root, object, entry, ok);
    if (body == NULL)
        return -1;
    // getIOFromKL keeps the energy request and puts it back.
    if (url[0] != '\0')
        return httpsRequest(body, url, KL_IO_PATH);
    int n = snprintf(kelvaneIOBuf, sizeof(kelvaneIOBuf), httpTemplate, KL_IO_PATH, host, port, (int)strlen(body),
                     body);
    free(body);
    // A request that does not fit is not sent cut short.
    if (n < 0 || n >= (int)sizeof(kelvaneIOBuf))
        return -1;
    kelvaneIOReq = kelvaneIOBuf;
    return 0;
}

// ---- Exchanges ------------------------------------------------------------------

// Sends the plain request and reads its reply; closeOnRefusal picks the
// reader that also drops a connection a failed reply asks to close.
static char *plainExchange(const char *request, int closeOnRefusal)
{
    if (kelvaneFd < 0)
        return NULL;
    if (klWrite_(kelvaneFd, request, (int)strlen(request)) < 0) {
        chanClose_(kelvaneFd);
        kelvaneFd = -1;
        return NULL;
    }
    if (debugkl) {
        fprintf(stderr, "%s\n", request);
        fflush(stderr);
    }
    int capacity = 0;
    return closeOnRefusal ? readBlockFromKL_(&kelvaneFd, &capacity) : readKLReply_(&kelvaneFd, &capacity);
}

static char *exchange(const char *request, int closeOnRefusal)
{
    if (kelvaneFd == -2) {
        int len = 0;
        return getBlockFromKelvane(&len, NULL);
    }
    return plainExchange(request, closeOnRefusal);
}

// The "jobs" array of the reply object, or NULL; *root is the parse tree.
static cJSON *replyJobs(const char *body, const char *key, cJSON **root)
{
    *root = body != NULL ? cJSON_Parse(body) : NULL;
    cJSON *jobs = cJSON_GetObjectItem(cJSON_GetObjectItem(*root, key), "jobs");
    return cJSON_IsArray(jobs) ? jobs : NULL;
}

static double numberOf(const cJSON *object, const char *name)
{
    const cJSON *item = cJSON_GetObjectItem(object, name);
    return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

struct jobEnergy *getJEnergyResp(void)
{
    char *body = exchange(kelvaneReq, 0);
    cJSON *root = NULL;
    cJSON *jobs = replyJobs(body, "respEnergy", &root);
    struct jobEnergy *energy = jobs != NULL ? (struct jobEnergy *)calloc(1, sizeof(*energy)) : NULL;
    if (energy != NULL) {
        const cJSON *job;
        cJSON_ArrayForEach(job, jobs) {
            const char *id = cJSON_GetStringValue(cJSON_GetObjectItem(job, "job_id"));
            if (id != NULL)
                snprintf(energy->jobId, sizeof(energy->jobId), "%s", id);
            energy->totalEnergy = numberOf(job, "total_energy");
        }
    }
    cJSON_Delete(root);
    free(body);
    return energy;
}

void freeupVUSKIO(struct jobIO *io)
{
    if (io == NULL)
        return;
    for (int i = 0; i < io->numPools; i++)
        free(io->pools[i].storagePool);
    free(io->pools);
    free(io);
}

// One pool object of the reply into its record; false on a failed copy.
static bool takePool(const cJSON *pool, struct poolIO *p)
{
    static const struct {
        const char *name;
        size_t offset;
    } members[] = {
        {"total_read_bytes", offsetof(struct poolIO, totalReadBytes)},
        {"total_write_bytes", offsetof(struct poolIO, totalWriteBytes)},
        {"last_read_iops", offsetof(struct poolIO, lastReadIops)},
        {"last_write_iops", offsetof(struct poolIO, lastWriteIops)},
        {"last_read_bps", offsetof(struct poolIO, lastReadBps)},
        {"last_write_bps", offsetof(struct poolIO, lastWriteBps)},
        {"last_read_tpo", offsetof(struct poolIO, lastReadTpo)},
        {"last_write_tpo", offsetof(struct poolIO, lastWriteTpo)},
    };
    memset(p, 0, sizeof(*p));
    for (const auto &m : members)
        *(double *)((char *)p + m.offset) = numberOf(pool, m.name);
    const char *name = cJSON_GetStringValue(cJSON_GetObjectItem(pool, "storage_pool"));
    return name == NULL || (p->storagePool = strdup(name)) != NULL;
}

// A job's pool list; NULL when its "vusk" member is anything but an array,
// so that what is counted and what is filled are the same pools.
static const cJSON *poolsOf(const cJSON *job)
{
    const cJSON *pools = cJSON_GetObjectItem(job, "vusk");
    return cJSON_IsArray(pools) ? pools : NULL;
}

struct jobIO *getJIOResp(void)
{
    char *body = exchange(kelvaneIOReq, 1);
    cJSON *root = NULL;
    cJSON *jobs = replyJobs(body, "respIO", &root);
    free(body);
    struct jobIO *io = jobs != NULL ? (struct jobIO *)calloc(1, sizeof(*io)) : NULL;
    int total = 0;
    const cJSON *job;
    cJSON_ArrayForEach(job, jobs) {
        const cJSON *pools = poolsOf(job);
        if (pools != NULL)
            total += cJSON_GetArraySize(pools);
    }
    if (io != NULL && total > 0 && (io->pools = (struct poolIO *)calloc((size_t)total, sizeof(*io->pools))) == NULL) {
        free(io);
        io = NULL;
    }
    cJSON *filled = io != NULL ? jobs : NULL;
    cJSON_ArrayForEach(job, filled) {
        const cJSON *pool;
        cJSON_ArrayForEach(pool, poolsOf(job)) {
            struct poolIO *p = &io->pools[io->numPools];
            bool taken = takePool(pool, p);
            io->numPools++;
            if (!taken) {
                freeupVUSKIO(io);
                cJSON_Delete(root);
                return NULL;
            }
            io->totalReadBytes += p->totalReadBytes;
            io->totalWriteBytes += p->totalWriteBytes;
        }
    }
    cJSON_Delete(root);
    return io;
}

struct jobEnergy *getEnergyFromKL(const struct jobInfoEnt *job, const char *host, int port, const char *url)
{
    if (kelvaneFd == -1)
        return NULL;
    if (createJEnergyJsonReq(job, host, port, url) < 0)
        return NULL;
    return getJEnergyResp();
}

// A fresh plain connection in place of the current one.
static void renewConnection(char *host, int *port, char *url)
{
    if (kelvaneFd >= 0)
        chanClose_(kelvaneFd);
    kelvaneFd = connKL(host, port, url);
    url[0] = '\0';
    ioRequests = 0;
}

struct jobIO *getIOFromKL(const struct jobInfoEnt *job, char *host, int *port, char *url)
{
    if (ioRequests > KL_RENEW_AFTER && url[0] == '\0')
        renewConnection(host, port, url);
    if (kelvaneFd == -1)
        return NULL;
    char *keptReq = kelvaneReq, *keptUrl = kelvaneUrl;
    struct jobIO *io = NULL;
    if (createJIOJsonReq(job, host, *port, url) == 0) {
        io = getJIOResp();
        if (io == NULL && kelvaneFd == -1)
            renewConnection(host, port, url);
    }
    if (url[0] != '\0') {
        if (kelvaneReq != keptReq)
            free(kelvaneReq);
        if (kelvaneUrl != keptUrl)
            free(kelvaneUrl);
        kelvaneReq = keptReq;
        kelvaneUrl = keptUrl;
    }
    ioRequests++;
    return io;
}

// The figures of the record being shown, as the options or the chosen
// columns ask for them; released after the record.
void fetchAnalytics(const struct jobInfoEnt *job, bool energy, bool io)
{
    if (tmpUrl == NULL)
        return;   // no analytics service configured
    if (energy && isExclusive(job) && !(job->status & JST_WAIT))
        jEnergy = getEnergyFromKL(job, kelvaneHost, kelvanePort, tmpUrl);
    if (io && (job->status & (JST_RUN | JST_SSUSP | JST_USUSP)))
        jIO = getIOFromKL(job, kelvaneHost, &kelvanePort, tmpUrl);
}

void releaseAnalytics(void)
{
    free(jEnergy);
    jEnergy = NULL;
    freeupVUSKIO(jIO);
    jIO = NULL;
}
