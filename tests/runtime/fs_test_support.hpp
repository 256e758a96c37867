#pragma once
// Small helpers of the file and store tests: the current folder for a while,
// a folder's entries, a file or folder that cannot be written, and a check
// run by root and by an ordinary user alike.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/support.hpp"

// Changes the current folder until the end of the scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& folder) {
        char buf[4096];
        if (!getcwd(buf, sizeof buf)) throw std::runtime_error("getcwd");
        old_ = buf;
        if (chdir(folder.c_str()) != 0) throw std::runtime_error("chdir " + folder);
    }
    ~ScopedCwd() { (void)chdir(old_.c_str()); }

private:
    std::string old_;
};

// Every entry of a folder but "." and "..", hidden ones included, sorted.
inline std::vector<std::string> onlyEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Sets or clears the immutable flag of a file or folder (root only: then
// nobody can write, rename or remove it); false where that fails.
inline bool setImmutableFlag(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// A file made immutable, which even root cannot write, for the lifetime of
// the object; on() is false where the flag could not be set.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) { on_ = setImmutableFlag(path_, true); }
    ~Immutable() {
        if (on_) setImmutableFlag(path_, false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool on() const { return on_; }

private:
    std::string path_;
    bool on_ = false;
};

// Makes a file or folder refuse writes (a folder: new entries) for the
// lifetime of the object: by its permissions for an ordinary user, by the
// immutable flag for root (whom permissions do not stop). active() is false
// where neither works.
class Unwritable {
public:
    explicit Unwritable(std::string path) : path_(std::move(path)) {
        struct stat st;
        if (stat(path_.c_str(), &st) != 0) return;
        mode_ = st.st_mode & 07777;
        immutable_ = geteuid() == 0;
        active_ = immutable_ ? setImmutable(true) : chmod(path_.c_str(), mode_ & ~0222) == 0;
    }
    ~Unwritable() {
        if (!active_) return;
        if (immutable_)
            setImmutable(false);
        else
            chmod(path_.c_str(), mode_);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool active() const { return active_; }

private:
    bool setImmutable(bool on) { return setImmutableFlag(path_, on); }
    std::string path_;
    mode_t mode_ = 0;
    bool active_ = false;
    bool immutable_ = false;
};

// Who runs the code under test: this process (root in CI, whom permissions
// do not stop) or an ordinary user (testsupport::AsOrdinaryUser).
enum class Runner { ThisProcess, OrdinaryUser };

inline const char* nameOf(Runner r) { return r == Runner::ThisProcess ? "this process" : "an ordinary user"; }

// Runs fn as the runner and returns its text (nullopt when it threw or its
// process died). fn makes the files it needs itself, under a folder of its
// own below `tree`, so that the runner owns them and may mark them
// read-only as their owner does.
inline std::optional<std::string> runAs(Runner r, const std::string& tree, const std::function<std::string()>& fn) {
    if (r == Runner::OrdinaryUser) return testsupport::AsOrdinaryUser(tree, fn);
    try {
        return fn();
    } catch (...) {
        return std::nullopt;
    }
}

// Gives the owner the write permission on everything under tree again (links
// left alone), so that the tree can be removed.
inline void openToOwner(const std::string& tree) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(tree, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), it->is_directory(ec) ? fs::perms::owner_all : fs::perms::owner_write,
                            fs::perm_options::add, ec);
}
