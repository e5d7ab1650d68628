// The JSON answers of the analytics data service and the desktop service,
// as any server may send them: the first byte picks the question (a job's
// energy, its parallel file system I/O) or the desktop command's reply;
// the rest is the whole HTTP reply on the plain connection, or the desktop
// reply's body. What is parsed is released as the command releases it.
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "lib.channel.h"
#include "reply_channel.h"
#include "tarvo.desktop.h"
#include "tarvo.kelvane.h"
#include "zuk.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    signal(SIGPIPE, SIG_IGN);
    if (chanInit_() < 0)
        abort();
    // The desktop reply is printed; the fuzzer's own output stays readable.
    if (freopen("/dev/null", "w", stdout) == NULL)
        abort();
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A socket pair holds well over this much without a reader.
    if (size > 65536)
        return 0;
    fuzz::Input in{data, size};
    int which = in.take() % 3;
    if (which == 2) {
        std::string reply((const char *)in.data, in.size);
        printReply(reply.c_str());
        return 0;
    }
    // The request is what the service answers; its text is not read here.
    static char request[] = "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    kelvaneReq = request;
    kelvaneIOReq = request;
    int peer = -1;
    kelvaneFd = fuzz::replyChannel(in.data, in.size, &peer);
    if (kelvaneFd < 0)
        return 0;
    if (which == 0)
        free(getJEnergyResp());
    else
        freeupVUSKIO(getJIOResp());
    if (kelvaneFd >= 0)
        chanClose_(kelvaneFd);
    kelvaneFd = -1;
    close(peer);
    return 0;
}
