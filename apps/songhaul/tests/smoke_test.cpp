// Each downloader build on the real Qt backend (offscreen): the window's
// caption, the catalogue in its list, and Songhaul1's fixed size against a
// resize that comes through Qt; and one download clicked through Qt, with
// the socket and both timers on Qt's event loop. One build per test, so each
// runs in a process of its own.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "downloader/Form1.hpp"
#include "downloader/catalogue.hpp"
#include "formsqt/run.hpp"
#include "nettest/scripted_server.hpp"
#include "runtime/app.hpp"
#include "testsupport/support.hpp"
#include "testsupport/waits.hpp"

namespace {

// Returns the first visible top-level widget with exactly this title, or nullptr while none is
// shown yet, so callers can poll it until the window appears.
QWidget* windowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Checks one build's window through Qt's own widgets rather than the form's controls: its caption,
// its catalogue list, a single Run button that starts disabled, and how it takes a resize.
void smoke(int build) {
    testsupport::TempDir dir;
    const std::string caption = "Songhaul" + std::to_string(build);
    runtime::App::setForTest(dir.path(), {}, caption);
    ::mkdir((dir.path() + "/Media").c_str(), 0755);
    downloader::SetBuild(build);

    formsqt::Session session;
    auto& form = forms::Get<downloader::Form1>();
    form.show();

    QWidget* window = nullptr;
    // The expected line count comes from the same catalogue the build loads, so the check follows
    // the build chosen by SetBuild above.
    const int lines = static_cast<int>(downloader::catalogue(build).size());
    bool listed = false;
    // Polls until the window exists and some list widget holds every catalogue line with the first
    // one in place; window keeps the last lookup, so the assertions below tell a missing window
    // from a missing list.
    testsupport::waitFor(session, [&] {
        window = windowTitled(QString::fromStdString(caption));
        if (!window) return false;
        for (QListWidget* list : window->findChildren<QListWidget*>())
            if (list->count() == lines && list->item(0)->text() == QString::fromStdString(downloader::catalogue(build)[0]))
                listed = true;
        return listed;
    });
    ASSERT_NE(window, nullptr) << "no window titled " << caption;
    EXPECT_TRUE(listed) << "no list shows the " << lines << " catalogue lines";
    int runButtons = 0;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "&Run") {
            ++runButtons;
            EXPECT_FALSE(b->isEnabled()) << "Run waits for a completed download";
        }
    EXPECT_EQ(runButtons, 1);

    const QSize before = window->size();
    // The resize goes to the Qt widget directly, so it reaches the form the way a user's drag
    // would.
    window->resize(before.width() / 2, before.height() / 2);
    testsupport::catchUp(session);
    if (build == 1)
        testsupport::waitFor(session, [&] { return window->size() == before; });
    else
        testsupport::waitFor(session, [&] { return form.clientWidthTwips() == static_cast<float>(before.width() / 2 * 15); });
    if (build == 1) {
        EXPECT_EQ(form.width(), 11385);
        EXPECT_EQ(form.height(), 8505);
        // The catchUp and wait above let Songhaul1 undo the resize before its size is compared.
        EXPECT_EQ(window->size(), before) << "Songhaul1 snaps back to its size";
    } else {
        EXPECT_EQ(window->size(), QSize(before.width() / 2, before.height() / 2));
        EXPECT_EQ(form.clientWidthTwips(), static_cast<float>(before.width() / 2 * 15));
    }
    form.unload();
}

}  // namespace

TEST(SonghaulSmoke, Songhaul1) { smoke(1); }
TEST(SonghaulSmoke, Songhaul2) { smoke(2); }
TEST(SonghaulSmoke, Songhaul3) { smoke(3); }

// A download clicked through Qt: the socket and both timers run on Qt's
// event loop, and the labels on screen show the finished transfer.
TEST(SonghaulSmoke, DownloadThroughTheWindow) {
    testsupport::TempDir dir;
    runtime::App::setForTest(dir.path(), {}, "Songhaul1");
    downloader::SetBuild(1);
    std::string body(70000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        c.send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n");
        c.sendInPieces(body, 10000, 20);
    });

    formsqt::Session session;
    auto& form = forms::Get<downloader::Form1>();
    form.show();
    ASSERT_SOON(session, session.windowShown(form));
    // Lets the window's start finish on the event loop before the URL and line are set.
    testsupport::catchUp(session);
    form.txtFrom.setText(server.url("/Songhaul%20Sampler.mp3"));
    form.List1.setListIndex(5);
    ASSERT_TRUE(session.click(form.Command1));
    ASSERT_SOON(session, form.lblStatus.caption() == "Download Completed");

    EXPECT_EQ(testsupport::readFile(dir.path() + "/Media/" + form.List1.list(5) + ".mp3"), body);
    QWidget* window = windowTitled("Songhaul1");
    ASSERT_NE(window, nullptr);
    QStringList shown;
    // Polls because the label widgets may take their last values after the status caption changes.
    testsupport::waitFor(session, [&] {  // the labels' widgets took the last figures
        shown.clear();
        for (QLabel* l : window->findChildren<QLabel*>()) shown << l->text();
        // 70000 bytes divided by 1024 gives 68.359, shown as "68.36 KB"; "100" is the final
        // percent.
        return shown.contains("68.36 KB") && shown.contains("100");
    });
    EXPECT_TRUE(shown.contains("68.36 KB")) << shown.join("|").toStdString();
    EXPECT_TRUE(shown.contains("100")) << shown.join("|").toStdString();
    // Once the download completes, the Run button is enabled.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == "&Run") {
            EXPECT_TRUE(b->isEnabled());
        }
    }
    form.unload();
}
