// AFS token lists: the buffer-size estimate and the release of a list.
// Obtaining tokens from the local AFS client and installing them belong
// to the submission and remote-execution code.
#include <stdlib.h>

#include "lib.xdr.h"

int xdrsize_afsTokens(const struct afsTokens *list)
{
    if (list == NULL)
        return 0;
    int size = 16 * list->ntokens;
    for (int i = 0; list->tokens != NULL && i < list->ntokens; i++)
        size += list->tokens[i].blobLen + list->tokens[i].extraLen;
    return size;
}

void freeAFSTokens_(struct afsTokens *list)
{
    for (int i = 0; list->tokens != NULL && i < list->ntokens; i++) {
        free(list->tokens[i].blob);
        free(list->tokens[i].extra);
    }
    free(list->tokens);
    list->tokens = NULL;
    list->ntokens = 0;
}
