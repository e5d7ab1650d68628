// Test double of the command-key reader: plain key=value lines of
// dir/zor.conf fill the rows of the caller's table.
#include <stdlib.h>
#include <string.h>
#include <string>
#include "zo.h"

int zo_readconfenv(struct config_param *table, const char *dir)
{
    std::string path = std::string(dir != NULL ? dir : "/etc") + "/zor.conf";
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == NULL)
        return -1;
    char line[4096];
    while (fgets(line, sizeof(line), fp) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        char *eq = strchr(line, '=');
        if (eq == NULL)
            continue;
        *eq = '\0';
        for (struct config_param *row = table; row->paramName != NULL; row++) {
            if (strcmp(row->paramName, line) == 0) {
                free(row->paramValue);
                row->paramValue = strdup(eq + 1);
            }
        }
    }
    fclose(fp);
    return 0;
}
