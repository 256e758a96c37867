// The connection of our own that tells a server refusing connections from
// one that takes them and stays silent, against sockets on 127.0.0.1: a
// closed port, a listening one, and one whose queue is full, so that a
// connection to it waits unanswered.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "connection_probe.hpp"

namespace {

// A socket listening on 127.0.0.1 with the given queue length.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(int backlog) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        EXPECT_EQ(::listen(fd, backlog), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// A connection to port that the kernel has taken (the queue holds it).
int connected(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// The probe's answer, waited for.
struct Answer {
    std::mutex m;
    std::condition_variable cv;
    std::optional<bool> refused;
    media::ConnectionProbe::Done done() {
        return [this](bool r) {
            std::lock_guard<std::mutex> lock(m);
            refused = r;
            cv.notify_all();
        };
    }
    std::optional<bool> wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return refused.has_value(); });
        return refused;
    }
};

}  // namespace

TEST(ConnectionProbe, TellsARefusedConnectionFromATakenOrUnansweredOne) {
    int closedPort = 0;
    {
        Listener gone(8);
        closedPort = gone.port;
    }
    Listener open(8);
    Listener full(0);  // one connection fills its queue; the kernel drops the next one's request
    const int filler = connected(full.port);
    struct Case {
        const char* what;
        const char* host;
        int port;
        int timeoutMs;
        bool refused;
    } cases[] = {
        {"a port where nothing listens", "127.0.0.1", closedPort, 20000, true},
        {"a listening port", "127.0.0.1", open.port, 20000, false},
        {"a listening port, by name", "localhost", open.port, 20000, false},
        {"a full queue: no answer in time", "127.0.0.1", full.port, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer answer;
        media::ConnectionProbe probe(c.host, c.port, c.timeoutMs, answer.done());
        EXPECT_EQ(answer.wait(), std::optional<bool>(c.refused));
    }
    ::close(filler);
}

// A probe given up before it has an answer never calls back: what it would
// have called is let go of when it is destroyed.
TEST(ConnectionProbe, OneGivenUpNeverAnswers) {
    Listener full(0);
    const int filler = connected(full.port);
    auto called = std::make_shared<bool>(false);
    {
        media::ConnectionProbe probe("127.0.0.1", full.port, 20000, [called](bool) { *called = true; });
        EXPECT_GT(called.use_count(), 1);
    }
    EXPECT_EQ(called.use_count(), 1);
    EXPECT_FALSE(*called);
    ::close(filler);
}
