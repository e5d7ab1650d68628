// Long options taken out of the argument vector before the single-letter
// parser sees it: one value ("-opt value" and "-optvalue" alike), a list
// of values up to the next option word, or a value that may be left out.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"

// Takes count words out at position at; later words and the closing NULL
// move down.
static void takeWords(int *argc, char **argv, int at, int count)
{
    memmove(&argv[at], &argv[at + count], (size_t)(*argc - at - count + 1) * sizeof(char *));
    *argc -= count;
}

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
        // The scan stays here: the next word has moved down.
        takeWords(argc, argv, i, taken);
    }
    return 0;
}

static void freeValues(char **values)
{
    for (int i = 0; values != NULL && values[i] != NULL; i++)
        free(values[i]);
    free(values);
}

int handleMultiSectOpt(int *argc, char **argv, char ***values, const char *option)
{
    static const char fname[] = "handleMultiSectOpt";

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fname);
    *values = NULL;
    size_t len = strlen(option);
    int at = 1;
    while (at < *argc && (argv[at] == NULL || strncmp(argv[at], option, len) != 0))
        at++;
    if (at >= *argc)
        return 0;
    // Room for every following word and the closing NULL.
    char **list = (char **)calloc((size_t)(*argc - at + 1), sizeof(char *));
    if (list == NULL) {
        fprintf(stderr, "%s: %s() failed, %m.\n", fname, "calloc");
        return -1;
    }
    int n = 0;
    auto keep = [&](const char *word) {
        if ((list[n] = putstr_(word)) == NULL) {
            fprintf(stderr, "%s: %s() failed, %m.\n", fname, "putstr_");
            freeValues(list);
            return false;
        }
        n++;
        return true;
    };
    if (argv[at][len] != '\0' && !keep(argv[at] + len))
        return -1;
    int next = at + 1;
    for (; next < *argc && argv[next] != NULL && argv[next][0] != '-'; next++)
        if (!keep(argv[next]))
            return -1;
    if (n == 0) {
        fprintf(stderr, "%s: option requires an argument -- %s\n", argv[0], option);
        freeValues(list);
        return -1;
    }
    takeWords(argc, argv, at, next - at);
    *values = list;
    return 0;
}

int handleMultiCharOptWithOptionalArg(int *argc, char **argv, char **value, const char *option)
{
    static const char fname[] = "handleMultiCharOptWithOptionalArg";

    if (option == NULL)
        return -1;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fname);
    *value = NULL;
    int result = 0;
    for (int i = 1; i < *argc; i++) {
        if (argv[i] == NULL || strcmp(argv[i], option) != 0)
            continue;
        if (i + 1 < *argc && argv[i + 1] != NULL) {
            if (handleMultiCharOpt(argc, argv, value, option) == 0)
                result = 1;
        } else {
            result = handleMultiCharOptWithoutArg(argc, argv, option);
        }
    }
    return result;
}
