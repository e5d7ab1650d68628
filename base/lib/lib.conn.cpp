// Connection table: remote hosts by official name, each with the main and
// second socket of its connection and the current sequence number, plus a
// newest-first list from socket to host for replies and failures.
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.conn.h"
#include "lib.host.h"
#include "lib.table.h"

#define HOST_NAME_BUF 1025

hTab conn_table;

struct hostSock {
    int socket;
    char *host;             // the key of the host's table entry
    struct hostSock *next;
};

static struct hostSock *hostSockList = NULL;
static struct connRow connlist[CONN_LIST_MAX];
static char *connnamelist[CONN_LIST_MAX + 1];

void initconntbl_(void)
{
    h_initTab_(&conn_table, 0);
}

void inithostsock_(void)
{
    hostSockList = NULL;
}

static int hostIndex_(const char *host, int socket)
{
    struct hostSock *node = (struct hostSock *)malloc(sizeof(*node));
    if (node == NULL) {
        zo_syslog(LOG_ERR, "hostIndex_ : malloc HostSock failed");
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    node->socket = socket;
    node->host = (char *)host;
    node->next = hostSockList;
    hostSockList = node;
    return 0;
}

int connected_(const char *host, int mainSock, int secondSock, int seqNo)
{
    if (!h_tabReady_(&conn_table))
        initconntbl_();
    int isNew = 0;
    hEnt *e = h_addEnt_(&conn_table, host, &isNew);
    if (e == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int *rec = (int *)e->data;
    if (rec == NULL) {
        rec = (int *)malloc(sizeof(int) * CONN_FIELDS);
        if (rec == NULL) {
            h_rmEnt_(&conn_table, e);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        rec[CONN_MAIN_SOCK] = rec[CONN_SECOND_SOCK] = rec[CONN_SEQNO] = -1;
        e->data = rec;
    }
    if (mainSock >= 0) {
        rec[CONN_MAIN_SOCK] = mainSock;
        if (hostIndex_(e->key, mainSock) < 0)
            return -1;
    }
    if (secondSock >= 0)
        rec[CONN_SECOND_SOCK] = secondSock;
    if (seqNo >= 0)
        rec[CONN_SEQNO] = seqNo;
    return 0;
}

// Unlinks and frees the newest node that matches; false when none does.
static bool dropNode(int socket, const char *host)
{
    for (struct hostSock **pp = &hostSockList; *pp != NULL; pp = &(*pp)->next) {
        struct hostSock *n = *pp;
        if ((host == NULL && n->socket == socket) || (host != NULL && n->host == host)) {
            *pp = n->next;
            free(n);
            return true;
        }
    }
    return false;
}

int delhostbysock_(int socket)
{
    return dropNode(socket, NULL) ? 0 : -1;
}

int gethostbysock_(int socket, char *hostOut)
{
    if (hostOut == NULL)
        return -1;
    for (struct hostSock *n = hostSockList; n != NULL; n = n->next) {
        if (n->socket == socket && n->host != NULL) {
            mystrncpy(hostOut, n->host, HOST_NAME_BUF);
            return 0;
        }
    }
    strcpy(hostOut, "ZOR_HOST_NULL");
    return -1;
}

static hEnt *findHost(const char *host)
{
    char official[HOST_NAME_BUF];
    if (host == NULL || ns_getHostNameByName_(host, official, sizeof(official)) == NULL)
        return NULL;
    return h_getEnt_(&conn_table, official);
}

int *_gethostdata_(const char *host)
{
    hEnt *e = findHost(host);
    return e != NULL ? (int *)e->data : NULL;
}

int _isconnected_(const char *host, int sockets[2])
{
    int *rec = _gethostdata_(host);
    if (rec == NULL)
        return 0;
    sockets[0] = rec[CONN_MAIN_SOCK];
    sockets[1] = rec[CONN_SECOND_SOCK];
    return 1;
}

int _getcurseqno_(const char *host)
{
    int *rec = _gethostdata_(host);
    return rec != NULL ? rec[CONN_SEQNO] : -1;
}

void _setcurseqno_(const char *host, int seqNo)
{
    int *rec = _gethostdata_(host);
    if (rec != NULL)
        rec[CONN_SEQNO] = seqNo;
}

int zo_isconnected(const char *host)
{
    return _gethostdata_(host) != NULL ? 1 : 0;
}

int getConnectionNum_(const char *host)
{
    hEnt *e = findHost(host);
    if (e == NULL || e->data == NULL)
        return -1;
    int *rec = (int *)e->data;
    int sock = rec[CONN_MAIN_SOCK];
    dropNode(sock, NULL);
    // Nodes of sockets the host had before point at the name freed below.
    while (dropNode(-1, e->key))
        ;
    h_delEnt_(&conn_table, e);
    return sock;
}

int _findmyconnections_(struct connRow **out)
{
    int n = 0;
    if (h_tabReady_(&conn_table)) {
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&conn_table, &iter); e != NULL && n < CONN_LIST_MAX; e = h_nextEnt_(&iter)) {
            const int *rec = (const int *)e->data;
            connlist[n].host = e->key;
            connlist[n].mainSock = rec != NULL ? rec[CONN_MAIN_SOCK] : -1;
            connlist[n].secondSock = rec != NULL ? rec[CONN_SECOND_SOCK] : -1;
            n++;
        }
    }
    if (n > 0)
        *out = connlist;
    return n;
}

char **zo_findmyconnections(void)
{
    int n = 0;
    if (h_tabReady_(&conn_table)) {
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&conn_table, &iter); e != NULL && n < CONN_LIST_MAX; e = h_nextEnt_(&iter))
            connnamelist[n++] = e->key;
    }
    connnamelist[n] = NULL;
    return connnamelist;
}
