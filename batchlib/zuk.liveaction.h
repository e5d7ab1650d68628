// Live reconfiguration engine, request side of the edit actions: whether an
// object type takes an action at all, from the checker's action table.
#ifndef ZUK_LIVEACTION_H
#define ZUK_LIVEACTION_H

/* Non-zero when the object type supports the action. */
int LiC_isObjectSupportAction(int objectType, int action);

#endif
