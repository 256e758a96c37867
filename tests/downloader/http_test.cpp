/*
 * Checks the downloader's HTTP pieces: how TransferState builds its request and splits a URL, host
 * and port parsing, media file naming, the incremental ResponseHead parser, the verdicts of
 * takeChunk, and the ChunkedDecoder. TransferState carries state from call to call: StartUpdate
 * comes first, each takeChunk takes its input in strData and leaves there only the bytes to write,
 * and clearTransfer or newAnswer starts the next answer afresh. Many cases feed one answer cut at
 * every offset, or byte by byte, so each result is shown not to depend on where the network split
 * the stream. Limits on head, size line and trailer are checked on both sides of the boundary.
 */
#include "downloader/http.hpp"
#include "downloader/transfer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using downloader::ResponseHead;
using downloader::TransferState;
using Verdict = downloader::TransferState::Verdict;

// The request has two forms: an absolute URL with a Referer, and an origin form with a Host field.
// Each line is compared byte for byte, CR LF endings included.
TEST(Request, BothFormsByteForByte) {
    TransferState st;
    st.StartUpdate("http://127.0.0.1:8123/music/Song%20One.mp3");
    EXPECT_EQ(st.request(),
              "GET http://127.0.0.1:8123/music/Song%20One.mp3 HTTP/1.0\r\n"
              "Accept: *.*, */*\r\n"
              "User-Agent: Brimhold\r\n"
              "Referer: 127.0.0.1:8123\r\n"
              "\r\n");
    // With bln404Retry set, the path is only the file name, so "/music" is dropped, and Host takes
    // the place of Referer.
    st.bln404Retry = true;
    EXPECT_EQ(st.request(),
              "GET /Song%20One.mp3 HTTP/1.0\r\n"
              "Accept: *.*, */*\r\n"
              "User-Agent: Brimhold\r\n"
              "Host: 127.0.0.1:8123\r\n"
              "\r\n");
    st.bln404Retry = false;
    st.blnResume = true;
    st.sngResumeFrom = 20000000;  // beyond what a single-precision count holds exactly
    // The offset is compared digit for digit, so it must be written as a whole number with no
    // exponent or rounding. The Range line sits between Accept and User-Agent, and the absolute
    // form comes back once bln404Retry is cleared.
    EXPECT_EQ(st.request(),
              "GET http://127.0.0.1:8123/music/Song%20One.mp3 HTTP/1.0\r\n"
              "Accept: *.*, */*\r\n"
              "Range: bytes=20000000-\r\n"
              "User-Agent: Brimhold\r\n"
              "Referer: 127.0.0.1:8123\r\n"
              "\r\n");
}

TEST(StartUpdate, SplitsTheUrlAndKeepsEarlierPartsWhenItCannot) {
    struct Case {
        const char* url;
        const char* full;
        const char* host;
        const char* file;
    };
    // Each case starts from the fields the previous one left.
    const Case cases[] = {
        {"http://h:81/a/b/c.mp3", "http://h:81/a/b/c.mp3", "h:81", "c.mp3"},
        {"host2/x.mp3", "host2/x.mp3", "host2", "x.mp3"},           // no "://": host before the first "/"
        {"http://nopath", "http://nopath", "host2", "x.mp3"},       // no "/" behind the host: kept
        {"", "http://nopath", "host2", "x.mp3"},                    // empty: nothing but the position
        {"ftp://h3/dir/", "ftp://h3/dir/", "h3", ""},
    };
    // One TransferState serves every case, so a URL that cannot be split shows the host and file
    // name it leaves in place.
    TransferState st;
    for (const auto& c : cases) {
        // Setting the position to 77 first shows that StartUpdate puts it back to 1 for every URL,
        // the empty one included.
        st.sngPosition = 77;
        st.StartUpdate(c.url);
        EXPECT_EQ(st.sngPosition, 1) << c.url;
        EXPECT_EQ(st.strFullURL, c.full) << c.url;
        EXPECT_EQ(st.strHost, c.host) << c.url;
        EXPECT_EQ(st.strFileName, c.file) << c.url;
    }
}

// A port must be digits only, from 1 to 65535, and defaults to 80. Brackets around an IPv6 host
// are removed. An empty host, an empty port after the colon, or an unclosed bracket are refused.
TEST(HostPort, PortIsHonouredAndDefaultsTo80) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1:8123", true, "127.0.0.1", 8123}, {"127.0.0.1", true, "127.0.0.1", 80},
        {"example.test:65535", true, "example.test", 65535}, {"[::1]:8080", true, "::1", 8080},
        {"[::1]", true, "::1", 80}, {"h:0", false, "", 0}, {"h:65536", false, "", 0}, {"h:8x", false, "", 0},
        {"h:", false, "", 0}, {":80", false, "", 0}, {"", false, "", 0}, {"[::1", false, "", 0},
    };
    for (const auto& c : cases) {
        auto hp = downloader::splitHostPort(c.text);
        // ASSERT stops this case on a mismatch, so the optional below is never dereferenced when
        // it is empty.
        ASSERT_EQ(hp.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(hp->host, c.host) << c.text;
        EXPECT_EQ(hp->port, c.port) << c.text;
    }
}

// The name must stay a single path component: '/', '\' and NUL each become '-'. Blanks, non-ASCII
// bytes and dots inside a name are kept; only "." and ".." alone are refused.
TEST(MediaFileName, OneComponentWithTheRestOfTheLineKept) {
    struct Case {
        std::string in;
        bool ok;
        std::string out;
    };
    // "../../etc.mp3" turns into "..-..-etc.mp3": both slashes become '-', so no parent directory
    // is reached.
    const std::vector<Case> cases = {
        {"12 Rain/Shine.mp3", true, "12 Rain-Shine.mp3"},
        {"a\\b.mp3", true, "a-b.mp3"},
        {std::string("x\0y.mp3", 7), true, "x-y.mp3"},
        {"  .mp3", true, "  .mp3"},
        {"7\xC2\xA0Title .mp3", true, "7\xC2\xA0Title .mp3"},
        {"../../etc.mp3", true, "..-..-etc.mp3"},
        {".mp3", true, ".mp3"},
        {".", false, ""},
        {"..", false, ""},
    };
    for (const auto& c : cases) {
        auto name = downloader::mediaFileName(c.in);
        ASSERT_EQ(name.has_value(), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(*name, c.out);
        }
    }
}

namespace {

// Feeds the answer cut at the given offsets; returns the body bytes given back.
std::string feedCut(ResponseHead& head, const std::string& answer, const std::vector<std::size_t>& cuts) {
    // Body bytes returned by successive feed calls are joined, so the result is the whole body
    // however it was cut.
    std::string body;
    std::size_t at = 0;
    // The loop runs once more than there are cuts, so the last piece reaches the end of the
    // answer. Cuts must rise and stay within the answer; cuts {4} on 10 bytes feed [0,4) and then
    // [4,10).
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        std::size_t end = i < cuts.size() ? cuts[i] : answer.size();
        body += head.feed(std::string_view(answer).substr(at, end - at));
        at = end;
    }
    return body;
}

}  // namespace

// Only the first blank line ends the head. The body here holds its own "Content-Type" line and
// blank line, and must come back untouched.
TEST(ResponseHead, HeadEndsAtTheFirstBlankLineWhereverTheChunksAreCut) {
    const std::string head = "HTTP/1.1 200 OK\r\ncontent-TYPE:  audio/mpeg \r\nContent-Length:\t11\r\n";
    const std::string body = "Content-Type: x\r\n\r\n404 Not Found";  // body bytes that look like a head
    const std::string answer = head + "\r\n" + body;
    // Every cut in and around the terminator, and a cut after every byte.
    for (std::size_t cut = 1; cut < answer.size(); ++cut) {
        ResponseHead h;
        EXPECT_EQ(feedCut(h, answer, {cut}), body) << cut;
        ASSERT_TRUE(h.complete());
        // text() leaves out the terminator and the CR LF of the last field, which is why two bytes
        // are cut from head.
        EXPECT_EQ(h.text(), head.substr(0, head.size() - 2));
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < answer.size(); ++i) everyByte.push_back(i);
    ResponseHead h;
    EXPECT_EQ(feedCut(h, answer, everyByte), body);
    EXPECT_EQ(h.status(), 200);
    EXPECT_EQ(h.reason(), "OK");
    // Field names match in any case, and blanks or tabs around the value are trimmed: "
    // audio/mpeg " gives "audio/mpeg".
    EXPECT_EQ(h.field("Content-Type"), "audio/mpeg");
    EXPECT_EQ(h.contentLength(), 11);
    EXPECT_EQ(h.field("X-Missing"), std::nullopt);
}

// A Content-Length must be all digits and fit in 64 bits, or it reads as absent. A range whose
// last byte is before its first is dropped, and a total of "*" gives no total. A status line needs
// "HTTP/" and a three-digit code.
TEST(ResponseHead, StatusLinesFieldsAndRanges) {
    struct Case {
        std::string head;
        ResponseHead::Phase phase;
        int status;
        std::optional<std::int64_t> length;
        std::optional<std::int64_t> rangeFirst;
        std::optional<std::int64_t> rangeTotal;
    };
    using P = ResponseHead::Phase;
    const std::vector<Case> cases = {
        {"HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 100-199/200\r\nContent-Length: 100", P::Complete, 206,
         100, 100, 200},
        {"HTTP/1.1 206 Partial\r\ncontent-range: bytes 5-9/*", P::Complete, 206, std::nullopt, 5, std::nullopt},
        {"HTTP/1.0 200", P::Complete, 200, std::nullopt, std::nullopt, std::nullopt},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12a", P::Complete, 200, std::nullopt, std::nullopt, std::nullopt},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999", P::Complete, 200, std::nullopt, std::nullopt,
         std::nullopt},
        {"HTTP/1.0 200 OK\r\nContent-Length: 20000000000", P::Complete, 200, 20000000000LL, std::nullopt, std::nullopt},
        {"HTTP/1.1 206 x\r\nContent-Range: bytes 9-5/20", P::Complete, 206, std::nullopt, std::nullopt, std::nullopt},
        {"ICY 200 OK", P::Malformed, 0, std::nullopt, std::nullopt, std::nullopt},
        {"HTTP/1.0 20 OK", P::Malformed, 0, std::nullopt, std::nullopt, std::nullopt},
        {"", P::Malformed, 0, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ResponseHead h;
        // A malformed head passes no body at all, so "BODY" is expected only for a complete head.
        EXPECT_EQ(h.feed(c.head + "\r\n\r\nBODY"), c.phase == P::Complete ? "BODY" : "") << c.head;
        ASSERT_EQ(h.phase(), c.phase) << c.head;
        if (c.phase != P::Complete) continue;
        EXPECT_EQ(h.status(), c.status) << c.head;
        EXPECT_EQ(h.contentLength(), c.length) << c.head;
        auto r = h.contentRange();
        EXPECT_EQ(r ? std::optional<std::int64_t>(r->first) : std::nullopt, c.rangeFirst) << c.head;
        EXPECT_EQ(r ? r->total : std::nullopt, c.rangeTotal) << c.head;
    }
}

// The padding alone is kMaxHead bytes, so the head is over the limit whether it comes in one feed
// or many.
TEST(ResponseHead, HeadOverTheLimitIsRefusedHoweverItArrives) {
    std::string longField = "X-Pad: " + std::string(ResponseHead::kMaxHead, 'a') + "\r\n";
    ResponseHead whole;
    EXPECT_EQ(whole.feed("HTTP/1.0 200 OK\r\n" + longField + "\r\nbody"), "");
    EXPECT_EQ(whole.phase(), ResponseHead::Phase::TooLong);
    // TooLong is final: later feeds give back nothing.
    EXPECT_EQ(whole.feed("more"), "") << "nothing passes after a refused head";

    ResponseHead pieces;
    std::string answer = "HTTP/1.0 200 OK\r\n" + longField + "\r\n";
    // Feeding in 1000-byte pieces stops as soon as the phase leaves Head, which shows the limit is
    // found without the terminator.
    for (std::size_t at = 0; at < answer.size() && pieces.phase() == ResponseHead::Phase::Head; at += 1000)
        EXPECT_EQ(pieces.feed(std::string_view(answer).substr(at, 1000)), "");
    EXPECT_EQ(pieces.phase(), ResponseHead::Phase::TooLong);

    // Exactly at the limit, terminator included, is still a head.
    std::string head = "HTTP/1.0 200 OK\r\nX-Pad: ";
    // Four bytes are kept back for "\r\n\r\n", so the head with its terminator is exactly kMaxHead
    // bytes and the byte after it is body.
    head += std::string(ResponseHead::kMaxHead - head.size() - 4, 'b') + "\r\n\r\n";
    ASSERT_EQ(head.size(), ResponseHead::kMaxHead);
    ResponseHead edge;
    EXPECT_EQ(edge.feed(head + "z"), "z");
    EXPECT_TRUE(edge.complete());
}

namespace {

// takeChunk reads its input from strData and puts back in strData only what is to be written.
TransferState::Verdict take(TransferState& st, const std::string& chunk) {
    st.strData = chunk;
    return st.takeChunk();
}

}  // namespace

// Position is counted from 1, so a resume from byte 100 leaves it at 101. The size comes from the
// Content-Range total, or from first plus Content-Length (100 + 50 = 150); a sum that cannot fit
// leaves it 0.
TEST(TakeChunk, VerdictsOfFreshAndResumedAnswers) {
    struct Case {
        const char* what;
        bool resume;
        std::int64_t resumeFrom;
        bool retry404;
        std::string head;
        Verdict verdict;
        std::int64_t size;      // after an accepted head
        std::int64_t position;  // after an accepted head
    };
    // A resume accepts only an HTTP/1.x 206 whose range starts at the resume offset; any other
    // answer is ResumeRefused. A first 404 asks for the retry form, and a 404 under bln404Retry is
    // NotFound.
    const std::vector<Case> cases = {
        {"fresh 200", false, 0, false, "HTTP/1.0 200 OK\r\nContent-Length: 5", Verdict::Write, 5, 1},
        {"fresh 200 without a length", false, 0, false, "HTTP/1.0 200 OK", Verdict::Write, 0, 1},
        {"fresh 204", false, 0, false, "HTTP/1.1 204 No Content", Verdict::Write, 0, 1},
        {"first 404", false, 0, false, "HTTP/1.0 404 Not Found", Verdict::Retry404, 0, 1},
        {"second 404", false, 0, true, "HTTP/1.0 404 Not Found", Verdict::NotFound, 0, 1},
        {"404 in other words", false, 0, false, "HTTP/1.1 404 Nope", Verdict::Retry404, 0, 1},
        {"500", false, 0, false, "HTTP/1.0 500 Internal Server Error", Verdict::BadStatus, 0, 1},
        {"301", false, 0, false, "HTTP/1.0 301 Moved\r\nLocation: /x", Verdict::BadStatus, 0, 1},
        {"fresh 206 from the start", false, 0, false, "HTTP/1.1 206 P\r\nContent-Range: bytes 0-4/9",
         Verdict::Write, 9, 1},
        {"fresh 206 from elsewhere", false, 0, false, "HTTP/1.1 206 P\r\nContent-Range: bytes 3-4/9",
         Verdict::BadStatus, 0, 1},
        {"resume 206 HTTP/1.1", true, 100, false, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-149/150",
         Verdict::Write, 150, 101},
        {"resume 206 HTTP/1.0", true, 100, false, "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 100-149/150",
         Verdict::Write, 150, 101},
        {"resume 206 size from length", true, 100, false,
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-149/*\r\nContent-Length: 50", Verdict::Write, 150,
         101},
        {"resume 206 with a length beyond any file", true, 100, false,
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-149/*\r\nContent-Length: 9223372036854775807",
         Verdict::Write, 0, 101},
        {"resume 206 at another offset", true, 100, false, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-149/150",
         Verdict::ResumeRefused, 0, 1},
        {"resume 206 without a range", true, 100, false, "HTTP/1.1 206 Partial Content\r\nContent-Length: 50",
         Verdict::ResumeRefused, 0, 1},
        {"resume 200", true, 100, false, "HTTP/1.1 200 OK\r\nContent-Length: 150", Verdict::ResumeRefused, 0, 1},
        {"resume 404", true, 100, false, "HTTP/1.1 404 Not Found", Verdict::ResumeRefused, 0, 1},
        {"resume 206 HTTP/2", true, 100, false, "HTTP/2.0 206 Partial Content\r\nContent-Range: bytes 100-149/150",
         Verdict::ResumeRefused, 0, 1},
        {"no status line", false, 0, false, "Content-Type: text/html", Verdict::Malformed, 0, 1},
    };
    for (const auto& c : cases) {
        TransferState st;
        st.StartUpdate("http://h/f.mp3");
        st.blnResume = c.resume;
        st.sngResumeFrom = c.resumeFrom;
        st.bln404Retry = c.retry404;
        // The head and the body come in one chunk, so an accepted answer must give back only the
        // body.
        Verdict v = take(st, c.head + "\r\n\r\nBODY");
        EXPECT_EQ(v, c.verdict) << c.what;
        if (v == Verdict::Write) {
            EXPECT_EQ(st.strData, "BODY") << c.what;
            EXPECT_EQ(st.varHeader, c.head) << c.what;
            EXPECT_EQ(st.sngFileSize, c.size) << c.what;
            EXPECT_EQ(st.sngPosition, c.position) << c.what;
            // A fresh answer marks the file to be truncated; a resumed one leaves it to be
            // appended to.
            EXPECT_EQ(st.truncatePending, !c.resume) << c.what;
        } else {
            EXPECT_EQ(st.strData, "") << c.what << ": nothing of a refused answer is written";
            EXPECT_EQ(st.varHeader, "") << c.what;
        }
    }
}

// Until the head is whole, each chunk is held back and Waiting is returned with nothing to write.
TEST(TakeChunk, HeadSplitOverChunksWritesOnlyTheBody) {
    TransferState st;
    st.StartUpdate("http://h/f.mp3");
    EXPECT_EQ(take(st, "HTTP/1.0 200 OK\r\nContent-Le"), Verdict::Waiting);
    EXPECT_EQ(st.strData, "");
    EXPECT_EQ(take(st, "ngth: 6\r\n\r"), Verdict::Waiting);
    EXPECT_EQ(take(st, "\nab"), Verdict::Write);
    EXPECT_EQ(st.strData, "ab");
    EXPECT_EQ(st.sngFileSize, 6);
    // Once the head is done, bytes that look like a new head are passed on as body.
    EXPECT_EQ(take(st, "HTTP/1.0 200 OK\r\n\r\n"), Verdict::Write) << "after the head every byte is body";
    EXPECT_EQ(st.strData, "HTTP/1.0 200 OK\r\n\r\n");
    // clearTransfer sets the parser back, so the next chunk is read as the head of a new answer.
    st.clearTransfer();
    EXPECT_EQ(take(st, "HTTP/1.0 404 Not Found\r\n\r\n"), Verdict::Retry404) << "a new answer after the reset";
}

// Under "chunked" the body is decoded and Content-Length is ignored, so the size stays 0 unless a
// range gives a total (104 here). "identity" is skipped, names match in any case, and fields on
// two lines are joined. Any other coding, or "chunked" twice, is UnknownCoding.
TEST(TakeChunk, TransferCodingsOfTheBody) {
    const std::string chunks = "4\r\nBODY\r\n0\r\n\r\n";
    struct Case {
        const char* what;
        bool resume;
        std::string head;
        std::string body;  // sent behind the head
        Verdict verdict;
        std::string data;  // what is to be written
        std::int64_t size;
        bool ended;
    };
    const char* ok = "HTTP/1.1 200 OK\r\n";
    const char* part = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-103/104\r\n";
    const std::vector<Case> cases = {
        {"chunked", false, std::string(ok) + "Transfer-Encoding: chunked", chunks, Verdict::Write, "BODY", 0, true},
        {"chunked, its length no measure", false, std::string(ok) + "Content-Length: 2\r\nTransfer-Encoding: chunked",
         chunks, Verdict::Write, "BODY", 0, true},
        {"in other letters, with identity", false, std::string(ok) + "transfer-encoding: identity ,Chunked",
         chunks, Verdict::Write, "BODY", 0, true},
        {"in two fields", false, std::string(ok) + "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked",
         chunks, Verdict::Write, "BODY", 0, true},
        {"under an HTTP/1.0 status line", false, "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked", chunks,
         Verdict::Write, "BODY", 0, true},
        {"identity alone", false, std::string(ok) + "Transfer-Encoding: identity\r\nContent-Length: 4", "BODY",
         Verdict::Write, "BODY", 4, false},
        {"resumed in chunks", true, std::string(part) + "Transfer-Encoding: chunked", chunks, Verdict::Write, "BODY",
         104, true},
        {"gzip", false, std::string(ok) + "Transfer-Encoding: gzip", "BODY", Verdict::UnknownCoding, "", 0, false},
        {"gzip, chunked", false, std::string(ok) + "Transfer-Encoding: gzip, chunked", chunks, Verdict::UnknownCoding,
         "", 0, false},
        {"chunked twice", false, std::string(ok) + "Transfer-Encoding: chunked, chunked", chunks,
         Verdict::UnknownCoding, "", 0, false},
        {"resumed in gzip", true, std::string(part) + "Transfer-Encoding: gzip", "BODY", Verdict::UnknownCoding, "",
         0, false},
        {"a 404 in chunks is still a 404", false, "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked", chunks,
         Verdict::Retry404, "", 0, false},
        {"broken at once", false, std::string(ok) + "Transfer-Encoding: chunked", "x\r\n", Verdict::BrokenChunks, "",
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferState st;
        st.StartUpdate("http://h/f.mp3");
        st.blnResume = c.resume;
        st.sngResumeFrom = 100;
        // A 404 keeps its verdict even with a chunked body, and a framing error in the first body
        // bytes gives BrokenChunks with nothing to write.
        EXPECT_EQ(take(st, c.head + "\r\n\r\n" + c.body), c.verdict);
        EXPECT_EQ(st.strData, c.data);
        EXPECT_EQ(st.bodyEnded(), c.ended);
        if (c.verdict == Verdict::Write) {
            EXPECT_EQ(st.sngFileSize, c.size);
        }
    }
    // Each later chunk of the body is decoded too; the decoder starts afresh
    // for the answer on the next connection.
    TransferState st;
    EXPECT_EQ(take(st, std::string(ok) + "Transfer-Encoding: chunked\r\n\r\n3\r\nab"), Verdict::Write);
    EXPECT_EQ(st.strData, "ab");
    // "c\r\n" ends the three-byte chunk begun by "ab", and the ";x=1" extension is skipped, so
    // this chunk writes "cde".
    EXPECT_EQ(take(st, "c\r\n2;x=1\r\nde\r\n0\r\n"), Verdict::Write);
    EXPECT_EQ(st.strData, "cde");
    // The zero chunk has come but its closing blank line has not, so the body is not yet ended.
    EXPECT_TRUE(st.chunksUnfinished());
    // Bytes after the last chunk's end are dropped, not written.
    EXPECT_EQ(take(st, "\r\nleft over"), Verdict::Write);
    EXPECT_EQ(st.strData, "");
    EXPECT_TRUE(st.bodyEnded());
    // newAnswer clears the decoder; the next answer has no chunked coding, so its framing bytes
    // are written as they arrive.
    st.newAnswer();
    EXPECT_EQ(take(st, "HTTP/1.0 200 OK\r\n\r\n3\r\nab"), Verdict::Write);
    EXPECT_EQ(st.strData, "3\r\nab");
}

namespace {

// Collects what one decoder gave and how it ended, so a case can be checked after all its pieces
// are fed.
struct Decoded {
    std::string data;
    bool done = false;
    bool broken = false;
    std::string fault;
};

// Decodes the stream cut after each of the given offsets.
Decoded decode(std::string_view stream, const std::vector<std::size_t>& cuts) {
    downloader::ChunkedDecoder d;
    Decoded out;
    std::size_t at = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        std::size_t end = i < cuts.size() ? cuts[i] : stream.size();
        // feed appends decoded bytes to out.data, so the data of every piece gathers in one
        // string.
        d.feed(stream.substr(at, end - at), out.data);
        at = end;
    }
    out.done = d.done();
    out.broken = d.broken();
    out.fault = d.fault();
    return out;
}

// The stream whole, cut once at every place, and cut after every byte.
std::vector<std::vector<std::size_t>> everyCut(std::size_t size) {
    // For a stream of n bytes the list holds n + 1 entries: no cut, one cut at each inner offset,
    // and all cuts. For 4 bytes: {}, {1}, {2}, {3}, {1,2,3}.
    std::vector<std::vector<std::size_t>> cuts{{}};
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < size; ++i) {
        cuts.push_back({i});
        everyByte.push_back(i);
    }
    cuts.push_back(everyByte);
    return cuts;
}

}  // namespace

TEST(ChunkedDecoder, DataComesOutWhereverTheStreamIsCut) {
    struct Case {
        const char* what;
        std::string stream;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"plain", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world"},
        {"no data at all", "0\r\n\r\n", ""},
        {"upper and lower case hex, leading zeros", "00A\r\n0123456789\r\nb\r\nabcdefghijk\r\n000\r\n\r\n",
         "0123456789abcdefghijk"},
        {"extensions and blanks", "5 ; name=value;q=\"a;b\"\r\nhello\r\n0;last\r\n\r\n", "hello"},
        {"a trailer", "3\r\nabc\r\n0\r\nExpires: never\r\nX-Sum: 1\r\n\r\n", "abc"},
        {"lines ended by LF alone", "3\nabc\n0\nX: y\n\n", "abc"},
        {"data that looks like framing", "9\r\n0\r\n\r\n1\r\nx\r\n0\r\n\r\n", "0\r\n\r\n1\r\nx"},
        {"bytes after the end are not data", "2\r\nok\r\n0\r\n\r\nHTTP/1.0 200 OK\r\n\r\n5\r\nmore!", "ok"},
        {"NUL and high bytes", std::string("4\r\n\0\xff\r\n\r\n0\r\n\r\n", 14), std::string("\0\xff\r\n", 4)},
    };
    for (const auto& c : cases) {
        for (const auto& cuts : everyCut(c.stream.size())) {
            // The trace names the case, the number of cuts and, for a single cut, where it falls,
            // so a failure can be placed.
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(cuts.size()) + " cuts" +
                         (cuts.size() == 1 ? " at " + std::to_string(cuts[0]) : ""));
            Decoded d = decode(c.stream, cuts);
            EXPECT_EQ(d.data, c.data);
            EXPECT_TRUE(d.done);
            EXPECT_FALSE(d.broken);
        }
    }
}

// A stream that stops early must read as neither done nor broken, whatever point it stops at.
TEST(ChunkedDecoder, EveryPrefixOfAStreamIsUnfinished) {
    const std::string stream = "3;x\r\nabc\r\n0\r\nT: 1\r\n\r\n";
    for (std::size_t n = 0; n < stream.size(); ++n) {
        Decoded d = decode(std::string_view(stream).substr(0, n), {});
        EXPECT_FALSE(d.done) << n;
        EXPECT_FALSE(d.broken) << n;
        // The five bytes "3;x\r\n" give nothing; after them each byte of "abc" comes out at once,
        // to at most three: n = 7 gives "ab".
        EXPECT_EQ(d.data, std::string("abc").substr(0, n < 5 ? 0 : std::min<std::size_t>(n - 5, 3))) << n;
    }
}

TEST(ChunkedDecoder, BrokenStreamsSayWhyAndStayBroken) {
    // "1;", kMaxLine - 4 bytes and CR LF make a size line of exactly kMaxLine bytes; the case
    // below adds one 'e' to go over.
    const std::string maxLine = "1;" + std::string(downloader::ChunkedDecoder::kMaxLine - 4, 'e') + "\r\n";
    struct Case {
        const char* what;
        std::string stream;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"no size", "\r\nabc\r\n0\r\n\r\n", "a chunk has no size"},
        {"only an extension", ";x\r\n", "a chunk has no size"},
        {"not hex", "g\r\n", "a chunk size is not a hexadecimal number"},
        {"hex with other text behind", "10x0\r\n", "a chunk size is not a hexadecimal number"},
        {"a prefix 0x", "0x10\r\n", "a chunk size is not a hexadecimal number"},
        {"a leading blank", " 10\r\n", "a chunk size is not a hexadecimal number"},
        {"a negative size", "-1\r\n", "a chunk size is not a hexadecimal number"},
        {"two numbers", "1 2\r\n", "a chunk size is not a hexadecimal number"},
        {"a CR alone", "5\rhello\r\n", "a chunk's size line does not end in CR LF"},
        {"a size of 2^60", "1000000000000000\r\n", "a chunk size is too large"},
        {"a size past 64 bits", "FFFFFFFFFFFFFFFFFF\r\n", "a chunk size is too large"},
        {"a size line over 4096 bytes", maxLine.substr(0, maxLine.size() - 2) + "e\r\n",
         "a chunk's size line is longer than 4096 bytes"},
        {"more data than the size", "3\r\nabcd\r\n0\r\n\r\n", "a chunk holds more data than its size says"},
        {"a CR not followed by LF", "3\r\nabc\rx", "a chunk's data does not end in CR LF"},
        {"a trailer over 64 KB", "0\r\nX: " + std::string(downloader::ChunkedDecoder::kMaxTrailer - 6, 't') + "\r\n\r\n", "the trailer after the last chunk is longer than 64 KB"},
        {"a bad end", "0\r\n\rX", "the end of the chunks is not CR LF"},
    };
    for (const auto& c : cases) {
        // Each broken stream is fed whole and byte by byte, the last entry of everyCut being the
        // cut after every byte.
        for (const auto& cuts : {std::vector<std::size_t>{}, everyCut(c.stream.size()).back()}) {
            SCOPED_TRACE(std::string(c.what) + (cuts.empty() ? ", whole" : ", byte by byte"));
            // A valid chunk "MARK" follows each fault, so any data let through after the break
            // would show.
            Decoded d = decode(c.stream + "4\r\nMARK\r\n", cuts);
            EXPECT_TRUE(d.broken);
            EXPECT_FALSE(d.done);
            EXPECT_EQ(d.fault, c.fault);
            EXPECT_EQ(d.data.find("MARK"), std::string::npos) << "nothing passes once broken";
        }
    }
    // At the limits a stream is still good.
    const std::string good[] = {maxLine + "x\r\n0\r\n\r\n", "FFFFFFFFFFFFFFF\r\nabc",
                                "0000000000000000000000000001\r\nx\r\n0\r\n\r\n",
                                "0\r\nX: " + std::string(downloader::ChunkedDecoder::kMaxTrailer - 7, 't') + "\r\n\r\n"};
    // These sit just inside each limit: fifteen hex digits stay below 2^60, leading zeros do not
    // count toward the size, and the trailer is one byte shorter than the broken case.
    for (const auto& s : good) {
        Decoded d = decode(s, {});
        EXPECT_FALSE(d.broken) << s.substr(0, 40) << ": " << d.fault;
    }
}
