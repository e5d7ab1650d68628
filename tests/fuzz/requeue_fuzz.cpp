// Requeue exit-value lists on any text in each of the four settings: the
// check, then the parse of the text and of the list the check kept.
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "zuk.h"

// The submission setting names a refused word on standard error; it goes
// nowhere while a run lasts.
struct quietStderr {
    int saved;
    quietStderr() : saved(dup(2))
    {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~quietStderr()
    {
        dup2(saved, 2);
        close(saved);
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int setting = data[0] % 4;
    std::string text((const char *)data + 1, size - 1);
    text = text.substr(0, strnlen(text.c_str(), text.size()));

    quietStderr quiet;
    char *list = NULL;
    requeueEValuesCheck(&list, text.c_str(), "zuk.queues", "normal", 7, setting);
    for (const char *t : {text.c_str(), (const char *)list}) {
        if (t == NULL)
            continue;
        requeueEStruct *records = NULL;
        int mark = 0;
        int n = requeueEStructParse(&records, t, &mark, setting);
        if (n > 0 && records[n - 1].excludeFlag != REQUEUE_END_TYPE)
            abort();
        free(records);
    }
    free(list);
    return 0;
}
