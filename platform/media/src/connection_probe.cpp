/*
 * Tells whether every address of a host refuses TCP connections, on a detached thread that reports
 * through a callback. The probe object and its thread share one Shared block by shared_ptr, so the
 * block outlives whichever ends first. Its mutex orders the thread's final report against the
 * destructor, which clears the callback under that lock. A byte written to the wake pipe by the
 * destructor cuts short any connect wait still in progress.
 */
#include "connection_probe.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace media {

struct ConnectionProbe::Shared {
    std::mutex m;
    bool cancelled = false;
    Done done;
    // wake[0] is the end attempt polls; wake[1] is the end the destructor writes. Both are closed
    // when the last holder drops Shared.
    int wake[2] = {-1, -1};  // written to when the probe is cancelled
    ~Shared() {
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }
};

namespace {

enum class Outcome { Refused, Taken, Unknown };

// One connection attempt, waiting at most until deadline or until wakeFd
// becomes readable.
Outcome attempt(const addrinfo& address, std::chrono::steady_clock::time_point deadline, int wakeFd) {
    // Nonblocking, so connect returns EINPROGRESS at once and the wait below can watch the
    // deadline and the wake pipe.
    int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Outcome::Unknown;
    Outcome outcome = Outcome::Unknown;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        outcome = Outcome::Taken;
    } else if (errno == ECONNREFUSED) {
        outcome = Outcome::Refused;
    } else if (errno == EINPROGRESS) {
        while (true) {
            // One deadline serves all addresses: with 3000 ms, a first address that takes 2000
            // leaves the second at most 1000.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            const int n = ::poll(fds, 2, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            // A timeout, a poll failure other than EINTR, or a wake byte all leave Unknown, which
            // ends the address loop with false.
            if (n <= 0 || (fds[1].revents & POLLIN)) break;
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0)
                outcome = error == 0 ? Outcome::Taken : error == ECONNREFUSED ? Outcome::Refused : Outcome::Unknown;
            break;
        }
    }
    ::close(fd);
    return outcome;
}

bool everyAddressRefuses(const std::string& host, int port, int timeoutMs, int wakeFd) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // A failed lookup or an empty list means no address, reported as not refused.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool refused = true;
    for (const addrinfo* a = found; a && refused; a = a->ai_next)
        refused = attempt(*a, deadline, wakeFd) == Outcome::Refused;
    ::freeaddrinfo(found);
    return refused;
}

}  // namespace

ConnectionProbe::ConnectionProbe(std::string host, int port, int timeoutMs, Done done)
    : shared_(std::make_shared<Shared>()) {
    // The pipe exists before the thread starts, so the thread never polls a -1 descriptor.
    if (::pipe2(shared_->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "no pipe for a connection probe");
    shared_->done = std::move(done);
    // Detached: a name lookup cannot be cut short, and nobody need wait for
    // it. The thread keeps what it uses alive.
    std::thread([shared = shared_, host = std::move(host), port, timeoutMs] {
        const bool refused = everyAddressRefuses(host, port, timeoutMs, shared->wake[0]);
        std::lock_guard<std::mutex> lock(shared->m);
        // Checked under the lock, so once the destructor has released it, done is never called.
        if (!shared->cancelled && shared->done) shared->done(refused);
    }).detach();
}

ConnectionProbe::~ConnectionProbe() {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->cancelled = true;
    shared_->done = nullptr;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(shared_->wake[1], &byte, 1);
}

}  // namespace media
