/*
 * Tests net::Winsock, an event-driven TCP client, against ScriptedServer peers and raw sockets.
 * Each test builds a scheduler, sets handlers and calls Connect, then drives the scheduler with
 * runUntil (PollScheduler) or advance (ManualScheduler) until the expected event has come.
 * Recorder turns events into strings that carry State() at the moment each handler ran, so a test
 * checks both order and state. Several tests check that events come from the scheduler's loop
 * rather than from inside Connect, SendData or Close.
 */
#include "net/winsock.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "nettest/scripted_server.hpp"
#include "runtime/error.hpp"
#include "runtime/scheduler.hpp"

using net::Winsock;
using nettest::Connection;
using nettest::ScriptedServer;

namespace {

// What a socket's events did, in order.
struct Recorder {
    // One entry per event in arrival order: "connect:", "close:" or "error:" followed by the state
    // number, or "data".
    std::vector<std::string> events;
    std::string data;
    int errorNumber = 0;

    void attach(Winsock& w) {
        w.onConnect = [this, &w] { events.push_back("connect:" + std::to_string(w.State())); };
        w.onDataArrival = [this, &w](long total) {
            events.push_back("data");
            // The total the event reports must equal BytesReceived; GetData then takes the waiting
            // bytes so they can be appended to data.
            EXPECT_EQ(total, w.BytesReceived());
            std::string chunk;
            w.GetData(chunk);
            data += chunk;
        };
        w.onClose = [this, &w] { events.push_back("close:" + std::to_string(w.State())); };
        w.onError = [this, &w](int number, const std::string&) {
            // Keeps only the last error number; the description is ignored.
            errorNumber = number;
            events.push_back("error:" + std::to_string(w.State()));
        };
    }
    bool has(const std::string& e) const {
        for (auto& x : events)
            if (x == e) return true;
        return false;
    }
};

}  // namespace

TEST(Winsock, ConnectsSendsReceivesAndReportsThePeersClose) {
    runtime::PollScheduler sched;
    // The script echoes the head and returns, which closes the connection, so the client sees
    // connect, then data, then close.
    ScriptedServer server([](Connection& c) {
        std::string head = c.readHead();
        c.send("echo:" + head);
    });
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    // Replaces Recorder's onConnect, so it records the event itself and then sends the request
    // that the server's readHead waits for.
    w.onConnect = [&] {
        r.events.push_back("connect:" + std::to_string(w.State()));
        w.SendData("hello\r\n\r\n");
    };
    EXPECT_EQ(w.State(), Winsock::sckClosed);
    w.Connect("127.0.0.1", server.port());
    EXPECT_EQ(w.State(), Winsock::sckConnecting);
    EXPECT_TRUE(r.events.empty()) << "no event runs inside Connect";
    // runUntil is false when 20000 ms pass first; the ASSERT stops the test rather than checking
    // events that never came.
    ASSERT_TRUE(sched.runUntil([&] { return r.has("close:8"); }, 20000));
    EXPECT_EQ(r.events.front(), "connect:7");
    EXPECT_EQ(r.data, "echo:hello\r\n\r\n");
    EXPECT_EQ(r.events.back(), "close:8") << "the close comes after the data";
    EXPECT_EQ(w.State(), Winsock::sckClosing);
    // The peer's address and port stay readable after the peer has closed.
    EXPECT_EQ(w.RemoteHost(), "127.0.0.1");
    EXPECT_EQ(w.RemotePort(), server.port());
    w.Close();
    EXPECT_EQ(w.State(), Winsock::sckClosed);
}

TEST(Winsock, LargeTransferArrivesWholeInBoundedChunks) {
    runtime::PollScheduler sched;
    // 5 MiB plus 17 bytes is no multiple of the 256 KiB chunk, and the bytes change with their
    // position, so a lost, doubled or reordered chunk fails the comparison.
    std::string payload(5 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 131 + (i >> 9));
    ScriptedServer server([&](Connection& c) { c.send(payload); });
    Winsock w(&sched);
    w.setReadChunk(256 * 1024);
    std::string got;
    bool closed = false;
    std::size_t biggest = 0;
    w.onDataArrival = [&](long total) {
        // Each handler empties the buffer, so every total is one read, and setReadChunk must keep
        // it at or below 256 KiB.
        biggest = std::max<std::size_t>(biggest, static_cast<std::size_t>(total));
        std::string chunk;
        w.GetData(chunk);
        got += chunk;
    };
    w.onClose = [&] { closed = true; };
    w.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(sched.runUntil([&] { return closed; }, 10000));
    EXPECT_EQ(got.size(), payload.size());
    // Compared with ==, so a failure does not print two 5 MiB strings.
    EXPECT_TRUE(got == payload);
    EXPECT_LE(biggest, 256u * 1024u);
}

TEST(Winsock, DataLeftWaitingIsOfferedAgainWithWhatFollows) {
    runtime::PollScheduler sched;
    nettest::Gate second;
    ScriptedServer server([&](Connection& c) {
        c.send("one");
        second.wait();
        c.send("two");
    });
    Winsock w(&sched);
    std::vector<long> totals;
    bool closed = false;
    // The handler never calls GetData, so "one" stays unread and the later total, 6, counts it
    // together with "two".
    w.onDataArrival = [&](long total) {
        totals.push_back(total);
        // The gate opens only on the first event, so "two" is sent after the client has already
        // been told of "one".
        if (totals.size() == 1) second.open();  // leaves "one" waiting
    };
    w.onClose = [&] { closed = true; };
    w.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(sched.runUntil([&] { return closed; }, 20000));
    ASSERT_GE(totals.size(), 2u);
    EXPECT_EQ(totals.front(), 3);
    EXPECT_EQ(totals.back(), 6);
    // A single GetData returns everything unread and leaves nothing behind.
    EXPECT_EQ(w.GetData(), "onetwo");
    EXPECT_EQ(w.GetData(), "");
}

TEST(Winsock, RefusedConnectionRaisesTheErrorEventAndCloseRecovers) {
    runtime::PollScheduler sched;
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    // Nothing listens on that port, so the only event is an error; there is no connect and no
    // close.
    w.Connect("127.0.0.1", nettest::unusedPort());
    ASSERT_TRUE(sched.runUntil([&] { return !r.events.empty(); }, 20000));
    EXPECT_EQ(r.events, (std::vector<std::string>{"error:9"}));
    EXPECT_EQ(r.errorNumber, net::sck::ConnectionRefused);
    EXPECT_EQ(w.State(), Winsock::sckError);
    w.Close();
    EXPECT_EQ(w.State(), Winsock::sckClosed);
}

TEST(Winsock, UnknownHostRaisesHostNotFoundFromTheLoop) {
    // ManualScheduler runs nothing until advance, so the empty check after Connect shows that the
    // failed lookup is reported later; advance(0) runs what is due at once.
    runtime::ManualScheduler sched;
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    w.Connect("", 80);
    EXPECT_TRUE(r.events.empty());
    sched.advance(0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"error:9"}));
    EXPECT_EQ(r.errorNumber, net::sck::HostNotFound);
}

// The control speaks IPv4, as the original's does: an IPv6 address is no host
// for it, and "localhost" is 127.0.0.1 even where the hosts file lists ::1 first.
TEST(Winsock, AnIPv6AddressIsNoHost) {
    runtime::ManualScheduler sched;
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    w.Connect("::1", 80);
    sched.advance(0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"error:9"}));
    EXPECT_EQ(r.errorNumber, net::sck::HostNotFound);
}

TEST(Winsock, ConnectionThatIsNeverAcceptedTimesOut) {
    // A listening socket whose queue is full drops further SYNs, so the
    // connect neither succeeds nor fails until the control's own time limit.
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 plus four nonblocking connects fills the queue. How many connections that
    // backlog admits depends on the kernel, hence the skip below.
    ASSERT_EQ(::listen(lfd, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    runtime::PollScheduler sched;
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    // A 300 ms limit makes the timeout come long before runUntil's 20000 ms.
    w.setConnectTimeoutMs(300);
    w.Connect("127.0.0.1", ntohs(a.sin_port));
    ASSERT_TRUE(sched.runUntil([&] { return !r.events.empty(); }, 20000));
    // Closed before the skip, so skipping leaves no socket open.
    for (int f : fillers) ::close(f);
    ::close(lfd);
    if (r.events.front() == "connect:7") GTEST_SKIP() << "this kernel accepted the connection anyway";
    EXPECT_EQ(r.events, (std::vector<std::string>{"error:9"}));
    EXPECT_EQ(r.errorNumber, net::sck::TimedOut);
}

TEST(Winsock, CloseIsImmediateAndSilencesTheOldConnection) {
    runtime::PollScheduler sched;
    nettest::Gate closedByClient;
    ScriptedServer server([&](Connection& c) {
        closedByClient.wait();
        c.send("too late");
    });
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    w.onConnect = [&] {
        r.events.push_back("connect");
        // Close inside onConnect must drop the connection at once; only then is the server let go
        // to send "too late", which must raise no data or close event.
        w.Close();
        EXPECT_EQ(w.State(), Winsock::sckClosed);
        closedByClient.open();
    };
    w.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(sched.runUntil([&] { return closedByClient.isOpen(); }, 20000));
    // The predicate is never true, so the loop runs the full 100 ms, giving a stray event time to
    // show up.
    sched.runUntil([] { return false; }, 100);
    EXPECT_EQ(r.events, (std::vector<std::string>{"connect"}));
    w.Close();  // closing a closed control does nothing
    EXPECT_EQ(w.State(), Winsock::sckClosed);
}

TEST(Winsock, OperationsInTheWrongStateRaiseTheControlsErrors) {
    runtime::PollScheduler sched;
    ScriptedServer server([](Connection& c) { c.waitForPeerClose(); });
    Winsock w(&sched);
    auto expectError = [](const std::function<void()>& op, int number) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), number);
        }
    };
    // Before any connection, SendData gives BadState, ports 0 and 70000 give InvalidArgument, and
    // a negative local port gives InvalidPropertyValue.
    expectError([&] { w.SendData("x"); }, net::sck::BadState);
    expectError([&] { w.Connect("127.0.0.1", 0); }, net::sck::InvalidArgument);
    expectError([&] { w.Connect("127.0.0.1", 70000); }, net::sck::InvalidArgument);
    expectError([&] { w.setLocalPort(-1); }, runtime::err::InvalidPropertyValue);

    bool connected = false;
    w.onConnect = [&] { connected = true; };
    w.Connect("127.0.0.1", server.port());
    // While a connection is under way, a second Connect and setLocalPort both give
    // InvalidOperation.
    expectError([&] { w.Connect("127.0.0.1", server.port()); }, net::sck::InvalidOperation);
    expectError([&] { w.setLocalPort(0); }, net::sck::InvalidOperation);
    ASSERT_TRUE(sched.runUntil([&] { return connected; }, 20000));
    EXPECT_GT(w.LocalPort(), 0) << "the bound port while connected";
    w.Close();
    // After Close the local port can be set again and reads back as 0.
    w.setLocalPort(0);
    EXPECT_EQ(w.LocalPort(), 0);
}

TEST(Winsock, HandlerFailuresDoNotEndTheEventLoopAndNamesResolve) {
    runtime::PollScheduler sched;
    ScriptedServer server([](Connection& c) { c.send("x"); });
    Winsock w(&sched);
    bool closed = false;
    // runtime::raise throws from inside the handler; the loop must go on to deliver the data and
    // the close.
    w.onConnect = [] { runtime::raise(5); };
    w.onDataArrival = [&](long) { w.GetData(); };
    w.onClose = [&] { closed = true; };
    // "localhost" goes through name lookup rather than a literal address.
    w.Connect("localhost", server.port());
    EXPECT_TRUE(sched.runUntil([&] { return closed; }, 20000));
}

TEST(Winsock, DestroyedInsideItsOwnHandler) {
    runtime::PollScheduler sched;
    ScriptedServer server([](Connection& c) { c.send("bye"); });
    auto w = std::make_unique<Winsock>(&sched);
    bool gone = false;
    w->onDataArrival = [&](long) {
        // Destroys the control inside its own handler; the script's end would otherwise bring a
        // close, which onClose turns into a failure.
        w.reset();
        gone = true;
    };
    w->onClose = [] { ADD_FAILURE() << "no event after destruction"; };
    w->Connect("127.0.0.1", server.port());
    ASSERT_TRUE(sched.runUntil([&] { return gone; }, 20000));
    // Runs the loop 50 ms more so that an event for the destroyed control would surface.
    sched.runUntil([] { return false; }, 50);
}

TEST(Winsock, SendToAResetConnectionReportsTheErrorFromTheLoop) {
    runtime::PollScheduler sched;
    nettest::Gate seen;  // the client has taken the connection
    nettest::Gate reset;  // the server has reset it
    ScriptedServer server([&](Connection& c) {
        // The server resets only after the client has seen the connect, and the test waits for
        // that reset before it sends.
        seen.wait();
        c.reset();
        reset.open();
    });
    Winsock w(&sched);
    Recorder r;
    r.attach(w);
    bool connected = false, inside = false, errorInside = false;
    w.onConnect = [&] { connected = true; };
    w.onError = [&](int, const std::string&) {
        errorInside = inside;
        r.events.push_back("error:" + std::to_string(w.State()));
    };
    w.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(sched.runUntil([&] { return connected; }, 20000));
    seen.open();
    // waitForConnections(1) returns once the script has finished.
    ASSERT_TRUE(server.waitForConnections(1));
    ASSERT_TRUE(reset.wait(20000));
    ::usleep(50 * 1000);  // the reset has crossed the loopback to this side
    // inside marks the span of SendData, so onError can record whether it ran from within the
    // call.
    inside = true;
    EXPECT_NO_THROW(w.SendData("GET / HTTP/1.0\r\n\r\n"));
    inside = false;
    // The error comes only from the loop, and afterwards the state is sckError.
    ASSERT_TRUE(sched.runUntil([&] { return r.has("error:9"); }, 20000));
    EXPECT_FALSE(errorInside) << "the error event runs from the loop, never inside SendData";
    EXPECT_EQ(w.State(), Winsock::sckError);
}
