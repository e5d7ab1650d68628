// What live reconfiguration asks of the readers' state: user groups, host
// groups and host partitions by name, a user group added, a host of the
// cluster summary added, a user-group or host-partition record replaced,
// and a caller's UserConf kept in step with the reader's. A replacing
// record's texts are taken over; they are kept in a list of their own and
// released once, when the next read starts.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib.conf.h"
#include "lib.host.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

// Records handed to the update hooks; their texts live in the working
// tables until the next read, which releases them here.
std::vector<struct groupInfoEnt> takenGroups;
std::vector<struct hostPartInfoEnt> takenParts;

}  // namespace

void releaseTakenUserGroups(void)
{
    for (struct groupInfoEnt &g : takenGroups)
        freeGroupInfo(&g);
    takenGroups.clear();
}

void releaseTakenHostParts(void)
{
    for (struct hostPartInfoEnt &p : takenParts)
        freeHostPartInfo(&p);
    takenParts.clear();
}

struct groupInfoEnt *getUgrpInfoEnt(const char *name)
{
    if (name == NULL || uConf == NULL)
        return NULL;
    for (int i = uConf->numUgroups - 1; i >= 0; i--)
        if (uConf->ugroups[i].group != NULL && strcmp(uConf->ugroups[i].group, name) == 0)
            return &uConf->ugroups[i];
    return NULL;
}

struct groupInfoEnt *LiC_getUgrpData4GroupInfoEntry(const char *name)
{
    struct groupInfoEnt *grp = getUgrpInfoEnt(name);
    return grp != NULL && (grp->options & GRP_REMOVED) ? NULL : grp;
}

struct groupInfoEnt *LiC_getHgrpData4GroupInfoEntry(const char *name)
{
    if (name == NULL || hConf == NULL)
        return NULL;
    for (int i = 0; i < hConf->numHgroups; i++)
        if (hConf->hgroups[i].group != NULL && strcmp(hConf->hgroups[i].group, name) == 0)
            return &hConf->hgroups[i];
    return NULL;
}

struct hostPartInfoEnt *LiC_getHPData4HPInfoEntry(const char *name)
{
    if (name == NULL || hConf == NULL)
        return NULL;
    for (int i = 0; i < hConf->numHparts; i++)
        if (strcmp(hConf->hparts[i].partName, name) == 0)
            return &hConf->hparts[i];
    return NULL;
}

struct groupInfoEnt *LiC_addGroupInfoEnt(const char *name)
{
    static const char fn[] = "LiC_addGroupInfoEnt";
    if (name == NULL || uConf == NULL)
        return NULL;
    struct groupInfoEnt *grp = getUgrpInfoEnt(name);
    if (grp != NULL) {
        grp->options &= ~GRP_REMOVED;
        return grp;
    }
    if (addGroup(usergroups, name, &numofugroups, 0) == NULL && zukerrno == ZUKE_NO_MEM)
        return NULL;
    if (numofugroups <= 0 || usergroups[numofugroups - 1] == NULL)
        return NULL;
    size_t size = sizeof(struct groupInfoEnt) * (size_t)(uConf->numUgroups + 1);
    struct groupInfoEnt *grown = (struct groupInfoEnt *)realloc(uConf->ugroups, size);
    if (grown == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)size);
        return NULL;
    }
    uConf->ugroups = grown;
    struct groupInfoEnt *last = &grown[uConf->numUgroups];
    initGroupInfo(last);
    // the copy shares the working record's texts, as every copy the reader makes
    *last = *usergroups[numofugroups - 1];
    uConf->numUgroups++;
    return last;
}

int LiC_updateUsergroups(struct groupInfoEnt *grp)
{
    if (grp == NULL || grp->group == NULL)
        return 0;
    for (int i = 0; i < numofugroups; i++) {
        if (usergroups[i] != NULL && usergroups[i]->group != NULL && strcmp(usergroups[i]->group, grp->group) == 0) {
            // the texts it held stay with UserConf's copy of the group
            *usergroups[i] = *grp;
            takenGroups.push_back(*grp);
            break;
        }
    }
    return 0;
}

int LiC_updateHostparts(struct hostPartInfoEnt *part)
{
    if (part == NULL)
        return 0;
    for (int i = 0; i < numofhparts; i++) {
        if (strcmp(hostparts[i].partName, part->partName) == 0) {
            hostparts[i] = *part;
            takenParts.push_back(*part);
            break;
        }
    }
    return 0;
}

int LiC_updateNewHost(const char *name)
{
    static const char fn[] = "LiC_updateNewHost";
    if (name == NULL)
        return 0;
    struct batchHostInfo host;
    initHostInfo(&host);
    assignHostDefaultValue(&host, 0);
    char *official = generateHostOfficialName(name);
    if (official == NULL) {
        if (logclassArray != NULL && logclassArray[LC2_LIVECONF] == '1')
            zo_syslog(LOG_DEBUG, "%s: Cannot get canonical host name for host <%s>.", fn, name);
        freeHostInfo(&host);
        return 0;
    }
    struct hostInfo *listed = NULL;
    for (int i = 0; cConf != NULL && cConf->hosts != NULL && i < cConf->numHosts && listed == NULL; i++)
        if (equalHost_(cConf->hosts[i].hostName, official))
            listed = &cConf->hosts[i];
    free(official);
    if (listed == NULL) {
        freeHostInfo(&host);
        return 0;
    }
    free(host.host);
    host.host = strdup(listed->hostName);
    int before = numofhosts;
    int added = host.host != NULL ? addHost(&host, listed, 0) : 0;
    freeHostInfo(&host);
    if (!added || numofhosts == before || hConf == NULL)
        return 1;
    size_t size = sizeof(struct batchHostInfo) * (size_t)numofhosts;
    struct batchHostInfo *grown = (struct batchHostInfo *)realloc(hConf->hosts, size);
    if (grown == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)size);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    hConf->hosts = grown;
    // like every copy the reader makes, it shares the working record's texts
    hConf->hosts[numofhosts - 1] = *hosts[numofhosts - 1];
    hConf->numHosts = numofhosts;
    return 0;
}

void syncUpUConf(struct UserConf **place)
{
    if (place == NULL || *place == uConf)
        return;
    if (*place != NULL) {
        freeUConf(*place, 1);
        free(*place);
    }
    *place = uConf;
}

void freeUserConf1(struct UserConf **place)
{
    if (place == NULL || *place == uConf)
        return;
    free(*place);
    *place = NULL;
}
