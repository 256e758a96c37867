#pragma once
// The downloader's HTTP/1.0 pieces that need no window: the request text,
// the host text's port, the saved file's name, the response head, read
// by a per-response state machine that buffers until CR LF CR LF however the
// answer is cut into chunks, and the decoder of a body sent in chunks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace downloader {

// The host text of a URL ("127.0.0.1:8123", "example.test", "[::1]:8080")
// split into the name to connect to and the port (80 when none is written).
// nullopt when the port is not a number from 1 to 65535 or the name is empty.
struct HostPort {
    std::string host;
    int port = 80;
};
std::optional<HostPort> splitHostPort(std::string_view hostText);

// The request, line by line, each ended by CR LF, then an empty line.
// The first form asks for the whole URL and names the host text as referrer;
// the second (after a "404 Not Found") asks for the file name at the root
// and sends a Host line. The Range line goes only with a resume.
struct RequestForm {
    std::string fullUrl;
    std::string fileName;
    std::string hostText;
    bool secondForm = false;
    bool resume = false;
    std::int64_t resumeFrom = 0;
};
std::string buildRequest(const RequestForm& form);

// One path component for the "Media" folder: "/", "\" and NUL become "-";
// nullopt for a name that would be "." or "..". Everything else is kept.
std::optional<std::string> mediaFileName(std::string_view name);

// The head of one response.
class ResponseHead {
public:
    // Heads longer than this (terminator included) are refused.
    static constexpr std::size_t kMaxHead = 64 * 1024;

    enum class Phase { Head, Complete, TooLong, Malformed };

    // Takes the next chunk of the answer. While the head is incomplete the
    // chunk is buffered and nothing is returned; the chunk that completes it
    // gives back the bytes behind CR LF CR LF (the start of the body). Once
    // complete, a chunk is body through and through and is returned whole.
    std::string_view feed(std::string_view chunk);

    Phase phase() const { return phase_; }
    bool complete() const { return phase_ == Phase::Complete; }

    // Of a complete head: the status line's parts.
    int versionMajor() const { return major_; }
    int versionMinor() const { return minor_; }
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }
    const std::string& statusLine() const { return statusLine_; }
    // The head's text without the terminating CR LF CR LF.
    const std::string& text() const { return text_; }

    // The first field of that name, without regard to case, its value with
    // blanks and tabs trimmed.
    std::optional<std::string> field(std::string_view name) const;
    // Content-Length as a number (nullopt when missing or not a number).
    std::optional<std::int64_t> contentLength() const;
    // Content-Range "bytes first-last/total" ("*" as total gives nullopt).
    struct Range {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::optional<std::int64_t> total;
    };
    std::optional<Range> contentRange() const;
    // The transfer codings of every Transfer-Encoding field, in the order
    // they were applied, lower-cased; "identity" and empty elements left out.
    std::vector<std::string> transferCodings() const;

    void reset();

private:
    void parse();

    Phase phase_ = Phase::Head;
    std::string buffer_;  // the head so far; then the body part of the completing chunk
    std::string text_;
    std::string statusLine_;
    std::string reason_;
    int major_ = 0, minor_ = 0, status_ = 0;
    std::vector<std::pair<std::string, std::string>> fields_;
};

// A body in the "chunked" transfer coding, decoded as it arrives: each
// chunk is a hexadecimal size line (extensions after ";" are skipped), that
// many data bytes and CR LF; a size of 0 ends the data, and a trailer of
// field lines up to an empty line ends the body. However the stream is cut,
// only the data bytes come out, in order. Lines may end in LF alone, as
// lenient readers (curl) take them. Anything else is a broken stream, which
// stays broken; bytes after the end are no part of the body and are dropped.
class ChunkedDecoder {
public:
    // A size line with its extensions and line end, and the whole trailer,
    // longer than these are refused, so that a stream of framing alone
    // cannot run on.
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr std::size_t kMaxTrailer = 64 * 1024;
    // A size of more than this many hexadecimal digits (leading zeros
    // aside), 2^60 bytes and beyond, is no size a file can have.
    static constexpr std::size_t kMaxSizeDigits = 15;

    // Decodes the next piece of the stream and appends its data bytes to out.
    void feed(std::string_view in, std::string& out);

    // The stream's end (last chunk and trailer) has been read.
    bool done() const { return state_ == State::Done; }
    bool broken() const { return state_ == State::Broken; }
    // Why the stream is broken, as a phrase ("a chunk size is not a number").
    const std::string& fault() const { return fault_; }

    void reset() { *this = ChunkedDecoder(); }

private:
    enum class State {
        Size,        // hexadecimal digits of a size line
        SizeBlanks,  // blanks after the digits
        Extension,   // ";" and what follows, up to the line's end
        SizeLf,      // a CR ended the size line: LF must follow
        Data,        // remaining_ data bytes to come
        DataCr,      // the data is in: CR LF (or LF) must follow
        DataLf,      // the CR after the data is in: LF must follow
        TrailerLine, // the start of a trailer line (or of the empty line)
        TrailerText, // inside a trailer line
        TrailerLf,   // a CR ended the empty line: LF must follow
        Done,
        Broken,
    };
    void fail(const char* why);
    void endSizeLine();

    State state_ = State::Size;
    std::uint64_t size_ = 0;       // the size line's number so far
    std::size_t digits_ = 0;       // its digits, leading zeros left out
    bool anyDigit_ = false;
    std::size_t lineLength_ = 0;   // bytes of the size line so far
    std::uint64_t remaining_ = 0;  // data bytes of the chunk still to come
    std::size_t trailerLength_ = 0;
    std::string fault_;
};

}  // namespace downloader
