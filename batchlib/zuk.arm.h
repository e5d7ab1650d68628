// ARM 4.0 instrumentation: a thin wrapper over a library loaded at run time,
// and the parent correlator handed to a job through its environment.
#ifndef ZUK_ARM_H
#define ZUK_ARM_H

#include <stdint.h>

#include "zuk.h"

// Declares the records and calls by which a program reports its work to the ARM library. arm4Lib
// holds the load state and entry points, arm4App the ids and handle of an application, and
// arm4Tran one transaction, which armStart opens under the application's handle. The size below
// fixes both correlator arrays in arm4Tran and the number of bytes the Base64 routines read and
// write.
enum { ARM4_CORRELATOR_SIZE = 512 };

// Results of the wrappers. Failures are positive, so test against ARM4_OK and not for a negative
// value; initARM4Lib and the Base64 routines use -1 instead.
enum {
    ARM4_OK = 0,
    ARM4_INACTIVE = 1,
    ARM4_BAD_STATE = 2,
    ARM4_REGISTER_APP_FAILED = 3,
    ARM4_START_APP_FAILED = 4,
    ARM4_REGISTER_TRAN_FAILED = 5,
    ARM4_START_TRAN_FAILED = 6,
    ARM4_STOP_TRAN_FAILED = 7,
    ARM4_DESTROY_APP_FAILED = 8,
    ARM4_CORRELATOR_LENGTH_FAILED = 9,
};

// The wrappers take a negative value as failure; zero and positive values pass as success.
typedef int32_t arm4_error_t;
typedef int64_t arm4_handle_t;
struct arm4_id {
    unsigned char bytes[16];
};

// These signatures must match the library's own: the pointers are filled by name from untyped
// addresses, so the compiler cannot catch a mismatch.
typedef arm4_error_t (*arm4_register_application_fn)(const char *name, const struct arm4_id *inputId,
                                                     int32_t flags, const void *buffer, struct arm4_id *appId);
typedef arm4_error_t (*arm4_register_transaction_fn)(const struct arm4_id *appId, const char *name,
                                                     const struct arm4_id *inputId, int32_t flags,
                                                     const void *buffer, struct arm4_id *tranId);
typedef arm4_error_t (*arm4_start_application_fn)(const struct arm4_id *appId, const char *group,
                                                  const char *instance, int32_t flags, const void *buffer,
                                                  arm4_handle_t *handle);
typedef arm4_error_t (*arm4_start_transaction_fn)(arm4_handle_t appHandle, const struct arm4_id *tranId,
                                                  const void *parent, int32_t flags, const void *buffer,
                                                  arm4_handle_t *tranHandle, void *current);
typedef arm4_error_t (*arm4_stop_application_fn)(arm4_handle_t appHandle, int32_t flags, const void *buffer);
typedef arm4_error_t (*arm4_stop_transaction_fn)(arm4_handle_t tranHandle, int32_t status, int32_t flags,
                                                 const void *buffer);
typedef arm4_error_t (*arm4_destroy_application_fn)(const struct arm4_id *appId, int32_t flags,
                                                    const void *buffer);
typedef arm4_error_t (*arm4_get_correlator_length_fn)(const void *correlator, uint16_t *length);

struct arm4Lib {
    // Copied from the arm4App given to armInitialize; while it is 0, checkInit does not load the
    // library.
    int enabled;
    int loadAttempted;
    int loadFailed;
    void *handle;
    arm4_register_application_fn registerApplication;
    arm4_register_transaction_fn registerTransaction;
    arm4_start_application_fn startApplication;
    arm4_start_transaction_fn startTransaction;
    arm4_stop_application_fn stopApplication;
    arm4_stop_transaction_fn stopTransaction;
    arm4_destroy_application_fn destroyApplication;
    arm4_get_correlator_length_fn getCorrelatorLength;
};

struct arm4App {
    arm4_handle_t startHandle;
    struct arm4_id appId;
    struct arm4_id tranId;
    char *groupName;
    char *instanceName;
    unsigned char buffer[8];
    // Set by armInitialize once registration succeeds and cleared by armDestroy; armStart refuses
    // to run without it.
    int registered;
    int enabled;
};

// Zero the record before its first use: armStart refuses one whose started flag is set, and it
// hands parent and buffer to the library as they stand.
struct arm4Tran {
    arm4_handle_t startHandle;
    unsigned char buffer[8];
    unsigned char current[ARM4_CORRELATOR_SIZE];
    unsigned char parent[ARM4_CORRELATOR_SIZE];
    int started;
};

int armInitialize(struct arm4App *app, const char *appName, const char *tranName);
int armStart(struct arm4App *app, struct arm4Tran *tran);
int armStop(struct arm4Tran *tran, int status);
int armDestroy(struct arm4App *app);
int armGetCorrelatorLength(const void *correlator, uint16_t *length);
int checkInit(struct arm4Lib *lib);
int initARM4Lib(struct arm4Lib *lib);
// The text's length plus one (685), the caller frees *text; -1.
int armBase64EncodeCorrelator(const void *correlator, char **text);
// Bytes decoded into the zeroed 512-byte correlator, or -1.
int armBase64DecodeCorrelator(const char *text, void *correlator);
// ZOR_ARM4_PARENT from the record's correlator, when it has one.
void setARM4Correlator(struct submit *sub);

#endif
