// Live-reconfiguration texts from a hostile command line or daemon: the
// first byte picks the object type and the second the action; the rest is
// read as a KEY=value string into the object's key list and every value
// is checked, or, for the last object code, merged as a reply text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int type = data[0] % (LIC_NUM_OBJECT_TYPES + 1);
    int action = data[1] % 8;
    std::string text((const char *)data + 2, size - 2);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    if (type == LIC_NUM_OBJECT_TYPES) {
        LiC_mergeDupMsgs(&text[0]);
        return 0;
    }
    const struct LiC_checkParseEntry *table = LiC_initCheckParseFuncs();
    if (table[type].initKeyList == NULL)
        return 0;
    struct keymap *keys = table[type].initKeyList();
    char msg[LIC_MSG_LEN] = "";
    struct liveConfRequest req;
    memset(&req, 0, sizeof req);
    req.actions = action;
    req.object_type = type;
    req.identity = (char *)"obj";
    req.key_value = &text[0];
    if (LiC_readKeyValueString(keys, text.c_str(), msg) == 0)
        for (int i = 0; keys[i].key != NULL; i++)
            if (keys[i].value != NULL) {
                msg[0] = '\0';
                LiC_checkValue(keys, i, &req, msg);
            }
    LiC_freeKeyList(keys);
    // The whole driver, with its object checks, on a fresh list.
    struct keymap *checked = NULL;
    msg[0] = '\0';
    LiC_parseCheckKeyValues(&req, &checked, 1, msg);
    LiC_freeKeyList(checked);
    LiC_mergeDupMsgs(msg);
    return 0;
}
