// Threads: a POSIX thread per DosCreateThread, known by an identifier from
// a handle table of its own. A thread's record outlives the thread until one
// DosWaitThread has seen it end, so a wait that starts late still succeeds.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>

#include <pthread.h>

#include "handle_table.h"
#include "mutex_sem.h"
#include "os2_export.h"
#include "os2api.h"

namespace {

// Small stacks are a size the original system ran C code in; here the
// runtime and the sanitizers need more, so the requested size is a minimum.
constexpr uint32_t kMinimumStack = 256 * 1024;

struct Thread {
    PFNTHREAD procedure = nullptr;
    uintptr_t parameter = 0;
    std::mutex mutex; // guards ended
    std::condition_variable endedSignal;
    bool ended = false;
};

using Table = os2::HandleTable<Thread>;

Table &Threads() {
    static Table *table = new Table; // never destroyed: threads may end during exit
    return *table;
}

void *Run(void *arg) {
    // The start keeps the record alive for as long as the thread runs.
    std::unique_ptr<std::shared_ptr<Thread>> owned(static_cast<std::shared_ptr<Thread> *>(arg));
    std::shared_ptr<Thread> thread = *owned;
    thread->procedure(thread->parameter);
    // A wait that returns must find the thread's mutexes owner-died, so they
    // are given up here rather than at thread exit, which comes later.
    os2::GiveUpMutexesOfThisThread();
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->ended = true;
    }
    thread->endedSignal.notify_all();
    return nullptr;
}

APIRET ErrorOf(int err) { return err == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_MAX_THRDS_REACHED; }

using StartReference = std::unique_ptr<std::shared_ptr<Thread>>;

// Starts the thread on its record; the start's reference passes to the
// thread, or stays with the caller when no thread starts.
APIRET Start(StartReference &owned, uint32_t stackSize) {
    pthread_attr_t attributes;
    if (int err = pthread_attr_init(&attributes); err != 0)
        return ErrorOf(err);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int err = pthread_attr_setstacksize(&attributes, std::max(stackSize, kMinimumStack));
    pthread_t started;
    if (err == 0)
        err = pthread_create(&started, &attributes, Run, owned.get());
    pthread_attr_destroy(&attributes);
    if (err != 0)
        return err == EINVAL ? APIRET{ERROR_INVALID_PARAMETER} : ErrorOf(err);
    (void)owned.release(); // the thread's now
    return NO_ERROR;
}

} // namespace

extern "C" OS2_EXPORT APIRET DosCreateThread(TID *tid, PFNTHREAD procedure, uintptr_t parameter, uint32_t flags,
                                             uint32_t stackSize) {
    if (tid == nullptr || procedure == nullptr || stackSize == 0 || (flags & ~STACK_COMMITTED) != 0)
        return ERROR_INVALID_PARAMETER;
    // Everything the start needs is allocated before the record is added,
    // and every failure after that removes it: *tid never names a thread
    // that does not run.
    StartReference owned;
    uint32_t id = 0;
    try {
        auto thread = std::make_shared<Thread>();
        thread->procedure = procedure;
        thread->parameter = parameter;
        owned = std::make_unique<std::shared_ptr<Thread>>(thread);
        id = Threads().add(std::move(thread));
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (id == 0)
        return ERROR_MAX_THRDS_REACHED;
    // The identifier is out before the thread runs, so the new thread
    // may read it through the caller's variable.
    *tid = id;
    APIRET rc = Start(owned, stackSize);
    if (rc != NO_ERROR) {
        Threads().remove(id);
        *tid = 0;
    }
    return rc;
}

extern "C" OS2_EXPORT APIRET DosWaitThread(TID *tid, uint32_t option) {
    if (tid == nullptr || (option != DCWW_WAIT && option != DCWW_NOWAIT))
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Thread> thread = Threads().find(*tid);
    if (!thread)
        return ERROR_INVALID_THREADID;
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        if (option == DCWW_NOWAIT && !thread->ended)
            return ERROR_THREAD_NOT_TERMINATED;
        thread->endedSignal.wait(lock, [&] { return thread->ended; });
    }
    Threads().remove(*tid); // every wait of this moment succeeds; later ones find no thread
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosSleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return NO_ERROR;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}
