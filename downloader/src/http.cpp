/*
 * Turns host text into a host and port, builds the GET request, makes a list name fit to be a file
 * name, and reads the server's answer. ResponseHead gathers the answer's first bytes, up to
 * kMaxHead, until CR LF CR LF, then parses the status line and fields and hands back the rest of
 * the chunk as body. Once the head is Complete, every later chunk is body. When that body is
 * chunked, ChunkedDecoder reads it one byte at a time. It keeps its state between feeds, so its
 * result does not depend on how the bytes are cut.
 */
#include "downloader/http.hpp"

#include <algorithm>
#include <charconv>

namespace downloader {

namespace {

// An empty view is not a number, and signs or blanks never pass.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value too large for int64 makes from_chars report out of range, which gives nullopt. Leading
// zeros are accepted, so "007" gives 7.
std::optional<std::int64_t> toNumber(std::string_view s) {
    if (!allDigits(s)) return std::nullopt;
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Only spaces and tabs are trimmed; CR and LF stay.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Case is folded for ASCII letters only.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// "[::1]:8080" gives host "::1" and port 8080, and "example:80" gives "example" and 80. Without a
// port, hp.port keeps HostPort's default. A trailing colon, an empty name, or a port outside
// 1..65535 gives nullopt.
std::optional<HostPort> splitHostPort(std::string_view hostText) {
    HostPort hp;
    std::string_view name = hostText;
    std::string_view port;
    // Brackets let a host hold colons; after "]" only nothing or ":port" may follow.
    if (!name.empty() && name.front() == '[') {
        auto close = name.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view rest = name.substr(close + 1);
        name = name.substr(1, close - 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (auto colon = name.rfind(':'); colon != std::string_view::npos) {
        port = name.substr(colon + 1);
        name = name.substr(0, colon);
        if (port.empty()) return std::nullopt;
    }
    if (name.empty()) return std::nullopt;
    if (!port.empty()) {
        auto n = toNumber(port);
        if (!n || *n < 1 || *n > 65535) return std::nullopt;
        hp.port = static_cast<int>(*n);
    }
    hp.host = std::string(name);
    return hp;
}

// After a 404, secondForm asks for "/" plus the file name and sends a Host field. Otherwise the
// full URL goes on the request line, with the host as Referer. A resume from 1000 asks "Range:
// bytes=1000-", meaning everything from byte offset 1000 on.
std::string buildRequest(const RequestForm& f) {
    std::string r;
    if (f.secondForm)
        r += "GET /" + f.fileName + " HTTP/1.0\r\n";
    else
        r += "GET " + f.fullUrl + " HTTP/1.0\r\n";
    r += "Accept: *.*, */*\r\n";
    if (f.resume) r += "Range: bytes=" + std::to_string(f.resumeFrom) + "-\r\n";
    r += "User-Agent: Brimhold\r\n";
    if (f.secondForm)
        r += "Host: " + f.hostText + "\r\n";
    else
        r += "Referer: " + f.hostText + "\r\n";
    r += "\r\n";
    return r;
}

// Separators and NUL become '-', so "a/b" gives "a-b" and the name cannot leave its folder; "."
// and ".." are refused.
std::optional<std::string> mediaFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    if (out == "." || out == "..") return std::nullopt;
    return out;
}

// In TooLong or Malformed, every later chunk yields nothing.
std::string_view ResponseHead::feed(std::string_view chunk) {
    if (phase_ == Phase::Complete) return chunk;
    if (phase_ != Phase::Head) return {};
    // Look for the terminator only where it can newly end: the last three
    // bytes already held may start it.
    std::size_t from = buffer_.size() >= 3 ? buffer_.size() - 3 : 0;
    std::size_t room = kMaxHead - buffer_.size();  // never more than the longest head
    // Chunk bytes past the room are not buffered; they are counted back into the body below.
    buffer_.append(chunk.substr(0, std::min(chunk.size(), room)));
    std::size_t end = buffer_.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        // The buffer is full and still has no terminator, so the head can never end.
        if (buffer_.size() >= kMaxHead) {
            phase_ = Phase::TooLong;
            buffer_.clear();
        }
        return {};
    }
    // The body starts behind the terminator: in what was buffered of this
    // chunk, and in the part of the chunk that was not buffered.
    std::size_t bodyInBuffer = buffer_.size() - (end + 4);
    std::size_t taken = std::min(chunk.size(), room);
    // The head's text leaves out the terminator.
    text_ = buffer_.substr(0, end);
    parse();
    if (phase_ == Phase::Malformed) {
        buffer_.clear();
        return {};
    }
    phase_ = Phase::Complete;
    // The body part is always a suffix of this chunk.
    std::size_t bodyLen = bodyInBuffer + (chunk.size() - taken);
    buffer_.clear();
    return chunk.substr(chunk.size() - bodyLen);
}

// "HTTP/1.1 206 Partial Content" gives major 1, minor 1, status 206 and reason "Partial Content".
// Versions are one digit each, and the code must be three digits followed by the end of the line
// or a space.
void ResponseHead::parse() {
    std::string_view t = text_;
    auto eol = t.find("\r\n");
    std::string_view status = t.substr(0, eol);
    std::string_view rest = eol == std::string_view::npos ? std::string_view{} : t.substr(eol + 2);
    statusLine_ = std::string(status);
    // "HTTP/" major "." minor SP code [SP reason]
    if (status.size() < 12 || status.substr(0, 5) != "HTTP/" || status[6] != '.' || status[8] != ' ' ||
        !allDigits(status.substr(5, 1)) || !allDigits(status.substr(7, 1)) || !allDigits(status.substr(9, 3)) ||
        (status.size() > 12 && status[12] != ' ')) {
        phase_ = Phase::Malformed;
        return;
    }
    major_ = status[5] - '0';
    minor_ = status[7] - '0';
    status_ = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
    reason_ = status.size() > 13 ? std::string(status.substr(13)) : std::string();
    fields_.clear();
    // Each later line is a field. A line with no colon, or one that starts with a colon, is
    // skipped. Names and values are trimmed, and repeated names are all kept in order.
    while (!rest.empty()) {
        auto e = rest.find("\r\n");
        std::string_view line = rest.substr(0, e);
        rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e + 2);
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;  // not a field; ignored
        fields_.emplace_back(std::string(trimBlanks(line.substr(0, colon))),
                             std::string(trimBlanks(line.substr(colon + 1))));
    }
}

// The first field whose name matches, ignoring case, wins.
std::optional<std::string> ResponseHead::field(std::string_view name) const {
    for (auto& [n, v] : fields_)
        if (equalsNoCase(n, name)) return v;
    return std::nullopt;
}

// Any sign or other non-digit inside the value makes the length unknown.
std::optional<std::int64_t> ResponseHead::contentLength() const {
    auto v = field("Content-Length");
    if (!v) return std::nullopt;
    return toNumber(*v);
}

std::optional<ResponseHead::Range> ResponseHead::contentRange() const {
    auto v = field("Content-Range");
    if (!v) return std::nullopt;
    std::string_view s = *v;
    if (s.size() < 6 || !equalsNoCase(s.substr(0, 5), "bytes") || (s[5] != ' ' && s[5] != '=')) return std::nullopt;
    s = trimBlanks(s.substr(6));
    auto dash = s.find('-');
    auto slash = s.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    auto first = toNumber(trimBlanks(s.substr(0, dash)));
    auto last = toNumber(trimBlanks(s.substr(dash + 1, slash - dash - 1)));
    std::string_view totalText = trimBlanks(s.substr(slash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    Range r{*first, *last, std::nullopt};
    if (totalText != "*") {
        auto total = toNumber(totalText);
        if (!total || *total <= *last) return std::nullopt;
        r.total = total;
    }
    return r;
}

// Every Transfer-Encoding field is split at commas, trimmed and lowercased, and empty entries and
// "identity" are dropped. "gzip, Chunked" gives {"gzip", "chunked"}.
std::vector<std::string> ResponseHead::transferCodings() const {
    std::vector<std::string> codings;
    for (auto& [n, v] : fields_) {
        if (!equalsNoCase(n, "Transfer-Encoding")) continue;
        std::string_view rest = v;
        while (true) {
            auto comma = rest.find(',');
            std::string coding(trimBlanks(rest.substr(0, comma)));
            for (char& c : coding)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (!coding.empty() && coding != "identity") codings.push_back(std::move(coding));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return codings;
}

// Back to an empty head in phase Head, ready for a new answer.
void ResponseHead::reset() { *this = ResponseHead(); }

namespace {
// Gives -1 for anything that is not a hexadecimal digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Broken is final: feed returns at once from then on, and fault_ keeps the first reason.
void ChunkedDecoder::fail(const char* why) {
    state_ = State::Broken;
    fault_ = why;
}

// A size of zero is the last chunk, so the trailer follows; any other size starts that many data
// bytes.
void ChunkedDecoder::endSizeLine() {
    lineLength_ = 0;
    anyDigit_ = false;
    digits_ = 0;
    remaining_ = size_;
    size_ = 0;
    state_ = remaining_ == 0 ? State::TrailerLine : State::Data;
}

// "5\r\nhello\r\n0\r\n\r\n" appends "hello" and ends Done, whether it arrives whole or a byte at a
// time. Data bytes are copied in runs, and framing bytes are read singly.
void ChunkedDecoder::feed(std::string_view in, std::string& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        if (state_ == State::Done || state_ == State::Broken) return;
        if (state_ == State::Data) {
            // The data bytes go out as they stand, as many as are here.
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, in.size() - i));
            out.append(in.substr(i, n));
            i += n;
            remaining_ -= n;
            if (remaining_ == 0) state_ = State::DataCr;
            continue;
        }
        const char c = in[i++];
        switch (state_) {
        case State::Size:
        case State::SizeBlanks:
        case State::Extension:
        case State::SizeLf:
            // The count covers every byte of the size line, extension and CR LF included, and
            // endSizeLine resets it.
            if (++lineLength_ > kMaxLine) return fail("a chunk's size line is longer than 4096 bytes");
            if (state_ == State::SizeLf) {
                if (c != '\n') return fail("a chunk's size line does not end in CR LF");
                if (!anyDigit_) return fail("a chunk has no size");
                endSizeLine();
            } else if (c == '\r') {
                state_ = State::SizeLf;
            } else if (c == '\n') {
                if (!anyDigit_) return fail("a chunk has no size");
                endSizeLine();
            } else if (state_ == State::Extension) {
                // Extension names and values are not read.
            } else if (c == ';') {
                if (!anyDigit_) return fail("a chunk has no size");
                state_ = State::Extension;
            } else if (c == ' ' || c == '\t') {
                if (!anyDigit_) return fail("a chunk size is not a hexadecimal number");
                state_ = State::SizeBlanks;
            } else if (int d = hexDigit(c); d >= 0 && state_ == State::Size) {
                anyDigit_ = true;
                // Leading zeros do not count toward kMaxSizeDigits, so "0000001" is accepted.
                if (digits_ > 0 || d > 0) ++digits_;
                if (digits_ > kMaxSizeDigits) return fail("a chunk size is too large");
                size_ = size_ * 16 + static_cast<unsigned>(d);
            } else {
                return fail("a chunk size is not a hexadecimal number");
            }
            break;
        // Bare LF is accepted after the data; any other byte means the data ran past its size.
        case State::DataCr:
            if (c == '\r')
                state_ = State::DataLf;
            else if (c == '\n')
                state_ = State::Size;
            else
                return fail("a chunk holds more data than its size says");
            break;
        case State::DataLf:
            if (c != '\n') return fail("a chunk's data does not end in CR LF");
            state_ = State::Size;
            break;
        // An empty line, either CR LF or LF, at the start of a trailer line ends the body. A field
        // line runs in TrailerText until its LF. trailerLength_ counts all trailer bytes across
        // lines.
        case State::TrailerLine:
        case State::TrailerText:
        case State::TrailerLf:
            if (++trailerLength_ > kMaxTrailer) return fail("the trailer after the last chunk is longer than 64 KB");
            if (state_ == State::TrailerLf) {
                if (c != '\n') return fail("the end of the chunks is not CR LF");
                state_ = State::Done;
            } else if (c == '\n') {
                state_ = state_ == State::TrailerLine ? State::Done : State::TrailerLine;
            } else if (state_ == State::TrailerLine && c == '\r') {
                state_ = State::TrailerLf;
            } else {
                state_ = State::TrailerText;  // a trailer field: not read
            }
            break;
        case State::Data:
        case State::Done:
        case State::Broken: break;
        }
    }
}

}  // namespace downloader
