// Thread, lock and event wrappers. The libraries run in one thread, so
// every operation succeeds at once without touching its handles, no thread
// is ever started and the current thread is always number 0.
#include "zo.h"

int ts_mutex_create(void *) { return 0; }
int ts_mutexRecursive_create(void *) { return 0; }
int ts_mutex_init(void *, void *) { return 0; }
int ts_mutex_lock(void *) { return 0; }
int ts_mutex_unlock(void *) { return 0; }
int ts_mutex_destroy(void *) { return 0; }

int ts_cond_init(void *) { return 0; }
int ts_cond_destroy(void *) { return 0; }
int ts_cond_wait(void *, void *) { return 0; }
int ts_cond_timedwait(void *, void *, const struct timespec *) { return 0; }
int ts_cond_signal(void *) { return 0; }
int ts_cond_broadcast(void *) { return 0; }

int ts_event_create(void *) { return 0; }
int ts_event_destroy(void *) { return 0; }
int ts_event_trigger(void *) { return 0; }
int ts_event_wait(void *) { return 0; }

// The start function never runs: callers must not wait for its work.
int ts_thread_create(void *, void *(*)(void *), void *) { return 0; }
int ts_thread_join(void *, void **) { return 0; }
int ts_thread_detach(void *) { return 0; }
void ts_thread_exit(void *) {}
int ts_thread_atfork(void (*)(void), void (*)(void), void (*)(void)) { return 0; }
int ts_thread_sigmask(int, const sigset_t *, sigset_t *) { return 0; }
void ts_thread_once(void *, void (*)(void)) {}
void ts_block_signals(sigset_t *) {}
int ts_current_thread_id(void) { return 0; }
