// Printers of the texts the transport shows while it waits for the master
// batch daemon; each text can be replaced or silenced in zukParams.
#ifndef ZUK_ERR_H
#define ZUK_ERR_H

void printKvdBusyMsg(void);
void printKvdDownMsg(void);
void printKvdConnectFailMsg(void);
void printKvdRetryMsg(void);

#endif
