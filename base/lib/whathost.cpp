// The host that serves the file system holding a path: the server part of
// a network mount's source, else the local host. The mounted source comes
// from the process's mount table, since the file-system query does not
// carry it here.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "zo.h"
#include "lib.host.h"

#define MOUNT_HOST_SIZE 256
#define OFFICIAL_NAME_BUF 1025
#define MOUNTINFO_PATH "/proc/self/mountinfo"

// Undoes the octal escapes (\040 for a blank) of a mount-table field.
static void unescapeMountField(char *field)
{
    char *out = field;
    for (char *in = field; *in != '\0'; in++) {
        if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' &&
            in[3] >= '0' && in[3] <= '7') {
            *out++ = (char)((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
            in += 3;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

// The mount of the device, the one mounted last whose point lies on the
// path (mounts over mounts share no device, so the device decides).
static const char *getmntpt_(const char *path, char *mountPoint, size_t size)
{
    static struct statfs fsInfo;
    static char source[4096];
    struct stat st;
    if (path == NULL || stat(path, &st) != 0 || statfs(path, &fsInfo) != 0)
        return NULL;
    char resolved[4096];
    if (realpath(path, resolved) == NULL)
        return NULL;
    FILE *fp = fopen(MOUNTINFO_PATH, "r");
    if (fp == NULL)
        return NULL;
    char *line = NULL;
    size_t cap = 0;
    int found = 0;
    while (getline(&line, &cap, fp) > 0) {
        unsigned major, minor;
        char point[4096], src[4096];
        int consumed = 0;
        if (sscanf(line, "%*d %*d %u:%u %*s %4095s%n", &major, &minor, point, &consumed) != 3)
            continue;
        if (makedev(major, minor) != st.st_dev)
            continue;
        const char *dash = strstr(line + consumed, " - ");
        if (dash == NULL || sscanf(dash + 3, "%*s %4095s", src) != 1)
            continue;
        unescapeMountField(point);
        size_t n = strlen(point);
        if (strcmp(point, "/") != 0 &&
            (strncmp(resolved, point, n) != 0 || (resolved[n] != '\0' && resolved[n] != '/')))
            continue;
        unescapeMountField(src);
        mystrncpy(source, src, sizeof(source));
        if (mountPoint != NULL && size > 0)
            mystrncpy(mountPoint, point, size);
        found = 1;
    }
    free(line);
    fclose(fp);
    return found ? source : NULL;
}

char *zo_getmnthost(const char *path)
{
    static char host[MOUNT_HOST_SIZE];
    struct stat st;
    if (path == NULL || stat(path, &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return NULL;
    char mountPoint[4096];
    const char *source = getmntpt_(path, mountPoint, sizeof(mountPoint));
    if (source == NULL)
        return NULL;
    const char *colon = strchr(source, ':');
    if (colon == NULL)
        return zo_getmyhostname2();
    char server[OFFICIAL_NAME_BUF];
    snprintf(server, sizeof(server), "%.*s", (int)(colon - source), source);
    char official[OFFICIAL_NAME_BUF];
    if (ns_getHostNameByName_(server, official, sizeof(official)) == NULL)
        return NULL;
    snprintf(host, sizeof(host), "%.*s", (int)sizeof(host) - 1, official);
    return host;
}
