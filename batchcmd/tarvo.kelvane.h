// The analytics client: which figures the configuration asks for, the
// connection opened at start-up, and the per-job energy and parallel file
// system I/O asked of the analytics data service.
#ifndef TARVO_KELVANE_H
#define TARVO_KELVANE_H

#include <stddef.h>

#include "zuk.h"

extern unsigned int queryKLFor;
#define KL_ENERGY 0x4
#define KL_VUSKIO 0x8
#define KL_ALL 0xffffffffu
extern char kelvaneHost[1025];
extern int kelvanePort;
extern char *tmpUrl;

// The HTTPS URL of the current request, and the plain I/O request text.
extern char *kelvaneUrl;
extern char *kelvaneIOReq;
// A reply collected by libcurl: NUL-terminated, its length in size.
struct MemoryStruct {
    char *memory;
    size_t size;
};
size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp);
// One HTTPS transfer of kelvaneReq to kelvaneUrl: the 200 reply's body
// (the caller frees it) and its length, else NULL and 0.
char *getBlockFromKelvane(int *len, const char *scrollId);
int createJEnergyJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url);
struct jobEnergy *getJEnergyResp(void);
struct jobEnergy *getEnergyFromKL(const struct jobInfoEnt *job, const char *host, int port, const char *url);
int createJIOJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url);
struct jobIO *getJIOResp(void);
// The I/O figures; renews the plain connection after 200 requests and
// after a reply that closed it (host, port and url may be refilled).
struct jobIO *getIOFromKL(const struct jobInfoEnt *job, char *host, int *port, char *url);
void freeupVUSKIO(struct jobIO *io);
// jEnergy and jIO of the record about to be shown, and their release.
void fetchAnalytics(const struct jobInfoEnt *job, bool energy, bool io);
void releaseAnalytics(void);

#endif
