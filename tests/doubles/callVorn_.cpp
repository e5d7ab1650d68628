// Test double of one request to the load-information daemon: answers the
// configuration file with double_vornConfText once double_vornFailures
// requests have failed, and records the options of every request.
#include "conf_doubles.h"
#include "lib.vorn.h"

#include <stdlib.h>
#include <string.h>

const char *double_vornConfText = NULL;
int double_vornFailures = 0;
std::vector<int> double_vornOptions;
std::vector<std::string> double_vornFileNames;

int callVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply,
              vornCodec replyCodec, const char *host, int options, ZORHeader *replyHdr)
{
    (void)requestCodec;
    (void)replyCodec;
    (void)host;
    (void)replyHdr;
    double_vornOptions.push_back(options);
    if (reqCode != VORN_GET_CONF)
        return -1;
    double_vornFileNames.push_back(((struct zorConfFile *)request)->confFileName);
    if ((int)double_vornOptions.size() <= double_vornFailures) {
        zoerrno = ZOE_VORN_DOWN;
        return -1;
    }
    struct zorConfFile *conf = (struct zorConfFile *)reply;
    conf->confText = double_vornConfText != NULL ? strdup(double_vornConfText) : NULL;
    conf->textLen = double_vornConfText != NULL ? (int)strlen(double_vornConfText) : 0;
    conf->nStrings = 1;
    conf->strings = (char **)calloc(1, sizeof(char *));
    conf->strings[0] = strdup("extra");
    return 0;
}
