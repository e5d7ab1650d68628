// Batch signal helpers shared with the queue configuration reader.
#ifndef ZUK_EXITSIG_H
#define ZUK_EXITSIG_H

// The value of a host or batch signal name; 0x7fffffff when unknown.
int sigNameToValue_(const char *name);
// The signal to send for a batch signal, given a queue's configured action
// text (or NULL).
int getDefSigValue_(int sig, const char *action);
// Whether a queue's signal-action array (indexed by negated batch signal)
// terminates on the WINDOW, USER, LOAD or PREEMPT suspension.
int terminateWhen_(const int *sigActs, const char *keyword);

#endif
