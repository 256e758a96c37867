/*
 * Bounds one libcurl transfer in time and lets other threads end it at once. attach routes the
 * transfer's socket opens and closes through fds_; arm starts a watch thread that cuts those
 * sockets at the deadline; cutNow and abandon cut them on demand. All state sits behind mu_. Once
 * cut_ is set, new sockets are refused and the progress callback aborts the transfer.
 */
#include "transfer_cut.hpp"

#include <unistd.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>

namespace sys {

void TransferCut::arm(long limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::lock_guard lock(mu_);
    stop_ = false;
    // The watch wakes on disarm (stop_) or on a cut (cut_). Only when neither came by the deadline
    // does it record a time-out and cut.
    watch_ = std::thread([this, deadline] {
        std::unique_lock lock(mu_);
        if (!cv_.wait_until(lock, deadline, [this] { return stop_ || cut_; })) {
            timedOut_ = true;
            cutLocked();
        }
    });
}

void TransferCut::disarm() {
    {
        std::lock_guard lock(mu_);
        // stop_ is set under the lock so the watch's predicate sees it. The thread is then joined,
        // so it never outlives the object.
        stop_ = true;
    }
    cv_.notify_all();
    if (watch_.joinable()) watch_.join();
}

void TransferCut::attach(const curl::Api& lib, CURL* c) {
    // Quick exit lets clean-up leave a pending name lookup behind. NOPROGRESS 0 is needed for the
    // aborting progress callback to be called at all.
    lib.easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    lib.easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &TransferCut::openSocket);
    lib.easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    lib.easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &TransferCut::closeSocket);
    lib.easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TransferCut::progress);
    lib.easy_setopt(c, CURLOPT_XFERINFODATA, this);
}

void TransferCut::cutNow() {
    std::lock_guard lock(mu_);
    cutLocked();
}

void TransferCut::abandon() {
    {
        std::lock_guard lock(mu_);
        abandoned_ = true;
        cutLocked();
    }
    // Wakes the watch, which then sees cut_ and ends without recording a time-out.
    cv_.notify_all();
}

void TransferCut::stopReading() {
    std::lock_guard lock(mu_);
    for (int fd : fds_) ::shutdown(fd, SHUT_RD);
}

bool TransferCut::timedOut() {
    std::lock_guard lock(mu_);
    return timedOut_;
}

bool TransferCut::abandoned() {
    std::lock_guard lock(mu_);
    return abandoned_;
}

curl_socket_t TransferCut::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* cut = static_cast<TransferCut*>(self);
    std::lock_guard lock(cut->mu_);
    // After a cut no socket is made, so any new connect attempt fails at once.
    if (cut->cut_) return CURL_SOCKET_BAD;
    int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0) cut->fds_.insert(fd);
    return fd >= 0 ? fd : CURL_SOCKET_BAD;
}

int TransferCut::closeSocket(void* self, curl_socket_t fd) {
    auto* cut = static_cast<TransferCut*>(self);
    std::lock_guard lock(cut->mu_);
    // The descriptor is erased under the lock before it is closed, so a cut never shuts a number
    // the system may already have handed out again.
    cut->fds_.erase(fd);
    return ::close(fd);
}

int TransferCut::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cut = static_cast<TransferCut*>(self);
    std::lock_guard lock(cut->mu_);
    return cut->cut_ ? 1 : 0;
}

// The caller holds mu_. shutdown is used, not close, because libcurl still owns each descriptor
// and closes it through closeSocket.
void TransferCut::cutLocked() {
    cut_ = true;
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
}

// For example, 600 gives "0.6 seconds", 1000 gives "1 second" and 30000 gives "30 seconds".
std::string Seconds(long ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(ms) / 1000.0);
    return std::string(buf) + (ms == 1000 ? " second" : " seconds");
}

}  // namespace sys
