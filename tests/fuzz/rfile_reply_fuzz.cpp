// What a remote file server writes back on its connection, read as the
// remote file client reads it: a header, then a body of at most 16384
// bytes read whole and decoded as the reply to an open (a descriptor), a
// stat (the file's status) or a mount-host question (a path), or the data
// of a read of at most the bytes asked. Replies follow each other until
// the stream ends; nothing may be read outside a message.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "lib.rdwr.h"
#include "lib.xdr.h"

namespace {

const int REPLY_BODY_LEN = 16384;
const int HEADER_BUF = 24;
const int PATH_LEN = 4096;

int readWhole(int fd, char *buf, int len)
{
    return b_read_fix(fd, buf, len);
}

// One reply of the kind; false once the stream is out of step or ended.
bool reply(int sock, int kind)
{
    char head[HEADER_BUF];
    XDR xdrs;
    xdrmem_create(&xdrs, head, sizeof head, XDR_DECODE);
    ZORHeader hdr;
    int cc = readDecodeHdr_(sock, head, readWhole, &xdrs, &hdr);
    xdr_destroy(&xdrs);
    if (cc < 0)
        return false;
    if (kind == 3) {
        // A read of 512 bytes: a longer answer ends the connection.
        char data[512];
        if (hdr.opcode < 0)
            return true;
        if (hdr.length > sizeof data)
            return false;
        return hdr.length == 0 || b_read_fix(sock, data, (int)hdr.length) == (int)hdr.length;
    }
    if (hdr.length > (uint32_t)REPLY_BODY_LEN)
        return false;
    std::vector<char> body(REPLY_BODY_LEN);
    int len = (int)hdr.length;
    if (len > 0 && b_read_fix(sock, body.data(), len) != len)
        return false;
    if (hdr.opcode < 0)
        return true;
    xdrmem_create(&xdrs, body.data(), (u_int)len, XDR_DECODE);
    bool ok;
    if (kind == 0) {
        int fd = 0;
        ok = xdr_int(&xdrs, &fd);
    } else if (kind == 1) {
        struct stat st;
        memset(&st, 0, sizeof st);
        ok = xdr_stat(&xdrs, &st, &hdr);
    } else {
        // The path lands in the caller's buffer of the given size.
        std::vector<char> path(PATH_LEN);
        struct stringLen sl = {path.data(), PATH_LEN};
        ok = xdr_stringLen(&xdrs, &sl, &hdr);
    }
    xdr_destroy(&xdrs);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 60000)
        return 0;
    fuzz::Input in{data, size};
    uint8_t kinds = in.take();
    int sock = fuzz::streamOf(in);
    if (sock < 0)
        return 0;
    for (int i = 0; i < 64 && reply(sock, (kinds >> (2 * (i % 4))) & 3); i++)
        ;
    close(sock);
    return 0;
}
