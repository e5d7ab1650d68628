// Test double of the topology-tree release: trees in tests are plain
// malloc'd blocks.
#include <stdlib.h>
#include "zo.h"

void xtree_destroy(struct xtree *tree)
{
    free(tree);
}
