// Test helpers over parameter tables: set one row, empty a whole table.
#ifndef TEST_PARAM_ROWS_H
#define TEST_PARAM_ROWS_H

#include <stdlib.h>
#include <string.h>

#include "lib.param.h"

inline void setRow(struct config_param *table, int row, const char *value)
{
    free(table[row].paramValue);
    table[row].paramValue = value != NULL ? strdup(value) : NULL;
}

inline void setRow(int row, const char *value)
{
    setRow(genParams_, row, value);
}

inline void clearTable(struct config_param *table)
{
    for (struct config_param *row = table; row->paramName != NULL; row++) {
        free(row->paramValue);
        row->paramValue = NULL;
    }
}

#endif
