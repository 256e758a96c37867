// The Info Bar beside the main window on a real X server (Xvfb, platform
// xcb): a frameless 310 x 52 window whose every pixel outside its labels is
// its background picture's, while the main window keeps its skinned shape;
// and while a file plays, the time it shows remaining steps down once a
// second.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/forms.hpp"
#include "formsqt/run.hpp"
#include "media/gst_media_player.hpp"
#include "player/Form2.hpp"
#include "player/Form4.hpp"
#include "player/mMain.hpp"
#include "player/media_factory.hpp"
#include "runtime/app.hpp"
#include "runtime/settings.hpp"
#include "testsupport/peer_tools.hpp"
#include "testsupport/screen.hpp"
#include "testsupport/support.hpp"

namespace {

namespace fs = std::filesystem;

// Whether (x, y) lies in one of the rectangles.
bool inside(const std::vector<forms::PixelRect>& rects, int x, int y) {
    for (auto& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

std::vector<forms::PixelRect> drawnControls(forms::Form& f) {
    std::vector<forms::PixelRect> drawn;
    for (forms::Control* c : f.controls())
        if (c->effectivelyVisible() && c->kind() != forms::Kind::Timer && c->kind() != forms::Kind::Image)
            drawn.push_back(c->clientRectPixels());
    return drawn;
}

TEST(InfoBarOnScreen, AFramelessWindowShowingItsPictureBesideTheShapedMainWindow) {
    testsupport::TempDir app, home, shots;
    testsupport::copyBuilt(app, {"New2.kmf", "skin"});
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    runtime::App::setForTest(app.path(), {});
    // The Info Bar shown at start, right of the main window.
    runtime::SaveSetting(app.path(), " setting", "mnumarquee", "True");
    runtime::SaveSetting("dovetune", "Settings", "MainLeft", "6000");
    runtime::SaveSetting("dovetune", "Settings", "MainTop", "1500");

    formsqt::Session qt;
    ASSERT_EQ(qt.platformName(), "xcb");
    forms::Picture before = testsupport::grabScreen(qt, shots, "before.png");
    ASSERT_FALSE(before.empty());

    player::mMain::Main();
    ASSERT_TRUE(forms::IsLoaded<player::Form2>());
    auto& main = forms::Get<player::Form2>();
    auto& bar = forms::Get<player::Form4>();
    ASSERT_TRUE(bar.visible());
    ASSERT_TRUE(testsupport::waitUntilReady(qt, bar));
    ASSERT_TRUE(testsupport::waitUntilReady(qt, main));
    int bx = 0, by = 0, wx = 0, wy = 0;
    ASSERT_TRUE(qt.windowPosition(bar, bx, by));
    ASSERT_TRUE(qt.windowPosition(main, wx, wy));
    forms::Picture art = forms::LoadPicture(app.file("skin/infobar.gif"));
    forms::Picture skin = forms::LoadPicture(app.file("New2.kmf"));
    const std::vector<forms::PixelRect> labels = drawnControls(bar);
    std::vector<forms::PixelRect> drawn;
    for (forms::Control* c : main.controls())
        if (c->effectivelyVisible() && c->kind() != forms::Kind::Timer) drawn.push_back(c->clientRectPixels());
    forms::Picture screen;
    int kept = 0, wrong = 0, through = 0, skinKept = 0, wrongKey = 0, wrongSkin = 0;
    auto look = [&] {
        kept = wrong = 0;
        screen = testsupport::grabScreen(qt, shots, "shown.png");
        if (screen.empty() || art.width() < 310 || art.height() < 52) return false;
        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 310; ++x) {
                if (inside(labels, x, y)) continue;
                ++kept;
                if (screen.pixel(bx + x, by + y) != art.pixel(x, y)) ++wrong;
            }
        const auto n = testsupport::skinOnScreen(screen, before, skin, wx, wy, [&](int x, int y) { return inside(drawn, x, y); });
        through = n.through, skinKept = n.kept, wrongKey = n.wrongKey, wrongSkin = n.wrongSkin;
        return true;
    };
    // The X server shows the windows in their own time: the screen is looked
    // at until it shows both whole.
    testsupport::waitFor(qt, [&] { return look() && wrong == 0 && wrongKey == 0 && wrongSkin == 0; });
    ASSERT_TRUE(look());

    // ---- the Info Bar: no frame, 310 x 52, its picture outside the labels ----
    EXPECT_EQ(bx, 400);
    EXPECT_EQ(by, 100);
    EXPECT_EQ(bar.width(), 310 * 15);
    EXPECT_EQ(bar.height(), 52 * 15);
    ASSERT_EQ(art.width(), 310);
    ASSERT_EQ(art.height(), 53);
    EXPECT_GT(kept, 4000);
    EXPECT_EQ(wrong, 0);
    // Around it, the screen behind: no frame, and the picture's last row unseen.
    for (int x = bx - 1; x <= bx + 310; ++x) {
        ASSERT_EQ(screen.pixel(x, by - 1), before.pixel(x, by - 1)) << x;
        ASSERT_EQ(screen.pixel(x, by + 52), before.pixel(x, by + 52)) << x;
    }
    for (int y = by - 1; y <= by + 52; ++y) {
        ASSERT_EQ(screen.pixel(bx - 1, y), before.pixel(bx - 1, y)) << y;
        ASSERT_EQ(screen.pixel(bx + 310, y), before.pixel(bx + 310, y)) << y;
    }

    // ---- the main window: the screen through its key colour, its skin elsewhere ----
    EXPECT_GT(through, 100);
    EXPECT_GT(skinKept, 40000);
    EXPECT_EQ(wrongKey, 0);
    EXPECT_EQ(wrongSkin, 0);

    main.unload();
    testsupport::catchUp(qt);
}

// The remaining time is polled by a 1 ms timer that slows down between the
// changes it finds: each second's step still shows, as the label's picture
// on screen, one second of the track after the one before. Each step is held
// against the player's position when it was seen, not against the clock on
// the wall: a loaded machine may show a step late to the test (and the next
// one then early), but a step that shows the second the track is in, one
// second after the step before, came neither early nor a second late.
TEST(InfoBarOnScreen, TheRemainingTimeStepsDownOnceASecondWhileAFilePlays) {
    if (!testsupport::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
    testsupport::TempDir app, home;
    testsupport::copyBuilt(app, {"New2.kmf", "skin"});
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    testsupport::ScopedEnv sink("DOVETUNE_AUDIO_SINK", "fakesink sync=true");
    const std::string mp3 = home.file("Eight Seconds.mp3");
    peer::lame(mp3, "-b 128", 8.0, 44100, 2);
    runtime::App::setForTest(app.path(), {mp3});
    runtime::SaveSetting(app.path(), " setting", "mnumarquee", "True");

    formsqt::Session qt;
    ASSERT_EQ(qt.platformName(), "xcb");
    player::SetMediaPlayerFactory([] { return std::make_unique<media::GstMediaPlayer>(); });
    player::mMain::Main();
    auto& main = forms::Get<player::Form2>();
    auto& bar = forms::Get<player::Form4>();
    ASSERT_SOON(qt, main.MediaPlayer1.currentPosition() > 0.7);

    struct Step {
        double seen;  // the track's position as the new text was seen
        std::string text;
        forms::Picture shown;
    };
    std::vector<Step> steps;
    std::string last = bar.Label4.caption();
    int slowestPace = 0;  // the longest wait the short timers' beat kept
    // Five steps come in five seconds of the track; the clock on the wall
    // only bounds a wait for steps that never come.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatience);
    while (steps.size() < 5 && main.MediaPlayer1.currentPosition() < 7.0 &&
           std::chrono::steady_clock::now() < giveUp) {
        qt.processEvents(2);
        slowestPace = std::max(slowestPace, qt.beatPace());
        if (bar.Label4.caption() == last) continue;
        const double seen = main.MediaPlayer1.currentPosition();
        last = bar.Label4.caption();
        testsupport::catchUp(qt);  // the label's widget took the caption
        steps.push_back({seen, last, qt.grabControl(bar.Label4)});
    }
    ASSERT_GE(steps.size(), 4u);
    // While the track plays its position moves with no event to say so: the
    // beat never sleeps so long that a step would show more than a tenth of
    // a second late.
    EXPECT_GT(slowestPace, 0);
    EXPECT_LE(slowestPace, 90);
    auto samePixels = [](const forms::Picture& a, const forms::Picture& b) {
        if (a.width() != b.width() || a.height() != b.height()) return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) return false;
        return true;
    };
    auto seconds = [](const std::string& text) {
        int m = -1, s = -1;
        return std::sscanf(text.c_str(), " Remain %d : %d", &m, &s) == 2 ? m * 60 + s : -1;
    };
    // The whole seconds played, as the label rounds them: a step to the
    // next one comes when the position passes the half second before it.
    auto played = [](double position) { return std::lrint(position); };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.text + " seen at " + std::to_string(step.seen) + " s");
        ASSERT_GE(seconds(step.text), 0);
        // The step shows the second the track was in when it was seen: what
        // remains and what was played add up to the same for every step.
        EXPECT_EQ(seconds(step.text) + played(step.seen), seconds(steps[0].text) + played(steps[0].seen));
        if (i == 0) continue;
        // Once a second: no second skipped, none shown twice; with the sum
        // above, each step came in the second of the track after the last one's.
        EXPECT_EQ(seconds(step.text), seconds(steps[i - 1].text) - 1);
        ASSERT_FALSE(step.shown.empty());
        EXPECT_FALSE(samePixels(step.shown, steps[i - 1].shown));
    }
    main.unload();
    testsupport::catchUp(qt);
    runtime::App::setForTest("", {});
}

}  // namespace
