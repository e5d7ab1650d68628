// Forking beside the test peers' threads. A child inherits every lock as it
// stood at the fork, and the sanitizers' allocator in this toolchain does
// not take its locks around fork: a child forked while a peer thread is
// inside malloc blocks forever on its first allocation of that size. The
// peers count their threads that are awake (from start until joined, except
// around their blocking waits); forkQuiet closes a gate that holds waking
// threads back, waits until none is awake and forks with the gate closed.
#ifndef PEERS_QUIET_H
#define PEERS_QUIET_H

#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace peers {

struct PeerGate {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    int awake;
    bool forking;
};

inline PeerGate peerGate = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, false};

// A peer thread leaves a blocking wait, or is about to be created: it
// waits while a fork is under way.
inline void peerAwake()
{
    pthread_mutex_lock(&peerGate.mutex);
    while (peerGate.forking)
        pthread_cond_wait(&peerGate.changed, &peerGate.mutex);
    peerGate.awake++;
    pthread_mutex_unlock(&peerGate.mutex);
}

// A peer thread enters a blocking wait, or has been joined.
inline void peerAsleep()
{
    pthread_mutex_lock(&peerGate.mutex);
    peerGate.awake--;
    pthread_cond_broadcast(&peerGate.changed);
    pthread_mutex_unlock(&peerGate.mutex);
}

// Marks the calling peer thread asleep for the life of the object (around
// a blocking wait).
struct PeerAsleep {
    PeerAsleep() { peerAsleep(); }
    ~PeerAsleep() { peerAwake(); }
    PeerAsleep(const PeerAsleep &) = delete;
    PeerAsleep &operator=(const PeerAsleep &) = delete;
};

// Waits (up to 10 s, for a peer blocked where it is not counted asleep)
// until no peer thread is awake, then forks. The child has no peer threads
// and starts with a fresh gate.
inline pid_t forkQuiet()
{
    pthread_mutex_lock(&peerGate.mutex);
    peerGate.forking = true;
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 10;
    while (peerGate.awake > 0)
        if (pthread_cond_timedwait(&peerGate.changed, &peerGate.mutex, &deadline) == ETIMEDOUT)
            break;
    pid_t pid = fork();
    if (pid == 0) {
        peerGate = PeerGate{PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, false};
        return 0;
    }
    peerGate.forking = false;
    pthread_cond_broadcast(&peerGate.changed);
    pthread_mutex_unlock(&peerGate.mutex);
    return pid;
}

} // namespace peers

#endif
