#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "runtime/files.hpp"

namespace runtime {

FileLock::FileLock(std::string_view lockFile, Kind kind, std::chrono::milliseconds patience) {
    const std::string path(lockFile);
    // Read access is enough for flock, and an existing lock file is opened
    // without the right to write its folder. O_NONBLOCK: a named pipe put in
    // its place never blocks the open.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    do fd_ = ::open(path.c_str(), flags | O_CREAT, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return;  // NoLockFile

    // flock has no time limit of its own: it is tried without blocking, with
    // short pauses between tries, until the patience runs out.
    const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd_, operation) == 0) {
            state_ = State::Held;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;  // a file system without flock: nobody can take it
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            state_ = State::Busy;
            break;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    ::close(fd_);
    fd_ = -1;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace runtime
