// Services of the embedding daemon that the configuration readers call
// through hooks: host-pattern compile and match, host-group refresh and the
// provisioning add-on's checks. An unset hook leaves the built-in behaviour.
#include "zuk.conf.h"

char *(*pt2RegCompFunc)(const char *);
int (*pt2RegExecFunc)(const char *, const char *);
int (*pt2HGUpdFunc)(struct groupInfoEnt *, int);
int (*pt2validateMemsizeRoundupUnitFunc)(const char *, int *);
int (*pt2validateDefaultMemsizeFunc)(const char *, int *);
char *(*pt2getGkConfClusterXmlPathFunc)(void);
int (*pt2isGkConfEnabledFunc)(void);

void setRegCompFunc(char *(*fn)(const char *))
{
    pt2RegCompFunc = fn;
}

void setRegExecFunc(int (*fn)(const char *, const char *))
{
    pt2RegExecFunc = fn;
}

void setHGUpdFunc(int (*fn)(struct groupInfoEnt *, int))
{
    pt2HGUpdFunc = fn;
}

void setGkMemSizeRoundupUnitFunc(int (*fn)(const char *, int *))
{
    pt2validateMemsizeRoundupUnitFunc = fn;
}

void setGkVmJobDefaultMemSizeFunc(int (*fn)(const char *, int *))
{
    pt2validateDefaultMemsizeFunc = fn;
}

void setGkConfClusterXmlPathFunc(char *(*fn)(void))
{
    pt2getGkConfClusterXmlPathFunc = fn;
}

void setGkConfEnabledFunc(int (*fn)(void))
{
    pt2isGkConfEnabledFunc = fn;
}
