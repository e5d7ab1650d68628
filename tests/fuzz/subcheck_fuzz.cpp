// Option value parsers on any text: the -f transfer request, one line
// of the modify file for transfers, the -b/-t times and the notification
// list. The first byte picks the parser; the record they fill is released
// after each input so that nothing is kept between runs.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "zuk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t which = data[0];
    std::string text((const char *)data + 1, size - 1);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    char buf[ZUK_SUB_MSG_LEN];
    char *msg = buf;
    time_t t = 0;

    switch (which % 5) {
    case 0:
        // Several transfer requests in a row, split at newlines.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            parseXF(&rec, text.substr(start, end - start).c_str(), &msg);
            start = end + 1;
        }
        break;
    case 1: {
        processXFReq("ZUK_SUB_OTHER_FILES", std::to_string(which % 7).c_str(), &rec);
        size_t eq = text.find('=');
        std::string name = eq == std::string::npos ? text : text.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
        // A count line asks for that many entries at once: big counts only
        // measure the allocator.
        if (name != "ZUK_SUB_OTHER_FILES" || value.size() < 6)
            processXFReq(name.c_str(), value.c_str(), &rec);
        compactXFReq(&rec);
        break;
    }
    case 2:
        gettimeforTodayNew(text.c_str(), &t);
        gettimefortoday(text.c_str(), &t);
        break;
    case 3:
        free(checkNotificationStatus(text.c_str()));
        break;
    case 4: {
        char **groups = NULL;
        int count = 0;
        processUserGroups(text.c_str(), &groups, &count);
        addExcept(&rec, text.c_str(), &msg);
        free(rec.exceptList);
        rec.exceptList = NULL;
        break;
    }
    }
    processXFReq("ZUK_SUB_OTHER_FILES", "SUB_RESET", &rec);
    return 0;
}
