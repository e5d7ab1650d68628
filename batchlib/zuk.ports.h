// Ports of the batch daemons, taken from zukParams or the service table
// and cached for the process, and the query proxies a query may go through.
#ifndef ZUK_PORTS_H
#define ZUK_PORTS_H

#include <stdint.h>

// Master daemon port when ZUK_DEBUG is set and no port is configured.
#define ZUK_DEBUG_KVD_PORT 40000
// Answer of the port look-ups when the table cannot be loaded.
#define ZUK_PORT_LOAD_FAILED 65535
// zo_load options of the proxy selection.
#define ZUK_PROXY_LOAD_OPTIONS 0x820

#define PROXY_USABLE 0
#define PROXY_FAILED (-1)

struct proxyEntry {
    char *host;
    int status;
};

// Ports are in network byte order; 0 means no port.
uint16_t get_kvd_port(void);
uint16_t get_kvd_queryport(void);
uint16_t get_hvd_port(void);
uint16_t get_jwd_port(void);
uint16_t getQwPort(void);
uint16_t get_proxy_port(void);
const char *getQwHost(void);
int isQueryPortEnh(void);

struct proxyEntry **get_proxy_list(int *count);
void clear_proxylist(struct proxyEntry **list, int count);

#endif
