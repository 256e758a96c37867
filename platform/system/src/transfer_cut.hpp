// The sockets of one libcurl transfer (a mail, a URL download), which it
// opens through libcurl's socket callbacks. A watch thread shuts them down
// when the transfer's time is up, and another thread may shut them down at
// once: a shut socket ends whatever libcurl waits for on it (an answer, the
// rest of a body, the goodbye of its clean-up) without delay, and stays open
// until libcurl closes it, so its number is never reused while libcurl still
// holds it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "curl_api.hpp"

namespace sys {

class TransferCut {
public:
    TransferCut() = default;
    TransferCut(const TransferCut&) = delete;
    TransferCut& operator=(const TransferCut&) = delete;
    ~TransferCut() { disarm(); }

    // Starts the watch: the sockets are shut limitMs from now.
    void arm(long limitMs);
    // Ends the watch (the transfer is over).
    void disarm();
    // The watch for as long as a scope runs.
    class Watch {
    public:
        Watch(TransferCut& cut, long limitMs) : cut_(cut) { cut_.arm(limitMs); }
        ~Watch() { cut_.disarm(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        TransferCut& cut_;
    };
    // Gives the transfer's sockets to this cut, and lets the cut also end a
    // transfer that waits for something other than a socket (a name lookup,
    // which is then left behind, not waited for).
    void attach(const curl::Api& lib, CURL* c);
    // Shuts every socket both ways and refuses new ones.
    void cutNow();
    // From another thread: the transfer is not wanted any more.
    void abandon();
    // Every read from now on finds the end at once; writes still go out.
    void stopReading();
    bool timedOut();
    bool abandoned();

private:
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t fd);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void cutLocked();

    std::mutex mu_;
    std::condition_variable cv_;
    std::set<int> fds_;
    bool cut_ = false;
    bool timedOut_ = false;
    bool abandoned_ = false;
    bool stop_ = false;
    std::thread watch_;
};

// A time limit as the reasons tell it: "30 seconds", "0.6 seconds", "1 second".
std::string Seconds(long ms);

}  // namespace sys
