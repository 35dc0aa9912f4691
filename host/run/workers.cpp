#include "workers.h"

#include <system_error>

#include "retry_delays.h"
#include "thread_memory.h"
#include "translation.h"

class WorkerSet::Worker {
  public:
    Worker(WorkerSet &set, std::size_t index) : set_(set), index_(index), name_(set.instances_.firstView(index).name) {}

    bool start() {
        try {
            thread_ = std::thread(&Worker::run, this);
        } catch (const std::system_error &) {
            markEnded();
            return false;
        }
        return true;
    }
    void ask() { poke([this] { asked_ = true; }); }
    void refresh() { poke([this] { refresh_ = true; }); }
    void stop() { poke([this] { stopping_ = true; }); }
    bool ended() const { return ended_; } // under the set's end lock
    const std::string &name() const { return name_; }
    std::thread &thread() { return thread_; }

  private:
    template <typename Change> void poke(Change change) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        wanted_.notify_one();
    }

    // What the next call is; false when the worker is to end. *marked:
    // a refresh was asked for since the last call (shown at once); *pending:
    // one is still put off by the least gap after this call.
    bool next(bool *recreate, bool *marked, bool *pending);
    void run();
    void markEnded() {
        {
            std::lock_guard<std::mutex> lock(set_.ends_.mutex);
            ended_ = true;
            ++set_.ends_.count;
        }
        set_.ends_.changed.notify_all();
    }

    WorkerSet &set_;
    const std::size_t index_;
    const std::string name_;
    std::thread thread_;
    bool ended_ = false; // guarded by the set's end lock

    std::mutex mutex_; // guards what follows
    std::condition_variable wanted_;
    bool asked_ = true; // the first Update comes at once
    bool refresh_ = false;
    bool stopping_ = false;
    std::optional<Clock::time_point> retryAt_;
    bool refreshDue_ = false; // retryAt_ also holds a refresh that came too soon
    std::optional<Clock::time_point> lastRecreate_;
};

bool WorkerSet::Worker::next(bool *recreate, bool *marked, bool *pending) {
    const auto gap = set_.settings_.second * kLeastRecreateGap.count();
    std::unique_lock<std::mutex> lock(mutex_);
    *marked = false;
    for (;;) {
        if (stopping_)
            return false;
        Clock::time_point now = Clock::now();
        if (refresh_ || (retryAt_ && now >= *retryAt_)) {
            *marked = *marked || refresh_;
            refreshDue_ = refreshDue_ || refresh_;
            refresh_ = false;
            if (lastRecreate_ && now < *lastRecreate_ + gap) {
                retryAt_ = *lastRecreate_ + gap; // too soon after the last one: then
                if (*marked) {
                    *recreate = false;
                    *pending = true;
                    return true; // the mark first, the refresh when the gap allows
                }
            } else {
                retryAt_.reset();
                refreshDue_ = false;
                lastRecreate_ = now;
                asked_ = false;
                *recreate = true;
                *pending = false;
                return true;
            }
        }
        if (asked_) {
            asked_ = false;
            *recreate = false;
            *pending = refreshDue_;
            return true;
        }
        if (retryAt_)
            wanted_.wait_until(lock, *retryAt_);
        else
            wanted_.wait(lock);
    }
}

void WorkerSet::Worker::run() {
    InstanceSet &instances = set_.instances_;
    const WorkerSettings &settings = set_.settings_;
    InstanceView view = instances.firstView(index_);
    unsigned failures = 0; // in a row
    bool recreate = false;
    bool marked = false;
    bool pending = false;
    while (next(&recreate, &marked, &pending)) {
        if (marked && !view.refreshing) { // the click is seen at once
            view.refreshing = true;
            set_.board_.publish(index_, view);
        }
        if (marked && !recreate)
            continue; // put off by the least gap: next() brings it then
        view.refreshing = pending; // the mark stays until the refresh itself ran
        UpdateOutcome outcome;
        std::string refusal;
        if (settings.kept != nullptr)
            settings.kept->enter(index_, recreate);
        if (recreate && !instances.recreate(index_, &refusal)) {
            view.error = refusal;
            outcome = UpdateOutcome::Failure;
        } else {
            outcome = instances.update(index_, settings.cancel, settings.prefs, &view);
        }
        if (outcome != UpdateOutcome::Nothing)
            set_.board_.publish(index_, view);
        if (outcome == UpdateOutcome::Data && settings.kept != nullptr)
            settings.kept->save(index_, view);
        if (outcome == UpdateOutcome::Failure && settings.kept != nullptr)
            settings.kept->failed(index_);
        set_.board_.answered(index_);
        if (outcome == UpdateOutcome::Cancelled || settings.once)
            break;
        ReleaseUnusedStack(); // the wait until the next call needs little of it
        TrimFreedHeap();
        if (outcome == UpdateOutcome::Failure) {
            auto delay = RandomRetryDelay(failures++, settings.second);
            std::lock_guard<std::mutex> lock(mutex_);
            retryAt_ = Clock::now() + delay;
        } else if (outcome == UpdateOutcome::Data) {
            failures = 0; // back to the module's own schedule
            std::lock_guard<std::mutex> lock(mutex_);
            if (!refreshDue_) // a refresh asked for is kept, whatever the module's own schedule brought
                retryAt_.reset();
        }
    }
    markEnded();
}

WorkerSet::WorkerSet(InstanceSet &instances, ViewBoard &board, const WorkerSettings &settings)
    : instances_(instances), board_(board), settings_(settings) {}

WorkerSet::~WorkerSet() { stop(Clock::now() + std::chrono::hours(24)); }

bool WorkerSet::start(std::string *error) {
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        workers_.push_back(std::make_unique<Worker>(*this, i));
        if (!workers_.back()->start()) {
            *error = Printed(HostText("cannot start a thread for [%s]"), workers_.back()->name().c_str());
            return false;
        }
    }
    return true;
}

void WorkerSet::askAll() {
    for (auto &worker : workers_)
        worker->ask();
}

void WorkerSet::refreshAll() {
    for (auto &worker : workers_)
        worker->refresh();
}

bool WorkerSet::refreshInstance(const std::string &name) {
    bool found = false;
    for (auto &worker : workers_) {
        if (worker->name() == name) {
            worker->refresh();
            found = true;
        }
    }
    return found;
}

bool WorkerSet::waitEnded(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(ends_.mutex);
    return ends_.changed.wait_for(lock, wait, [this] { return ends_.count >= workers_.size(); });
}

std::size_t WorkerSet::stop(Clock::time_point deadline) {
    for (auto &worker : workers_)
        worker->stop();
    {
        std::unique_lock<std::mutex> lock(ends_.mutex);
        ends_.changed.wait_until(lock, deadline, [this] { return ends_.count >= workers_.size(); });
    }
    std::size_t stuck = 0;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        Worker &worker = *workers_[i];
        if (!worker.thread().joinable())
            continue;
        bool ended;
        {
            std::lock_guard<std::mutex> lock(ends_.mutex);
            ended = worker.ended();
        }
        if (ended) {
            worker.thread().join();
            continue;
        }
        // Still inside Update: it keeps its instance, its worker and its
        // module until the process ends.
        ++stuck;
        instances_.abandon(i);
        worker.thread().detach();
        workers_[i].release();
    }
    std::erase(workers_, nullptr);
    return stuck;
}
