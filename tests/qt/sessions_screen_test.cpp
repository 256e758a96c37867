// A test program whose tests each open a Qt session of their own on the
// program's X server: each session opens right after the one before it has
// closed, when the server has just lost its last client.

#include <gtest/gtest.h>

#include "forms/forms.hpp"
#include "formsqt/run.hpp"
#include "testsupport/waits.hpp"

namespace {

struct Blank : forms::Form {
    Blank() : Form("Blank") { setClientSize(100 * 15, 80 * 15); }
};

// The server takes a new client at any moment, also the moment its last one
// has left (a server that resets then refuses it, and Qt ends the program).
TEST(ScreenSessions, ASessionOpensRightAfterTheOneBeforeClosed) {
    for (int i = 0; i < 60; ++i) {
        formsqt::Session qt;
        ASSERT_EQ(qt.platformName(), "xcb") << "session " << i;
        auto& f = forms::Get<Blank>();
        f.show();
        ASSERT_SOON(qt, qt.windowShown(f)) << "session " << i;
        f.unload();
    }
}

}  // namespace
