/*
 * Tests the two schedulers through timers, deferred and posted calls, and watched descriptors.
 * ManualScheduler keeps its own clock, which moves only through advance(), while doEvents() and
 * runUntil() do one step of work without moving it. PollScheduler runs the same calls on the real
 * clock until quit() or until a runUntil() predicate holds. Calls posted from another thread wait
 * in a queue until the scheduler's own loop runs them.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scheduler.hpp"

using runtime::ManualScheduler;
using runtime::PollScheduler;

TEST(ManualScheduler, TicksRunInTimeOrderWithTiesInStartOrder) {
    ManualScheduler s;
    std::vector<std::string> log;
    s.startTimer(1000, [&] { log.push_back("slow@" + std::to_string(s.nowMs())); });
    s.startTimer(500, [&] { log.push_back("fast@" + std::to_string(s.nowMs())); });
    s.startTimer(1000, [&] { log.push_back("slow2@" + std::to_string(s.nowMs())); });
    s.advance(2000);
    // Over 2000 ms the 500 ms timer ticks 4 times and each 1000 ms timer ticks twice, which makes
    // 8 entries. At 1000 the three ties follow start order: slow, fast, slow2.
    EXPECT_EQ(log, (std::vector<std::string>{"fast@500", "slow@1000", "fast@1000", "slow2@1000", "fast@1500",
                                             "slow@2000", "fast@2000", "slow2@2000"}));
    EXPECT_EQ(s.nowMs(), 2000);
}

TEST(ManualScheduler, TimerStoppedInsideItsTickDoesNotTickAgain) {
    ManualScheduler s;
    int ticks = 0;
    runtime::Scheduler::Id id = 0;
    // The tick captures id by reference, so it sees the value returned here. It ticks at 1, 2 and
    // 3 ms and then stops itself.
    id = s.startTimer(1, [&] {
        if (++ticks == 3) s.stopTimer(id);
    });
    s.advance(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(s.activeTimers(), 0u);
}

TEST(ManualScheduler, DoEventsRunsQueuedAndDueWithoutMovingTimeOrReenteringATick) {
    ManualScheduler s;
    int outer = 0, other = 0, deferred = 0;
    s.startTimer(10, [&] {
        ++outer;
        s.defer([&] { ++deferred; });
        s.doEvents();  // runs the deferred call and the other due timer, not this one again
        // Equal counts show that the nested doEvents() ran the deferred call before the tick
        // returned.
        EXPECT_EQ(deferred, outer);
    });
    s.startTimer(10, [&] { ++other; });
    s.advance(10);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(other, 1);
    // Only advance() moved the clock, so the nested doEvents() added no time.
    EXPECT_EQ(s.nowMs(), 10);
}

TEST(ManualScheduler, PostedCallsFromOtherThreadsRunOnTheCallingThread) {
    ManualScheduler s;
    std::thread::id ranOn;
    std::thread t([&] { s.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    // A post only queues the call, so ranOn still holds the default id until doEvents() runs it.
    EXPECT_EQ(ranOn, std::thread::id());
    s.doEvents();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ManualScheduler, WatchedDescriptorIsPolledAtEachStep) {
    ManualScheduler s;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::string got;
    auto id = s.watchFd(sv[0], true, false, [&](bool readable, bool) {
        if (!readable) return;
        char buf[16];
        auto n = ::read(sv[0], buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
    });
    ASSERT_EQ(::write(sv[1], "hi", 2), 2);
    EXPECT_TRUE(s.runUntil([&] { return got == "hi"; }, 20000));
    s.unwatchFd(id);
    ::close(sv[0]);
    ::close(sv[1]);
}

TEST(PollScheduler, TimersTickOnTheRealClockUntilQuit) {
    PollScheduler s;
    int ticks = 0;
    auto start = s.nowMs();  // before the start: a late tick is never early
    s.startTimer(5, [&] {
        if (++ticks == 4) s.quit();
    });
    s.run();
    EXPECT_EQ(ticks, 4);
    // Four ticks at 5 ms apart need at least 20 ms after start.
    EXPECT_GE(s.nowMs() - start, 20);
}

// A timer the loop comes back to late ticks once, however late: never twice
// in one round of the loop (the rounds are told apart by a descriptor that is
// always ready, whose callback runs once a round and makes it late).
TEST(PollScheduler, ALateTimerTicksOnceARound) {
    PollScheduler s;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(::write(sv[1], "x", 1), 1);  // never read: sv[0] stays readable
    int rounds = 0, ticksThisRound = 0, most = 0;
    auto id = s.watchFd(sv[0], true, false, [&](bool, bool) {
        ++rounds;
        ticksThisRound = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    // Each round's descriptor callback sleeps as long as the timer's interval, so the timer is due
    // again every round; most records the highest tick count seen in one round.
    s.startTimer(2, [&] { most = std::max(most, ++ticksThisRound); });
    EXPECT_TRUE(s.runUntil([&] { return rounds >= 300; }, 20000));
    s.unwatchFd(id);
    ::close(sv[0]);
    ::close(sv[1]);
    EXPECT_EQ(most, 1);
}

TEST(PollScheduler, PostWakesTheLoop) {
    PollScheduler s;
    bool done = false;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s.post([&] { done = true; });
    });
    // The posting thread's call must get the waiting loop to run it, or done never turns true.
    EXPECT_TRUE(s.runUntil([&] { return done; }, 20000));
    t.join();
}
