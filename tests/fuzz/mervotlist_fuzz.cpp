// Method lists on any text: the syntax check and the built list agree on
// the result, and a built list is walked and released.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"
#include "zuk.mervot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    int check = parseMervotNameAndArgs(text.c_str(), NULL);
    listHeader *list = NULL;
    int built = parseMervotNameAndArgs(text.c_str(), &list);
    if (check != built)
        abort();
    if (built == 0 && list != NULL) {
        for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw) {
            struct mervotNode *n = (struct mervotNode *)e;
            if (n->name == NULL || (n->args == NULL) != (n->argText == NULL))
                abort();
        }
        freeMervotList(list);
    } else if (list != NULL) {
        abort();
    }
    return 0;
}
