// Live reconfiguration engine: the object-and-action support test of the
// edit actions, answered by the request checker's action table.
#include "zuk.liveaction.h"

#include "zuk.h"

int LiC_isObjectSupportAction(int objectType, int action)
{
    return LiC_getObjectActions(objectType, action);
}
