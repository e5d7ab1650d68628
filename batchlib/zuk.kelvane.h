// The analytics service exchange's internal routines, shared with the
// command's own requests.
#ifndef ZUK_KELVANE_H
#define ZUK_KELVANE_H

// readBlockFromKL on the caller's channel variable: a server that closed
// before its reply was complete, or a failed reply that asks to close the
// connection, closes it and stores -1 there.
char *readBlockFromKL_(int *chanp, int *capacity);
// The same, but a failed reply that asks to close leaves the channel open.
char *readKLReply_(int *chanp, int *capacity);
// Writes the whole text to the channel; a peer that has gone makes it fail
// (-1) rather than raise SIGPIPE. 0 on success.
int klWrite_(int chan, const char *text, int len);

#endif
