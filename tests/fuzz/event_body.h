// Shared by the fuzz targets of the event record readers: the line made of
// a type and a version picked by the first two control bytes and the rest
// of the input, up to a line end, as the body, and the round a line that
// reads goes through.
#ifndef FUZZ_EVENT_BODY_H
#define FUZZ_EVENT_BODY_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.h"

namespace fuzz {

// False for a body not worth a run: host expansions up to the library's
// bound are legal but slow.
inline bool eventLineOf(Input in, const char *const *types, size_t numTypes, const char *const *versions,
                        size_t numVersions, std::string *line)
{
    const char *type = types[in.take() % numTypes];
    const char *ver = versions[in.take() % numVersions];
    // A line of a file ends at its line end.
    std::string body((const char *)in.data, in.size);
    body = body.substr(0, body.find_first_of(std::string("\0\n", 2)));
    for (size_t at = body.find('*'); at != std::string::npos; at = body.find('*', at + 1)) {
        size_t start = at;
        while (start > 0 && body[start - 1] >= '0' && body[start - 1] <= '9')
            start--;
        if (at - start > 3)
            return false;
    }
    *line = std::string("\"") + type + "\" \"" + ver + "\" 1000 " + body;
    return true;
}

template <size_t T, size_t V>
bool eventLine(Input in, const char *const (&types)[T], const char *const (&versions)[V], std::string *line)
{
    return eventLineOf(in, types, T, versions, V, line);
}

// Reads the line; a record that reads is written back, copied and the copy
// released. The record is left to the caller to release.
inline int readWriteCopy(std::string &line, eventRec *rec)
{
    int rc = zuk_readeventrecord(line.data(), rec);
    if (rc != 0)
        return rc;
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    zuk_puteventrec(fp, rec);
    fclose(fp);
    free(buf);
    eventRec copy{};
    cpEventRecord(&copy, rec);
    freeLogRec(&copy);
    return 0;
}

}  // namespace fuzz

#endif
