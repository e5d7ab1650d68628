// Connection table of the remote execution client: per host (by official
// name) the sockets of its connection and the sequence number in progress,
// and the host behind each recorded socket.
#ifndef LIB_CONN_H
#define LIB_CONN_H

#include "zo.h"

#define CONN_LIST_MAX 256

// The record of a host: main socket, second socket, sequence number.
enum { CONN_MAIN_SOCK, CONN_SECOND_SOCK, CONN_SEQNO, CONN_FIELDS };

struct connRow {
    char *host;
    int mainSock;
    int secondSock;
};

extern hTab conn_table;

void initconntbl_(void);
void inithostsock_(void);
int connected_(const char *host, int mainSock, int secondSock, int seqNo);
int delhostbysock_(int socket);
int gethostbysock_(int socket, char *hostOut);
int *_gethostdata_(const char *host);
int _isconnected_(const char *host, int sockets[2]);
int _getcurseqno_(const char *host);
void _setcurseqno_(const char *host, int seqNo);
int getConnectionNum_(const char *host);
int _findmyconnections_(struct connRow **out);

#endif
