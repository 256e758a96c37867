// The tag editor's side panels on a real X server (Xvfb, platform xcb), used
// with the keyboard alone: the cycler pressed with Space shows the artist
// picture, lyrics, notes and information panels in turn over the ID3v2
// column; Tab reaches the panel's own controls and none that it covers, and
// an attribute box ticked with Space writes the file. Download pressed with
// Space leaves the window taking keys while the server waits (the focus on
// the next stop in view), shows the picture once it has come, and gives the
// focus back to Download unless it was moved meanwhile.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../metadata/id3v2_fixtures.hpp"
#include "forms/forms.hpp"
#include "formsqt/run.hpp"
#include "metadata/cmp3id3v1.hpp"
#include "nettest/scripted_server.hpp"
#include "runtime/app.hpp"
#include "runtime/filesystem.hpp"
#include "tageditor/Form1.hpp"
#include "testsupport/screen.hpp"
#include "testsupport/support.hpp"

#ifndef DOVETUNE_BUILT_PROGRAM_DIR
#error "DOVETUNE_BUILT_PROGRAM_DIR must name the build's program folder"
#endif

namespace {

namespace fs = std::filesystem;

// A picture of colours that run across and down.
forms::Picture gradient(int width, int height) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int v : {x * 255 / width, y * 255 / height, 160, 255}) px.push_back(static_cast<std::uint8_t>(v));
    return forms::Picture::fromRgba(width, height, std::move(px));
}

TEST(EditorPanelsScreen, TheCycleAndThePanelsByKeyboard) {
    testsupport::TempDir app, home;
    const std::string built = DOVETUNE_BUILT_PROGRAM_DIR;
    ASSERT_TRUE(fs::exists(built + "/3.kmf"));
    testsupport::copyBuilt(app, {"3.kmf", "Add.gif", "Artist/Add.gif", "tageditor"});
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    runtime::App::setForTest(app.path(), {});

    const std::string song = home.file("song.mp3");
    testsupport::writeFile(song, id3v2test::audio(40));
    {
        metadata::cMP3ID3v1 t;
        t.setMP3File(song);
        t.setTitle("Song");
        t.setArtist("Queen");
        t.Update();
    }

    formsqt::Session qt;
    ASSERT_EQ(qt.platformName(), "xcb");
    auto& f = forms::Get<tageditor::Form1>();
    f.move(40 * 15, 30 * 15);
    f.show();
    f.txtpath.setText(song);
    f.Timer1.setEnabled(true);
    ASSERT_SOON(qt, f.txtartist.text() == "Queen");
    f.txtlyrics.setText("First line of the lyrics\r\nSecond line");
    f.txtCommentV2.setText("A note");
    ASSERT_TRUE(testsupport::waitUntilReady(qt, f));
    testsupport::catchUp(qt);

    const char* keep = std::getenv("DOVETUNE_SCREENSHOT_DIR");
    testsupport::TempDir shots;
    auto grab = [&](const std::string& name) {
        const std::string dir = keep && *keep ? std::string(keep) : shots.path();
        EXPECT_TRUE(qt.grabScreen(dir + "/" + name + ".png")) << name;
    };

    f.Command16.setFocus();
    ASSERT_SOON_EQ(qt, qt.focusedControl(), &f.Command16);
    const struct {
        const char* caption;
        forms::PictureBox* shown;
        const char* shot;
    } steps[] = {
        {"Lyrics", &f.Picture1, "1-artist"}, {"Note", &f.Picture3, "2-lyrics"}, {"Info", &f.Picture2, "3-notes"},
        {"Tag 2", &f.Picture4, "4-info"},    {"Artist Image", nullptr, "5-bare"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
        ASSERT_SOON(qt, f.Command16.caption() == s.caption) << s.caption;
        testsupport::waitFor(qt, [&] { return !s.shown || s.shown->visible(); });
        testsupport::catchUp(qt);
        for (forms::PictureBox* p : {&f.Picture1, &f.Picture2, &f.Picture3, &f.Picture4, &f.Picture5})
            EXPECT_EQ(p->visible(), p == s.shown) << s.caption << " " << p->name();
        EXPECT_EQ(qt.focusedControl(), &f.Command16) << s.caption;
        grab(s.shot);
    }

    // Round to the information panel again, then Tab into it and tick
    // Read Only with Space.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
    ASSERT_SOON(qt, f.Picture4.visible());
    testsupport::catchUp(qt);
    // Tab from the cycler: the shown panel's boxes in a row (the panel itself
    // is no stop, and Multi Tag, which it covers, is passed over), never a
    // control of a hidden panel.
    std::vector<forms::Control*> visited;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab));
        testsupport::catchUp(qt);
        visited.push_back(f.activeControl());
    }
    EXPECT_EQ(visited, (std::vector<forms::Control*>{&f.Read, &f.Hidden, &f.Archive}));
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab, forms::vbShiftMask));
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab, forms::vbShiftMask));
    ASSERT_SOON_EQ(qt, f.activeControl(), &f.Read);
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
    ASSERT_SOON(qt, f.Read.value() == 1);
    EXPECT_EQ(runtime::GetAttr(song) & runtime::vbReadOnly, runtime::vbReadOnly);
    grab("6-info-read-only");

    // Another file loaded while the panel is shown brings its own rows and
    // boxes; setting them writes neither file. The song comes back after.
    const std::string other = home.file("other.mp3");
    testsupport::writeFile(other, id3v2test::audio(20));
    for (const std::string& load : {other, song}) {
        f.txtpath.setText(load);
        f.Timer1.setEnabled(true);
        ASSERT_SOON(qt, f.Text12.caption() == std::to_string(fs::file_size(load)));
        EXPECT_SOON_EQ(qt, f.Read.value(), load == song ? 1 : 0);
        testsupport::catchUp(qt);
        EXPECT_EQ(runtime::GetAttr(song) & runtime::vbReadOnly, runtime::vbReadOnly);
        EXPECT_EQ(runtime::GetAttr(other) & runtime::vbReadOnly, 0);
        if (load == other) grab("6b-info-another-file");
    }
    ASSERT_EQ(f.txtartist.text(), "Queen");
    EXPECT_EQ(f.activeControl(), &f.Read);
    runtime::SetAttr(song, 0);

    // The artist panel: Tab from the cycler reaches Add, Remove and Download;
    // a download from a port where nothing listens says why it failed.
    testsupport::ScopedEnv web("DOVETUNE_ARTIST_URL",
                               "http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/Artist/");
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab, forms::vbShiftMask));  // back to the cycler
    ASSERT_SOON_EQ(qt, f.activeControl(), &f.Command16);
    for (const char* next : {"Artist Image", "Lyrics"}) {
        ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
        ASSERT_SOON(qt, f.Command16.caption() == next) << next;
    }
    ASSERT_TRUE(f.Picture1.visible());
    visited.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab));
        testsupport::catchUp(qt);
        visited.push_back(f.activeControl());
    }
    EXPECT_EQ(visited, (std::vector<forms::Control*>{&f.Command13, &f.Command14, &f.Command15}));
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
    ASSERT_SOON(qt, f.LabelProgress.caption().rfind("Download failed", 0) == 0)
        << f.LabelProgress.caption();
    ASSERT_SOON(qt, f.Command15.enabled());
    testsupport::catchUp(qt);
    grab("7-artist-download-failed");

    // A server that waits before it answers with a picture: the window takes
    // keys and the bar moves meanwhile, Download waits disabled, and the
    // picture shows once it has come.
    const std::string picture = forms::encodeBmp(gradient(96, 96));
    nettest::Gate goOn, goOnAgain;
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        // The second download waits too; the third is answered at once.
        if (c.index() >= 2 || (c.index() == 0 ? goOn : goOnAgain).wait(20000))
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(picture.size()) +
                   "\r\nConnection: close\r\n\r\n" + picture);
    });
    testsupport::ScopedEnv picturesHere("DOVETUNE_ARTIST_URL", server.url("/Artist/"));
    f.Command15.setFocus();
    ASSERT_SOON_EQ(qt, qt.focusedControl(), &f.Command15);
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
    ASSERT_SOON(qt, server.requests().size() == 1);
    EXPECT_FALSE(f.Command15.enabled());
    // The keyboard left the disabled Download for the next stop in view, not
    // for a box the panel covers.
    testsupport::catchUp(qt);
    ASSERT_NE(qt.focusedControl(), nullptr);
    EXPECT_EQ(qt.focusedControl(), f.activeControl());
    EXPECT_TRUE(f.takesTab(*qt.focusedControl())) << qt.focusedControl()->name();
    EXPECT_EQ(f.LabelProgress.caption(), "Please Wait For Few Seconds Trying To Cennect..");
    ASSERT_SOON(qt, f.ProgressBar1.value() >= 5);
    f.txtTitle.setFocus();
    ASSERT_SOON_EQ(qt, qt.focusedControl(), &f.txtTitle);
    const std::string title = f.txtTitle.text();
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeyEnd));
    ASSERT_TRUE(qt.pressKey(f, 'X', forms::vbShiftMask, "X"));
    EXPECT_SOON(qt, f.txtTitle.text() == title + "X") << f.txtTitle.text();
    EXPECT_FALSE(goOn.isOpen());
    EXPECT_FALSE(f.Command15.enabled());
    grab("8-artist-download-waiting");
    goOn.open();
    ASSERT_SOON(qt, f.Command15.enabled());
    EXPECT_EQ(testsupport::readFile(app.path() + "/Artist/Queen.jpg"), picture);
    EXPECT_EQ(f.LabelProgress.caption(), "Picture downloaded.");
    EXPECT_EQ(f.ProgressBar1.value(), 100);
    EXPECT_EQ(f.Image4.picture().rgba(), gradient(96, 96).rgba());
    testsupport::catchUp(qt);
    // The focus was placed on the title box meanwhile: it stays there.
    EXPECT_EQ(f.activeControl(), &f.txtTitle);
    EXPECT_EQ(qt.focusedControl(), &f.txtTitle);
    grab("9-artist-downloaded");

    // Download pressed with the keyboard, the focus left alone: it waits on
    // the next stop in view, and comes back to Download when the picture has
    // come, so Enter fetches again.
    for (int i = 0; i < 40 && f.activeControl() != &f.Command15; ++i) ASSERT_TRUE(qt.pressKey(f, forms::vbKeyTab));
    ASSERT_SOON_EQ(qt, qt.focusedControl(), &f.Command15);
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeySpace, 0, " "));
    ASSERT_SOON(qt, server.requests().size() == 2);
    testsupport::catchUp(qt);
    ASSERT_NE(f.activeControl(), nullptr);
    EXPECT_NE(f.activeControl(), &f.Command15);
    EXPECT_EQ(qt.focusedControl(), f.activeControl());
    EXPECT_TRUE(f.takesTab(*f.activeControl())) << f.activeControl()->name();
    grab("10-artist-download-waiting-focus-handed-on");
    goOnAgain.open();
    ASSERT_SOON(qt, f.Command15.enabled());
    EXPECT_SOON_EQ(qt, qt.focusedControl(), &f.Command15);
    EXPECT_EQ(f.activeControl(), &f.Command15);
    testsupport::catchUp(qt);
    grab("11-artist-downloaded-focus-back");
    ASSERT_TRUE(qt.pressKey(f, forms::vbKeyReturn, 0, "\r"));
    ASSERT_SOON(qt, server.requests().size() == 3);
    ASSERT_SOON(qt, f.Command15.enabled() && f.LabelProgress.caption() == "Picture downloaded.");
    EXPECT_SOON_EQ(qt, qt.focusedControl(), &f.Command15);

    f.unload();
    runtime::App::setForTest("", {});
}

}  // namespace
