/*
 * Downloads an http or https URL into memory under a byte limit and a total deadline, runs an
 * optional check on the body, and only then writes the body to the target file. The Transfer
 * callbacks collect the body and the last status line, and stop the transfer on error pages,
 * oversize bodies and malformed Content-Length values. fetch picks one reason for any failure.
 * DownloadUrlToFile runs fetch on the caller's thread with a cut of its own. UrlDownloading gives
 * fetch to a BackgroundTransfer, which supplies the cut.
 */
#include "system/url_download.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "background_transfer.hpp"
#include "curl_api.hpp"
#include "runtime/files.hpp"
#include "transfer_cut.hpp"

namespace sys {

namespace {

// Text from a server as a reason may show it: printable ASCII, not too long.
std::string shown(std::string_view text) {
    // For example, "ok\x01" becomes "ok?", and a 130-character text keeps its first 120 characters
    // followed by "...".
    constexpr std::size_t kLongest = 120;
    std::string out;
    for (unsigned char c : text.substr(0, kLongest)) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    if (text.size() > kLongest) out += "...";
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Only text is folded to lower case, so prefix must be given in lower case.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Header lines arrive with their CRLF, which the trailing trim removes.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A Content-Length value: digits, or the same digits repeated in a list
// ("363, 363"), which a recipient may take as that one length.
bool isLength(std::string_view value) {
    // "363" and "363, 363" pass. "363, 364", "12abc", "" and "363," fail, the last because its
    // second item is empty.
    std::string_view first;
    bool any = false;
    while (true) {
        std::size_t comma = value.find(',');
        std::string_view item = trimmed(value.substr(0, comma));
        if (item.empty()) return false;
        for (char c : item)
            if (c < '0' || c > '9') return false;
        if (any && item != first) return false;
        first = item;
        any = true;
        if (comma == std::string_view::npos) return true;
        value.remove_prefix(comma + 1);
    }
}

struct Transfer {
    const curl::Api* lib = nullptr;
    CURL* curl = nullptr;
    std::int64_t maxBytes = 0;
    std::string body;
    std::string statusLine;  // of the last answer
    std::string failure;     // why a callback stopped the transfer

    // Returning 0 makes libcurl end with CURLE_WRITE_ERROR. Only the byte limit sets failure, so
    // an error page is later reported by its status line instead.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t n = size * count;
        long status = 0;
        self->lib->easy_getinfo(self->curl, CURLINFO_RESPONSE_CODE, &status);
        // An error page is never kept: stop at its first bytes.
        if (status < 200 || status > 299) return 0;
        // With maxBytes 1000, a body of 900 and a chunk of 200, the sum is 1100, so the transfer
        // stops.
        if (static_cast<std::int64_t>(self->body.size() + n) > self->maxBytes) {
            self->failure = "the answer is larger than " + std::to_string(self->maxBytes) + " bytes";
            return 0;
        }
        self->body.append(data, n);
        return n;
    }

    // Each line of each answer's head (redirects included).
    static size_t header(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string_view line = trimmed(std::string_view(data, n));
        // Each answer's status line replaces the previous one, so after redirects it holds the
        // final answer's.
        if (line.substr(0, 5) == "HTTP/") {
            self->statusLine = shown(line);
        } else if (startsWithNoCase(line, "content-length:")) {
            // libcurl reads the digits in front and takes "12abc" as 12: the
            // body would be cut to them and still count as whole.
            std::string_view value = trimmed(line.substr(15));
            // The value starts after the 15 characters of "content-length:". Returning 0 aborts
            // the transfer with failure already set.
            if (!isLength(value)) {
                self->failure = "the answer's length \"" + shown(value) + "\" is not a number";
                return 0;
            }
        }
        return n;
    }
};

DownloadResult fetch(TransferCut& cut, const std::string& url, const std::string& target,
                     const DownloadLimits& limits, const DownloadCheck& check) {
    DownloadResult result;
    if (url.empty() || target.empty()) {
        result.reason = url.empty() ? "no address" : "no file to write";
        return result;
    }
    // From here on the whole download, the clean-up included, ends by the
    // deadline.
    TransferCut::Watch watch(cut, limits.totalTimeoutMs);
    // The watch is already armed, so loading libcurl and creating the file count toward the
    // deadline. Watch disarms on every return path.
    const curl::Api* lib = curl::api(&result.reason);
    if (!lib) return result;
    // Made first, so that a folder that cannot take the file fails before
    // anything is asked of the server.
    std::optional<runtime::AtomicFile> out;
    try {
        out.emplace(target);
    } catch (const std::exception& e) {
        result.reason = e.what();
        return result;
    }
    // The handle is freed with easy_cleanup on every return path.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) {
        result.reason = "libcurl could not start a transfer";
        return result;
    }
    Transfer transfer{lib, curl.get(), limits.maxBytes, {}, {}, {}};
    char errorBuffer[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    lib->easy_setopt(c, CURLOPT_URL, url.c_str());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // With a connect limit of 10000 and a total of 5000, the connect limit becomes 5000.
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.connectTimeoutMs, limits.totalTimeoutMs));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    // Stops libcurl from using signals for its timeouts; this is required when transfers run on
    // threads.
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::write);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::header);
    lib->easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    lib->easy_setopt(c, CURLOPT_USERAGENT, "dovetune");
    // The sockets are the cut's, so that the deadline or an abandon can cut
    // them wherever libcurl waits.
    cut.attach(*lib, c);

    CURLcode code = lib->easy_perform(c);
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // Cutting right after perform shuts any socket still held and refuses new ones, so the
    // clean-up in curl.reset cannot wait on the network.
    cut.cutNow();
    curl.reset();
    const bool success = result.status >= 200 && result.status <= 299;
    // Reasons are chosen in order: abandon, a time-out from either the watch or libcurl, a
    // callback's own failure, then libcurl's result. A 404 answer makes write return 0, so code is
    // CURLE_WRITE_ERROR and failure is empty. The reason is then the status line, such as
    // "HTTP/1.1 404 Not Found".
    if (cut.abandoned()) {
        result.reason = "the download was abandoned";
    } else if (cut.timedOut() || code == CURLE_OPERATION_TIMEDOUT) {
        result.reason = "the server timed out (no complete answer within " + Seconds(limits.totalTimeoutMs) + ")";
    } else if (!transfer.failure.empty()) {
        result.reason = transfer.failure;
    } else if (!success && result.status != 0 && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
        result.reason = transfer.statusLine.empty() ? "HTTP " + std::to_string(result.status) : transfer.statusLine;
    } else if (code == CURLE_PARTIAL_FILE) {
        result.reason = std::string("the answer ended early (") + (*errorBuffer ? errorBuffer : lib->easy_strerror(code)) + ")";
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        result.reason = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.reason = *errorBuffer ? errorBuffer : lib->easy_strerror(code);
    } else if (!success) {
        result.reason = "no HTTP answer";
    } else {
        try {
            // check rejects the body by returning a non-empty reason. Abandon is tested again
            // because it may arrive from another thread while check runs.
            if (check) result.reason = check(transfer.body);
            if (result.reason.empty() && cut.abandoned()) result.reason = "the download was abandoned";
            if (result.reason.empty()) {
                // The target receives the body only after every test above has passed.
                out->write(transfer.body);
                out->commit();
                result.ok = true;
            }
        } catch (const std::exception& e) {
            // An exception from check, write or commit becomes the reason, and ok stays false.
            result.reason = e.what();
        }
    }
    return result;
}

}  // namespace

DownloadResult DownloadUrlToFile(std::string_view url, std::string_view target, const DownloadLimits& limits,
                                 const DownloadCheck& check) {
    // The cut lives only for this call, and its destructor disarms it.
    TransferCut cut;
    return fetch(cut, std::string(url), std::string(target), limits, check);
}

UrlDownloading::UrlDownloading(std::string url, std::string target, DownloadLimits limits, DownloadCheck check,
                               Done done) {
    job_ = std::make_unique<BackgroundTransfer>(
        [url = std::move(url), target = std::move(target), limits, check = std::move(check),
         done = std::move(done)](TransferCut& cut) {
            // fetch runs with the cut that BackgroundTransfer passes in. The returned closure
            // holds copies of done and the result, and calls done with that result.
            DownloadResult result = fetch(cut, url, target, limits, check);
            return [done, result] { done(result); };
        });
}

UrlDownloading::~UrlDownloading() = default;

}  // namespace sys
