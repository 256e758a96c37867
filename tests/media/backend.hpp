#pragma once
// A GStreamer control on a real-time scheduler with a sink that needs no
// sound card, and the files it plays in a temporary folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "fixtures.hpp"
#include "media/gst_media_player.hpp"
#include "runtime/error.hpp"
#include "runtime/scheduler.hpp"
#include "testsupport/support.hpp"
#include "testsupport/errors.hpp"

namespace mediatest {

// A scheduler that counts the calls posted to it (from any thread): the
// control posts each message of its pipeline's bus, so a test that does not
// run the loop sees when one more has come.
template <class S>
struct CountingPosts : S {
    std::atomic<int> posts{0};
    void post(runtime::Scheduler::Callback fn) override {
        S::post(std::move(fn));
        ++posts;
    }
    // Waits, without running the loop, until more than `seen` calls were
    // posted (at most 20 s); false when none came.
    bool waitForPostsAfter(int seen) const {
        for (int i = 0; i < 2000 && posts.load() <= seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return posts.load() > seen;
    }
};

class Backend : public ::testing::Test {
protected:
    explicit Backend(const std::string& sink = "fakesink sync=true") : sinkEnv_("DOVETUNE_AUDIO_SINK", sink) {
        runtime::Scheduler::setCurrent(&ui);
        player = std::make_unique<media::GstMediaPlayer>(ui);
        player->setEndOfStreamHandler([this](std::int32_t) {
            ++ends;
            endedAtMs = ui.nowMs();
            if (onEnd) onEnd();
        });
    }
    ~Backend() override {
        player.reset();
        runtime::Scheduler::setCurrent(nullptr);
    }

    // Runs the UI loop until pred holds or ms pass.
    bool runUntil(const std::function<bool()>& pred, int ms = 20000) { return ui.runUntil(pred, ms); }
    void runFor(int ms) {
        runUntil([] { return false; }, ms);
    }
    bool ended(int ms = 20000) {
        return runUntil([this] { return ends > 0; }, ms);
    }
    bool rolling(int ms = 20000) {
        return runUntil([this] { return player->rolling(); }, ms);
    }
    // Runs the loop until the file ends, noting when it was first seen
    // rolling (rolledAtMs; -1 when its end came first).
    bool endedAfterRolling(int ms = 20000) {
        rolledAtMs = -1;
        return runUntil([this] {
            if (rolledAtMs < 0 && player->rolling()) rolledAtMs = ui.nowMs();
            return ends > 0;
        }, ms);
    }
    // The real time the file played: from the moment it was seen rolling (or
    // from start, where it never was), so that the time a loaded machine
    // takes to open a file does not count as sound.
    std::int64_t playedMs(std::int64_t start) const { return endedAtMs - (rolledAtMs >= 0 ? rolledAtMs : start); }
    std::string wav(const std::string& name, double seconds, int channels = 2) {
        std::string p = dir.file(name);
        writeWav(p, seconds, channels);
        return p;
    }

    template <typename F>
    static int errorOf(F&& f) {
        return testsupport::errorOf(std::forward<F>(f));
    }

    testsupport::ScopedEnv sinkEnv_;
    testsupport::TempDir dir;
    CountingPosts<runtime::PollScheduler> ui;
    std::unique_ptr<media::GstMediaPlayer> player;
    int ends = 0;
    std::int64_t endedAtMs = -1;
    std::int64_t rolledAtMs = -1;
    std::function<void()> onEnd;
};

// Counts the lines of standard error that hold `what` while it is captured.
inline int countLines(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace mediatest
