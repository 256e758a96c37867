#pragma once
// Helpers of the screen tests (a real X server under xvfb-run, platform
// xcb): a program folder filled from the build's, screen grabs, and one Qt
// session for a whole test program (with or without a window manager), and
// the real pointer driven through xdotool.
//
//     const auto* const kQtScreen = ::testing::AddGlobalTestEnvironment(new testsupport::QtScreen);
//     ASSERT_TRUE(testsupport::waitFor(testsupport::qtScreen(), [&] { ... }));

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "forms/forms.hpp"
#include "formsqt/run.hpp"
#include "testsupport/support.hpp"
#include "testsupport/waits.hpp"

namespace testsupport {

// Copies each named file or folder (a folder whole) of the build's program
// folder to the same place under app; throws where one is missing.
inline void copyBuilt(const TempDir& app, std::initializer_list<std::string> names) {
    namespace fs = std::filesystem;
    const std::string built = DOVETUNE_PROGRAM_DIR;
    for (const std::string& name : names) {
        const fs::path to = app.file(name);
        if (to.has_parent_path()) fs::create_directories(to.parent_path());
        if (fs::is_directory(built + "/" + name))
            fs::copy(built + "/" + name, to, fs::copy_options::recursive);
        else
            fs::copy_file(built + "/" + name, to);
    }
}

// The whole screen as a picture, saved as dir/name on the way; empty when
// the grab fails.
inline forms::Picture grabScreen(formsqt::Session& qt, const TempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    if (!qt.grabScreen(path)) return {};
    return forms::LoadPicture(path);
}

// How a shaped window's skin shows in a screen grab: `through` pixels of the
// skin's key colour (its bottom left pixel) and `wrongKey` of them that do
// not show what lay behind (`before`, a grab without the window); `kept`
// pixels of the skin outside its controls' rectangles (`inControl`) and
// `wrongSkin` of them that do not show the skin. The window's client area
// lies at (wx, wy) of the screen.
struct SkinOnScreen {
    int through = 0, kept = 0, wrongKey = 0, wrongSkin = 0;
};
inline SkinOnScreen skinOnScreen(const forms::Picture& screen, const forms::Picture& before, const forms::Picture& skin,
                                 int wx, int wy, const std::function<bool(int, int)>& inControl) {
    SkinOnScreen n;
    const forms::Colour key = skin.pixel(0, skin.height() - 1);
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x) {
            const forms::Colour got = screen.pixel(wx + x, wy + y);
            if (skin.pixel(x, y) == key) {
                ++n.through;
                if (got != before.pixel(wx + x, wy + y)) ++n.wrongKey;
            } else if (!inControl(x, y)) {
                ++n.kept;
                if (got != skin.pixel(x, y)) ++n.wrongSkin;
            }
        }
    return n;
}

// The one Qt application of a test program, made before its first test and
// ended after its last: registered with
// ::testing::AddGlobalTestEnvironment(new testsupport::QtScreen).
inline formsqt::Session* g_qtScreen = nullptr;
struct QtScreen : ::testing::Environment {
    void SetUp() override { g_qtScreen = new formsqt::Session; }
    void TearDown() override {
        delete g_qtScreen;
        g_qtScreen = nullptr;
    }
};
inline formsqt::Session& qtScreen() { return *g_qtScreen; }

// Whether the tools of the tests under a window manager are installed
// (scripts/setup installs both).
inline bool haveDesktopTools() { return haveProgram("openbox") && haveProgram("xdotool"); }

// Whether a window manager has taken the screen: it names its check window on
// the root window (without xprop, the manager's word that it started is taken).
inline bool windowManagerRuns() {
    if (!haveProgram("xprop")) return true;
    auto r = runCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    return r.status == 0 && r.output.find("window id") != std::string::npos;
}

// The window manager the Desktop environment started (its process; 0: none).
inline int g_windowManager = 0;

// Whether the form's window is on screen as a user meets it: shown, mapped
// by the X server (viewable), and where a window manager runs, taken by it
// (the manager gives each window it takes its frame extents, a frameless one
// too), so that it places, raises and moves the window as it does any other.
// Without xwininfo and xprop, shown is taken for all of it.
inline bool windowReady(formsqt::Session& qt, forms::Form& f) {
    if (!qt.windowShown(f)) return false;
    const unsigned long w = qt.nativeWindow(f);
    if (w == 0) return false;
    static const bool xwininfo = haveProgram("xwininfo"), xprop = haveProgram("xprop");
    const std::string id = std::to_string(w);
    if (xwininfo && runCommand("xwininfo -id " + id + " 2>/dev/null").output.find("IsViewable") == std::string::npos)
        return false;
    if (g_windowManager <= 0 || !xprop) return true;
    auto r = runCommand("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
    return r.status == 0 && r.output.find(" = ") != std::string::npos;
}

// Waits until the form's window is on screen (windowReady); false when it
// did not come within kPatience.
inline bool waitUntilReady(formsqt::Session& qt, forms::Form& f,
                           std::source_location where = std::source_location::current()) {
    return waitFor(qt, [&] { return windowReady(qt, f); }, where);
}

// The window manager of a test program and its one Qt session: openbox is
// started on the program's X server (where it and xdotool are installed),
// then the session, made after it so that Qt sees what the manager offers.
// Registered with ::testing::AddGlobalTestEnvironment(new testsupport::Desktop);
// the session is qtScreen().
struct Desktop : ::testing::Environment {
    int wm = 0;
    TempDir dir;
    void SetUp() override {
        if (haveDesktopTools()) {
            std::string ready = dir.file("ready");
            auto r = runCommand("openbox --sm-disable --startup 'touch " + ready + "' >/dev/null 2>&1 & echo $!");
            wm = std::atoi(r.output.c_str());
            g_windowManager = wm;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
            while (!(exists(ready) && windowManagerRuns()) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        g_qtScreen = new formsqt::Session;
    }
    void TearDown() override {
        delete g_qtScreen;
        g_qtScreen = nullptr;
        if (wm > 0) ::kill(wm, SIGTERM);
        g_windowManager = 0;
    }
};

// Runs xdotool with these arguments; a failure fails the test.
inline void xdo(const std::string& args) {
    auto r = runCommand("xdotool " + args);
    ASSERT_EQ(r.status, 0) << args;
}

// The X window that holds the keyboard focus (0 when none or xdotool fails).
inline unsigned long keyboardWindow() {
    auto r = runCommand("xdotool getwindowfocus 2>/dev/null");
    return r.status == 0 ? std::strtoul(r.output.c_str(), nullptr, 10) : 0;
}

// Whether the window manager gave the form's window the keyboard focus.
inline bool hasKeyboard(formsqt::Session& qt, forms::Form& f) {
    unsigned long w = qt.nativeWindow(f);
    return w != 0 && keyboardWindow() == w;
}

// A control's name with its form's ("Form1.txtpath"), "none" for nullptr.
inline std::string nameOf(const forms::Control* c) { return c ? c->form().name() + "." + c->name() : "none"; }

// The form's window shows, holds the window manager's focus, and its
// control `first` holds the keyboard, in the model and on screen.
inline void expectKeyboardIn(formsqt::Session& qt, forms::Form& w, forms::Control& first) {
    ASSERT_TRUE(waitFor(qt, [&] { return qt.windowShown(w); }));
    waitFor(qt, [&] { return qt.focusedControl() == &first && hasKeyboard(qt, w); });
    EXPECT_TRUE(hasKeyboard(qt, w)) << "the window manager's focus is elsewhere";
    EXPECT_EQ(nameOf(qt.focusedControl()), nameOf(&first));
    EXPECT_EQ(nameOf(w.activeControl()), nameOf(&first));
}

// A right click with the real pointer on the middle of the control opens
// its form's popup menu; the item of this name is chosen from it.
inline void chooseFromPopup(formsqt::Session& qt, forms::Control& c, const std::string& item) {
    int x = 0, y = 0;
    ASSERT_TRUE(qt.windowPosition(c.form(), x, y));
    const forms::PixelRect r = c.clientRectPixels();
    xdo("mousemove " + std::to_string(x + (r.left + r.right) / 2) + " " + std::to_string(y + (r.top + r.bottom) / 2));
    qt.onNextPopup([item] { return item; });
    xdo("click 3");
}

// The screen as a picture named name.png in DOVETUNE_SCREENSHOT_DIR, where
// that is set (for a look at a window as a test left it).
inline void keepScreen(formsqt::Session& qt, const std::string& name) {
    if (const char* dir = std::getenv("DOVETUNE_SCREENSHOT_DIR"); dir && *dir) qt.grabScreen(std::string(dir) + "/" + name + ".png");
}

// Where the X server has the form's window now (the upper left corner of
// its native window on the screen): during a move by a window manager, which
// tells the program its new place only when the move ends. False where it
// cannot be told (no xwininfo, no window).
inline bool serverPlace(formsqt::Session& qt, forms::Form& f, int& x, int& y) {
    static const bool xwininfo = haveProgram("xwininfo");
    const unsigned long w = qt.nativeWindow(f);
    if (w == 0 || !xwininfo) return false;
    auto r = runCommand("xwininfo -id " + std::to_string(w) + " 2>/dev/null");
    const auto ax = r.output.find("Absolute upper-left X:"), ay = r.output.find("Absolute upper-left Y:");
    if (r.status != 0 || ax == std::string::npos || ay == std::string::npos) return false;
    x = std::atoi(r.output.c_str() + ax + 22);
    y = std::atoi(r.output.c_str() + ay + 22);
    return true;
}

// A drag of a window by its surface with the real pointer's left button:
// pressed at (x, y) on the screen, moved in eight steps by (dx, dy), and let
// go once the window has followed the pointer there (a window manager that
// took the move over late sees the pointer nudged until it has), after which
// the form knows its new place. Where the window does not follow, the drag
// ends after kPatience, and the caller's check of the place fails.
inline void pointerDrag(formsqt::Session& qt, forms::Form& f, int x, int y, int dx, int dy) {
    int x0 = 0, y0 = 0, sx = 0, sy = 0;
    ASSERT_TRUE(qt.windowPosition(f, x0, y0));
    const bool known = serverPlace(qt, f, sx, sy);
    auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
    xdo("mousemove " + at(x, y));
    xdo("mousedown 1");
    for (int step = 1; step <= 8; ++step) {
        xdo("mousemove " + at(x + dx * step / 8, y + dy * step / 8));
        qt.processEvents(5);
    }
    auto followed = [&] {
        int x1 = 0, y1 = 0;
        return known ? serverPlace(qt, f, x1, y1) && x1 == sx + dx && y1 == sy + dy
                     : qt.windowPosition(f, x1, y1) && x1 == x0 + dx && y1 == y0 + dy;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
    while (!qt.waitUntil(followed, 200) && std::chrono::steady_clock::now() < end) {
        xdo("mousemove_relative 1 1");
        xdo("mousemove " + at(x + dx, y + dy));
    }
    xdo("mouseup 1");
    waitFor(qt, [&] { return f.left() == (x0 + dx - f.clientOffsetX()) * 15.0f; });
    runLoopFor(qt, 400);  // for the checks that the release raised nothing
}

// A window dragged by its surface, as a user drags a skinned window: a
// plain click at (x, y) of its client area leaves it in place; a drag from
// there by 40 pixels right and down then moves it by 40, and the form knows
// its new place. Where clicks and ups are given (the form's counts of its
// Click and MouseUp events), the click raises one Click and the drag neither.
inline void expectClickStaysAndDragMoves(formsqt::Session& qt, forms::Form& f, int x, int y, int* clicks = nullptr,
                                         int* ups = nullptr) {
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(qt.windowPosition(f, x0, y0));
    auto reset = [&] {
        if (clicks) *clicks = 0;
        if (ups) *ups = 0;
    };
    reset();
    xdo("mousemove " + std::to_string(x0 + x) + " " + std::to_string(y0 + y));
    xdo("click 1");
    if (clicks) waitFor(qt, [&] { return *clicks > 0; });
    runLoopFor(qt, clicks ? 200 : 400);  // for the checks that the click raised no more, and moved nothing
    if (clicks) {
        EXPECT_EQ(*clicks, 1);
    }
    int x1 = 0, y1 = 0;
    ASSERT_TRUE(qt.windowPosition(f, x1, y1));
    EXPECT_EQ(x1, x0) << "a click moved the window";
    EXPECT_EQ(y1, y0) << "a click moved the window";
    qt.processEvents(600);  // past the double-click time: the next press is a press
    reset();
    pointerDrag(qt, f, x0 + x, y0 + y, 40, 40);
    ASSERT_TRUE(qt.windowPosition(f, x1, y1));
    EXPECT_EQ(x1, x0 + 40);
    EXPECT_EQ(y1, y0 + 40);
    if (ups) {
        EXPECT_EQ(*ups, 0);
    }
    if (clicks) {
        EXPECT_EQ(*clicks, 0);
    }
    EXPECT_EQ(f.left(), (x0 + 40 - f.clientOffsetX()) * 15.0f);
}

// The same for a form that counts its Click and MouseUp events in `clicks`
// and `ups`.
template <class F>
void expectClickStaysAndDragMoves(formsqt::Session& qt, F& f, int x, int y) {
    expectClickStaysAndDragMoves(qt, static_cast<forms::Form&>(f), x, y, &f.clicks, &f.ups);
}

}  // namespace testsupport
