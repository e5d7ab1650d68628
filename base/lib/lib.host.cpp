// Small host helpers of the older host interface: the port in a host-and-
// port text, the text form of an IPv4 socket address, domain cutting and
// the normalised official name under the configured strip domains.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include "zo.h"
#include "lib.host.h"
#include "lib.init.h"

#define SOCKADDR_TEXT_SIZE 24
#define PORT_TEXT_SIZE 512
#define SERVICE_ID_MAX 3

char *unifyOfficialName(const char *name)
{
    char *copy = name != NULL ? strdup(name) : NULL;
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: strdup for hname failed", "unifyOfficialName");
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    normaliseHostName_(copy, stripDomainList_);
    return copy;
}

void stripDomain_(char *name)
{
    if (name != NULL)
        name[strcspn(name, ".")] = '\0';
}

char *sockAdd2Str_(const struct sockaddr_in *addr)
{
    static char text[SOCKADDR_TEXT_SIZE];
    if (addr == NULL)
        return NULL;
    char dotted[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &addr->sin_addr, dotted, sizeof(dotted)) == NULL)
        return NULL;
    snprintf(text, sizeof(text), "%s:%d", dotted, ntohs(addr->sin_port));
    return text;
}

int Getportbyhost_(const char *text, int serviceId)
{
    static char portText[PORT_TEXT_SIZE];
    const char *colon = text != NULL ? strchr(text, ':') : NULL;
    if (colon == NULL)
        return -1;
    mystrncpy(portText, colon + 1, sizeof(portText));
    long port = 0;
    for (const char *p = portText; isdigit((unsigned char)*p) && port < 0x7fffffff / 10; p++)
        port = port * 10 + (*p - '0');
    if (serviceId < 0 || serviceId > SERVICE_ID_MAX) {
        zo_syslog(LOG_ERR, "%s: Invalid service ID %d", "Getportbyhost_()", serviceId);
        return (int)port;
    }
    return (int)port + serviceId;
}
