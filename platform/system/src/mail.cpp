#include "system/mail.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "background_transfer.hpp"
#include "curl_api.hpp"
#include "runtime/error.hpp"
#include "transfer_cut.hpp"

namespace sys {

namespace {

// The original's "The transport failed to connect to the server".
constexpr int kSendFailed = -2147220973;

[[noreturn]] void refuse(const std::string& why) {
    runtime::raise(runtime::err::InvalidProcedureCall, "Mail", "The mail was not sent: " + why + ".");
}

bool isAddress(std::string_view a) {
    std::size_t at = a.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size() || a.find('@', at + 1) != std::string_view::npos)
        return false;
    for (unsigned char c : a)
        if (c < 0x21 || c > 0x7E || c == '<' || c == '>') return false;
    return true;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string base64(std::string_view bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
    }
    return out;
}

// A header text as it may stand in the header: ASCII as it is, other text as
// UTF-8 encoded words, split between characters.
std::string headerText(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + 39);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string dateHeader() {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    long offset = t.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[t.tm_wday % 7], t.tm_mday,
                  months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign, offset / 60,
                  offset % 60);
    return buf;
}

std::string messageId(std::string_view sender) {
    static std::atomic<unsigned> counter{0};
    std::string_view domain = sender.substr(sender.find('@') + 1);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return "<" + std::to_string(ts.tv_sec) + "." + std::to_string(ts.tv_nsec) + "." + std::to_string(::getpid()) +
           "." + std::to_string(counter.fetch_add(1)) + ".dovetune@" + std::string(domain) + ">";
}

struct Upload {
    std::string data;
    std::size_t at = 0;
    // libcurl has taken the whole mail (it then ends the data and waits for
    // the server's answer).
    bool finished() const { return at == data.size(); }
    static size_t read(char* buffer, size_t size, size_t count, void* user) {
        auto* self = static_cast<Upload*>(user);
        size_t n = std::min(size * count, self->data.size() - self->at);
        self->data.copy(buffer, n, self->at);
        self->at += n;
        return n;
    }
};

// What the server said and what it was asked: the command last sent, and
// the server's last answer when that was an error (4xx or 5xx). The goodbye
// (QUIT) that follows a refusal, and its answer, are not part of it.
struct Conversation {
    bool answered = false;  // the server has said something (its greeting at least)
    std::string command;    // the last command sent ("EHLO", "MAIL" ...); "" before any
    std::string lastError;  // "" when the last answer was no error
    bool leaving = false;   // QUIT was sent
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<Conversation*>(user);
        if (self->leaving) return 0;
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (type == CURLINFO_HEADER_OUT) {
            std::string command = line.substr(0, line.find(' '));
            for (char& ch : command) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (command == "QUIT") self->leaving = true;
            else self->command = command;
        } else if (type == CURLINFO_HEADER_IN && !line.empty()) {
            self->answered = true;
            self->lastError = line[0] == '4' || line[0] == '5' ? line : std::string();
        }
        return 0;
    }
};

// What happened, in words, when the server refused something: by the
// command it answered.
std::string refusal(const Conversation& talk, const std::string& server) {
    const std::string& c = talk.command;
    if (c.empty()) return server + " refused the connection: " + talk.lastError;
    if (c == "EHLO" || c == "HELO") return server + " refused the greeting: " + talk.lastError;
    if (c == "MAIL") return server + " refused the sender: " + talk.lastError;
    if (c == "RCPT") return server + " refused the recipient: " + talk.lastError;
    if (c == "DATA") return server + " rejected the mail: " + talk.lastError;
    if (c == "AUTH") return server + " refused the login: " + talk.lastError;
    return server + " refused to go on: " + talk.lastError;
}

// How a transfer that failed ended, as libcurl tells it.
struct Ending {
    CURLcode code = CURLE_OK;
    std::string url;
    long limitMs = 0;
    bool wholeMailSent = false;  // libcurl took the whole mail (it waits for the answer to its end)
    bool connected = false;      // a connection to the server was made
    long osErrno = 0;            // the system's error number of a failed connection
};

// The reason a Send failed, in words of what happened (libcurl's own words
// go to the log).
std::string failure(const Ending& end, const Conversation& talk, TransferCut& cut) {
    const bool connected = end.connected || talk.answered;
    const std::string server = "the mail server at " + end.url;
    const std::string notSent = "The mail was not sent: ", maybeSent = "The mail may not have been sent: ";
    const std::string limit = Seconds(end.limitMs);
    if (cut.abandoned()) return notSent + "the Send was abandoned";
    if (cut.timedOut() || end.code == CURLE_OPERATION_TIMEDOUT) {
        if (end.wholeMailSent)
            return maybeSent + server + " did not answer within " + limit +
                   " after the whole mail was sent: it did not confirm the mail, and it may still deliver it";
        if (!connected) return notSent + server + " could not be reached within " + limit;
        return notSent + server + " did not answer within " + limit;
    }
    if (!talk.lastError.empty()) return notSent + refusal(talk, server);
    const std::string system = end.osErrno ? std::string(" (") + std::strerror(static_cast<int>(end.osErrno)) + ")" : "";
    switch (end.code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return notSent + end.url + " is not the address of a mail server (smtp://host:port or smtps://host:port)";
        case CURLE_COULDNT_RESOLVE_HOST: return notSent + server + " could not be found: its name is not known";
        case CURLE_COULDNT_CONNECT:
            if (end.osErrno == ECONNREFUSED)
                return notSent + server + " refused the connection: no mail server is listening there";
            return notSent + server + " could not be reached" + system;
        case CURLE_LOGIN_DENIED: return notSent + server + " refused the login";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CACERT_BADFILE: return notSent + "no secure connection could be made with " + server;
        default: break;
    }
    // Any other end of a conversation in which the server refused nothing:
    // it went away (libcurl calls that a failure to read or to send), or it
    // said what no mail server says.
    if (!connected) return notSent + server + " could not be reached" + system;
    if (end.wholeMailSent)
        return maybeSent + server + " closed the connection after the whole mail was sent, without confirming it";
    if (end.code == CURLE_WEIRD_SERVER_REPLY && talk.answered)
        return notSent + server + " answered in a way no mail server does";
    return notSent + server + " closed the connection";
}

}  // namespace

MailLimits& DefaultMailLimits() {
    static MailLimits limits;
    return limits;
}

std::string SmtpUrl() {
    const char* url = std::getenv("DOVETUNE_SMTP_URL");
    return url && *url ? std::string(url) : std::string("smtp://localhost:25");
}

std::string QuotedPrintable(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    auto encoded = [](unsigned char c) { return std::string{'=', hex[c >> 4], hex[c & 15]}; };
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find("\r\n", start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::vector<std::string> tokens;
        for (unsigned char c : line) {
            if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') tokens.emplace_back(1, static_cast<char>(c));
            else tokens.push_back(encoded(c));
        }
        if (!tokens.empty() && (tokens.back() == " " || tokens.back() == "\t"))
            tokens.back() = encoded(static_cast<unsigned char>(tokens.back()[0]));
        std::size_t width = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            bool last = i + 1 == tokens.size();
            if (width + tokens[i].size() > (last ? 76u : 75u)) {
                out += "=\r\n";
                width = 0;
            }
            out += tokens[i];
            width += tokens[i].size();
        }
        if (end == std::string_view::npos) break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

std::string MailMessage::Compose() const {
    std::string m;
    m += "From: " + Sender + "\r\n";
    m += "To: " + To + "\r\n";
    m += "Subject: " + headerText(Subject) + "\r\n";
    m += "Date: " + dateHeader() + "\r\n";
    m += "Message-ID: " + messageId(Sender) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    m += QuotedPrintable(TextBody);
    m += "\r\n";
    return m;
}

void MailMessage::Send() {
    TransferCut cut;
    send(cut, SmtpUrl());
}

void MailMessage::send(TransferCut& cut, const std::string& url) const {
    const std::pair<const char*, const std::string*> headers[] = {{"subject", &Subject}, {"sender", &Sender}, {"recipient", &To}};
    for (auto& [name, value] : headers)
        if (value->find_first_of("\r\n") != std::string::npos) refuse(std::string("the ") + name + " holds a line break");
    if (Sender.empty()) refuse("no sender address is given");
    if (!isAddress(Sender)) refuse("the sender \"" + Sender + "\" is not an e-mail address");
    if (!isAddress(To)) refuse("the recipient \"" + To + "\" is not an e-mail address");

    // From here on the whole Send, the clean-up included, ends by the deadline.
    TransferCut::Watch watch(cut, limits.totalTimeoutMs);

    std::string unavailable;
    const curl::Api* lib = curl::api(&unavailable);
    if (!lib) {
        std::fprintf(stderr, "dovetune: the mail was not sent: %s\n", unavailable.c_str());
        runtime::raise(kSendFailed, "Mail", "The mail was not sent: the mail library (libcurl) could not be loaded");
    }
    CURL* c = lib->easy_init();
    if (!c) runtime::raise(kSendFailed, "Mail", "The mail was not sent: the mail library (libcurl) could not start");
    Upload upload{Compose(), 0};
    Conversation conversation;
    std::string from = "<" + Sender + ">";
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(lib->slist_append(nullptr, ("<" + To + ">").c_str()),
                                                           lib->slist_free_all);
    char errorBuffer[CURL_ERROR_SIZE] = "";
    lib->easy_setopt(c, CURLOPT_URL, url.c_str());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    lib->easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    lib->easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    lib->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    lib->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    lib->easy_setopt(c, CURLOPT_READFUNCTION, &Upload::read);
    lib->easy_setopt(c, CURLOPT_READDATA, &upload);
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.connectTimeoutMs, limits.totalTimeoutMs));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The sockets are the cut's, so that the deadline can cut them wherever
    // libcurl waits, its clean-up included.
    cut.attach(*lib, c);
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    lib->easy_setopt(c, CURLOPT_VERBOSE, 1L);
    lib->easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Conversation::debug);
    lib->easy_setopt(c, CURLOPT_DEBUGDATA, &conversation);
    CURLcode code = lib->easy_perform(c);
    // The server's answer to the end of the data makes the mail sent. The
    // goodbye (QUIT) that libcurl's clean-up sends is not waited for: once
    // the mail is accepted its answer changes nothing, and a server that
    // never gives it would hold the clean-up for minutes.
    bool accepted = code == CURLE_OK;
    Ending ending{code, url, limits.totalTimeoutMs, upload.finished()};
    if (!accepted) {
        curl_off_t connectUs = 0;
        ending.connected = lib->easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectUs) == CURLE_OK && connectUs > 0;
        lib->easy_getinfo(c, CURLINFO_OS_ERRNO, &ending.osErrno);
    }
    if (accepted)
        cut.stopReading();
    else
        cut.cutNow();
    lib->easy_cleanup(c);
    if (accepted) return;

    // libcurl's own words, with system error numbers that mean nothing to
    // a user, go to the log; the user reads what happened.
    std::fprintf(stderr, "dovetune: the mail to %s was not sent: %s (libcurl error %d)\n", url.c_str(),
                 *errorBuffer ? errorBuffer : lib->easy_strerror(code), static_cast<int>(code));
    runtime::raise(kSendFailed, "Mail", failure(ending, conversation, cut));
}

MailSending::MailSending(MailMessage message, Done done) {
    std::string url = SmtpUrl();
    job_ = std::make_unique<BackgroundTransfer>(
        [message = std::move(message), url = std::move(url), done = std::move(done)](TransferCut& cut) {
            std::optional<runtime::Error> failure;
            try {
                message.send(cut, url);
            } catch (const runtime::Error& e) {
                failure = e;
            } catch (const std::exception& e) {
                failure = runtime::Error(kSendFailed, std::string("The mail could not be sent: ") + e.what(), "Mail");
            }
            return [done, failure] { done(failure); };
        });
}

MailSending::~MailSending() = default;

}  // namespace sys
