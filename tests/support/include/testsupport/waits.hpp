#pragma once
// Waits of the tests that drive the Qt loop: a test waits for the state its
// next step needs, never for a fixed time, so that a loaded machine only makes
// it slower, never makes it fail.
//
//     ASSERT_TRUE(testsupport::waitFor(qt, [&] { return qt.windowShown(f); }));
//     EXPECT_SOON_EQ(qt, f.Text4.text(), "AC - Song");

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <source_location>

#include "formsqt/run.hpp"
#include "runtime/scheduler.hpp"

namespace testsupport {

// How long a test waits for a state that comes at once on a quiet machine. A
// wait takes this long only when the state never comes (and the test then
// fails on its check), so it leaves room for a machine that runs three tests
// to a core.
inline constexpr int kPatience = 20000;

// Runs the Qt loop until pred() holds, at most kPatience ms; returns pred().
// A wait that runs out says where it was, for the check that fails after it.
inline bool waitFor(formsqt::Session& qt, const std::function<bool()>& pred,
                    std::source_location where = std::source_location::current()) {
    if (qt.waitUntil(pred, kPatience)) return true;
    std::fprintf(stderr, "%s:%u: the state waited for did not come in %d ms\n", where.file_name(),
                 static_cast<unsigned>(where.line()), kPatience);
    return false;
}

// Runs the Qt loop until the work queued on it so far has run (the widgets'
// refills and restacks, calls posted to the loop), and what that work queued
// in turn: the loop runs what is posted in the order it was posted, so a call
// posted behind the work runs after it. Three rounds, for work that queues
// work that queues more.
inline void catchUp(formsqt::Session& qt, std::source_location where = std::source_location::current()) {
    for (int round = 0; round < 3; ++round) {
        auto ran = std::make_shared<bool>(false);
        runtime::Scheduler::current().post([ran] { *ran = true; });
        if (!waitFor(qt, [&] { return *ran; }, where)) return;
    }
}

// Runs the Qt loop for at least ms milliseconds of the loop's own work: for a
// check that something does NOT happen. A fixed time of the clock would be
// eaten by a loaded machine's other work; this counts only the slices the
// loop ran, each at most 5 ms, so the loop gets its chances whatever the load
// (and a loaded machine only lengthens the wait, never makes the check pass
// too soon or fail).
inline void runLoopFor(formsqt::Session& qt, int ms) {
    for (int slices = (ms + 4) / 5; slices > 0; --slices) qt.processEvents(5);
}

}  // namespace testsupport

// EXPECT_EQ and ASSERT_EQ of a state the Qt loop brings: the loop runs until
// the two sides are equal (at most kPatience ms), then the check is made (a
// message may follow with <<, as after EXPECT_EQ).
#define EXPECT_SOON_EQ(qt, actual, expected)                                                \
    if (::testsupport::waitFor((qt), [&] { return (actual) == (expected); }); false) {      \
    } else                                                                                  \
        EXPECT_EQ(actual, expected)
#define ASSERT_SOON_EQ(qt, actual, expected)                                                \
    if (::testsupport::waitFor((qt), [&] { return (actual) == (expected); }); false) {      \
    } else                                                                                  \
        ASSERT_EQ(actual, expected)
// The same for a condition that comes to hold.
#define EXPECT_SOON(qt, condition) \
    EXPECT_TRUE(::testsupport::waitFor((qt), [&] { return static_cast<bool>(condition); })) << #condition << " "
#define ASSERT_SOON(qt, condition) \
    ASSERT_TRUE(::testsupport::waitFor((qt), [&] { return static_cast<bool>(condition); })) << #condition << " "
