#pragma once
// Whether a server takes TCP connections at all. GStreamer's HTTP source
// fails the same way for a server that refused the connection and for one
// that never answered, and keeps the reason to its debug log; a connection
// of our own to the same host and port tells the two apart.

#include <functional>
#include <memory>
#include <string>

namespace media {

class ConnectionProbe {
public:
    // refused: every address of the host refused the connection; false when
    // one took it, none answered in time, or the host has no address.
    using Done = std::function<void(bool refused)>;

    // Connects to host:port on a thread of its own, the connection closed as
    // soon as it is made; done runs on that thread when it has an answer,
    // within timeoutMs of connecting (the name lookup before that takes what
    // the resolver takes). Throws std::system_error when no thread starts.
    ConnectionProbe(std::string host, int port, int timeoutMs, Done done);
    // Once this returns, done is never called: a probe still waiting is cut
    // short, and one still looking up the name ends on its own later.
    ~ConnectionProbe();
    ConnectionProbe(const ConnectionProbe&) = delete;
    ConnectionProbe& operator=(const ConnectionProbe&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace media
