// The pace of short timers on the Qt loop (offscreen platform): a 1 ms timer
// whose ticks change nothing slows down beat by beat to 90 ms while a clock
// moves on by itself (a track plays), and to a second at once while none
// does; one
// whose ticks change something keeps ticking every 10 ms, and any change made
// elsewhere brings a slowed timer back at once.
//
// The checks hold on a loaded machine: they read the wait the scheduler asks
// of Qt at each beat, which load does not alter, and of real time only what
// load cannot break: a wait is not much shorter than asked, and of two timers
// the one due first fires first.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "forms/forms.hpp"
#include "formsqt/run.hpp"
#include "runtime/scheduler.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kShortest = 10;
constexpr int kSlowestWhileTimeMoves = 90;
constexpr int kSlowestAtRest = 1000;

// What a clock that moves by itself (a playing track) tells the scheduler.
struct TestClock {
    bool moving = false;
    runtime::MovingClock clock{[this] { return moving; }};
};

// One tick of Timer1 as the scheduler saw it: the wait that led to it and the
// changes heard before it.
struct Tick {
    Clock::time_point at;
    int pace;
    unsigned long long changes;
};

struct Meter : forms::Form {
    forms::Label Label1{*this, "Label1"};
    forms::TextBox Text1{*this, "Text1"};
    forms::Timer Timer1{*this, "Timer1"};  // 1 ms, the poller
    forms::Timer Timer2{*this, "Timer2"};  // 200 ms, off until a test starts it
    formsqt::Session* qt = nullptr;
    std::vector<Tick> ticks;  // of Timer1
    bool changing = false;    // Timer1 writes a new caption each tick
    std::vector<Clock::time_point> longTicks;
    std::function<void()> onTick;  // a test's look at each tick of Timer1
    Meter() : Form("Meter") {
        setClientSize(3000, 2000);
        Label1.move(120, 120, 2000, 300);
        Text1.move(120, 600, 2000, 300);
        Timer1.setInterval(1);
        Timer1.Tick = [this] {
            ticks.push_back({Clock::now(), qt->beatPace(), qt->changesHeard()});
            if (onTick) onTick();
            Label1.setCaption(changing ? std::to_string(ticks.size()) : "same");
        };
        Timer2.setInterval(200);
        Timer2.setEnabled(false);
        Timer2.Tick = [this] { longTicks.push_back(Clock::now()); };
    }
    int lastPace() const { return ticks.empty() ? 0 : ticks.back().pace; }
};

Meter& showMeter(formsqt::Session& qt, bool changing = false) {
    auto& f = forms::Get<Meter>();
    f.qt = &qt;
    f.changing = changing;
    f.show();
    return f;
}

// Waits until Timer1 ticks at the slowest beat and then for its next tick, so
// the caller acts right after a tick.
bool slowAndJustTicked(formsqt::Session& qt, Meter& f, int slowest) {
    if (!qt.waitUntil([&] { return f.lastPace() == slowest; }, 30000)) return false;
    const std::size_t seen = f.ticks.size();
    return qt.waitUntil([&] { return f.ticks.size() > seen; }, 10 * slowest);
}

TEST(TimerPace, AOneMillisecondTimerThatChangesNothingSlowsDownBeatByBeat) {
    struct Case {
        const char* what;
        bool moving;
        int slowest;
    };
    for (const Case& c : {Case{"while a clock moves by itself", true, kSlowestWhileTimeMoves},
                          Case{"while no clock moves", false, kSlowestAtRest}}) {
        SCOPED_TRACE(c.what);
        TestClock clock;
        clock.moving = c.moving;
        formsqt::Session qt;
        auto& f = showMeter(qt);
        // Two beats at the slowest pace: it stays there and never stops.
        ASSERT_TRUE(qt.waitUntil(
            [&] { return std::count_if(f.ticks.begin(), f.ticks.end(), [&](const Tick& t) { return t.pace == c.slowest; }) >= 2; },
            30000));
        EXPECT_EQ(f.ticks.front().pace, kShortest);
        for (std::size_t i = 1; i < f.ticks.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i));
            // A change heard meanwhile (the window shown, activated) brings the
            // beat back; without one each beat waits twice as long as the last
            // while a clock moves, the slowest at once while none does.
            if (f.ticks[i].changes != f.ticks[i - 1].changes) continue;
            EXPECT_EQ(f.ticks[i].pace, c.moving ? std::min(2 * f.ticks[i - 1].pace, c.slowest) : c.slowest);
            // Qt keeps the wait asked for: load only makes it longer, though Qt
            // counts it from its loop's pass, which may have begun before the
            // tick that started it.
            EXPECT_GE(Ms(f.ticks[i].at - f.ticks[i - 1].at).count(), f.ticks[i].pace / 2);
        }
        f.unload();
    }
}

TEST(TimerPace, AOneMillisecondTimerThatChangesSomethingKeepsTickingEveryTenMilliseconds) {
    formsqt::Session qt;
    auto& f = showMeter(qt, true);
    ASSERT_TRUE(qt.waitUntil([&] { return f.ticks.size() >= 31; }, 20000));
    for (std::size_t i = 0; i < f.ticks.size(); ++i) EXPECT_EQ(f.ticks[i].pace, kShortest) << "tick " << i;
}

// Whatever happens elsewhere, the slowed timer's next beat comes after the
// shortest wait instead of the slow one.
TEST(TimerPace, AChangeElsewhereBringsASlowedTimerBackAtOnce) {
    struct Poke {
        const char* what;
        std::function<void(formsqt::Session&, Meter&)> act;
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::vector<Poke> pokes = {
        {"a key that does nothing pressed", [](formsqt::Session& qt, Meter& f) { qt.pressKey(f, 123 /* F12 */); }},
        {"a mouse click", [](formsqt::Session& qt, Meter& f) { qt.click(f.Label1); }},
        {"files dropped on the window", [](formsqt::Session& qt, Meter& f) { qt.dropFiles(f, {"/tmp/some.mp3"}); }},
        {"a call posted from another thread (a media event)",
         [](formsqt::Session&, Meter&) {
             std::thread([] { runtime::Scheduler::current().post([] {}); }).join();
         }},
        {"a descriptor ready (a socket's data)",
         [&](formsqt::Session&, Meter&) { ASSERT_EQ(write(fds[1], "x", 1), 1); }},
        {"a control written by other code", [](formsqt::Session&, Meter& f) { f.Text1.setText("typed"); }},
        {"a timer switched on", [](formsqt::Session&, Meter& f) { f.Timer2.setEnabled(true); }},
    };
    TestClock clock;
    clock.moving = true;  // the slowest beat comes sooner
    for (const Poke& p : pokes) {
        SCOPED_TRACE(p.what);
        formsqt::Session qt;
        auto& f = showMeter(qt);
        char buf[8];
        auto watch = runtime::Scheduler::current().watchFd(fds[0], true, false, [&](bool readable, bool) {
            if (readable) [[maybe_unused]] auto n = read(fds[0], buf, sizeof buf);
        });
        ASSERT_TRUE(slowAndJustTicked(qt, f, kSlowestWhileTimeMoves));
        const std::size_t seen = f.ticks.size();
        p.act(qt, f);
        ASSERT_TRUE(qt.waitUntil([&] { return f.ticks.size() > seen; }, 5000));
        EXPECT_EQ(f.ticks[seen].pace, kShortest);
        runtime::Scheduler::current().unwatchFd(watch);
        f.unload();
    }
    close(fds[0]);
    close(fds[1]);
}

// A longer timer's ticks take the slowed beat along: the short timers tick
// right after the long one, before the loop sleeps again, so the two wake the
// program together. While no clock moves, the slow beat waits longer than the
// long timer's interval, so from the first joined tick on every wake-up is the
// long timer's. (While a clock moves, the beat's own 90 ms wake-ups come in
// between anyway, and whether one lands just before a long tick, too soon to
// run again with it, is a matter of the machine's load.)
TEST(TimerPace, ASlowedTimerTicksTogetherWithALongerOne) {
    formsqt::Session qt;
    auto& f = showMeter(qt);
    ASSERT_TRUE(slowAndJustTicked(qt, f, kSlowestAtRest));
    // A long tick marks the loop's pass it runs in; a call posted from it
    // runs in a later pass and ends the mark.
    bool inLongPass = false;
    std::vector<bool> together;  // for each long tick: a short tick in its pass
    f.Timer2.Tick = [&] {
        together.push_back(false);
        inLongPass = true;
        QTimer::singleShot(0, [&] { inLongPass = false; });
    };
    f.onTick = [&] {
        if (inLongPass && !together.empty()) together.back() = true;
    };
    f.Timer2.setEnabled(true);  // the start brings the beat back for a while
    ASSERT_TRUE(qt.waitUntil([&] { return together.size() >= 6; }, 20000));
    f.Timer2.setEnabled(false);
    // The first long tick may come while the beat is still quick after the
    // start; from then on the beat goes with the long timer.
    for (std::size_t k = 1; k < together.size(); ++k) EXPECT_TRUE(together[k]) << "long tick " << k;
    f.unload();
}

// The beat at rest stays with a clock that moves by itself: the wait comes
// down to 90 ms at the first beat after it starts moving.
TEST(TimerPace, AClockThatStartsMovingKeepsTheBeatWithinItsSlowestWhileTimeMoves) {
    TestClock clock;
    formsqt::Session qt;
    auto& f = showMeter(qt);
    ASSERT_TRUE(slowAndJustTicked(qt, f, kSlowestAtRest));
    clock.moving = true;
    const std::size_t seen = f.ticks.size();
    ASSERT_TRUE(qt.waitUntil([&] { return f.ticks.size() > seen + 1; }, 20000));
    EXPECT_LE(f.ticks[seen + 1].pace, kSlowestWhileTimeMoves);
    f.unload();
}

// A handler that waits in a loop of its own (a message box's) holds the
// ticks back until it returns; meanwhile the held ticks do not poll for its
// end (polling every 5 ms woke the loop 200 times a second), and they run
// within a slow beat of the return, within a few milliseconds when the
// user's answer ended the wait: before a timer the handler starts as it
// returns, due that much later.
TEST(TimerPace, TicksHeldByAWaitingHandlerLeaveTheLoopAsleepAndRunWhenItReturns) {
    struct Ending {
        const char* what;
        bool byKey;
        int withinMs;
    };
    TestClock clock;
    clock.moving = true;
    for (const Ending& e : {Ending{"the wait ends on its own", false, kSlowestWhileTimeMoves + 10},
                            Ending{"a key ends the wait", true, 50}}) {
        SCOPED_TRACE(e.what);
        formsqt::Session qt;
        auto& f = showMeter(qt);
        int wakeups = 0;
        std::size_t ticksAtReturn = 0;
        bool markerRan = false;
        std::size_t ticksAtMarker = 0;
        f.Text1.Click = [&] {
            QEventLoop box;
            QTimer::singleShot(1000, &box, [&] {
                if (e.byKey) qt.pressKey(f, 13);
                box.quit();
            });
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &box,
                             [&] { ++wakeups; });
            box.exec();
            ticksAtReturn = f.ticks.size();
            QTimer* marker = new QTimer;
            marker->setSingleShot(true);
            marker->setTimerType(Qt::PreciseTimer);
            QObject::connect(marker, &QTimer::timeout, [&, marker] {
                markerRan = true;
                ticksAtMarker = f.ticks.size();
                marker->deleteLater();
            });
            marker->start(e.withinMs);
        };
        ASSERT_TRUE(qt.waitUntil([&] { return f.ticks.size() >= 2; }, 5000));
        ASSERT_TRUE(qt.click(f.Text1));  // returns when the handler does
        EXPECT_LE(wakeups, 40);          // about a slow beat's worth
        ASSERT_TRUE(qt.waitUntil([&] { return markerRan; }, 10000));
        EXPECT_GT(ticksAtMarker, ticksAtReturn) << "the held tick had not run when the later timer fired";
        f.unload();
    }
}

}  // namespace
