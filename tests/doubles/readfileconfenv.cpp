// Test double of the configuration environment's one-file reader: KEY=VALUE
// lines (value optionally in double quotes) stored into matching rows.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zo.h"

// Reads a file of KEY=VALUE lines and stores each value in the rows of either table whose
// paramName equals the key. Either table may be null, otherwise a null paramName must end it. When
// a key is repeated, the later line wins.
int readfileconfenv(struct config_param *table1, struct config_param *table2, const char *path,
                    const char *skipPrefix)
{
    FILE *fp = path ? fopen(path, "r") : NULL;
    if (fp == NULL) {
        zoerrno = ZOE_NO_CONFFILE;
        return -1;
    }
    char line[4096];
    while (fgets(line, sizeof(line), fp)) {
        line[strcspn(line, "\r\n")] = '\0';
        char *eq = strchr(line, '=');
        if (line[0] == '#' || eq == NULL)
            continue;
        *eq = '\0';
        char *value = eq + 1;
        size_t n = strlen(value);
        // The length test keeps a lone quote from passing as both the opening and the closing one.
        if (n >= 2 && value[0] == '"' && value[n - 1] == '"') {
            value[n - 1] = '\0';
            value++;
        }
        if (skipPrefix && strncmp(line, skipPrefix, strlen(skipPrefix)) == 0)
            continue;
        struct config_param *tables[] = {table1, table2};
        for (struct config_param *t : tables)
            for (; t && t->paramName; t++)
                if (strcmp(t->paramName, line) == 0) {
                    // The old value is freed, so rows must start with null or heap-allocated text.
                    free(t->paramValue);
                    t->paramValue = strdup(value);
                }
    }
    fclose(fp);
    return 0;
}
