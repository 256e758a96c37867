// The downloader's handling of an answer: arbitrary bytes, cut into
// arbitrary chunks, as a fresh download or as a resume, behind a head of
// their own or behind one that announces chunks. Whatever arrives, nothing
// crashes, and the bytes written are exactly the body of an accepted answer:
// the bytes behind the first CR LF CR LF, or, when the body comes in chunks,
// their data as a decoder that reads whole lines finds it. Never a byte of
// the head or of the chunks' framing, and the same however the bytes are cut.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "downloader/transfer.hpp"

using downloader::ChunkedDecoder;
using downloader::ResponseHead;
using downloader::TransferState;

namespace {

// A chunked body read the plain way, a whole line at a time, over all of
// it at once. Unfinished: the bytes end before the last chunk's trailer
// does (then `data` holds what came of the data).
struct Reference {
    enum { Unfinished, Done, Broken } state = Unfinished;
    std::string data;
};

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

Reference referenceDecode(std::string_view b) {
    Reference r;
    std::size_t pos = 0;
    while (true) {
        auto lf = b.find('\n', pos);
        if (lf == std::string_view::npos) return r;
        if (lf + 1 - pos > ChunkedDecoder::kMaxLine) return r.state = Reference::Broken, r;
        std::string_view line = b.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) return r.state = Reference::Broken, r;
        std::size_t digits = 0;
        while (digits < line.size() && isHex(line[digits])) ++digits;
        std::size_t zeros = 0;
        while (zeros + 1 < digits && line[zeros] == '0') ++zeros;
        if (digits == 0 || digits - zeros > ChunkedDecoder::kMaxSizeDigits) return r.state = Reference::Broken, r;
        std::uint64_t size = std::stoull(std::string(line.substr(0, digits)), nullptr, 16);
        std::string_view rest = line.substr(digits);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (!rest.empty() && rest.front() != ';') return r.state = Reference::Broken, r;
        pos = lf + 1;
        if (size == 0) break;
        if (b.size() - pos < size) {
            r.data += b.substr(pos);
            return r;
        }
        r.data += b.substr(pos, size);
        pos += size;
        if (pos == b.size()) return r;
        if (b[pos] == '\n') {
            ++pos;
        } else if (b[pos] == '\r') {
            if (pos + 1 == b.size()) return r;
            if (b[pos + 1] != '\n') return r.state = Reference::Broken, r;
            pos += 2;
        } else {
            return r.state = Reference::Broken, r;
        }
    }
    // The trailer: field lines up to an empty one.
    const std::size_t start = pos;
    while (true) {
        auto lf = b.find('\n', pos);
        if (lf == std::string_view::npos) return r;
        if (lf + 1 - start > ChunkedDecoder::kMaxTrailer) return r.state = Reference::Broken, r;
        std::string_view line = b.substr(pos, lf - pos);
        if (line.empty() || line == "\r") return r.state = Reference::Done, r;
        if (line.front() == '\r') return r.state = Reference::Broken, r;
        pos = lf + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TransferState st;
    st.StartUpdate("http://127.0.0.1:8123/Song%20One.mp3");
    st.blnResume = in.ConsumeBool();
    st.sngResumeFrom = in.ConsumeIntegralInRange<std::int64_t>(0, 1 << 20);
    st.bln404Retry = in.ConsumeBool();
    std::vector<std::size_t> cuts;
    for (int i = 0, n = in.ConsumeIntegralInRange<int>(0, 16); i < n; ++i)
        cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 4096));
    // Half the inputs are a body behind a head that announces chunks.
    std::string answer;
    if (in.ConsumeBool()) {
        const std::string from = std::to_string(st.sngResumeFrom);
        answer = st.blnResume ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + from + "-" + from + "/*\r\n"
                              : "HTTP/1.1 200 OK\r\n";
        answer += "Transfer-Encoding: chunked\r\n\r\n";
    }
    answer += in.ConsumeRemainingBytesAsString();

    std::string written;  // the bytes given to the file, in order
    std::int64_t firstPosition = 0;
    bool accepted = false;
    bool refused = false;
    std::size_t at = 0, cut = 0;
    while (at < answer.size() && !refused) {
        std::size_t len = cuts.empty() ? answer.size() : cuts[cut++ % cuts.size()];
        st.strData = answer.substr(at, len);
        at += st.strData.size();
        switch (st.takeChunk()) {
        case TransferState::Verdict::Waiting: break;
        case TransferState::Verdict::BrokenChunks:
            refused = true;
            [[fallthrough]];  // the data before the fault is written
        case TransferState::Verdict::Write:
            if (!accepted) firstPosition = st.sngPosition;
            accepted = true;
            written += st.strData;
            st.sngPosition += static_cast<std::int64_t>(st.strData.size());
            break;
        default: refused = true; break;
        }
    }

    std::size_t end = answer.find("\r\n\r\n");
    if (accepted) {
        if (end == std::string::npos || end + 4 > ResponseHead::kMaxHead) std::abort();
        if (firstPosition != (st.blnResume ? st.sngResumeFrom + 1 : 1)) std::abort();
        if (st.varHeader != answer.substr(0, end)) std::abort();
        const std::string body = answer.substr(end + 4, at - end - 4);
        auto codings = st.head.transferCodings();
        if (st.chunked) {
            if (codings != std::vector<std::string>{"chunked"}) std::abort();
            // What the line reader finds, and what the decoder finds in the
            // body fed whole: the same data, the same end.
            Reference ref = referenceDecode(body);
            if (written != ref.data) std::abort();
            if (st.chunks.done() != (ref.state == Reference::Done)) std::abort();
            if (ref.state == Reference::Broken && !st.chunks.broken()) std::abort();
            if (st.chunks.broken() && st.chunks.fault().empty()) std::abort();
            ChunkedDecoder whole;
            std::string wholeData;
            whole.feed(body, wholeData);
            if (wholeData != written || whole.done() != st.chunks.done() || whole.broken() != st.chunks.broken() ||
                whole.fault() != st.chunks.fault())
                std::abort();
        } else {
            if (!codings.empty()) std::abort();  // a coding that is not read is never written
            if (written != body) std::abort();
        }
        // The head's readers on whatever the head held.
        (void)st.head.contentLength();
        (void)st.head.contentRange();
        (void)st.head.field("Content-Type");
    } else if (!written.empty()) {
        std::abort();
    }
    return 0;
}
