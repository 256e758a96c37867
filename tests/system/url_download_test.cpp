/*
 * Tests DownloadUrlToFile and its background form, UrlDownloading, against a ScriptedServer on the
 * loopback address whose script plays one answer for each connection. A download replaces the
 * target file only when a complete answer arrives, stays within its limits and passes the optional
 * check. On any failure, the old file must stay byte for byte with no temporary file left beside
 * it, which Target checks. Each result carries ok, the HTTP status (0 where there was none) and a
 * reason in words. The background test installs a ManualScheduler as the current scheduler, so the
 * completion callback runs only while the test pumps it.
 */
#include "system/url_download.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../runtime/fs_test_support.hpp"
#include "nettest/scripted_server.hpp"
#include "runtime/filesystem.hpp"
#include "runtime/scheduler.hpp"
#include "testsupport/support.hpp"

using sys::DownloadLimits;
using sys::DownloadUrlToFile;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Bytes that a text-mode or truncating copy would spoil.
std::string pictureBytes(std::size_t n) {
    // Each byte is i*7 mod 256, raised by one more every 251 bytes, so the run holds 0, CR, LF and
    // bytes above 127 and does not repeat every 256. For example, i=1 gives 7, and i=251 gives
    // (1757+1)&0xFF = 222.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Builds a complete HTTP/1.1 answer with a correct Content-Length. Each extra header must end in
// CRLF itself. For example, answer("200 OK", "x") is "HTTP/1.1 200 OK\r\nContent-Length:
// 1\r\nConnection: close\r\n\r\nx".
std::string answer(const std::string& statusLine, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + body;
}

// A folder holding an old picture, to see what a download leaves behind.
struct Target {
    // Declared first, so the folder exists before path is computed from it.
    TempDir dir;
    std::string path = dir.file("Artist.jpg");
    // 300 bytes that differ from every body served below, so any change to the file shows.
    std::string old = pictureBytes(300);
    Target() { writeFile(path, old); }
    void expectUntouched() {
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(onlyEntries(dir.path()), std::vector<std::string>{"Artist.jpg"});  // no temporary file left
    }
};

}  // namespace

TEST(UrlDownload, CompleteAnswerReplacesTheFile) {
    const std::string body = pictureBytes(200'000);
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        // The answer is split into pieces of 65536 bytes, so the 200000-byte body reaches the
        // client over several reads.
        c.sendInPieces(answer("200 OK", body, "Content-Type: image/jpeg\r\n"), 65536, 1);
    });
    Target t;
    auto result = DownloadUrlToFile(server.url("/Artist/A.jpg"), t.path);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(readFile(t.path), body);
    EXPECT_EQ(onlyEntries(t.dir.path()), std::vector<std::string>{"Artist.jpg"});
}

TEST(UrlDownload, NewFileAndRedirectOverHttp) {
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        std::string head = c.readHead();
        // The first connection is redirected and the second is served, so success proves the
        // redirect was followed.
        if (c.index() == 0)
            c.send(answer("302 Found", "moved", "Location: /Artist/B.jpg\r\n"));
        else
            c.send(answer("200 OK", "picture"));
    });
    TempDir dir;
    auto result = DownloadUrlToFile(server.url("/Artist/A.jpg"), dir.file("new.jpg"));
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(readFile(dir.file("new.jpg")), "picture");
    ASSERT_EQ(server.requests().size(), 2u);
    // 27 characters: the request line for the Location path, up to its CR.
    EXPECT_EQ(server.requests()[1].substr(0, 27), "GET /Artist/B.jpg HTTP/1.1\r");
}

TEST(UrlDownload, FailuresLeaveTheOldFileAndSayWhy) {
    struct Case {
        const char* name;
        nettest::ScriptedServer::Script script;
        // The status the result must report: the last one the server gave, or 0 when the answer
        // was not HTTP.
        long status;
        const char* reasonHas;
    } cases[] = {
        {"not found",
         [](nettest::Connection& c) {
             c.readHead();
             c.send(answer("404 Not Found", "<html>no such picture</html>"));
         },
         404, "HTTP/1.1 404 Not Found"},
        {"server error",
         [](nettest::Connection& c) {
             c.readHead();
             c.send(answer("500 Internal Server Error", "oops"));
         },
         500, "HTTP/1.1 500 Internal Server Error"},
        {"a status of the server's own wording",
         [](nettest::Connection& c) {
             c.readHead();
             c.send(answer("503 Back at Noon", ""));
         },
         503, "HTTP/1.1 503 Back at Noon"},
        {"truncated body",
         [](nettest::Connection& c) {
             c.readHead();
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + pictureBytes(400));
         },
         200, "the answer ended early"},
        {"truncated chunked body",
         [](nettest::Connection& c) {
             c.readHead();
             c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n");
         },
         200, ""},
        {"redirect to a file: URL",
         [](nettest::Connection& c) {
             c.readHead();
             c.send(answer("302 Found", "", "Location: file:///etc/passwd\r\n"));
         },
         302, "file"},
        {"no HTTP at all",
         [](nettest::Connection& c) {
             c.readHead();
             c.send("SSH-2.0-OpenSSH\r\n");
         },
         0, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::ScriptedServer server(c.script);
        Target t;
        auto result = DownloadUrlToFile(server.url("/Artist/A.jpg"), t.path);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.reason, "");
        EXPECT_NE(result.reason.find(c.reasonHas), std::string::npos) << result.reason;
        t.expectUntouched();
    }
}

// A length that is no number is no length: the answer is refused, not cut
// to the digits in front ("12abc" would keep 12 bytes of the body).
TEST(UrlDownload, ALengthThatIsNoNumberFails) {
    // 363 bytes, so the "+363" case names the body's true length and fails only for its sign.
    const std::string body = pictureBytes(363);
    // libcurl itself refuses a few (in its own words); the others it would
    // take as the digits in front of them.
    const struct {
        std::string length, says;
    } cases[] = {
        {"12abc", "the answer's length \"12abc\" is not a number"},
        {"0x20", "the answer's length \"0x20\" is not a number"},
        {"1 2", "the answer's length \"1 2\" is not a number"},
        {"12, 13", "the answer's length \"12, 13\" is not a number"},
        {"+363", "the answer's length \"+363\" is not a number"},
        {"-5", "Content-Length"},
        {"", "Content-Length"},
    };
    // Each case sends the same body with a malformed Content-Length. The reason must quote the
    // header as sent, or name the header where libcurl refuses it itself.
    for (const auto& [length, says] : cases) {
        SCOPED_TRACE(length);
        nettest::ScriptedServer server([&](nettest::Connection& c) {
            c.readHead();
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\nConnection: close\r\n\r\n" + body);
        });
        Target t;
        auto result = DownloadUrlToFile(server.url("/Artist/A.jpg"), t.path);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find(says), std::string::npos) << result.reason;
        t.expectUntouched();
    }
    // The same length twice is still that length.
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        // A list that repeats one value is taken as that value, so all 363 bytes must be kept.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 363, 363\r\nConnection: close\r\n\r\n" + body);
    });
    Target t;
    auto result = DownloadUrlToFile(server.url("/Artist/A.jpg"), t.path);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(readFile(t.path), body);
}

TEST(UrlDownload, OnlyHttpAndHttpsAddresses) {
    Target t;
    // The target's own path as a file: address, ftp:, gopher:, text that is no URL and an empty
    // string: each one must be refused without touching the file.
    for (std::string url : {std::string("file://") + t.path, std::string("ftp://127.0.0.1/x.jpg"),
                            std::string("gopher://127.0.0.1/"), std::string("not a url"), std::string()}) {
        SCOPED_TRACE(url);
        auto result = DownloadUrlToFile(url, t.path);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason, "");
    }
    t.expectUntouched();
}

TEST(UrlDownload, RefusedConnectionAndMissingFolder) {
    Target t;
    // unusedPort gives a port nothing listens on, so the connection is refused and no HTTP status
    // exists.
    auto refused = DownloadUrlToFile("http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/x.jpg", t.path);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.reason, "");
    t.expectUntouched();

    nettest::ScriptedServer server([](nettest::Connection& c) {
        c.readHead();
        c.send(answer("200 OK", "x"));
    });
    // The server answers properly, but the folder "Artist" does not exist, so the body cannot be
    // written. The old file beside it must stay.
    auto noFolder = DownloadUrlToFile(server.url("/x.jpg"), t.dir.file("Artist/x.jpg"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.reason, "");
    t.expectUntouched();
}

// A server that says nothing, stops in the middle or sends a byte at a time
// never holds the download past its limit.
TEST(UrlDownload, StallingServerEndsAtTheTimeLimit) {
    struct Case {
        const char* name;
        std::function<void(nettest::Connection&)> answer;
    } cases[] = {
        {"silent", [](nettest::Connection& c) { c.waitForPeerClose(5000); }},
        {"stopped",
         [](nettest::Connection& c) {
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
             c.waitForPeerClose(5000);
         }},
        {"trickle",
         [](nettest::Connection& c) {
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
             // One byte every 50 ms would need 5 seconds for all 100, far beyond the 300 ms limit.
             // The loop ends early once the client has gone.
             for (int i = 0; i < 100; ++i)
                 if (!c.send("x") || c.waitForPeerClose(50)) break;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        nettest::ScriptedServer server([&](nettest::Connection& c) {
            c.readHead();
            k.answer(c);
        });
        Target t;
        DownloadLimits limits;
        limits.totalTimeoutMs = 300;
        auto start = std::chrono::steady_clock::now();
        auto result = DownloadUrlToFile(server.url("/slow.jpg"), t.path, limits);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(result.ok);
        // The limit is reported in seconds: 300 ms reads as 0.3.
        EXPECT_NE(result.reason.find("timed out (no complete answer within 0.3 seconds)"), std::string::npos)
            << result.reason;
        // Three seconds is ten times the limit: room for a loaded machine, yet far short of the
        // servers' 5 seconds.
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_TRUE(server.waitForConnections(1, 20000));  // the connection is closed, not left waiting
        t.expectUntouched();
    }
}

TEST(UrlDownload, ACheckDecidesWhetherTheBodyReplacesTheFile) {
    const std::string body = pictureBytes(363);
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        c.send(answer("200 OK", body));
    });
    Target t;
    std::string seen;
    // The check sees the whole body before the file is touched. A non-empty string refuses the
    // body and becomes the result's reason.
    auto refused = DownloadUrlToFile(server.url("/A.jpg"), t.path, {}, [&](std::string_view bytes) {
        seen = bytes;
        return std::string("not a picture");
    });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason, "not a picture");
    EXPECT_EQ(seen, body);
    t.expectUntouched();
    // An empty string from the check accepts the body.
    auto taken = DownloadUrlToFile(server.url("/A.jpg"), t.path, {}, [](std::string_view) { return std::string(); });
    EXPECT_TRUE(taken.ok) << taken.reason;
    EXPECT_EQ(readFile(t.path), body);
}

// In the background the caller goes on while the server waits; the outcome
// comes on the UI thread, and destroying the download first cuts it at once
// and leaves the file.
TEST(UrlDownload, InTheBackgroundTheCallerGoesOnAndMayAbandonIt) {
    runtime::ManualScheduler ui;
    // Callbacks posted to the UI thread run only inside ui.runUntil. Restore clears the current
    // scheduler on any exit from the test, including a failed ASSERT.
    runtime::Scheduler::setCurrent(&ui);
    struct Restore {
        ~Restore() { runtime::Scheduler::setCurrent(nullptr); }
    } restore;
    const std::string body = pictureBytes(363);
    {
        nettest::Gate goOn;
        nettest::ScriptedServer server([&](nettest::Connection& c) {
            c.readHead();
            // The server holds its answer until the gate opens, so the constructor returning with
            // got still empty shows that it does not wait for the download.
            if (goOn.wait(10000)) c.send(answer("200 OK", body));
        });
        Target t;
        std::optional<sys::DownloadResult> got;
        std::thread::id doneOn;
        sys::UrlDownloading fetching(server.url("/A.jpg"), t.path, {}, {}, [&](const sys::DownloadResult& r) {
            got = r;
            doneOn = std::this_thread::get_id();
        });
        EXPECT_FALSE(got.has_value());  // back before the server answered
        goOn.open();
        ASSERT_TRUE(ui.runUntil([&] { return got.has_value(); }, 10000));
        EXPECT_TRUE(got->ok) << got->reason;
        // The callback ran on the thread pumping the scheduler, which is the test's own thread.
        EXPECT_EQ(doneOn, std::this_thread::get_id());
        EXPECT_EQ(readFile(t.path), body);
    }
    nettest::Gate cut;
    nettest::ScriptedServer server([&](nettest::Connection& c) {
        c.readHead();
        // The gate opens only when the client closes its end, which proves the connection was cut.
        if (c.waitForPeerClose(20000)) cut.open();
    });
    Target t;
    bool called = false;
    auto fetching = std::make_unique<sys::UrlDownloading>(server.url("/A.jpg"), t.path, DownloadLimits{},
                                                          sys::DownloadCheck{},
                                                          [&](const sys::DownloadResult&) { called = true; });
    // Waiting for the request makes sure the download is in flight before it is destroyed.
    ASSERT_TRUE(ui.runUntil([&] { return server.requests().size() == 1; }, 20000));
    fetching.reset();
    EXPECT_TRUE(cut.wait(5000)) << "the connection was not cut";
    // Pumps the scheduler for 200 ms, so a callback posted before the reset would have run by now.
    ui.runUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
    t.expectUntouched();
}

TEST(UrlDownload, BodyLargerThanTheLimitFails) {
    const std::string body = pictureBytes(5000);
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "until the close");
        nettest::ScriptedServer server([&](nettest::Connection& c) {
            c.readHead();
            // The first answer announces its length, so the size is known up front. The second is
            // HTTP/1.0 without a length, so the body runs until the close and the limit must be
            // enforced while receiving.
            if (announced)
                c.send(answer("200 OK", body));
            else
                c.send("HTTP/1.0 200 OK\r\n\r\n" + body);
        });
        Target t;
        DownloadLimits limits;
        // A limit of 4096 bytes, below the 5000-byte body.
        limits.maxBytes = 4096;
        auto result = DownloadUrlToFile(server.url("/big.jpg"), t.path, limits);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find("larger than 4096 bytes"), std::string::npos) << result.reason;
        t.expectUntouched();
    }
    // The defaults: 16 MiB, 10 s to connect, 30 s in all.
    EXPECT_EQ(DownloadLimits{}.maxBytes, 16 * 1024 * 1024);
    EXPECT_EQ(DownloadLimits{}.connectTimeoutMs, 10'000);
    EXPECT_EQ(DownloadLimits{}.totalTimeoutMs, 30'000);
}

TEST(UrlDownload, PercentEncodedPathReachesTheServerAsWritten) {
    nettest::ScriptedServer server([](nettest::Connection& c) {
        c.readHead();
        c.send(answer("200 OK", "x"));
    });
    TempDir dir;
    std::string artist = "AC/DC & Zoë?#..";
    // "/", the blanks, "&", "?", "#" and both UTF-8 bytes of "ë" are encoded, while dots stay as
    // they are.
    EXPECT_EQ(runtime::PercentEncode(artist), "AC%2FDC%20%26%20Zo%C3%AB%3F%23..");
    auto result = DownloadUrlToFile(server.url("/Artist/" + runtime::PercentEncode(artist) + ".jpg"), dir.file("a.jpg"));
    EXPECT_TRUE(result.ok) << result.reason;
    ASSERT_EQ(server.requests().size(), 1u);
    std::string line = server.requests()[0].substr(0, server.requests()[0].find("\r\n"));
    // The request line carries the path exactly as encoded. The name's trailing ".." and the
    // extension's dot arrive as "..." without any normalising.
    EXPECT_EQ(line, "GET /Artist/AC%2FDC%20%26%20Zo%C3%AB%3F%23...jpg HTTP/1.1");
    EXPECT_EQ(runtime::PercentEncode(".."), "..");  // the caller keeps ".." out of a path component
}
