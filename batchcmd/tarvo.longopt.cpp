// Long options with a value, taken out of the argument vector before the
// single-letter parser sees it: "-opt value" and "-optvalue" alike.
#include "tarvo.h"

#include <stdio.h>
#include <string.h>

int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option)
{
    static const char fname[] = "handleMultiCharOpt";

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fname);
    *value = NULL;
    size_t len = strlen(option);
    int i = 1;
    while (i < *argc) {
        if (argv[i] == NULL || strncmp(argv[i], option, len) != 0) {
            i++;
            continue;
        }
        int taken = 1;
        if (argv[i][len] != '\0') {
            *value = argv[i] + len;
        } else {
            if (i + 1 >= *argc || argv[i + 1] == NULL) {
                fprintf(stderr, "%s: option requires an argument -- %s\n", argv[0], option + 1);
                return -1;
            }
            *value = argv[i + 1];
            taken = 2;
        }
        // Later words and the closing NULL move down; the scan stays here.
        memmove(&argv[i], &argv[i + taken], (size_t)(*argc - i - taken + 1) * sizeof(char *));
        *argc -= taken;
    }
    return 0;
}
