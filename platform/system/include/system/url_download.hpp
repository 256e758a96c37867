#pragma once
// A web address fetched to a file: the whole answer or nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sys {

struct DownloadLimits {
    long connectTimeoutMs = 10'000;             // to reach the server
    long totalTimeoutMs = 30'000;               // for the whole transfer, redirects and closing included
    std::int64_t maxBytes = 16 * 1024 * 1024;   // a larger body fails
};

struct DownloadResult {
    bool ok = false;
    long status = 0;        // the last HTTP status, 0 when no answer came
    // What failed: the server's status line ("HTTP/1.1 404 Not Found"),
    // "the answer ended early (...)", the check's reason, libcurl's reason;
    // "" on success.
    std::string reason;
    explicit operator bool() const { return ok; }
};

// What a caller asks of the bytes before they replace the target: "" takes
// them, anything else is the reason they are refused. It runs on the thread
// of the transfer.
using DownloadCheck = std::function<std::string(std::string_view body)>;

// Fetches an http or https address (redirects followed, to http and https
// only) into target. Only a complete answer with a 2xx status counts, and
// only when check (if given) takes its body: the body is written beside
// target and renamed over it then, so any failure (a refused connection, an
// error status, a length that is not a number, a cut or oversized body, a
// time limit, bytes the check refuses) leaves an existing target as it was.
// It ends within limits.totalTimeoutMs, all of it. Never throws.
DownloadResult DownloadUrlToFile(std::string_view url, std::string_view target, const DownloadLimits& limits = {},
                                 const DownloadCheck& check = {});

class BackgroundTransfer;

// DownloadUrlToFile on a thread of its own, so that the window that asked for
// it keeps painting and taking keys while the server takes its time. done
// runs on the UI thread (the scheduler current at the start) when it ends.
//
//     fetching_ = std::make_unique<sys::UrlDownloading>(url, path, limits, check,
//         [this](const sys::DownloadResult& r) { ... });
//
// Destroying it first abandons the download: its connection is cut at once,
// the thread is waited for (milliseconds), the target stays as it was unless
// the whole answer had come and been taken already, and done is not called.
class UrlDownloading {
public:
    using Done = std::function<void(const DownloadResult& result)>;
    UrlDownloading(std::string url, std::string target, DownloadLimits limits, DownloadCheck check, Done done);
    ~UrlDownloading();
    UrlDownloading(const UrlDownloading&) = delete;
    UrlDownloading& operator=(const UrlDownloading&) = delete;

private:
    std::unique_ptr<BackgroundTransfer> job_;
};

}  // namespace sys
