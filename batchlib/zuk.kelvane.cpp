// The analytics data service as the batch library sees it at start-up: which
// figures the site switched on, and a plain TCP connection to the first
// reachable server of the configured list (an HTTPS entry too, to prove it
// is reachable).
#include "zuk.h"

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "lib.misc.h"
#include "lib.words.h"
#include "zuk.conn.h"

#define KL_HOST_LEN 1025
#define KL_TEXT_LEN 4096
#define KL_CONNECT_TIMEOUT 10

int kelvaneFd = -1;

int queryKLcmdValid(const char *word)
{
    const char *setting = zukParams[ZP_ZOR_QUERY_KL_FUNCTIONS].paramValue;
    if (setting == NULL || word == NULL)
        return 0;
    char *copy = putstr_(setting);
    if (copy == NULL)
        return 0;
    int found = 0;
    char *cursor = copy;
    for (char *w; !found && (w = getNextWord_(&cursor)) != NULL;)
        found = strcasecmp(w, word) == 0;
    free(copy);
    return found;
}

struct kelvaneServer {
    std::string host;
    int port;
    std::string text;
};

// The usable entries of the server list, in the order written: host:port,
// optionally after "https://"; words without a colon or with a host of more
// than 1024 characters are skipped.
static std::vector<kelvaneServer> readKelvaneConf(const char *setting)
{
    std::vector<kelvaneServer> servers;
    char *copy = putstr_(setting);
    if (copy == NULL)
        return servers;
    char *cursor = copy;
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        const char *https = strstr(w, "https://");
        const char *host = https != NULL ? https + strlen("https://") : w;
        const char *colon = strchr(host, ':');
        if (colon == NULL || colon - host > KL_HOST_LEN - 1)
            continue;
        servers.push_back({std::string(host, (size_t)(colon - host)), atoi(colon + 1),
                           std::string(https != NULL ? https : w)});
    }
    free(copy);
    return servers;
}

int connKL(char *host, int *port, char *url)
{
    const char *setting = zukParams[ZP_ZOR_QUERY_KL_SERVERS].paramValue;
    if (setting == NULL)
        return -1;
    for (const kelvaneServer &s : readKelvaneConf(setting)) {
        snprintf(host, KL_HOST_LEN, "%s", s.host.c_str());
        snprintf(url, KL_TEXT_LEN, "%s", s.text.c_str());
        *port = s.port;
        // The transport takes the port in network byte order.
        int chan = serv_connect(s.host.c_str(), htons((uint16_t)s.port), KL_CONNECT_TIMEOUT, 0);
        if (chan >= 0)
            return chan;
    }
    return -1;
}
