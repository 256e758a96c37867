/*
 * Keeps a list of records, each a list of text fields, in a text file: a header line, then one
 * line per record with its escaped fields joined by tabs. load reads the file through a cache
 * keyed on the file's device, inode, size and modification time. Parsing tells a whole file apart
 * from one whose only fault is its last line (a cut store, whose earlier records are kept) and
 * from one damaged elsewhere (read as empty). update takes the object's mutex and an flock on the
 * store's folder, reloads, applies the caller's change, keeps a copy of a damaged file, writes the
 * whole file again atomically and refreshes the cache. UserFolder picks the per-user base folder
 * from an XDG variable or the home folder.
 */
#include "runtime/recordfile.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files_internal.hpp"
#include "runtime/error.hpp"
#include "runtime/files.hpp"
#include "runtime/strings.hpp"

namespace runtime {

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    char32_t cp;
    // The lead byte fixes the length; C0, C1 and F5 and above never start a sequence, so two-byte
    // overlong forms are refused here. For "é" (C3 A9), n is 2 and cp becomes (0x03 << 6) | 0x29 =
    // 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence that runs past the end of s is refused, not read beyond it; i itself must be
    // inside s.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong three- and four-byte forms, code points above 0x10FFFF and surrogates: ED
    // A0 80 decodes to 0xD800 and gives 0.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Creates a folder and the folders above it (private to the user, as per-user
// configuration should be).
void makeFolders(const std::string& folder) {
    if (folder.empty()) return;
    struct stat st;
    // An existing path, folder or not, ends the recursion, so parents are created top down, one
    // call per missing level.
    if (stat(folder.c_str(), &st) == 0) return;
    makeFolders(detail::FolderOf(folder));
    // EEXIST is accepted because another process may create the folder between the stat and the
    // mkdir.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw fileError(errno, folder);
}

}  // namespace

RecordFile::RecordFile(std::string kind, std::string header, std::function<bool(const Record&)> valid)
    : kind_(std::move(kind)), header_(std::move(header)), valid_(std::move(valid)) {}

// The result holds only printable ASCII, well-formed UTF-8 and escapes, never a tab or line end,
// so parse can split lines on newlines and fields on tabs without ambiguity.
std::string RecordFile::escape(std::string_view field) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size();) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (std::size_t n = c >= 0x80 ? utf8Length(field, i) : 0) {
            out.append(field.substr(i, n));
            i += n;
            continue;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        ++i;
    }
    return out;
}

// The reverse of escape: a raw control byte, a trailing lone backslash or an unknown escape makes
// the text invalid. Hex digits of either case are accepted.
bool RecordFile::unescape(std::string_view text, std::string& field) {
    field.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        if (c != '\\') {
            field += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': field += '\\'; break;
        case 't': field += '\t'; break;
        case 'n': field += '\n'; break;
        case 'r': field += '\r'; break;
        case 'x': {
            // Two characters must follow "x": "\x4" at the end of the text fails.
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            field += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Splitting keeps empty fields, so a line with n tabs gives n + 1 fields and an empty line gives
// one empty field; valid_ has the last word on the field count and contents.
bool RecordFile::recordOf(std::string_view line, Record& record) const {
    record.clear();
    if (!IsValidUtf8(line)) return false;
    for (std::size_t f = 0;;) {
        std::size_t tab = line.find('\t', f);
        std::string_view raw = line.substr(f, tab == std::string_view::npos ? std::string_view::npos : tab - f);
        std::string field;
        if (!unescape(raw, field)) return false;
        record.push_back(std::move(field));
        if (tab == std::string_view::npos) break;
        f = tab + 1;
    }
    return valid_(record);
}

RecordFile::Parsed RecordFile::parse(std::string_view text, std::vector<Record>& records,
                                     std::string& problem) const {
    records.clear();
    problem.clear();
    std::size_t lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        const bool ended = end != std::string_view::npos;
        std::string_view line = text.substr(pos, ended ? end - pos : std::string_view::npos);
        pos = ended ? end + 1 : text.size();
        const bool last = pos >= text.size();
        ++lineNo;
        std::string why;
        Record record;
        if (lineNo == 1 && line != header_) {
            problem = "it does not begin with \"" + header_ + "\"";
            records.clear();
            return Parsed::Damaged;
        }
        if (!ended) {
            why = "has no line end";
        } else if (lineNo > 1 && !recordOf(line, record)) {
            why = "is not a record";
        }
        if (why.empty()) {
            if (lineNo > 1) records.push_back(std::move(record));
            continue;
        }
        if (!last) {
            // Damage before the last line is no cut: the file is no store.
            problem = "line " + std::to_string(lineNo) + " " + why;
            records.clear();
            return Parsed::Damaged;
        }
        // The last line alone is wrong: where a write or a copy stopped.
        problem = "its last line, line " + std::to_string(lineNo) + ", " + why + ", as if the store was cut short";
        return Parsed::Cut;
    }
    return Parsed::Whole;
}

// Returns a copy, taken under mu_, so the caller never sees records_ change.
std::vector<RecordFile::Record> RecordFile::load(const std::string& path) {
    std::lock_guard lock(mu_);
    return loadLocked(path);
}

// The caller holds mu_; the reference stays valid only until the next load or update.
const std::vector<RecordFile::Record>& RecordFile::loadLocked(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        int e = errno;
        cached_ = false;
        records_.clear();
        damaged_ = false;
        unreadable_.clear();
        cut_ = false;
        // A missing store or folder reads as empty and undamaged; any other stat failure marks it
        // unreadable, which makes update refuse to write.
        if (e == ENOENT || e == ENOTDIR) return records_;
        // The folder cannot be searched: as unreadable as a damaged file.
        damaged_ = true;
        unreadable_ = path + " could not be read (" + std::strerror(e) + ")";
        unreadableNumber_ = fileError(e, path).number();
        // An empty Identity marks the unreadable-path report, so each such failure is printed once
        // until the path or state changes.
        if (reportedPath_ != path || reportedId_ != Identity{}) {
            std::fprintf(stderr, "dovetune: the %s %s cannot be read (%s); it is read as empty\n", kind_.c_str(),
                         path.c_str(), std::strerror(e));
            reportedPath_ = path;
            reportedId_ = Identity{};
        }
        return records_;
    }
    // A rewrite through a new file changes the inode and an edit in place changes size or time,
    // either one forcing a re-read.
    Identity id{st.st_dev, st.st_ino, st.st_size,
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    if (cached_ && cachedPath_ == path && cachedId_ == id) return records_;

    std::vector<Record> records;
    std::string problem;
    std::string text;
    unreadable_.clear();
    try {
        // A read error leaves parsed as Damaged and sets unreadable_, so the old contents are
        // never written over.
        text = ReadFileIfThere(path).value_or(std::string());  // gone since the stat: empty
    } catch (const Error& e) {
        problem = e.description();
        unreadable_ = problem;
        unreadableNumber_ = e.number();
    }
    Parsed parsed = Parsed::Damaged;
    if (problem.empty()) parsed = parse(text, records, problem);

    cached_ = true;
    cachedPath_ = path;
    cachedId_ = id;
    damaged_ = parsed != Parsed::Whole;
    cut_ = parsed == Parsed::Cut;
    if (damaged_) {
        if (!cut_) records.clear();
        // Reports are printed once per path and identity, not on every load of the same damaged
        // file.
        if (reportedPath_ != path || reportedId_ != id) {
            if (cut_)
                std::fprintf(stderr,
                             "dovetune: the %s %s is damaged (%s); the %zu whole records before that line are read, "
                             "the line is dropped, and a copy of the store is kept before it is next written\n",
                             kind_.c_str(), path.c_str(), problem.c_str(), records.size());
            else
                std::fprintf(stderr,
                             "dovetune: the %s %s is damaged (%s); it is read as empty, and a copy of it is kept "
                             "before it is next written\n",
                             kind_.c_str(), path.c_str(), problem.c_str());
            reportedPath_ = path;
            reportedId_ = id;
        }
    }
    records_ = std::move(records);
    return records_;
}

void RecordFile::keepDamagedCopy(const std::string& path) {
    // Tries path.damaged, then path.damaged.1 up to path.damaged.999, skipping names already
    // taken.
    for (int i = 0; i < 1000; ++i) {
        std::string backup = path + ".damaged" + (i ? "." + std::to_string(i) : "");
        // A hard link keeps the damaged file in place until it is replaced.
        if (link(path.c_str(), backup.c_str()) == 0) {
            std::fprintf(stderr, "dovetune: the damaged %s is kept as %s\n", kind_.c_str(), backup.c_str());
            return;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return;  // gone already: nothing to keep
        // No hard links here: move the damaged file aside instead.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0 ||
            ((errno == EINVAL || errno == ENOSYS) && rename(path.c_str(), backup.c_str()) == 0)) {
            std::fprintf(stderr, "dovetune: the damaged %s is kept as %s\n", kind_.c_str(), backup.c_str());
            return;
        }
        if (errno == EEXIST) continue;
        // Throwing stops update before the damaged file is replaced without a copy.
        throw Error(err::PathFileAccessError, "The damaged " + kind_ + " " + path +
                                                  " could not be kept as a copy, so it is not overwritten (" +
                                                  std::strerror(errno) + ")");
    }
    throw Error(err::PathFileAccessError, "Too many damaged copies of " + path);
}

// The order matters: the reload happens after the folder lock, so a change another process wrote
// meanwhile is seen and kept, and the copy of a damaged file is made before the write replaces it.
void RecordFile::update(const std::string& path, const std::function<bool(std::vector<Record>&)>& change) {
    std::lock_guard lock(mu_);
    const std::string folder = detail::FolderOf(path);
    makeFolders(folder);
    // Another program writing the same store waits here, so neither loses
    // the other's change.
    int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) close(fd);  // closing releases the lock
        }
    } unlock{folderFd};
    if (folderFd >= 0) {
        // flock is retried when a signal interrupts the wait.
        while (flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    // A copy, so change can edit it freely; records_ is replaced only once the write has
    // succeeded.
    std::vector<Record> records = loadLocked(path);
    // What could not be read would be lost by writing over it.
    if (!unreadable_.empty())
        throw Error(unreadableNumber_, "The " + kind_ + " " + unreadable_ + ", so it was not changed");
    // A cut store is written whole again even when nothing changes, so the
    // next read finds every line whole.
    if (!change(records) && !cut_) return;
    // Nor is a file the user may not write (made read-only, say) replaced.
    try {
        RefuseReadOnly(path);
    } catch (const Error& e) {
        throw Error(e.number(), "The " + kind_ + " " + e.description() + ", so it was not changed");
    }
    // damaged_ includes a cut store, so its original is kept too.
    if (damaged_) keepDamagedCopy(path);

    // Written in the form parse expects: the header, then each record's escaped fields joined by
    // tabs, every line ending in a newline, so the next read is Whole.
    std::string text = header_ + "\n";
    for (const Record& record : records) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i) text += '\t';
            text += escape(record[i]);
        }
        text += '\n';
    }
    WriteFileAtomically(path, text);

    records_ = std::move(records);
    damaged_ = false;
    cut_ = false;
    struct stat st;
    // Recording the new file's identity spares the next load a re-read; if stat fails, cached_ is
    // false and the next load reads the file.
    cached_ = stat(path.c_str(), &st) == 0;
    cachedPath_ = path;
    if (cached_)
        cachedId_ = {st.st_dev, st.st_ino, st.st_size,
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// The XDG variable is used only when it holds an absolute path; otherwise belowHome is joined to
// HOME, then to the passwd home, then to "/". With the variable unset, HOME "/home/u" and
// belowHome ".config", the result is "/home/u/.config".
std::string UserFolder(const char* xdgVariable, const char* belowHome) {
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/') return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = "/";
    }
    return detail::JoinPath(home, belowHome);
}

}  // namespace runtime
