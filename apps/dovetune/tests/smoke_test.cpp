// dovetune as a program: without a display it says so; a SIGTERM, SIGHUP or
// SIGINT closes its windows so the playlist is saved; and its start-up with
// the GStreamer control plays the file given on the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "formsqt/run.hpp"
#include "media/gst_media_player.hpp"
#include "player_fixture.hpp"
#include "testsupport/waits.hpp"
#include "testsupport/peer_tools.hpp"

namespace {

namespace fs = std::filesystem;

// A program folder beside the test: the skin and its pictures.
void makeProgramFolder(const testsupport::TempDir& dir) {
    fs::copy_file(playertest::builtProgramDir() + "/New2.kmf", dir.file("New2.kmf"));
    fs::copy(playertest::builtProgramDir() + "/skin", dir.file("skin"), fs::copy_options::recursive);
}

// Starts dovetune with the given environment changes and one argument;
// ignoringHangUp starts it as nohup does.
pid_t spawn(const testsupport::TempDir& app, const testsupport::TempDir& home, const std::string& arg, bool display,
            bool ignoringHangUp = false) {
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGHUP, ignoringHangUp ? SIG_IGN : SIG_DFL);
        setenv("DOVETUNE_APP_PATH", app.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        setenv("DOVETUNE_AUDIO_SINK", "fakesink sync=true", 1);
        if (display && !getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
        }
        ::freopen("/dev/null", "w", stdout);
        if (!display) ::freopen(home.file("stderr.txt").c_str(), "w", stderr);
        if (arg.empty())
            execl(DOVETUNE_EXE, DOVETUNE_EXE, static_cast<char*>(nullptr));
        else
            execl(DOVETUNE_EXE, DOVETUNE_EXE, arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Whether the process's mask of the given kind ("SigCgt": caught, its handler
// installed; "SigIgn": ignored) holds the signal now, as /proc tells; false
// once it has gone.
bool inMask(pid_t pid, const char* mask, int sig) {
    const std::string status = testsupport::readFile("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(mask) + ":";
    const auto at = status.find(key);
    if (at == std::string::npos) return false;
    const unsigned long long bits = std::strtoull(status.c_str() + at + key.size(), nullptr, 16);
    return (bits >> (sig - 1)) & 1u;
}
bool catches(pid_t pid, int sig) { return inMask(pid, "SigCgt", sig); }

// Waits until the process catches every one of the signals (its handlers are
// in place); one that never comes to catch them all is ended, so that a
// failing test leaves no program behind.
bool waitUntilCatching(pid_t pid, const std::vector<int>& signals) {
    auto all = [&] { return std::all_of(signals.begin(), signals.end(), [&](int sig) { return catches(pid, sig); }); };
    for (int i = 0; i < 2000 && !all(); ++i) usleep(10000);
    if (all()) return true;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

TEST(DovetuneProgram, WithoutADisplayItSaysSoAndStops) {
    testsupport::TempDir app, home;
    makeProgramFolder(app);
    EXPECT_EQ(waitFor(spawn(app, home, "", false), 20), 1);
    EXPECT_NE(testsupport::readFile(home.file("stderr.txt")).find("no display"), std::string::npos);
    EXPECT_FALSE(fs::exists(app.file("Path.m3u")));
}

// A signal that comes before the program's windows have loaded ends it at
// once with nothing to save; one that comes after closes the windows, and the
// playlist is saved. The program's start takes a time of its own (longer on a
// loaded machine), which shows from outside only in what it saved: so the
// signal comes after a wait that doubles each time it came too early. A
// logout sends SIGTERM and SIGHUP right after it: the second changes nothing,
// whenever it comes.
TEST(DovetuneProgram, ASignalClosesTheWindowsAndSavesThePlaylist) {
    const std::vector<std::vector<int>> ways = {{SIGTERM}, {SIGHUP}, {SIGINT}, {SIGTERM, SIGHUP}};
    for (const std::vector<int>& signals : ways) {
        const std::string what = ::testing::PrintToString(signals);
        testsupport::TempDir app, home;
        makeProgramFolder(app);
        std::string list = home.file("list.m3u");
        testsupport::writeFile(list, "/music/one.mp3\r\n/music/two.mp3\r\n");
        for (int waitMs = 100; waitMs <= 12800 && !fs::exists(app.file("Path.m3u")); waitMs *= 2) {
            pid_t pid = spawn(app, home, list, true);
            ASSERT_TRUE(waitUntilCatching(pid, signals)) << what;
            usleep(static_cast<useconds_t>(waitMs) * 1000);
            for (int sig : signals) kill(pid, sig);
            EXPECT_EQ(waitFor(pid, 20), 0) << what;
        }
        EXPECT_EQ(testsupport::readFile(app.file("Path.m3u")), "/music/one.mp3\r\n/music/two.mp3\r\n") << what;
        EXPECT_EQ(testsupport::readFile(app.file("Name.m3u")), "one - \r\ntwo - \r\n") << what;
    }
}

// Started as nohup starts it, the program leaves SIGHUP ignored: a hang-up of
// its terminal does not end it.
TEST(DovetuneProgram, StartedIgnoringHangUpsItKeepsIgnoringThem) {
    testsupport::TempDir app, home;
    makeProgramFolder(app);
    pid_t pid = spawn(app, home, "", true, true);
    // Its handlers are in place once SIGINT's is, the last one put in.
    ASSERT_TRUE(waitUntilCatching(pid, {SIGTERM, SIGINT}));
    EXPECT_TRUE(inMask(pid, "SigIgn", SIGHUP));
    EXPECT_FALSE(catches(pid, SIGHUP));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, 20), 0);
}

TEST(DovetuneStart, PlaysTheCommandLineFileThroughGStreamer) {
    if (!testsupport::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
    playertest::Player p;
    std::string mp3 = p.home.file("Two Seconds.mp3");
    peer::lame(mp3, "-b 128", 2.0, 44100, 2);
    runtime::App::setForTest(p.app.path(), {mp3});
    testsupport::ScopedEnv sink("DOVETUNE_AUDIO_SINK", "fakesink sync=true");
    formsqt::Session session;
    media::GstMediaPlayer* gst = nullptr;
    player::SetMediaPlayerFactory([&] {
        auto m = std::make_unique<media::GstMediaPlayer>();
        gst = m.get();
        return m;
    });
    player::mMain::Main();
    ASSERT_TRUE(forms::IsLoaded<player::Form2>());
    auto& f = forms::Get<player::Form2>();
    ASSERT_NE(gst, nullptr);
    EXPECT_SOON(session, gst->playState() == media::Playing);
    double first = gst->currentPosition();
    EXPECT_SOON(session, gst->currentPosition() > first + 0.3);
    EXPECT_EQ(playertest::Player::items(f.lstFiles), std::vector<std::string>{mp3});
    EXPECT_SOON(session, f.List2.listCount() == 1);
    f.unload();
}

}  // namespace
