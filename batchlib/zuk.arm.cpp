// ARM 4.0 instrumentation: a wrapper over an ARM library opened once per
// process through the shared-object loader, active only when the library
// file passes its owner and mode checks and exports every function; and
// the parent correlator that a submission hands to its job, Base64-encoded
// in ZOR_ARM4_PARENT.
#include "zuk.arm.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <syslog.h>

#include "lib.so.h"

// Reports application and transaction timing through function pointers kept in one process-wide
// record. Each wrapper from armInitialize to armGetCorrelatorLength first asks checkInit, which
// loads the library on the first enabled use and afterwards only reports the outcome. A program
// runs armInitialize, then pairs of armStart and armStop, then armDestroy; the registered and
// started flags let armStart and armStop refuse calls out of turn. The Base64 routines need no
// library: they only turn correlator bytes into text and back, and setARM4Correlator puts that
// text in the environment.
#define ARM4_LIB_DIR "/usr/lib"
#define ARM4_LIB_FILE "libarm4.so"
#define ARM4_PATH_LEN 1024
#define ARM4_TEXT_LEN 1025
#define ARM4_LIB_OWNER "bin"

// loadFailed starts at 1 and only a complete load clears it, so a record that was never loaded, or
// whose load stopped halfway, counts as unusable.
static struct arm4Lib arm4 = {0, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL};

static bool traced(void)
{
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

// Returns 0 once all eight entry points are resolved, else -1. The early returns leave loadFailed
// as it was, which is how checkInit learns of the failure.
int initARM4Lib(struct arm4Lib *lib)
{
    static const char fn[] = "initARM4Lib";
    char path[ARM4_PATH_LEN];
    snprintf(path, sizeof(path), "%s/%s", ARM4_LIB_DIR, ARM4_LIB_FILE);
    if (traced())
        zo_syslog(LOG_DEBUG2, "%s: ARM4: lib path = %s", fn, path);
    // Set before any check can return, so a failed attempt is final for this record and later
    // calls do not repeat the checks and their warnings.
    lib->loadAttempted = 1;

    struct stat st;
    if (stat(path, &st) < 0) {
        if (traced())
            zo_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fn, "stat");
    } else {
        // Root passes on the uid alone; another uid passes only when it maps to the account bin. A
        // uid without a passwd entry is refused.
        if (st.st_uid != 0) {
            struct passwd *pw = getpwuid(st.st_uid);
            if (pw == NULL || strcmp(pw->pw_name, ARM4_LIB_OWNER) != 0) {
                zo_syslog(LOG_WARNING, "%s: ARM4: Library %s must be owned by root", fn, path);
                return -1;
            }
        }
        // One of the two write bits is enough to refuse: mode 0775 fails on the group bit, 0755
        // passes.
        if (st.st_mode & (S_IWGRP | S_IWOTH)) {
            zo_syslog(LOG_WARNING, "%s: ARM4: Library %s must not be writable by group or other", fn, path);
            return -1;
        }
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: ARM4: Loading arm4 library ...", fn);
    lib->handle = soOpen_(path);
    if (lib->handle == NULL) {
        zo_syslog(LOG_ERR, "%s: ARM4: Failed to load ARM4 library %s", fn, path);
        return -1;
    }
    // Each row ties an exported name to the address of the pointer that receives it, so a new
    // entry point needs a row here and a field in struct arm4Lib.
    struct {
        const char *name;
        void **slot;
    } symbols[] = {
        {"arm_register_application", (void **)&lib->registerApplication},
        {"arm_register_transaction", (void **)&lib->registerTransaction},
        {"arm_start_application", (void **)&lib->startApplication},
        {"arm_start_transaction", (void **)&lib->startTransaction},
        {"arm_stop_application", (void **)&lib->stopApplication},
        {"arm_stop_transaction", (void **)&lib->stopTransaction},
        {"arm_destroy_application", (void **)&lib->destroyApplication},
        {"arm_get_correlator_length", (void **)&lib->getCorrelatorLength},
    };
    for (auto &s : symbols) {
        *s.slot = soSym_(lib->handle, s.name);
        if (*s.slot == NULL) {
            zo_syslog(LOG_ERR, "%s: ARM4: Failed to load symbols from ARM4 library", fn);
            for (auto &c : symbols)
                if (c.slot != (void **)&lib->getCorrelatorLength)
                    *c.slot = NULL;
            return -1;
        }
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: ARM4: Successfully loaded ARM4", fn);
    lib->loadFailed = 0;
    return 0;
}

// Returns 1 when the library may be called, else 0. Being switched off is no error and leaves
// zoerrno alone; being switched on with a failed load sets ZOE_INTERNAL.
int checkInit(struct arm4Lib *lib)
{
    if (!lib->enabled)
        return 0;
    if (!lib->loadAttempted)
        initARM4Lib(lib);
    if (!lib->loadFailed)
        return 1;
    zoerrno = ZOE_INTERNAL;
    return 0;
}

int armInitialize(struct arm4App *app, const char *appName, const char *tranName)
{
    static const char fn[] = "armInitialize";
    // The switch is shared by the process: the latest app's setting governs later calls, whatever
    // app they concern. It must be copied before checkInit reads it.
    arm4.enabled = app->enabled;
    if (!checkInit(&arm4))
        return ARM4_INACTIVE;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering ...", fn);
    int rc = arm4.registerApplication(appName, NULL, 0, NULL, &app->appId);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to register application %d", fn, rc);
        app->registered = 0;
        return ARM4_REGISTER_APP_FAILED;
    }
    app->registered = 1;
    rc = arm4.startApplication(&app->appId, app->groupName, app->instanceName, 0, NULL, &app->startHandle);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to start application %d", fn, rc);
        return ARM4_START_APP_FAILED;
    }
    // The transaction type is optional. With a NULL tranName the result is still ARM4_OK and
    // app->tranId keeps its earlier content, which armStart passes on.
    if (tranName != NULL) {
        rc = arm4.registerTransaction(&app->appId, tranName, NULL, 0, app->buffer, &app->tranId);
        if (rc < 0) {
            zo_syslog(LOG_WARNING, "%s: ARM4: Failed to register transaction %d", fn, rc);
            return ARM4_REGISTER_TRAN_FAILED;
        }
    }
    return ARM4_OK;
}

int armStart(struct arm4App *app, struct arm4Tran *tran)
{
    static const char fn[] = "armStart";
    if (!checkInit(&arm4))
        return ARM4_INACTIVE;
    if (!app->registered) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: ARM4: Appliation not registered", fn);
        return ARM4_BAD_STATE;
    }
    if (tran->started) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "%s: ARM4: Transaction already started", fn);
        return ARM4_BAD_STATE;
    }
    // tran->parent goes in as the enclosing correlator and tran->current receives this
    // transaction's own. armStop later hands startHandle back to the library.
    int rc = arm4.startTransaction(app->startHandle, &app->tranId, tran->parent, 0, tran->buffer,
                                   &tran->startHandle, tran->current);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to start ARM transaction, %d", fn, rc);
        return ARM4_START_TRAN_FAILED;
    }
    tran->started = 1;
    return ARM4_OK;
}

int armStop(struct arm4Tran *tran, int status)
{
    static const char fn[] = "armStop";
    if (!checkInit(&arm4))
        return ARM4_INACTIVE;
    if (!tran->started) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "%s: ARM4: Transaction is not started", fn);
        return ARM4_BAD_STATE;
    }
    int rc = arm4.stopTransaction(tran->startHandle, status, 0, NULL);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to stop ARM transaction, %d", fn, rc);
        return ARM4_STOP_TRAN_FAILED;
    }
    // Cleared only on success, so after a failed stop the transaction still counts as running:
    // armStop can be called again, and armStart refuses the record.
    tran->started = 0;
    return ARM4_OK;
}

int armDestroy(struct arm4App *app)
{
    static const char fn[] = "armDestroy";
    if (!checkInit(&arm4))
        return ARM4_INACTIVE;
    int rc = arm4.destroyApplication(&app->appId, 0, NULL);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to destroy ARM application, %d", fn, rc);
        return ARM4_DESTROY_APP_FAILED;
    }
    // From here armStart answers ARM4_BAD_STATE until armInitialize registers the application
    // anew.
    app->registered = 0;
    return ARM4_OK;
}

int armGetCorrelatorLength(const void *correlator, uint16_t *length)
{
    static const char fn[] = "armGetCorrelatorLength";
    if (!checkInit(&arm4))
        return ARM4_INACTIVE;
    int rc = arm4.getCorrelatorLength(correlator, length);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: ARM4: Failed to get correlator length, %d", fn, rc);
        return ARM4_CORRELATOR_LENGTH_FAILED;
    }
    return ARM4_OK;
}

// Encodes all 512 bytes, whatever the correlator's real length: 171 groups of up to three bytes
// give 684 characters. On failure *text is NULL, so there is nothing to free.
int armBase64EncodeCorrelator(const void *correlator, char **text)
{
    static const char fn[] = "armBase64EncodeCorrelator";
    *text = (char *)calloc(1, ARM4_TEXT_LEN);
    if (*text == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return -1;
    }
    // The encoder is offered one byte less than the allocation, so the zeroed last byte remains as
    // a terminator.
    int rc = encodeBase64((const unsigned char *)correlator, ARM4_CORRELATOR_SIZE, *text, ARM4_TEXT_LEN - 1);
    if (rc < 0) {
        zo_syslog(LOG_WARNING, "%s: encodeBase64 failed.", fn);
        free(*text);
        *text = NULL;
        return -1;
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: encodeBase64 %s.", fn, *text);
    return rc;
}

int armBase64DecodeCorrelator(const char *text, void *correlator)
{
    static const char fn[] = "armBase64DecodeCorrelator";
    if (text == NULL || correlator == NULL)
        return -1;
    // Four characters carry at most three bytes, so 684 characters give room for 513, one more
    // than a correlator holds. That is why decoding goes to a scratch block and n is checked
    // before the copy.
    size_t room = strlen(text) * 3 / 4;
    // An empty text gives room 0; asking for one byte avoids calloc(0), which may return NULL and
    // pass for a lack of memory.
    unsigned char *work = (unsigned char *)calloc(1, room > 0 ? room : 1);
    if (work == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return -1;
    }
    int n = decodeBase64(text, work, room);
    if (n <= 0) {
        zo_syslog(LOG_WARNING, "%s: decodeBase64 failed.", fn);
        free(work);
        return -1;
    }
    if (n > ARM4_CORRELATOR_SIZE) {
        zo_syslog(LOG_WARNING, "%s: decodeBase64 error.", fn);
        free(work);
        return -1;
    }
    // Reached only after the checks, so a refused text leaves the caller's correlator untouched. A
    // result of 40 bytes is followed by 472 zero bytes, not by old content.
    memset(correlator, 0, ARM4_CORRELATOR_SIZE);
    memcpy(correlator, work, (size_t)n);
    free(work);
    return n;
}

void setARM4Correlator(struct submit *sub)
{
    if (sub == NULL || sub->armCorrelator == NULL)
        return;
    char *text = NULL;
    // When encoding fails the variable keeps whatever value it had.
    if (armBase64EncodeCorrelator(sub->armCorrelator, &text) < 0)
        return;
    putEnv("ZOR_ARM4_PARENT", text);
    free(text);
}
