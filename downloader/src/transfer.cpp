#include "downloader/transfer.hpp"

#include <cstdint>

namespace downloader {

void TransferState::StartUpdate(std::string strURL) {
    sngPosition = 1;
    if (strURL.empty()) return;
    strFullURL = strURL;
    if (auto scheme = strURL.find("://"); scheme != std::string::npos) strURL.erase(0, scheme + 3);
    auto first = strURL.find('/');
    if (first == std::string::npos) return;
    strFileName = strURL.substr(strURL.rfind('/') + 1);
    strHost = strURL.substr(0, first);
}

std::string TransferState::request() const {
    RequestForm f;
    f.fullUrl = strFullURL;
    f.fileName = strFileName;
    f.hostText = strHost;
    f.secondForm = bln404Retry;
    f.resume = blnResume;
    f.resumeFrom = sngResumeFrom;
    return buildRequest(f);
}

namespace {
// The codings of a body this client reads: none, or chunked alone.
enum class Coding { Identity, Chunked, Unknown };
Coding bodyCoding(const ResponseHead& head) {
    auto codings = head.transferCodings();
    if (codings.empty()) return Coding::Identity;
    if (codings.size() == 1 && codings[0] == "chunked") return Coding::Chunked;
    return Coding::Unknown;
}
}  // namespace

TransferState::Verdict TransferState::decodeBody() {
    if (!chunked) return Verdict::Write;
    std::string data;
    chunks.feed(strData, data);
    strData.swap(data);
    return chunks.broken() ? Verdict::BrokenChunks : Verdict::Write;
}

TransferState::Verdict TransferState::takeChunk() {
    if (head.complete()) return decodeBody();  // body through and through
    std::string_view body = head.feed(strData);
    std::size_t bodyLen = body.size();
    switch (head.phase()) {
    case ResponseHead::Phase::Head: strData.clear(); return Verdict::Waiting;
    case ResponseHead::Phase::TooLong: strData.clear(); return Verdict::HeadTooLong;
    case ResponseHead::Phase::Malformed: strData.clear(); return Verdict::Malformed;
    case ResponseHead::Phase::Complete: break;
    }

    const int status = head.status();
    // A body in a coding this client cannot undo is never the file; one in
    // chunks is read through their decoder, and its Content-Length (if any)
    // is no measure of it.
    const Coding coding = bodyCoding(head);
    chunked = coding == Coding::Chunked;
    const std::int64_t length = chunked ? -1 : head.contentLength().value_or(-1);  // -1: none
    if (blnResume) {
        // Only a partial answer that starts exactly where the file ends
        // continues it; anything else would corrupt the file.
        auto range = head.contentRange();
        if (status != 206 || head.versionMajor() != 1 || !range || range->first != sngResumeFrom) {
            strData.clear();
            return Verdict::ResumeRefused;
        }
        if (coding == Coding::Unknown) {
            strData.clear();
            return Verdict::UnknownCoding;
        }
        sngPosition = sngResumeFrom + 1;
        if (range->total)
            sngFileSize = *range->total;
        else if (length >= 0 && length <= INT64_MAX - sngResumeFrom)
            sngFileSize = sngResumeFrom + length;
        else  // no size, or one that no file can have
            sngFileSize = 0;
    } else {
        if (status == 404) {
            strData.clear();
            return bln404Retry ? Verdict::NotFound : Verdict::Retry404;
        }
        bool success = status >= 200 && status <= 299;
        std::optional<ResponseHead::Range> range;
        if (success && status == 206) {
            // Nothing was asked for but the whole file; a part of it from
            // elsewhere than the start would land at the wrong place.
            range = head.contentRange();
            success = range && range->first == 0;
        }
        if (!success) {
            strData.clear();
            return Verdict::BadStatus;
        }
        if (coding == Coding::Unknown) {
            strData.clear();
            return Verdict::UnknownCoding;
        }
        if (range && range->total)
            sngFileSize = *range->total;
        else
            sngFileSize = length >= 0 ? length : 0;
        truncatePending = true;
    }
    varHeader += head.text();
    strData.erase(0, strData.size() - bodyLen);
    return decodeBody();
}

void TransferState::clearTransfer() {
    strData.clear();
    intPercent = 0;
    sngStartTime = 0;
    sngPosition = 1;
    sngFileSize = 0;
    varHeader.clear();
    blnResume = false;
    newAnswer();
    truncatePending = false;
}

void TransferState::newAnswer() {
    head.reset();
    chunked = false;
    chunks.reset();
}

}  // namespace downloader
