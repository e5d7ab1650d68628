// Test double of the parameter display's release of a key/value record.
#include <stdlib.h>
#include "zo.h"

void free_PKVPs(struct PKVPs *record)
{
    if (record == NULL)
        return;
    for (int i = 0; i < record->num && record->param; i++) {
        free(record->param[i].key);
        free(record->param[i].value);
        free(record->param[i].value2);
    }
    free(record->name);
    free(record->param);
    record->name = NULL;
    record->param = NULL;
    record->num = 0;
}
