/*
 * Implements the sink's half of an SMTP session on each connection ScriptedServer hands it, plus
 * helpers that pick apart a stored mail. serve reads CR LF-ended commands one at a time, logs each
 * under the mutex and answers from the Script, stalling or closing at the stage the script names.
 * The mail built along the way is stored when the session ends, if MAIL FROM came. header and body
 * work only on the stored data, and mails and commands return copies under the same mutex the
 * server thread writes under.
 */
#include "nettest/smtp_sink.hpp"

#include <cctype>

namespace nettest {

namespace {

// Goes through unsigned char so that bytes above 127 never reach toupper as negative values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// False when s is shorter than prefix, so "EHL" never matches "EHLO".
bool startsNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

}  // namespace

// With no blank line in data, find gives npos and the whole of data is taken as the head. A folded
// continuation line is not joined, so only the first line of a value is returned, and only one
// leading space is dropped.
std::string SmtpMail::header(const std::string& name) const {
    std::size_t end = data.find("\r\n\r\n");
    std::string head = data.substr(0, end);
    std::size_t at = 0;
    while (at < head.size()) {
        std::size_t next = head.find("\r\n", at);
        if (next == std::string::npos) next = head.size();
        std::string line = head.substr(at, next - at);
        if (startsNoCase(line, name + ":")) {
            std::string value = line.substr(name.size() + 1);
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            return value;
        }
        // Skips the CR LF; on the last line next equals head.size(), so at passes the end and the
        // loop stops.
        at = next + 2;
    }
    return {};
}

// For example "=41" becomes "A" and "=\r\n" vanishes, while an "=" not followed by two hex digits,
// such as "=G1" or a trailing "=", is copied as it stands; lower-case digits are accepted too.
std::string DecodeQuotedPrintable(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += '=';
        }
    }
    return out;
}

std::string SmtpMail::body() const {
    std::size_t start = data.find("\r\n\r\n");
    // A mail whose data has no blank line after its head has an empty body.
    if (start == std::string::npos) return {};
    std::string raw = data.substr(start + 4);
    // Erasing from size - 3 drops only ".\r\n", so "hi\r\n.\r\n" becomes "hi\r\n".
    if (raw.size() >= 5 && raw.compare(raw.size() - 5, 5, "\r\n.\r\n") == 0) raw.erase(raw.size() - 3);
    // Lines that begin with "." came with it doubled.
    std::string unstuffed;
    std::size_t at = 0;
    while (at < raw.size()) {
        std::size_t next = raw.find("\r\n", at);
        next = next == std::string::npos ? raw.size() : next + 2;
        std::string line = raw.substr(at, next - at);
        // Only a leading ".." loses a dot; a line with a single leading "." keeps it.
        if (line.rfind("..", 0) == 0) line.erase(0, 1);
        unstuffed += line;
        at = next;
    }
    // Removes the CR LF that stood before the end marker, so "hi\r\n" yields "hi".
    if (unstuffed.size() >= 2 && unstuffed.compare(unstuffed.size() - 2, 2, "\r\n") == 0) unstuffed.erase(unstuffed.size() - 2);
    return DecodeQuotedPrintable(unstuffed);
}

// The default Script gives a positive answer at every stage and never stalls or closes.
SmtpSink::SmtpSink() : SmtpSink(Script{}) {}

SmtpSink::SmtpSink(Script script) : script_(std::move(script)) {
    // server_ is the last member, so it is destroyed before the members that serve writes to.
    server_ = std::make_unique<ScriptedServer>([this](Connection& c) { serve(c); });
}

std::string SmtpSink::url() const { return "smtp://127.0.0.1:" + std::to_string(server_->port()); }

// Returns a copy, so a test can read it while the server thread appends.
std::vector<SmtpMail> SmtpSink::mails() {
    std::lock_guard lock(m_);
    return mails_;
}

std::vector<std::string> SmtpSink::commands() {
    std::lock_guard lock(m_);
    return commands_;
}

void SmtpSink::serve(Connection& c) {
    SmtpMail mail;
    bool started = false;
    // Falls silent when the script says so at this stage: true once the
    // client has gone.
    // Or closes the connection there: true when it does.
    auto stops = [&](Stall stage) {
        // close wins over stall at the same stage; a stall waits up to 10 s for the client to
        // leave, and either way the caller ends the session.
        if (script_.close == stage) return true;
        if (script_.stall != stage) return false;
        c.waitForPeerClose(10000);
        return true;
    };
    // An empty answer, or one not starting with 2 or 3 (for example "554 no service"), counts as a
    // refusal.
    auto refused = [](const std::string& answer) { return answer.empty() || (answer[0] != '2' && answer[0] != '3'); };
    if (stops(Stall::Greeting)) return;
    c.send(script_.greeting + "\r\n");
    if (refused(script_.greeting)) {
        c.waitForPeerClose(10000);
        return;
    }
    for (;;) {
        std::string line = c.readLine();
        // A line without CR LF means the peer closed or readLine's time ran out, and that ends the
        // session.
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) break;
        line.erase(line.size() - 2);
        {
            std::lock_guard lock(m_);
            commands_.push_back(line);
        }
        if (startsNoCase(line, "EHLO") || startsNoCase(line, "HELO")) {
            if (stops(Stall::Hello)) break;
            c.send("250-sink.test\r\n250 HELP\r\n");
        } else if (startsNoCase(line, "MAIL FROM:")) {
            // substr(10) skips exactly "MAIL FROM:", so "MAIL FROM:<a@b>" gives "<a@b>", while a
            // space after the colon stays in the value.
            mail.mailFrom = line.substr(10);
            // Set before the stall check, so a session that stalls at MAIL still stores its mail.
            started = true;
            if (stops(Stall::Mail)) break;
            c.send(script_.mailAnswer + "\r\n");
        } else if (startsNoCase(line, "RCPT TO:")) {
            mail.rcptTo = line.substr(8);
            if (stops(Stall::Rcpt)) break;
            c.send(script_.rcptAnswer + "\r\n");
        } else if (startsNoCase(line, "DATA")) {
            if (stops(Stall::Data)) break;
            c.send(script_.dataAnswer + "\r\n");
            // After a refused DATA answer no data is read, and the loop goes back to reading
            // commands.
            if (refused(script_.dataAnswer)) continue;
            mail.data = c.readData();
            if (stops(Stall::AfterData)) break;
            // Only an answer beginning with "250" marks the mail accepted; "251 ok" would not.
            mail.accepted = script_.endAnswer.rfind("250", 0) == 0;
            c.send(script_.endAnswer + "\r\n");
        } else if (startsNoCase(line, "QUIT")) {
            if (stops(Stall::Quit)) break;
            c.send("221 bye\r\n");
            break;
        } else if (startsNoCase(line, "RSET") || startsNoCase(line, "NOOP")) {
            c.send("250 OK\r\n");
        } else {
            c.send("500 unknown command\r\n");
        }
    }
    // Stored even when the session broke off, with whatever fields had been filled by then.
    if (started) {
        std::lock_guard lock(m_);
        mails_.push_back(mail);
    }
}

}  // namespace nettest
