/*
 * Runs timers, deferred calls, calls posted from other threads and descriptor watches for two
 * schedulers built on one shared Core. ManualScheduler keeps a simulated clock that moves only
 * through advance or run; PollScheduler reads the steady clock and blocks in poll. Each pass
 * drains the queue, pulling posted calls in under the mutex, then polls descriptors, then runs due
 * timers one at a time, earliest first, draining the queue after each. Scheduler::current returns
 * the instance given to setCurrent, or a static PollScheduler fallback, and either destructor
 * clears the global when it points at itself.
 */
#include "runtime/scheduler.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace runtime {

namespace {

Scheduler* g_current = nullptr;

// What both the manual and the poll scheduler keep: timers ordered by due time
// and start order, the queue of deferred calls, posted calls from other
// threads, and the watched descriptors.
struct Core {
    // due moves forward by interval before each tick, and running marks a tick in progress so that
    // dueTimer and nextDue skip the timer and a tick never re-enters itself.
    struct Timer {
        int interval;
        std::int64_t due;
        std::uint64_t seq;  // start order, breaks ties between equal due times
        Scheduler::Callback tick;
        bool running = false;
    };
    // With both read and write false, the watch stays registered but is left out of poll.
    struct Watch {
        int fd;
        bool read, write;
        Scheduler::FdCallback ready;
    };

    std::map<Scheduler::Id, Timer> timers;
    std::map<Scheduler::Id, Watch> watches;
    std::deque<Scheduler::Callback> queue;
    std::mutex postedMutex;
    std::vector<Scheduler::Callback> posted;
    // Timers and watches share this counter, so an id names exactly one of them and is never 0,
    // which dueTimer returns to mean none.
    Scheduler::Id nextId = 1;
    std::uint64_t nextSeq = 1;
    bool quitting = false;

    // The interval is clamped to at least 1 ms, so a timer cannot fall due again at the same
    // instant. For example, startTimer(0) at now 100 gives interval 1 and due 101.
    Scheduler::Id addTimer(int intervalMs, Scheduler::Callback tick, std::int64_t now) {
        int interval = std::max(1, intervalMs);
        Scheduler::Id id = nextId++;
        timers.emplace(id, Timer{interval, now + interval, nextSeq++, std::move(tick)});
        return id;
    }

    // The timer due first (ties by start order) whose due time is <= limit.
    Scheduler::Id dueTimer(std::int64_t limit) const {
        Scheduler::Id best = 0;
        const Timer* bt = nullptr;
        for (auto& [id, t] : timers) {
            if (t.running || t.due > limit) continue;
            if (!bt || t.due < bt->due || (t.due == bt->due && t.seq < bt->seq)) {
                best = id;
                bt = &t;
            }
        }
        return best;
    }

    // Returns INT64_MAX when no idle timer exists, and callers read that value as nothing to wait
    // for.
    std::int64_t nextDue() const {
        std::int64_t d = INT64_MAX;
        for (auto& [id, t] : timers)
            if (!t.running) d = std::min(d, t.due);
        return d;
    }

    // Runs one timer tick; the timer may be stopped or restarted inside it.
    void runTimer(Scheduler::Id id) {
        auto it = timers.find(id);
        if (it == timers.end()) return;
        // The due time moves before the tick, so a tick that reads it sees its next due time.
        it->second.due += it->second.interval;
        it->second.running = true;
        auto tick = it->second.tick;  // a copy: the tick may stop its own timer
        std::uint64_t seq = it->second.seq;
        // The destructor clears running after the tick returns or throws, but only when the timer
        // is still there with the same start order. A timer the tick stopped has nothing left to
        // reset.
        struct Reset {
            Core* core;
            Scheduler::Id id;
            std::uint64_t seq;
            ~Reset() {
                auto i = core->timers.find(id);
                if (i != core->timers.end() && i->second.seq == seq) i->second.running = false;
            }
        } reset{this, id, seq};
        tick();
    }

    void takePosted() {
        std::vector<Scheduler::Callback> p;
        {
            std::lock_guard<std::mutex> lock(postedMutex);
            // Swapping under the lock lets the posted calls run without holding the mutex, so they
            // may post again.
            p.swap(posted);
        }
        for (auto& f : p) queue.push_back(std::move(f));
    }

    // Runs every queued call, including calls queued while they run.
    void runQueued() {
        // Calls deferred by a running call go to the back of the queue and still run in this same
        // pass.
        takePosted();
        while (!queue.empty()) {
            auto f = std::move(queue.front());
            queue.pop_front();
            f();
            takePosted();
        }
    }

    // Polls the watched descriptors (plus an optional wake descriptor) and
    // runs the callbacks of those that are ready. Returns true when any was.
    bool pollFds(int timeoutMs, int wakeFd = -1) {
        std::vector<pollfd> pfds;
        // ids runs parallel to pfds, which lets results be matched to watches after poll.
        std::vector<Scheduler::Id> ids;
        for (auto& [id, w] : watches) {
            short ev = (w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0);
            if (!ev) continue;
            pfds.push_back(pollfd{w.fd, ev, 0});
            ids.push_back(id);
        }
        // The wake descriptor goes last, where pfds.back() finds it.
        if (wakeFd >= 0) pfds.push_back(pollfd{wakeFd, POLLIN, 0});
        if (pfds.empty()) {
            // With nothing to poll, the call still waits out the timeout by sleeping.
            if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return false;
        }
        int n = ::poll(pfds.data(), pfds.size(), timeoutMs);
        // A timeout or a poll error, an interrupted call included, counts as nothing ready.
        if (n <= 0) return false;
        if (wakeFd >= 0 && (pfds.back().revents & POLLIN)) {
            std::uint64_t v;
            // Reading resets the eventfd counter, so the next poll can block again.
            [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
        }
        bool any = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            short re = pfds[i].revents;
            if (!re) continue;
            auto it = watches.find(ids[i]);
            if (it == watches.end()) continue;  // removed by an earlier callback
            // Error and hangup report the descriptor as both readable and writable, but only for
            // the directions still requested when the callback is made.
            bool err = re & (POLLERR | POLLHUP | POLLNVAL);
            bool readable = (re & POLLIN) || err;
            bool writable = (re & POLLOUT) || err;
            // The copy keeps the callback alive if it unwatches itself and so erases its map
            // entry.
            auto cb = it->second.ready;
            any = true;
            cb(readable && it->second.read, writable && it->second.write);
            runQueued();
        }
        return any;
    }
};

}  // namespace

Scheduler& Scheduler::current() {
    if (!g_current) {
        // Built on first use when no scheduler was set.
        static PollScheduler fallback;
        return fallback;
    }
    return *g_current;
}

void Scheduler::setCurrent(Scheduler* scheduler) { g_current = scheduler; }

// ---------------------------------------------------------------- moving clocks

namespace {
// A function-local static, so the list exists before any MovingClock constructor adds to it.
std::vector<const MovingClock*>& movingClocks() {
    static std::vector<const MovingClock*> clocks;
    return clocks;
}
}  // namespace

MovingClock::MovingClock(std::function<bool()> moving) : moving_(std::move(moving)) {
    movingClocks().push_back(this);
}

MovingClock::~MovingClock() {
    auto& clocks = movingClocks();
    clocks.erase(std::remove(clocks.begin(), clocks.end(), this), clocks.end());
}

// A clock built with an empty function counts as not moving.
bool MovingClock::anyMoving() {
    for (const MovingClock* c : movingClocks())
        if (c->moving_ && c->moving_()) return true;
    return false;
}

// ---------------------------------------------------------------- manual

struct ManualScheduler::Impl {
    Core core;
    // Simulated milliseconds, starting at 0.
    std::int64_t now = 0;
    std::chrono::system_clock::time_point wallStart = std::chrono::system_clock::now();
};

ManualScheduler::ManualScheduler() : impl_(std::make_unique<Impl>()) {}
ManualScheduler::~ManualScheduler() {
    if (g_current == this) g_current = nullptr;
}

Scheduler::Id ManualScheduler::startTimer(int intervalMs, Callback tick) {
    return impl_->core.addTimer(intervalMs, std::move(tick), impl_->now);
}
void ManualScheduler::stopTimer(Id id) { impl_->core.timers.erase(id); }
void ManualScheduler::defer(Callback fn) { impl_->core.queue.push_back(std::move(fn)); }
void ManualScheduler::post(Callback fn) {
    std::lock_guard<std::mutex> lock(impl_->core.postedMutex);
    impl_->core.posted.push_back(std::move(fn));
}
Scheduler::Id ManualScheduler::watchFd(int fd, bool read, bool write, FdCallback ready) {
    Id id = impl_->core.nextId++;
    impl_->core.watches.emplace(id, Core::Watch{fd, read, write, std::move(ready)});
    return id;
}
void ManualScheduler::updateFd(Id id, bool read, bool write) {
    auto it = impl_->core.watches.find(id);
    if (it != impl_->core.watches.end()) {
        it->second.read = read;
        it->second.write = write;
    }
}
void ManualScheduler::unwatchFd(Id id) { impl_->core.watches.erase(id); }
std::int64_t ManualScheduler::nowMs() const { return impl_->now; }
std::chrono::system_clock::time_point ManualScheduler::wallClock() const {
    return impl_->wallStart + std::chrono::milliseconds(impl_->now);
}
void ManualScheduler::setWallClock(std::chrono::system_clock::time_point start) {
    // Stores start minus now, so wallClock() returns start at once. For example, with now 500 it
    // stores start minus 500 ms.
    impl_->wallStart = start - std::chrono::milliseconds(impl_->now);
}
std::size_t ManualScheduler::activeTimers() const { return impl_->core.timers.size(); }

// Runs timers due at the current time without moving the clock. For a timer due at 10 with
// interval 3 and now 16, it ticks with due 10, 13 and 16, leaving due at 19: three ticks.
void ManualScheduler::doEvents() {
    auto& c = impl_->core;
    c.runQueued();
    c.pollFds(0);
    for (Id id; (id = c.dueTimer(impl_->now)) != 0;) {
        c.runTimer(id);
        c.runQueued();
    }
}

void ManualScheduler::advance(std::int64_t ms) {
    auto& c = impl_->core;
    // A negative ms is treated as 0.
    std::int64_t target = impl_->now + std::max<std::int64_t>(0, ms);
    for (;;) {
        c.runQueued();
        c.pollFds(0);
        c.runQueued();
        Id id = c.dueTimer(target);
        if (!id) break;
        // The clock jumps to each timer's due time before its tick, and max keeps it from going
        // back for a timer that was already overdue. From now 0 with interval 40, advance(100)
        // ticks at 40 and 80, then sets now to 100 with the next due at 120.
        impl_->now = std::max(impl_->now, c.timers.at(id).due);
        c.runTimer(id);
    }
    impl_->now = target;
    c.runQueued();
}

// The deadline is in real time and the simulated clock does not move here, so only queued calls
// and descriptors are served, in poll waits of at most 10 ms.
bool ManualScheduler::runUntil(const std::function<bool()>& pred, int realTimeoutMs) {
    auto& c = impl_->core;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    for (;;) {
        c.runQueued();
        if (pred()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The predicate gets one last check at the deadline.
        if (left <= 0) return pred();
        c.pollFds(static_cast<int>(std::min<long long>(left, 10)));
    }
}

void ManualScheduler::run() {
    auto& c = impl_->core;
    c.quitting = false;
    while (!c.quitting) {
        c.runQueued();
        if (c.quitting) break;
        // When nothing is ready, the clock jumps to the next due timer. Watches alone do not keep
        // run going once no timer remains.
        if (!c.pollFds(0) && c.queue.empty()) {
            std::int64_t due = c.nextDue();
            if (due == INT64_MAX) break;  // nothing left that could ever run
            advance(due - impl_->now);
        }
    }
}

void ManualScheduler::quit() { impl_->core.quitting = true; }

// ---------------------------------------------------------------- poll

struct PollScheduler::Impl {
    Core core;
    // Written by post and quit to end a blocking poll. It stays -1 if eventfd fails, and rounds
    // then poll without it.
    int wakeFd = -1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::int64_t now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    // One round: queued calls, descriptors (waiting at most maxWaitMs, less
    // when a timer falls due sooner), then the timers that are due.
    void round(int maxWaitMs) {
        core.runQueued();
        int wait = maxWaitMs;
        std::int64_t due = core.nextDue();
        // For example, with due 120, now 100 and maxWaitMs 1000, the wait is 20, and an overdue
        // timer gives 0.
        if (due != INT64_MAX) wait = static_cast<int>(std::clamp<std::int64_t>(due - now(), 0, maxWaitMs));
        {
            std::lock_guard<std::mutex> lock(core.postedMutex);
            // Read under the mutex because other threads push to posted.
            if (!core.posted.empty()) wait = 0;
        }
        if (!core.queue.empty()) wait = 0;
        core.pollFds(wait, wakeFd);
        core.runQueued();
        std::int64_t t = now();
        for (Id id; (id = core.dueTimer(t)) != 0;) {
            auto& timer = core.timers.at(id);
            // A timer a whole interval or more behind skips the ticks it
            // missed: its next tick falls due after this round, so it ticks
            // once a round however late the round came (one exactly an
            // interval late would otherwise tick twice back to back).
            if (timer.due + timer.interval <= t) timer.due = t - timer.interval + 1;
            // With interval 10, due 100 and t 135, due becomes 126, the tick moves it to 136, past
            // t, and the loop ends after one tick.
            core.runTimer(id);
            core.runQueued();
        }
    }
};

PollScheduler::PollScheduler() : impl_(std::make_unique<Impl>()) {
    // Non-blocking, so the draining read in pollFds never blocks.
    impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}
PollScheduler::~PollScheduler() {
    if (g_current == this) g_current = nullptr;
    if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

Scheduler::Id PollScheduler::startTimer(int intervalMs, Callback tick) {
    return impl_->core.addTimer(intervalMs, std::move(tick), impl_->now());
}
void PollScheduler::stopTimer(Id id) { impl_->core.timers.erase(id); }
void PollScheduler::defer(Callback fn) { impl_->core.queue.push_back(std::move(fn)); }
// Queues under the lock, then writes the eventfd so that a round blocked in poll returns and picks
// the call up.
void PollScheduler::post(Callback fn) {
    {
        std::lock_guard<std::mutex> lock(impl_->core.postedMutex);
        impl_->core.posted.push_back(std::move(fn));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(impl_->wakeFd, &one, sizeof one);
}
Scheduler::Id PollScheduler::watchFd(int fd, bool read, bool write, FdCallback ready) {
    Id id = impl_->core.nextId++;
    impl_->core.watches.emplace(id, Core::Watch{fd, read, write, std::move(ready)});
    return id;
}
void PollScheduler::updateFd(Id id, bool read, bool write) {
    auto it = impl_->core.watches.find(id);
    if (it != impl_->core.watches.end()) {
        it->second.read = read;
        it->second.write = write;
    }
}
void PollScheduler::unwatchFd(Id id) { impl_->core.watches.erase(id); }
std::int64_t PollScheduler::nowMs() const { return impl_->now(); }
std::chrono::system_clock::time_point PollScheduler::wallClock() const { return std::chrono::system_clock::now(); }
// One round that does not wait on descriptors.
void PollScheduler::doEvents() { impl_->round(0); }

void PollScheduler::run() {
    impl_->core.quitting = false;
    while (!impl_->core.quitting) impl_->round(1000);
}

void PollScheduler::quit() {
    impl_->core.quitting = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(impl_->wakeFd, &one, sizeof one);
}

// quitting is reset first, so an earlier quit does not end this call, while a quit made during it
// does. The result is the predicate's value at the end.
bool PollScheduler::runUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto deadline = impl_->now() + timeoutMs;
    impl_->core.quitting = false;
    while (!pred() && !impl_->core.quitting) {
        std::int64_t left = deadline - impl_->now();
        if (left <= 0) break;
        // Rounds wait at most 50 ms, so the predicate is checked at least that often.
        impl_->round(static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
    return pred();
}

}  // namespace runtime
