// The HostPartition section: one partition of hosts whose slots the users
// share by fair share, written as KEY = value lines.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.conf.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.xdruser.h"

namespace {

const char hPartFn[] = "do_hPartition";
constexpr size_t PART_NAME_MAX = 59;
constexpr int OPT_KEEP_TILDE = 0x8;

enum { HP_NAME, HP_HOSTS, HP_USER_SHARES, HP_COUNT };

void refused(struct keymap *keys)
{
    zukerrno = ZUKE_CONF_WARNING;
    freekeyval(keys);
}

}  // namespace

void initHostPartInfo(struct hostPartInfoEnt *part)
{
    if (part == NULL)
        return;
    part->partName[0] = '\0';
    part->hostList = NULL;
    part->numUsers = 0;
    part->users = NULL;
    part->hostsText = NULL;
}

int do_hPartition(struct condConf *conf, const char *fname, int *lineNum, int options)
{
    if (conf == NULL)
        return 0;
    struct hostPartInfoEnt part;
    initHostPartInfo(&part);
    struct keymap keys[HP_COUNT + 1] = {
        {"HPART_NAME", NULL, -1}, {"HOSTS", NULL, -1}, {"USER_SHARES", NULL, -1}, {NULL, NULL, -1}};
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", hPartFn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "hostpartition")) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", hPartFn, fname, *lineNum, "hostpartition");
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (strchr(line, '=') == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Vertical format not supported; use horizontal format; section ignored",
                  hPartFn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (readHvalues_conf(keys, line, conf, lineNum, 0, "hostpartition") < 0) {
        zo_syslog(LOG_ERR, "%s: File <%s> in section <HostPartition> ending at line <%d>: Incorrect section; ignored",
                  hPartFn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    const char *name = keys[HP_NAME].value;
    if (name == NULL || name[0] == '\0') {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section HostPartition ending at line %d: Host partition name is not given; ignoring "
                  "section",
                  hPartFn, fname, *lineNum);
        refused(keys);
        return 0;
    }
    const char *bad = strpbrk(name, "[]");
    if (strpbrk(name, " \t") != NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File <%s> in section <HostPartition> ending at line <%d>: Host partition name <%s> has a space; "
                  "ignoring section",
                  hPartFn, fname, *lineNum, name);
    } else if (strcmp(name, "all") == 0 || strcmp(name, "default") == 0 || strcmp(name, "others") == 0) {
        zo_syslog(LOG_ERR,
                  "%s: File <%s> in section <HostPartition> ending at line <%d>: Host partition name <%s> conflicts "
                  "whith reserved word <all/default/others>; ignoring section",
                  hPartFn, fname, *lineNum, name);
    } else if (bad != NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d:  Invalid character <%c> is used in partation name <%s>. Ignoring line.",
                  hPartFn, fname, *lineNum, *bad, name);
    } else if (isHostName(name) || getHGrpData(name) != NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section HostPartition ending at line %d: Host partition name <%s> conflicts with host "
                  "name or other group name; ignoring section",
                  hPartFn, fname, *lineNum, name);
    } else if (strlen(name) > PART_NAME_MAX) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section HostPartition ending at line %d: Host partition name <%s> too long; ignoring "
                  "section",
                  hPartFn, fname, *lineNum, name);
    } else if (getHpartData(name) != NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Host partition name <%s> multiply specified; ignoring line", hPartFn,
                  fname, *lineNum, name);
    } else if (numofhgroups + numofhparts >= MAX_GROUPS) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: Number of host group and host partition  <%d> is equal to or greater than "
                  "MAX_GROUPS <%d>; ignoring host partition <%s>",
                  hPartFn, fname, *lineNum, numofhgroups + numofhparts, MAX_GROUPS, name);
    } else {
        bad = NULL;
        goto named;
    }
    refused(keys);
    return 0;
named:
    snprintf(part.partName, sizeof(part.partName), "%s", name);
    if (keys[HP_HOSTS].value == NULL && (keys[HP_HOSTS].value = strdup("all")) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", hPartFn, "malloc", 4);
        zukerrno = ZUKE_NO_MEM;
        freekeyval(keys);
        return 0;
    }
    char *hostsValue = keys[HP_HOSTS].value;
    std::string asWritten;
    bool written = false;
    if (strchr(hostsValue, '~') != NULL && !(options & OPT_KEEP_TILDE)) {
        zo_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_hPartition: '%s':the string is '%s'", part.partName,
                  hostsValue);
        asWritten = hostsValue;
        written = true;
        char *resolved = NULL;
        int rc = resolveBatchNegHosts(hostsValue, &resolved, 0, &keys[HP_HOSTS].value);
        hostsValue = keys[HP_HOSTS].value;
        if (rc > 0) {
            zo_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_hPartition: '%s':the string is replaced with '%s'",
                      part.partName, resolved);
        } else if (rc == 0) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'", hPartFn,
                      fname, *lineNum, resolved);
            zukerrno = ZUKE_CONF_WARNING;
        } else if (rc == -1) {
            zukerrno = ZUKE_NO_MEM;
            freekeyval(keys);
            return 0;
        } else {
            if (rc == -3)
                zo_syslog(LOG_WARNING, "%s: '%s': '%s' The result is that all the hosts are to be excluded.", hPartFn,
                          part.partName, hostsValue);
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line", hPartFn, fname,
                      *lineNum, part.partName);
            refused(keys);
            return 0;
        }
        free(keys[HP_HOSTS].value);
        keys[HP_HOSTS].value = hostsValue = resolved;
    }
    bool overAll = searchAll(hostsValue) && strchr(hostsValue, '~') == NULL;
    if (overAll && hostparts != NULL && numofhparts > 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section HostPartition ending at line %d: Hosts are repeatedly used; ignoring section",
                  hPartFn, fname, *lineNum);
        refused(keys);
        return 0;
    }
    if (overAll) {
        part.hostList = strdup(hostsValue);
        part.hostsText = strdup("all");
        if (part.hostList == NULL || part.hostsText == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", hPartFn, "malloc", (int)strlen(hostsValue) + 1);
            zukerrno = ZUKE_NO_MEM;
            freeHostPartInfo(&part);
            freekeyval(keys);
            return 0;
        }
    } else {
        part.hostsText = strdup(written ? asWritten.c_str() : hostsValue);
        part.hostList = parseGroups(hostsValue, fname, lineNum, " in section Hostpartition ending", HOST_PART,
                                    options, &part.hostsText);
        if (part.hostList == NULL) {
            if (zukerrno == ZUKE_NO_MEM)
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", hPartFn, "malloc");
            else if (numofhgroups + numofhparts >= MAX_GROUPS)
                zo_syslog(LOG_ERR,
                          "do_hPartition: Number of host group and host partition <%d> is equal to or greater than "
                          "MAX_GROUPS <%d>; ignoring host partition <%s>",
                          numofhgroups + numofhparts, MAX_GROUPS, part.partName);
            freeHostPartInfo(&part);
            freekeyval(keys);
            return 0;
        }
    }
    char *sharesValue = keys[HP_USER_SHARES].value;
    if (sharesValue != NULL) {
        const char *p = sharesValue + strspn(sharesValue, " ");
        if (*p != '[') {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section HostPartition ending at line %d: USER_SHARES syntax not valid. <%s> in "
                      "USER_SHARES has missing or mismatched square brackets; ignoring section",
                      hPartFn, fname, *lineNum, sharesValue);
            freeHostPartInfo(&part);
            refused(keys);
            return 0;
        }
    }
    char **names = NULL;
    int *shares = NULL;
    int count = zuk_parseShares(sharesValue, fname, lineNum, &names, &shares, " in section Hostpartition ending",
                                NULL, options);
    if (count < 0 && zukerrno == ZUKE_NO_MEM) {
        freeHostPartInfo(&part);
        freekeyval(keys);
        return 0;
    }
    if (count <= 0 || part.hostList == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section HostPartition ending at line %d: No valid host and/or user are defined; "
                  "ignoring section",
                  hPartFn, fname, *lineNum);
        freeShares_(names, shares, count);
        freeHostPartInfo(&part);
        refused(keys);
        return 0;
    }
    size_t bytes = (size_t)count * sizeof(struct hostPartUserInfo);
    if ((part.users = (struct hostPartUserInfo *)calloc((size_t)count, sizeof(struct hostPartUserInfo))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", hPartFn, "malloc", (int)bytes);
        zukerrno = ZUKE_NO_MEM;
        freeShares_(names, shares, count);
        freeHostPartInfo(&part);
        freekeyval(keys);
        return 0;
    }
    part.numUsers = count;
    for (int i = 0; i < count; i++) {
        part.users[i].user = names[i];
        part.users[i].hpInt1 = shares[i];
        names[i] = NULL;
    }
    freeShares_(names, shares, count);
    freekeyval(keys);
    if (!addHpart(&part, fname, *lineNum))
        return 0;
    return 1;
}
