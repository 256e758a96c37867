// The downloader window driven as a user would, headless on the manual
// scheduler, against scripted HTTP servers on 127.0.0.1. Socket events are
// taken with runUntil (real time, virtual clock still); the timers tick only
// when the test advances the clock.

#include "downloader/Form1.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "downloader/catalogue.hpp"
#include "forms/testing.hpp"
#include "nettest/scripted_server.hpp"
#include "runtime/app.hpp"
#include "runtime/filesystem.hpp"
#include "testsupport/support.hpp"

using downloader::Form1;
using nettest::Connection;
using nettest::Gate;
using nettest::ScriptedServer;

namespace {

// Deterministic bytes for bodies: a 32-bit linear congruential state is stepped once per byte and
// its top 8 bits become that byte. The same n and seed always give the same string, so the server
// thread and the assertions build identical bodies, and different seeds (1 and 2 below) keep two
// downloads of one size apart.
std::string payload(std::size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    std::uint32_t x = seed;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// A complete HTTP/1.0 success head that announces the body length and ends in the blank line.
// Callers append the body, or only part of it to make a short transfer. For 300 the header line
// reads "Content-Length: 300".
std::string head200(std::size_t length) {
    return "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// A resume answer for bytes from..total-1. For from 400 and total 1000 it carries "Content-Range:
// bytes 400-999/1000" and "Content-Length: 600", so callers append body.substr(from). total must
// be above zero, or total - 1 wraps around.
std::string head206(std::size_t from, std::size_t total) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Type: audio/mpeg\r\nContent-Range: bytes " + std::to_string(from) +
           "-" + std::to_string(total - 1) + "/" + std::to_string(total) + "\r\nContent-Length: " +
           std::to_string(total - from) + "\r\n\r\n";
}

// The body in the chunked transfer coding, in chunks of `size` bytes, each
// size line carrying `extension`, the last chunk followed by `trailer`.
std::string inChunks(const std::string& body, std::size_t size, const std::string& extension = "",
                     const std::string& trailer = "") {
    // For a 2500-byte body and size 1000 the result is "3e8", CR LF, 1000 bytes, CR LF twice, then
    // "1f4", CR LF, 500 bytes, CR LF, then the closing "0" CR LF CR LF. An empty body yields only
    // the closing chunk. Each 1000-byte chunk takes 5 + 1000 + 2 bytes, the figure the tests use
    // to cut the framing at chosen points.
    std::string out;
    char line[32];
    for (std::size_t at = 0; at < body.size(); at += size) {
        std::string piece = body.substr(at, size);
        // The size line is lower-case hex without leading zeros, as the chunked coding allows; 32
        // chars hold any size_t in hex.
        std::snprintf(line, sizeof line, "%zx", piece.size());
        out += line + extension + "\r\n" + piece + "\r\n";
    }
    // The zero-size chunk keeps the extension too, and the trailer lines go between it and the
    // final CR LF, so a reader must skip both to find the end.
    return out + "0" + extension + "\r\n" + trailer + "\r\n";
}

// No Content-Length here: the window can learn the size only from the zero-size chunk, which
// several tests depend on.
const char* kChunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nTransfer-Encoding: chunked\r\n\r\n";

// One downloader window in a temporary program folder.
struct Downloader {
    // The program folder is a fresh temporary one per instance, and the app title becomes
    // "Songhaul" plus the build, the title the message boxes carry. SetBuild runs before the form
    // is fetched so that its load sees the chosen build.
    explicit Downloader(int build = 1, bool mediaFolder = true) {
        runtime::App::setForTest(dir.path(), {}, "Songhaul" + std::to_string(build));
        // mediaFolder false leaves Media absent, for the tests of a window loaded without it.
        if (mediaFolder) ::mkdir(media().c_str(), 0755);
        downloader::SetBuild(build);
        // The shell opener records the target instead of opening it, so Run can be checked through
        // the opened list.
        downloader::SetShellOpener([this](const std::string& t) { opened.push_back(t); });
        // Fetched last, after the folder and build are in place, because the form's load reads
        // both.
        form = &forms::Get<Form1>();
    }
    // The opener lambda captures this; clearing it keeps a later caller from reaching the
    // destroyed object's vector.
    ~Downloader() { downloader::SetShellOpener({}); }

    std::string media() const { return dir.path() + "/Media"; }
    // The target is whatever txtTo holds, so saved reads the file the window last chose, not a
    // path the test builds.
    std::string target() const { return form->txtTo.text(); }
    std::string saved() const { return testsupport::readFile(target()); }

    // Chooses a catalogue line (-1: none) and presses Download.
    void download(const std::string& url, long line = 3) {
        form->txtFrom.setText(url);
        if (line >= 0) form->List1.clickItem(line);
        form->Command1.click();
    }
    // Returns false when ms of real time pass without pred holding; callers wrap it in ASSERT so a
    // hang fails fast.
    bool waitFor(const std::function<bool()>& pred, int ms = 5000) { return env.scheduler.runUntil(pred, ms); }
    // The window's position is one past the bytes written, so n bytes received reads as n + 1;
    // waiting for n == 0 would hold at the start.
    bool waitForBytes(std::int64_t n, int ms = 5000) {
        return waitFor([&] { return form->st.sngPosition == n + 1; }, ms);
    }
    bool waitForIdle() {
        return waitFor([&] { return form->Winsock.State() == net::Winsock::sckClosed; });
    }
    // Only this moves the virtual clock, so the progress labels and the completion check run only
    // when a test ticks.
    void tick(int ms) { env.scheduler.advance(ms); }
    // The message boxes shown so far, as "text|style|title".
    std::vector<std::string> messages() const {
        // Each box as prompt, numeric buttons/style and title; 16, 48 and 64 in the expectations
        // are the critical, exclamation and information styles.
        std::vector<std::string> out;
        for (auto& s : env.dialogs.shown())
            out.push_back(s.message.prompt + "|" + std::to_string(s.message.buttons) + "|" + s.message.title);
        return out;
    }
    void expectMessages(int n) {
        // Answers are queued before the box appears, one OK per expected box, so a modal box does
        // not stall the scheduler.
        for (int i = 0; i < n; ++i) env.dialogs.answerMessageBox(forms::vbOK);
    }

    // Declared before dir and form, so the test environment exists before the form is created in
    // the constructor body.
    forms::TestEnvironment env;
    testsupport::TempDir dir;
    Form1* form = nullptr;
    std::vector<std::string> opened;
};

}  // namespace

// ------------------------------------------------------------ window

TEST(Form1Window, EachBuildStartsWithItsCaptionCatalogueSizeAndFocus) {
    // shift is how far the controls outside the frame sit left of their build-1 places; the focus
    // is the control active after show.
    struct Case {
        int build;
        const char* caption;
        long lines;
        float clientWidth;
        float shift;
        const char* focus;
    };
    const Case cases[] = {
        {1, "Songhaul1", 1181, 11280, 0, "Command3"},
        {2, "Songhaul2", 1138, 11265, 120, "Command1"},
        {3, "Songhaul3", 1172, 11265, 120, "Command3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Downloader d(c.build);
        Form1& f = *d.form;
        // Checked before show, to catch a size taken only when the window appears.
        EXPECT_EQ(f.clientWidthTwips(), c.clientWidth) << "at load";
        EXPECT_EQ(f.clientHeightTwips(), 8055);
        f.show();
        EXPECT_EQ(f.caption(), c.caption);
        EXPECT_FALSE(f.maxButton());
        ASSERT_EQ(f.List1.listCount(), c.lines);
        const auto& lines = downloader::catalogue(c.build);
        // Each line is compared in order against the build's own catalogue, so a catalogue swap
        // between builds fails here.
        for (long i = 0; i < c.lines; ++i) ASSERT_EQ(f.List1.list(i), lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(f.List1.listIndex(), -1);
        EXPECT_EQ(f.List1.text(), "");
        EXPECT_FALSE(f.cmdRun.enabled());
        ASSERT_NE(f.activeControl(), nullptr);
        EXPECT_EQ(f.activeControl()->name(), c.focus);
        EXPECT_EQ(f.Image1.leftTwips(), 0);
        // Image1 stays at 0 in every build while Image2, Command1, txtFrom and Frame1 move by
        // shift; build 1 with shift 0 keeps all places.
        EXPECT_EQ(f.Image2.leftTwips(), -c.shift);
        EXPECT_EQ(f.Command1.leftTwips(), 360 - c.shift);
        EXPECT_EQ(f.txtFrom.leftTwips(), 120 - c.shift);
        EXPECT_EQ(f.Frame1.leftTwips(), 7920 - c.shift);
        EXPECT_EQ(f.per.leftTwips(), 1320) << "inside the frame nothing moves";
        // With the Media folder present, both the target box and the file list start on it.
        EXPECT_EQ(f.txtTo.text(), d.media());
        EXPECT_EQ(f.File1.path(), d.media());
        EXPECT_EQ(f.Command2.caption(), "Paused");
        EXPECT_EQ(f.per.caption(), "00");
        EXPECT_FALSE(f.txtFrom.visible());
        EXPECT_FALSE(f.lblStatus.visible());
    }
}

TEST(Form1Window, TabGoesThroughTheButtonsListsAndHeaderBoxInEachBuildsOrder) {
    // Build 3 shares build 1's order, hence the single comparison for builds 1 and 3 below.
    const std::vector<std::string> songhaul1 = {"Command3", "txtHead", "File1", "List1", "Command2", "Command1"};
    const std::vector<std::string> songhaul2 = {"Command1", "Command2", "List1", "File1", "txtHead", "Command3"};
    for (int build : {1, 2, 3}) {
        SCOPED_TRACE(build);
        Downloader d(build);
        d.form->show();
        std::vector<std::string> seen;
        // Six presses from the starting focus visit the six tab stops once each, starting with the
        // build's focus control.
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(d.form->activeControl(), nullptr);
            seen.push_back(d.form->activeControl()->name());
            d.form->tabToNext();
        }
        EXPECT_EQ(seen, build == 2 ? songhaul2 : songhaul1);
        // Round after round, the focus never lands on a control the user
        // cannot see (the empty picture box lies below the client area).
        for (int i = 0; i < 20; ++i) {
            d.form->tabToNext();
            forms::Control* c = d.form->activeControl();
            ASSERT_NE(c, nullptr);
            EXPECT_LE(c->top() + c->height(), d.form->clientHeightTwips()) << c->name();
        }
    }
}

TEST(Form1Window, SourceUrlIsLoopbackWithAPortAndAnEscapedBlank) {
    Downloader d;
    const std::string url = d.form->txtFrom.text();
    // rfind at position 0 is a prefix test: the default source must name the loopback host with an
    // explicit port.
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(url.find("%20"), std::string::npos);
    EXPECT_EQ(url.substr(url.size() - 4), ".mp3");
    EXPECT_EQ(url.find('/', 7), url.rfind('/')) << "one file name at the root";
}

TEST(Form1Window, Songhaul1KeepsItsSizeTheOthersResizeFreely) {
    {
        Downloader d(1);
        d.form->show();
        // Build 1 refuses the user's size: 11385 by 8505 outer twips against its 11280 by 8055
        // client, also after a minimize and restore.
        d.form->userResized(5000, 3000);
        EXPECT_EQ(d.form->width(), 11385);
        EXPECT_EQ(d.form->height(), 8505);
        d.form->userWindowState(forms::vbMinimized);
        d.form->userWindowState(forms::vbNormal);
        EXPECT_EQ(d.form->width(), 11385);
        EXPECT_EQ(d.form->height(), 8505);
    }
    {
        Downloader d(2);
        d.form->show();
        // Build 2 takes any size the user drags, down to the exact client figures asked for.
        d.form->userResized(5000, 9000);
        EXPECT_EQ(d.form->clientWidthTwips(), 5000);
        EXPECT_EQ(d.form->clientHeightTwips(), 9000);
    }
}

TEST(Form1Window, CountMessageOfSonghaul1CountsTheFolderAsItWasAtLoad) {
    for (int build : {1, 2}) {
        testsupport::TempDir pre;
        Downloader d(build, false);
        // A fresh window on a folder with three songs and one other file.
        forms::Application::instance().reset();
        ::mkdir(d.media().c_str(), 0755);
        // Three names differ only in the case of the extension and all count; notes.txt does not,
        // giving the 3 in the caption.
        for (const char* n : {"a.mp3", "b.MP3", "c.Mp3", "notes.txt"}) testsupport::writeFile(d.media() + "/" + n, "x");
        // The old pointer belongs to the reset application, so the fixture is pointed at the new
        // window.
        d.form = &forms::Get<Form1>();
        // Written after load, so a count taken at click time would read 4.
        testsupport::writeFile(d.media() + "/d.mp3", "x");  // after load: not counted
        d.form->Label3.click();
        // Build 2 leaves the label's caption as it was; only build 1 turns the click into the
        // count.
        EXPECT_EQ(d.form->Label3.caption(), build == 1 ? "You Have Downloaded 3 From 1012 Songs" : "Percent:");
    }
}

TEST(Form1Window, MissingMediaFolderListsTheCurrentFolderAndIsMadeByTheDownload) {
    Downloader d(1, false);
    // Without Media the file list falls back to the current directory while the catalogue still
    // loads in full.
    EXPECT_EQ(d.form->File1.path(), runtime::CurDir());
    EXPECT_EQ(d.form->List1.listCount(), 1181);
    std::string body = payload(300);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(head200(body.size()) + body);
    });
    d.download(server.url("/x.mp3"));
    // The download itself must create the missing folder, since saved reads the target under
    // Media.
    ASSERT_TRUE(d.waitForBytes(300));
    EXPECT_EQ(d.saved(), body);
}

// ------------------------------------------------------------ requests

TEST(Form1Download, BothRequestFormsAndTheOne404Retry) {
    Downloader d;
    std::string body = payload(500);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // The first connection gets a 404, the second the file, so exactly one retry is exercised.
        if (c.index() == 0)
            c.send("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<h1>404 Not Found</h1>");
        else
            c.send(head200(body.size()) + body);
    });
    const std::string url = server.url("/dir/Song%20One.mp3");
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    d.download(url, 5);
    ASSERT_TRUE(d.waitForBytes(500));
    ASSERT_TRUE(server.waitForConnections(2));
    auto req = server.requests();
    ASSERT_EQ(req.size(), 2u);
    // The first form puts the absolute URL in the request line and sends the host and port as
    // Referer.
    EXPECT_EQ(req[0], "GET " + url + " HTTP/1.0\r\nAccept: *.*, */*\r\nUser-Agent: Brimhold\r\nReferer: " + host +
                          "\r\n\r\n");
    // The retry names only the last path segment ("/dir" is dropped) and sends a Host header
    // instead of Referer.
    EXPECT_EQ(req[1], "GET /Song%20One.mp3 HTTP/1.0\r\nAccept: *.*, */*\r\nUser-Agent: Brimhold\r\nHost: " + host +
                          "\r\n\r\n");
    // The target is the Media folder plus the chosen catalogue line plus ".mp3", independent of
    // the URL's file name.
    EXPECT_EQ(d.target(), d.media() + "/" + d.form->List1.list(5) + ".mp3");
    EXPECT_EQ(d.saved(), body);
    EXPECT_TRUE(d.messages().empty());
    EXPECT_TRUE(d.form->st.bln404Retry) << "the second form stays in use, as before";
}

TEST(Form1Download, Second404IsReportedWritesNothingAndRestoresTheFirstForm) {
    Downloader d;
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // Every connection gets a 404, so the retry fails too and the window must give up after
        // two connections.
        c.send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!");
    });
    d.expectMessages(1);
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    EXPECT_EQ(d.messages(), (std::vector<std::string>{"File not found on this server.|16|File Not Found"}));
    EXPECT_FALSE(d.form->st.bln404Retry);
    // Nothing is created for a refused answer, so the target file never appears.
    EXPECT_FALSE(testsupport::exists(d.target()));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(d.form->Winsock.State(), 0);
}

TEST(Form1Download, HeadInOneChunkOrSplitAndBodyThatLooksLikeAHead) {
    // The body opens with header-like lines and a status line, so only the first blank line may
    // end the head; a parser scanning again would cut the file.
    const std::string body = "Content-Type: text/plain\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n" + payload(4000);
    // Piece 0 sends at once; 1 and 7 send the first 200 bytes, head included, in pieces that size,
    // splitting the head across many reads.
    for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7)}) {
        SCOPED_TRACE(piece);
        Downloader d;
        ScriptedServer server([&](Connection& c) {
            c.readHead();
            std::string answer = head200(body.size()) + body;
            if (piece == 0)
                c.send(answer);
            else
                c.sendInPieces(answer.substr(0, 200), piece, 0), c.send(answer.substr(200));
        });
        d.download(server.url("/x.mp3"));
        ASSERT_TRUE(d.waitForBytes(static_cast<std::int64_t>(body.size())));
        EXPECT_EQ(d.saved(), body);
        // The head box shows the head without its closing CR LF CR LF, the four bytes dropped
        // here.
        EXPECT_EQ(d.form->txtHead.text(), head200(body.size()).substr(0, head200(body.size()).size() - 4));
    }
}

// ------------------------------------------------------------ progress and completion

TEST(Form1Progress, LabelsWhileReceivingAndAtCompletion) {
    Downloader d;
    Gate rest;
    const std::string body = payload(200);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // 100 body bytes, then the gate holds the rest until the labels have been checked
        // mid-transfer.
        c.send(head200(200) + body.substr(0, 100));
        rest.wait();
        c.send(body.substr(100));
    });
    // A stale count of 41 must not survive the new Download, or elapsed would read 00:00:42.
    d.form->st.intSeconds = 41;  // left from an earlier download: the clock restarts
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitForBytes(100));
    // After 1 ms of virtual clock, position 101 against size 200 shows 101 Bytes, 200 Bytes and 51
    // percent on the label and bar.
    d.tick(1);
    Form1& f = *d.form;
    EXPECT_EQ(f.lblRecieve.caption(), "101 Bytes");
    EXPECT_EQ(f.lblSize.caption(), "200 Bytes");
    EXPECT_EQ(f.per.caption(), "51");
    EXPECT_EQ(f.prgStatus.value(), 51);
    EXPECT_TRUE(f.prgStatus.visible());
    // Ticks so far total 1000 ms, one clock second; no speed is measured before the transfer goes
    // on, so remaining time stays dashes.
    d.tick(999);  // the clock's first tick: one second, no speed measured yet
    EXPECT_EQ(f.lblElapsed.caption(), "00:00:01");
    EXPECT_EQ(f.lblRemaining.caption(), "--:--:--");
    EXPECT_EQ(f.lblSpeed.caption(), "0");
    EXPECT_FALSE(f.cmdRun.enabled());
    rest.open();
    ASSERT_TRUE(d.waitForBytes(200));
    // 201 bytes counted over 1 s of the clock: 201 bytes per second.
    EXPECT_FLOAT_EQ(f.st.sngSpeed, 0.2f);
    d.tick(1);
    EXPECT_EQ(f.lblRecieve.caption(), "201 Bytes") << "one more than the total, as the position is";
    EXPECT_EQ(f.per.caption(), "101");
    // Position 201 of 200 gives 101 on the label, but the bar keeps its previous 51.
    EXPECT_EQ(f.prgStatus.value(), 51) << "a figure above 100 is refused by the bar";
    d.tick(999);
    // Completion is noticed on the clock's next second, 2000 ms of ticks in all, and it shows Run
    // and Download again.
    EXPECT_EQ(f.lblStatus.caption(), "Download Completed");
    EXPECT_TRUE(f.lblStatus.visible());
    EXPECT_FALSE(f.prgStatus.visible());
    EXPECT_TRUE(f.cmdRun.enabled());
    EXPECT_TRUE(f.Command1.enabled());
    EXPECT_EQ(f.lblSpeed.caption(), "0");
    EXPECT_EQ(f.lblElapsed.caption(), "00:00:01");
    // The size resets to 0 once complete, which the later failure tests also check for a stopped
    // download.
    EXPECT_EQ(f.st.sngFileSize, 0);
    EXPECT_EQ(f.Winsock.State(), 0);
    EXPECT_EQ(d.saved(), body);
    f.cmdRun.click();
    // Run hands exactly the completed target to the shell opener, once.
    EXPECT_EQ(d.opened, (std::vector<std::string>{d.target()}));
    // Five more seconds of ticks change nothing once the download is complete.
    d.tick(5000);
    EXPECT_EQ(f.lblStatus.caption(), "Download Completed") << "the timers go quiet after completion";
}

TEST(Form1Progress, WithoutALengthTheClosedConnectionGivesTheSize) {
    Downloader d;
    const std::string body = payload(3000);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // No length: the body ends only when the server closes, which then gives the size.
        c.send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + body);
    });
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitFor([&] { return d.form->st.sngFileSize == 3000; }));
    d.tick(1000);
    EXPECT_EQ(d.form->lblStatus.caption(), "Download Completed");
    // 3000 bytes over 1024 is 2.929..., shown as 2.93 KB.
    EXPECT_EQ(d.form->lblSize.caption(), "2.93 KB");
    EXPECT_EQ(d.saved(), body);
    EXPECT_TRUE(d.messages().empty());
}

// Run opens the file that txtTo names only while that file is a completed
// download: a second Download takes Run away at once, and a second download
// that fails or is stopped never gives it back, whatever the figures of the
// first one still read.
TEST(Form1Progress, RunIsOfferedOnlyWhileTheTargetIsACompletedDownload) {
    // Two seeds so the first file can be told from any bytes of the second.
    const std::string first = payload(4000, 1), second = payload(3000, 2);
    // Two whole 1000-byte chunks: each is a 5-byte size line ("3e8" CR LF), 1000 data bytes and CR
    // LF.
    const std::size_t twoChunks = 2 * (5 + 1000 + 2);
    struct Case {
        const char* what;
        std::string answer;  // the second download's answer
        bool serverCloses;   // else the connection stays until the window ends it
        bool stop;           // the user presses Stop once 1000 bytes are in
        const char* message;
    };
    // The first case ends 500 bytes into the third chunk's data; the second delivers 1200 of 3000
    // announced bytes; the stopped one holds 1000 bytes and waits; the last refuses with 503.
    const Case cases[] = {
        {"chunks cut inside a chunk", kChunkedHead + inChunks(second, 1000).substr(0, twoChunks + 5 + 500), true, false,
         "The connection closed before the file was complete.|16|Download Failed"},
        {"a length the connection falls short of", head200(second.size()) + second.substr(0, 1200), true, false,
         "The connection closed before the file was complete.|16|Download Failed"},
        {"stopped", head200(second.size()) + second.substr(0, 1000), false, true, "Transfer Aborted!|48|Aborted"},
        {"refused with a status", "HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/plain\r\n\r\nbusy", true,
         false, "The server answered \"HTTP/1.0 503 Service Unavailable\".|16|Download Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader d;
        Form1& f = *d.form;
        ScriptedServer server([&](Connection& conn) {
            conn.readHead();
            // Connection 0 always completes the first download; every later one gets the case's
            // answer.
            conn.send(conn.index() == 0 ? kChunkedHead + inChunks(first, 1000) : c.answer);
            if (conn.index() > 0 && !c.serverCloses) conn.waitForPeerClose();
        });
        d.download(server.url("/x.mp3"), 3);
        ASSERT_TRUE(d.waitFor([&] { return f.st.sngFileSize > 0; }));
        d.tick(1000);
        ASSERT_EQ(f.lblStatus.caption(), "Download Completed");
        ASSERT_TRUE(f.cmdRun.enabled());
        // The first download's file is kept to check that the failed second one leaves it intact.
        const std::string whole = d.target();

        d.download(server.url("/x.mp3"), 5);
        EXPECT_FALSE(f.cmdRun.enabled()) << "at once: the new target is no completed download";
        d.expectMessages(1);
        if (c.stop) {
            ASSERT_TRUE(d.waitForBytes(1000));
            f.Command3.click();
        }
        ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
        EXPECT_EQ(d.messages(), (std::vector<std::string>{c.message}));
        d.tick(3000);
        EXPECT_FALSE(f.cmdRun.enabled());
        f.cmdRun.click();
        // Alt+R is the keyboard route to Run and must be as dead as the click.
        f.typeKey('R', forms::vbAltMask);
        EXPECT_TRUE(d.opened.empty()) << d.opened.front();
        // Either no second file exists or it differs from the complete second payload; each case
        // ends before the data is whole.
        EXPECT_TRUE(!testsupport::exists(d.target()) || d.saved() != second) << "the second file is not whole";
        EXPECT_TRUE(testsupport::readFile(whole) == first);
    }
}

// Download, pressed with the keyboard, keeps the focus through the
// completion that disables it for a moment: the keyboard is not left on
// Stop or Pause, whichever follows it in the build's tab order.
TEST(Form1Progress, TheFocusStaysOnDownloadThroughTheCompletion) {
    for (int build : {1, 2}) {
        SCOPED_TRACE(build);
        Downloader d(build);
        Form1& f = *d.form;
        const std::string body = payload(500);
        ScriptedServer server([&](Connection& c) {
            c.readHead();
            c.send(head200(body.size()) + body);
        });
        f.show();
        f.List1.clickItem(3);
        f.txtFrom.setText(server.url("/x.mp3"));
        // The focus is placed on Download first, as when it is pressed with the keyboard, before
        // the click starts the transfer.
        f.Command1.setFocus();
        f.Command1.click();
        ASSERT_TRUE(d.waitForBytes(500));
        d.tick(1000);
        ASSERT_EQ(f.lblStatus.caption(), "Download Completed");
        ASSERT_NE(f.activeControl(), nullptr);
        // After the completion the focus is back on Download, not on the control after it in that
        // build's tab order.
        EXPECT_EQ(f.activeControl()->name(), "Command1");
    }
}

// ------------------------------------------------------------ bodies in chunks

TEST(Form1Chunked, AnswerInChunksIsSavedAsItsDataAndCompletes) {
    const std::string body = payload(10000);
    struct Case {
        const char* what;
        std::string answer;
        std::size_t piece;  // sent in pieces of this many bytes (0: at once)
        bool keepOpen;      // the server keeps the connection after the last chunk
    };
    // The first case's Content-Length of 9 must be ignored under chunked; the second splits size
    // lines and CR LFs across 3-byte reads; the third quotes a semicolon inside an extension and
    // keeps the connection, so the zero chunk alone ends it; the fourth decodes chunks under an
    // HTTP/1.0 status line.
    const Case cases[] = {
        {"at once, with a length that is no measure of it",
         "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n" +
             inChunks(body, 4096),
         0, false},
        {"size lines and CR LFs split over reads", kChunkedHead + inChunks(body, 1000), 3, false},
        {"extensions, a trailer, the connection kept open",
         kChunkedHead + inChunks(body, 777, "; name=\"a;b\"", "X-Checksum: 1\r\n"), 0, true},
        {"under an HTTP/1.0 status line",
         "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nTransfer-Encoding: chunked\r\n\r\n" + inChunks(body, 4096), 0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader d;
        ScriptedServer server([&](Connection& conn) {
            conn.readHead();
            if (c.piece)
                conn.sendInPieces(c.answer, c.piece, 0);
            else
                conn.send(c.answer);
            if (c.keepOpen) conn.waitForPeerClose();
        });
        d.download(server.url("/x.mp3"));
        ASSERT_TRUE(d.waitFor([&] { return d.form->st.sngFileSize > 0; }));
        // Chunk framing adds size lines and CR LFs, yet the size is the 10000 data bytes and the
        // position 10001.
        EXPECT_EQ(d.form->st.sngFileSize, 10000) << "the size is the data's, not the framing's";
        EXPECT_EQ(d.form->st.sngPosition, 10001);
        d.tick(1);
        // 10000 over 1024 is 9.765..., shown as 9.77 KB.
        EXPECT_EQ(d.form->lblSize.caption(), "9.77 KB");
        EXPECT_EQ(d.form->per.caption(), "100");
        d.tick(999);
        EXPECT_EQ(d.form->lblStatus.caption(), "Download Completed");
        EXPECT_TRUE(d.form->cmdRun.enabled());
        EXPECT_TRUE(d.saved() == body) << d.saved().size() << " bytes saved";
        EXPECT_TRUE(d.messages().empty());
        EXPECT_EQ(d.form->Winsock.State(), 0);
    }
}

TEST(Form1Chunked, WhileChunksArriveTheCountsAreDataBytesAndNoProgressIsShown) {
    Downloader d;
    Gate rest;
    const std::string body = payload(5000);
    const std::string answer = kChunkedHead + inChunks(body, 1000);
    // The head, three whole chunks, then 2 bytes of the fourth size line ("3e"), so the decoder
    // must keep a partial size line across reads.
    const std::size_t firstPart = std::string(kChunkedHead).size() + 3 * (5 + 1000 + 2) + 2;  // into the 4th size line
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(answer.substr(0, firstPart));
        rest.wait();
        c.send(answer.substr(firstPart));
    });
    d.download(server.url("/x.mp3"));
    // 3000 data bytes means the three whole chunks are written and nothing of the fourth.
    ASSERT_TRUE(d.waitForBytes(3000));
    Form1& f = *d.form;
    d.tick(1000);
    // No size is known before the last chunk: no figures, no clock, no pause.
    EXPECT_EQ(f.lblSize.caption(), "");
    EXPECT_EQ(f.per.caption(), "00");
    EXPECT_EQ(f.lblElapsed.caption(), "");
    // Pause while the size is unknown does nothing: the caption stays at its start value and the
    // socket stays open.
    f.Command2.click();
    EXPECT_EQ(f.Command2.caption(), "Paused");
    EXPECT_NE(f.Winsock.State(), 0);
    // Speed counts the data written, 3000 bytes in the clock's 1 s, after the
    // next chunk's measurement.
    rest.open();
    ASSERT_TRUE(d.waitFor([&] { return f.st.sngFileSize == 5000; }));
    EXPECT_EQ(f.st.sngSpeed, 5.0f);
    d.tick(1000);
    EXPECT_EQ(f.lblStatus.caption(), "Download Completed");
    EXPECT_TRUE(d.saved() == body);
}

TEST(Form1Chunked, BodiesThatCannotBeReadAreNeverCompleted) {
    const std::string body = payload(3000);
    const std::string good = inChunks(body, 1000);
    const std::size_t twoChunks = 2 * (5 + 1000 + 2);
    struct Case {
        const char* what;
        std::string answer;
        const char* message;
        std::size_t kept;  // bytes of the body in the file afterwards (npos: the older file is untouched)
    };
    // npos marks cases refused before the target is opened, where the older file must remain.
    const std::size_t untouched = std::string::npos;
    // 20 hex digits overflow the size; "3e8x" fails after 2000 bytes; "3e7" declares 999 while
    // 1000 follow, so 2999 are kept; dropping the closing 5-byte "0" CR LF CR LF keeps all 3000
    // data bytes yet is incomplete; cutting 500 into the third chunk keeps 2500.
    const Case cases[] = {
        {"gzip", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 3000\r\n\r\n" + body,
         "The server sent the file in a transfer coding this program cannot read (\"gzip\").", untouched},
        {"gzip in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + good,
         "The server sent the file in a transfer coding this program cannot read (\"gzip, chunked\").", untouched},
        {"a size too large", kChunkedHead + std::string("FFFFFFFFFFFFFFFFFFFF\r\n") + body,
         "The server's answer is broken: a chunk size is too large.", untouched},
        {"a size that is no number after two chunks", kChunkedHead + good.substr(0, twoChunks) + "3e8x\r\n" + body,
         "The server's answer is broken: a chunk size is not a hexadecimal number.", 2000},
        {"more data than the size says", kChunkedHead + good.substr(0, twoChunks) + "3e7\r\n" + body.substr(2000) + "\r\n0\r\n\r\n",
         "The server's answer is broken: a chunk holds more data than its size says.", 2999},
        {"closed before the last chunk", kChunkedHead + good.substr(0, good.size() - 5),
         "The connection closed before the file was complete.", 3000},
        {"closed inside a chunk", kChunkedHead + good.substr(0, twoChunks + 5 + 500),
         "The connection closed before the file was complete.", 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader d;
        ScriptedServer server([&](Connection& conn) {
            conn.readHead();
            conn.send(c.answer);
            // The server ends the connection only where the case says so.
            if (std::string(c.message).find("connection closed") == std::string::npos) conn.waitForPeerClose();
        });
        d.form->List1.clickItem(3);
        // An older file in the target shows whether the window opened and truncated it before
        // failing.
        testsupport::writeFile(d.media() + "/" + d.form->List1.text() + ".mp3", "an older download");
        d.expectMessages(1);
        d.download(server.url("/x.mp3"));
        ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
        EXPECT_EQ(d.messages(), (std::vector<std::string>{std::string(c.message) + "|16|Download Failed"}));
        d.tick(2000);
        EXPECT_NE(d.form->lblStatus.caption(), "Download Completed");
        EXPECT_FALSE(d.form->cmdRun.enabled());
        EXPECT_TRUE(d.form->Command1.enabled());
        EXPECT_EQ(d.form->Winsock.State(), 0);
        // The size resets to 0 on each failure, as on completion.
        EXPECT_EQ(d.form->st.sngFileSize, 0);
        if (c.kept == untouched)
            EXPECT_EQ(d.saved(), "an older download");
        else
            EXPECT_TRUE(d.saved() == body.substr(0, c.kept)) << "the part received stays: " << d.saved().size();
    }
}

TEST(Form1Chunked, ResumeAnsweredInChunksContinuesTheFile) {
    // Paused at 2000 bytes; the first resume's chunks end at 5000, short of
    // the size, which leaves it paused again; the second brings the rest.
    Downloader d;
    const std::size_t total = 8000;
    const std::string body = payload(total);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        if (c.index() == 0) {
            c.send(head200(total) + body.substr(0, 2000));
        } else if (c.index() == 1) {
            // The answer announces 2000-7999 but its chunks carry only 3000 bytes and end
            // properly; the open connection means the zero chunk ends this answer.
            c.send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2000-7999/8000\r\nTransfer-Encoding: "
                   "chunked\r\n\r\n" +
                   inChunks(body.substr(2000, 3000), 512));
        } else {
            c.send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5000-7999/8000\r\nTransfer-Encoding: "
                   "chunked\r\n\r\n" +
                   inChunks(body.substr(5000), 700));
        }
        // Every connection stays open after its answer until the window closes it.
        c.waitForPeerClose();
    });
    Form1& f = *d.form;
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitForBytes(2000));
    f.Command2.click();  // pause
    d.expectMessages(1);
    f.Command2.click();  // resume
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    EXPECT_EQ(d.messages(),
              (std::vector<std::string>{"The server's answer ended before the file was complete.|16|Download Failed"}));
    // The short answer leaves position 5001 and the window paused, ready to resume from 5000.
    EXPECT_EQ(f.st.sngPosition, 5001);
    EXPECT_EQ(f.Command2.caption(), "Resume");
    EXPECT_EQ(f.lblStatus.caption(), "Download Paused");
    d.tick(1);
    // 5000 data bytes over 1024 is 4.88 KB; 5001 of 8000 is 62.5 percent, shown as 63.
    EXPECT_EQ(f.lblRecieve.caption(), "4.88 KB") << "data bytes alone are counted";
    EXPECT_EQ(f.per.caption(), "63");
    f.Command2.click();  // resume again
    ASSERT_TRUE(d.waitForBytes(total));
    auto req = server.requests();
    ASSERT_EQ(req.size(), 3u);
    // Each Range starts at the bytes already on disk: 2000, then 5000.
    EXPECT_NE(req[1].find("\r\nRange: bytes=2000-\r\n"), std::string::npos);
    EXPECT_NE(req[2].find("\r\nRange: bytes=5000-\r\n"), std::string::npos);
    d.tick(1000);
    EXPECT_EQ(f.lblStatus.caption(), "Download Completed");
    EXPECT_TRUE(d.saved() == body);
    EXPECT_EQ(d.messages().size(), 1u);
}

// ------------------------------------------------------------ pause, resume, stop

TEST(Form1Resume, PauseAfterKBytesThenResumeWithARangeGivesTheSameFile) {
    Downloader d;
    // An odd k makes an off-by-one in the resume offset show up in the Range line and the compared
    // file.
    const std::size_t total = 50000, k = 12345;
    const std::string body = payload(total);
    ScriptedServer server([&](Connection& c) {
        std::string req = c.readHead();
        if (c.index() == 0) {
            c.send(head200(total) + body.substr(0, k));
            // The first answer holds the connection, so the closed state after Pause is the
            // window's own doing.
            c.waitForPeerClose();
        } else {
            c.send(head206(k, total) + body.substr(k));
        }
    });
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitForBytes(k));
    Form1& f = *d.form;
    f.Command2.click();  // pause
    EXPECT_EQ(f.Winsock.State(), 0);
    EXPECT_EQ(f.Command2.caption(), "Resume");
    EXPECT_EQ(f.lblStatus.caption(), "Download Paused");
    EXPECT_TRUE(f.lblStatus.visible());
    EXPECT_FALSE(f.prgStatus.visible());
    f.Command3.click();  // Stop while paused does nothing
    EXPECT_TRUE(d.messages().empty());
    f.Command2.click();  // resume
    EXPECT_EQ(f.Command2.caption(), "Pause");
    ASSERT_TRUE(d.waitForBytes(total));
    auto req = server.requests();
    ASSERT_EQ(req.size(), 2u);
    // The Range line must sit directly before the User-Agent line, with the exact offset 12345.
    EXPECT_NE(req[1].find("\r\nRange: bytes=12345-\r\nUser-Agent: Brimhold\r\n"), std::string::npos) << req[1];
    // Only resumes ask for a range; the first request asks for the whole file.
    EXPECT_EQ(req[0].find("Range:"), std::string::npos);
    d.tick(1000);
    EXPECT_EQ(f.lblStatus.caption(), "Download Completed");
    EXPECT_TRUE(d.saved() == body);
}

TEST(Form1Resume, AnswersThatCannotContinueTheFileAreRefused) {
    const std::size_t total = 3000, k = 1000;
    const std::string body = payload(total);
    struct Case {
        const char* what;
        std::string answer;
        bool accepted;
    };
    // A 200 would restart from byte 0; a 206 from 0 or without Content-Range cannot be placed
    // after byte 1000; a correct Content-Range is accepted even under HTTP/1.0.
    const Case cases[] = {
        {"200", head200(total) + body, false},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\nnope", false},
        {"206 from elsewhere", head206(0, total) + body, false},
        {"206 without a range",
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 2000\r\n\r\n" + body.substr(k), false},
        {"206 under HTTP/1.0",
         "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 1000-2999/3000\r\n\r\n" + body.substr(k), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader d;
        ScriptedServer server([&](Connection& conn) {
            conn.readHead();
            if (conn.index() == 0) {
                conn.send(head200(total) + body.substr(0, k));
                conn.waitForPeerClose();
            } else {
                conn.send(c.answer);
            }
        });
        d.download(server.url("/x.mp3"));
        ASSERT_TRUE(d.waitForBytes(k));
        d.form->Command2.click();
        // The box's answer is queued only where a refusal is expected, before the resume click
        // that triggers it.
        if (!c.accepted) d.expectMessages(1);
        d.form->Command2.click();
        if (c.accepted) {
            ASSERT_TRUE(d.waitForBytes(total));
            EXPECT_TRUE(d.saved() == body);
            continue;
        }
        ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
        EXPECT_EQ(d.messages(), (std::vector<std::string>{"Server did not accept resuming.|16|No Resuming Support"}));
        // The file still holds the first k bytes and nothing of the refused answer.
        EXPECT_TRUE(d.saved() == body.substr(0, k)) << "nothing of the refused answer is written";
        EXPECT_EQ(d.form->Winsock.State(), 0);
        EXPECT_EQ(d.form->st.sngFileSize, 0);
        // A refused resume also clears the resume flag, so the next Download starts afresh.
        EXPECT_FALSE(d.form->st.blnResume);
    }
}

TEST(Form1Resume, ResumeWithNothingOfTheDownloadOnDiskStartsFromTheBeginning) {
    // When the file holds nothing of this download (the pause came between
    // the head and the first body byte, so an older file or none is there;
    // or the file went away while paused), a resume from its length, or from
    // an offset left by an earlier resume, would splice foreign bytes or a
    // hole into the new file.
    const std::size_t total = 6000;
    const std::string body = payload(total);
    struct Case {
        const char* what;
        // earlierResume first completes one download with a pause and resume, leaving resume state
        // behind for the next one.
        bool earlierResume;     // an earlier download was resumed
        const char* olderFile;  // in the way of the new download
        bool headOnly;          // the first answer stops after its head
        bool removeWhilePaused;
    };
    const Case cases[] = {
        {"an older, shorter file in the way", false, "an older download", true, false},
        {"no file yet, an offset left by an earlier resume", true, nullptr, true, false},
        {"the file removed while paused", true, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader d;
        std::atomic<bool> headOnly{false};
        ScriptedServer server([&](Connection& conn) {
            std::string req = conn.readHead();
            auto at = req.find("\r\nRange: bytes=");
            if (at != std::string::npos) {
                // 15 is the length of "\r\nRange: bytes=", so stoul reads the offset digits and
                // stops at the dash.
                std::size_t from = std::stoul(req.substr(at + 15));
                // An offset at or past the total gets no answer; returning closes the connection.
                if (from < total) conn.send(head206(from, total) + body.substr(from));
                return;
            }
            // With headOnly the head announces 6000 bytes but sends none, so a pause finds nothing
            // of this download on disk.
            conn.send(head200(total) + (headOnly ? std::string() : body.substr(0, 1000)));
            conn.waitForPeerClose();
        });
        if (c.earlierResume) {
            d.download(server.url("/x.mp3"), 3);
            ASSERT_TRUE(d.waitForBytes(1000));
            d.form->Command2.click();
            d.form->Command2.click();
            ASSERT_TRUE(d.waitForBytes(total));
            d.tick(1000);
            ASSERT_EQ(d.form->lblStatus.caption(), "Download Completed");
        }
        d.form->List1.clickItem(4);
        const std::string target = d.media() + "/" + d.form->List1.text() + ".mp3";
        if (c.olderFile) testsupport::writeFile(target, c.olderFile);
        // The server thread reads headOnly, hence the atomic; it is set only after the earlier
        // resume finished.
        headOnly = c.headOnly;
        d.download(server.url("/x.mp3"), 4);
        // A known size shows the head has been taken, the point at which Pause is accepted.
        ASSERT_TRUE(d.waitFor([&] { return d.form->st.sngFileSize == static_cast<std::int64_t>(total); }));
        if (!c.headOnly) {
            ASSERT_TRUE(d.waitForBytes(1000));
        }
        d.form->Command2.click();  // pause
        ASSERT_EQ(d.form->Command2.caption(), "Resume");
        if (c.removeWhilePaused) {
            // The file vanishes between pause and resume, so its length can no longer back an
            // offset.
            ASSERT_EQ(::unlink(target.c_str()), 0);
        }
        d.form->Command2.click();  // resume
        ASSERT_TRUE(d.waitForBytes(total));
        // Each case must resume from byte 0, not from the older file's length or a stale offset.
        EXPECT_NE(server.requests().back().find("\r\nRange: bytes=0-\r\n"), std::string::npos)
            << server.requests().back();
        EXPECT_TRUE(d.saved() == body);
        EXPECT_TRUE(d.messages().empty());
    }
}

TEST(Form1Stop, StopAbortsAndDownloadWhileOpenDoesNothing) {
    Downloader d;
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // Announces 100000 bytes, sends 5000 and holds the connection, so the transfer stays open
        // until stopped.
        c.send(head200(100000) + payload(5000));
        c.waitForPeerClose();
    });
    d.download(server.url("/x.mp3"), 3);
    ASSERT_TRUE(d.waitForBytes(5000));
    const std::string firstTarget = d.target();
    // Download while the socket is open is ignored: the target and position stay those of the
    // first transfer.
    d.download(server.url("/other.mp3"), 9);  // refused while the socket is open
    EXPECT_EQ(d.target(), firstTarget);
    EXPECT_EQ(d.form->st.sngPosition, 5001);
    d.expectMessages(1);
    d.form->Command3.click();
    // Stop shows its box at once, during the click, with the exclamation style.
    EXPECT_EQ(d.messages(), (std::vector<std::string>{"Transfer Aborted!|48|Aborted"}));
    EXPECT_EQ(d.form->Winsock.State(), 0);
    EXPECT_EQ(d.form->st.sngFileSize, 0);
    // Only one request ever reaches the server: the ignored second Download sent nothing.
    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Form1Stop, DownloadFromThePausedStateStartsAfresh) {
    Downloader d;
    const std::string first = payload(8000, 1), second = payload(3000, 2);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        if (c.index() == 0) {
            c.send(head200(first.size()) + first.substr(0, 6000));
            c.waitForPeerClose();
        } else {
            c.send(head200(second.size()) + second);
        }
    });
    d.download(server.url("/x.mp3"), 3);
    ASSERT_TRUE(d.waitForBytes(6000));
    // With 6000 bytes on disk, the next Download must not continue from them.
    d.form->Command2.click();  // pause with 6000 bytes in the file
    d.download(server.url("/x.mp3"), 3);
    ASSERT_TRUE(d.waitForBytes(3000));
    // The fresh download asks for the whole file, with no Range line.
    EXPECT_EQ(server.requests()[1].find("Range:"), std::string::npos);
    // The 3000-byte file must replace the 6000-byte one, leaving no stale tail.
    EXPECT_TRUE(d.saved() == second) << "the old, longer file is replaced, not overwritten in part";
}

// ------------------------------------------------------------ faults

TEST(Form1Faults, OtherStatusesAreNamedAndLeaveAnExistingFileAsItWas) {
    Downloader d;
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\noops!");
    });
    d.form->List1.clickItem(3);
    const std::string target = d.media() + "/" + d.form->List1.text() + ".mp3";
    // An older file proves the status is judged before the target is opened.
    testsupport::writeFile(target, "an older download");
    d.expectMessages(1);
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    EXPECT_EQ(d.messages(),
              (std::vector<std::string>{"The server answered \"HTTP/1.1 500 Internal Server Error\".|16|Download Failed"}));
    EXPECT_EQ(testsupport::readFile(target), "an older download");
    EXPECT_EQ(d.form->Winsock.State(), 0);
}

TEST(Form1Faults, RefusedConnectionIsReportedAndDownloadWorksAgain) {
    Downloader d;
    // A port with no listener makes the connect fail at once on loopback.
    int port = nettest::unusedPort();
    d.expectMessages(1);
    d.download("http://127.0.0.1:" + std::to_string(port) + "/x.mp3");
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    EXPECT_EQ(d.messages(),
              (std::vector<std::string>{"Could not connect to 127.0.0.1:" + std::to_string(port) + ".|16|Download Failed"}));
    EXPECT_EQ(d.form->Winsock.State(), 0);
    std::string body = payload(10);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(head200(10) + body);
    });
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitForBytes(10));
}

TEST(Form1Faults, TruncatedTransferIsReportedPausedAndResumable) {
    Downloader d;
    const std::string body = payload(1000);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        // The first answer closes after 400 of 1000 bytes; the second continues from 400 with a
        // matching 206.
        if (c.index() == 0)
            c.send(head200(1000) + body.substr(0, 400));
        else
            c.send(head206(400, 1000) + body.substr(400));
    });
    d.expectMessages(1);
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    EXPECT_EQ(d.messages(),
              (std::vector<std::string>{"The connection closed before the file was complete.|16|Download Failed"}));
    // A short transfer leaves the window paused, so Resume continues it instead of starting over.
    EXPECT_EQ(d.form->Command2.caption(), "Resume");
    EXPECT_EQ(d.form->lblStatus.caption(), "Download Paused");
    d.tick(1000);
    // While paused, ticks do not complete the download.
    EXPECT_NE(d.form->lblStatus.caption(), "Download Completed");
    d.form->Command2.click();
    ASSERT_TRUE(d.waitForBytes(1000));
    d.tick(1000);
    EXPECT_EQ(d.form->lblStatus.caption(), "Download Completed");
    EXPECT_TRUE(d.saved() == body);
}

TEST(Form1Faults, BytesPastTheAnnouncedLengthAreNotTheFiles) {
    const std::string body = payload(300);
    // The extra 100 bytes arrive either with the last expected bytes in one send or, held by the
    // gate, in a later read of their own.
    for (bool oneChunk : {true, false}) {
        SCOPED_TRACE(oneChunk ? "in the last body chunk" : "in a chunk of their own");
        Downloader d;
        Gate more;
        ScriptedServer server([&](Connection& c) {
            c.readHead();
            if (oneChunk) {
                c.send(head200(200) + body);
            } else {
                c.send(head200(200) + body.substr(0, 200));
                more.wait();
                c.send(body.substr(200));
            }
            c.waitForPeerClose();
        });
        d.download(server.url("/x.mp3"));
        ASSERT_TRUE(d.waitFor([&] { return d.form->st.sngPosition > 200; }));
        if (!oneChunk) {
            more.open();
            // The predicate never holds; the 100 ms only lets socket events run so the extra bytes
            // are read, and the false return is ignored.
            d.waitFor([] { return false; }, 100);  // the extra bytes arrive
        }
        // Position stays 201: nothing past the 200 announced bytes is counted or written.
        EXPECT_EQ(d.form->st.sngPosition, 201);
        d.tick(1000);
        EXPECT_EQ(d.form->lblStatus.caption(), "Download Completed");
        EXPECT_TRUE(d.saved() == body.substr(0, 200));
    }
}

TEST(Form1Faults, TargetThatCannotBeWrittenStopsTheTransferWithAMessage) {
    Downloader d;
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(head200(100) + payload(100));
        // Waits up to 2000 ms for the window to drop the connection after the write failure.
        c.waitForPeerClose(2000);
    });
    d.form->List1.clickItem(3);
    const std::string target = d.media() + "/" + d.form->List1.text() + ".mp3";
    ::mkdir(target.c_str(), 0755);  // a folder where the file should go
    d.expectMessages(1);
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitFor([&] { return !d.messages().empty(); }));
    ASSERT_EQ(d.messages().size(), 1u);
    // Only the start of the message is fixed: the target path and CR LF; the reason after it comes
    // from the failed open.
    EXPECT_EQ(d.messages()[0].rfind("Could not save the download as " + target + ".\r\n", 0), 0u) << d.messages()[0];
    EXPECT_NE(d.messages()[0].find("|16|Download Failed"), std::string::npos);
    EXPECT_EQ(d.form->Winsock.State(), 0);
    EXPECT_EQ(d.form->st.sngFileSize, 0);
}

TEST(Form1Faults, CatalogueLineIsOneFileNameInsideMedia) {
    Downloader d(1);
    long slashLine = -1;
    for (long i = 0; i < d.form->List1.listCount(); ++i)
        if (d.form->List1.list(i).find('/') != std::string::npos) {
            slashLine = i;
            break;
        }
    ASSERT_GE(slashLine, 0);
    std::string line = d.form->List1.list(slashLine);
    std::string expected = line;
    // Each slash becomes a dash, so the name stays one file directly inside Media.
    for (auto& c : expected)
        if (c == '/') c = '-';
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(head200(4) + "abcd");
    });
    d.download(server.url("/x.mp3"), slashLine);
    ASSERT_TRUE(d.waitForBytes(4));
    EXPECT_EQ(d.target(), d.media() + "/" + expected + ".mp3");
    EXPECT_EQ(testsupport::readFile(d.media() + "/" + expected + ".mp3"), "abcd");
}

TEST(Form1Faults, DownloadWithNoLineChosenAsksForOneAndDoesNothingElse) {
    for (int build : {1, 2, 3}) {
        SCOPED_TRACE(build);
        Downloader d(build);
        d.form->show();
        // Counted on the server thread, hence the atomic.
        std::atomic<int> connections{0};
        ScriptedServer server([&](Connection& c) {
            ++connections;
            c.readHead();
            c.send(head200(2) + "ok");
        });
        std::string before = d.target();
        d.expectMessages(1);
        d.download(server.url("/x.mp3"), -1);
        // 200 ms of socket events with a never-true predicate, time enough for a wrongly sent
        // request to connect.
        d.waitFor([] { return false; }, 200);
        EXPECT_EQ(d.messages(), (std::vector<std::string>{"Choose a song from the list first.|64|Songhaul" +
                                                          std::to_string(build)}));
        EXPECT_EQ(connections, 0);
        EXPECT_EQ(d.form->Winsock.State(), net::Winsock::sckClosed);
        EXPECT_EQ(d.target(), before);
        // No file named only by the extension may appear from the empty line text.
        EXPECT_FALSE(runtime::FileExists(d.media() + "/.mp3"));
        EXPECT_TRUE(d.form->Command1.enabled());
        EXPECT_FALSE(d.form->lblStatus.visible());
    }
}

TEST(Form1Faults, FileOver16MiBWithAPauseBeyondItIsByteExact) {
    Downloader d;
    // total is 17825795 bytes and k is 16777217, one byte past 16 MiB, so the resume offset
    // crosses that boundary.
    const std::size_t total = (17u << 20) + 3, k = (16u << 20) + 1;
    const std::string body = payload(total);
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        if (c.index() == 0) {
            c.send(head200(total) + body.substr(0, k));
            c.waitForPeerClose();
        } else {
            c.send(head206(k, total) + body.substr(k));
        }
    });
    d.download(server.url("/big.mp3"));
    ASSERT_TRUE(d.waitForBytes(static_cast<std::int64_t>(k)));
    d.form->Command2.click();
    d.form->Command2.click();
    // 20 s for the larger transfer instead of the default 5 s.
    ASSERT_TRUE(d.waitForBytes(static_cast<std::int64_t>(total), 20000));
    // The Range offset is exactly k, with no loss of the low byte at that size.
    EXPECT_NE(server.requests()[1].find("Range: bytes=16777217-"), std::string::npos);
    d.tick(1);
    EXPECT_EQ(d.form->lblSize.caption(), "17.41 MB");
    EXPECT_TRUE(d.saved() == body);
}

TEST(Form1Closing, ClosingTheWindowClosesTheConnection) {
    Downloader d;
    Gate closed;
    ScriptedServer server([&](Connection& c) {
        c.readHead();
        c.send(head200(1000) + payload(10));
        // The server opens the gate only on seeing the window close the connection; a timeout
        // leaves it shut.
        if (c.waitForPeerClose()) closed.open();
    });
    d.download(server.url("/x.mp3"));
    ASSERT_TRUE(d.waitForBytes(10));
    // The close is allowed and must end the transfer, which the gate wait below observes.
    EXPECT_TRUE(d.form->userClose());
    EXPECT_TRUE(closed.wait());
}
