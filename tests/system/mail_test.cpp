// The mail object against an SMTP sink on 127.0.0.1: the envelope, the
// headers, the body arriving byte for byte, and every way a send fails.

#include <gtest/gtest.h>

#include <chrono>

#include "nettest/smtp_sink.hpp"
#include "runtime/error.hpp"
#include "system/mail.hpp"
#include "testsupport/support.hpp"

namespace {

using testsupport::ScopedEnv;

// Builds a message that the tests below send without error when nothing in it is changed. Each
// test then alters only the field it is about. The body defaults to "Hello".
sys::MailMessage message(std::string body = "Hello") {
    sys::MailMessage m;
    m.Subject = "5Durezi";
    m.Sender = "user@home.example";
    m.To = "support@dovetune.example";
    m.TextBody = std::move(body);
    return m;
}

// The description of the error Send raises; "" when it sent.
std::string sendFailure(sys::MailMessage& m) {
    // Only runtime::Error is caught; any other exception escapes and fails the test. An empty
    // result means Send returned normally.
    try {
        m.Send();
    } catch (const runtime::Error& e) {
        return e.description();
    }
    return {};
}

TEST(Mail, TheServerDefaultsToThisMachine) {
    {
        // An empty value counts as unset: SmtpUrl falls back to port 25 on localhost. The inner
        // block restores the variable before the next setting is made.
        ScopedEnv none("DOVETUNE_SMTP_URL", "");
        EXPECT_EQ(sys::SmtpUrl(), "smtp://localhost:25");
    }
    ScopedEnv set("DOVETUNE_SMTP_URL", "smtp://mail.example:2525");
    EXPECT_EQ(sys::SmtpUrl(), "smtp://mail.example:2525");
    // The default limits: 10 seconds to connect and 30 seconds for the whole send.
    sys::MailLimits limits;
    EXPECT_EQ(limits.connectTimeoutMs, 10000);
    EXPECT_EQ(limits.totalTimeoutMs, 30000);
}

TEST(Mail, EnvelopeHeadersAndBodyArriveAsGiven) {
    nettest::SmtpSink sink;
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    // Dots that begin lines, a lone ".", "=", UTF-8, trailing blanks, a long
    // line, a lone LF and an empty line at the end.
    const std::string body = "Bug Report\r\n\r\n.\r\n.leading dot\r\n..two\r\nx = y \r\nGrüße, café ☕\r\n" +
                             std::string(200, 'a') + " b\r\nlone\nfeed\r\nend   \r\n";
    sys::MailMessage m = message(body);
    ASSERT_EQ(sendFailure(m), "");
    // This makes sure the sink has finished with the connection before its record is read.
    ASSERT_TRUE(sink.waitForConnections(1));
    auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    const nettest::SmtpMail& got = mails[0];
    // The envelope addresses carry angle brackets, while the From and To headers hold the bare
    // address.
    EXPECT_EQ(got.mailFrom, "<user@home.example>");
    EXPECT_EQ(got.rcptTo, "<support@dovetune.example>");
    EXPECT_EQ(got.header("From"), "user@home.example");
    EXPECT_EQ(got.header("To"), "support@dovetune.example");
    EXPECT_EQ(got.header("Subject"), "5Durezi");
    EXPECT_EQ(got.header("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(got.header("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_NE(got.header("Date"), "");
    // The Message-ID's domain is taken from the sender's domain.
    EXPECT_NE(got.header("Message-ID").find("@home.example>"), std::string::npos);
    // body() gives back the decoded text, so equality shows that the leading dots, "=", UTF-8,
    // trailing blanks, the lone LF and the final empty line all survived the trip.
    EXPECT_EQ(got.body(), body);
    // Every line of the data is short and plain ASCII.
    std::size_t at = 0;
    // Walks the raw data one CRLF-ended line at a time. A final line without CRLF makes find
    // return npos, and the ASSERT stops there.
    while (at < got.data.size()) {
        std::size_t next = got.data.find("\r\n", at);
        ASSERT_NE(next, std::string::npos);
        // 76 characters is the quoted-printable line limit. A line beginning with a dot gets a
        // second dot on the wire, which makes 77.
        EXPECT_LE(next - at, 77u) << got.data.substr(at, next - at);  // 76, and a doubled dot
        at = next + 2;
    }
    // Every byte must be CR, LF or printable ASCII from 32 to 126, so UTF-8 and control bytes must
    // all have gone out encoded.
    for (unsigned char c : got.data) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127));
}

TEST(Mail, QuotedPrintableKeepsLinesShortAndEndsClean) {
    struct Case {
        std::string text, encoded;
    };
    // Each pair is checked both ways: the encoder must give the encoded form, and the sink's
    // decoder must restore the text. A trailing blank becomes =20. A tab before CRLF becomes =09
    // while the CRLF stays a line break. A lone CR becomes =0D. 76 x's fit on one line. 77 x's
    // become 75 x's plus a soft break "=" (76 characters), then "xx". With 74 x's then "==", the
    // first "=" would need "=3D" and make 77, so the break comes right after the x's.
    const Case cases[] = {
        {"plain", "plain"},
        {"a=b", "a=3Db"},
        {"end ", "end=20"},
        {"tab\t\r\nnext", "tab=09\r\nnext"},
        {"é", "=C3=A9"},
        {"cr\ronly", "cr=0Donly"},
        {std::string(76, 'x'), std::string(76, 'x')},
        {std::string(77, 'x'), std::string(75, 'x') + "=\r\nxx"},
        {std::string(74, 'x') + "==", std::string(74, 'x') + "=\r\n=3D=3D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys::QuotedPrintable(c.text), c.encoded) << c.text;
        EXPECT_EQ(nettest::DecodeQuotedPrintable(c.encoded), c.text);
    }
}

TEST(Mail, ANonAsciiSubjectIsAnEncodedWord) {
    sys::MailMessage m = message();
    m.Subject = "Grüße";
    // Compose gives the whole message text without connecting, so headers can be checked without a
    // sink.
    std::string composed = m.Compose();
    // A subject with non-ASCII characters goes out as an encoded word: UTF-8 with base64 ("B")
    // encoding, which leaves the header line pure ASCII.
    EXPECT_NE(composed.find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
}

TEST(Mail, RefusedBeforeConnecting) {
    nettest::SmtpSink sink;
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    struct Case {
        const char* what;
        // Each case spoils one field of a valid message and names a phrase the error must contain.
        void (*spoil)(sys::MailMessage&);
        const char* reason;
    };
    // A CR or LF in the sender, subject or recipient would end the header line and let the rest be
    // read as a header of its own, such as Bcc. The address cases are: no "@", two "@", a blank, a
    // non-ASCII local part and an empty local part.
    const Case cases[] = {
        {"empty sender", [](sys::MailMessage& m) { m.Sender = ""; }, "no sender address"},
        {"sender with CR LF", [](sys::MailMessage& m) { m.Sender = "a@b.example\r\nBcc: x@y.example"; },
         "the sender holds a line break"},
        {"subject with LF", [](sys::MailMessage& m) { m.Subject = "x\nBcc: y@z.example"; },
         "the subject holds a line break"},
        {"recipient with CR", [](sys::MailMessage& m) { m.To = "a@b.example\r"; }, "the recipient holds a line break"},
        {"no @", [](sys::MailMessage& m) { m.Sender = "user"; }, "is not an e-mail address"},
        {"two @", [](sys::MailMessage& m) { m.Sender = "a@b@c"; }, "is not an e-mail address"},
        {"blank", [](sys::MailMessage& m) { m.Sender = "a b@c.example"; }, "is not an e-mail address"},
        {"not ASCII", [](sys::MailMessage& m) { m.Sender = "jörg@c.example"; }, "is not an e-mail address"},
        {"bad recipient", [](sys::MailMessage& m) { m.To = "@dovetune.example"; }, "is not an e-mail address"},
    };
    for (const Case& c : cases) {
        sys::MailMessage m = message();
        c.spoil(m);
        try {
            m.Send();
            // Reaching this line means Send returned instead of throwing.
            ADD_FAILURE() << c.what << ": sent";
        } catch (const runtime::Error& e) {
            // Every refusal carries the InvalidProcedureCall error number.
            EXPECT_EQ(e.number(), runtime::err::InvalidProcedureCall) << c.what;
            EXPECT_NE(e.description().find(c.reason), std::string::npos) << c.what << ": " << e.description();
        }
    }
    // No case opened a connection: the checks all come before connecting.
    EXPECT_EQ(sink.connections(), 0);
}

TEST(Mail, ServerFailuresCarryTheirReason) {
    {
        // The sink answers with this scripted refusal, whose text must reach the description
        // unchanged.
        nettest::SmtpSink sink({"550 5.1.1 No such user here"});
        ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
        sys::MailMessage m = message();
        std::string why = sendFailure(m);
        EXPECT_NE(why.find("550 5.1.1 No such user here"), std::string::npos) << why;
        sink.waitForConnections(1);
        ASSERT_EQ(sink.mails().size(), 1u);
        // The sink recorded the conversation but did not accept the mail.
        EXPECT_FALSE(sink.mails()[0].accepted);
    }
    {
        // A port nothing listens on, so connecting is refused. The description must name the host
        // and speak of connecting.
        ScopedEnv url("DOVETUNE_SMTP_URL", "smtp://127.0.0.1:" + std::to_string(nettest::unusedPort()));
        sys::MailMessage m = message();
        std::string why = sendFailure(m);
        EXPECT_NE(why.find("127.0.0.1"), std::string::npos) << why;
        EXPECT_NE(why.find("connect"), std::string::npos) << why;
    }
    {
        nettest::SmtpSink sink({"250 OK", nettest::SmtpSink::Stall::Greeting});
        ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
        sys::MailMessage m = message();
        // With the total limit cut to 300 ms, a sink that never greets ends the send. The
        // description gives the limit in seconds.
        m.limits.totalTimeoutMs = 300;
        auto start = std::chrono::steady_clock::now();
        std::string why = sendFailure(m);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(why.find("did not answer within 0.3 seconds"), std::string::npos) << why;
        // Three seconds leaves slack over the 300 ms limit, yet catches a send that sat out the
        // 10-second connect or 30-second default.
        EXPECT_LT(took, std::chrono::seconds(3));
    }
    {
        ScopedEnv url("DOVETUNE_SMTP_URL", "http://127.0.0.1:1/");
        sys::MailMessage m = message();
        // Only failure is checked here; the wording for this address is checked in the next test.
        EXPECT_NE(sendFailure(m), "");
    }
}

// Every way a Send fails is told in words of what happened, with the
// server's own answer where it gave one; the library's wording goes only to
// the log (standard error).
TEST(Mail, EachFailureSaysWhatHappened) {
    using Stall = nettest::SmtpSink::Stall;
    using Script = nettest::SmtpSink::Script;
    struct Case {
        const char* what;
        Script script;
        // An empty url means the sink's own address is used.
        std::string url;     // "" : the scripted server's
        std::string said;    // in the description, after "The mail ... sent: "; <url> stands for the server's
        bool reachesServer;  // the scripted server sees a connection
    };
    const std::string closedPort = "smtp://127.0.0.1:" + std::to_string(nettest::unusedPort());
    // Each case breaks the conversation at one point: closing before or after the greeting, a
    // stall, a refusal at the greeting, sender, recipient, data or end of data, or a close after
    // the whole mail. The last three never reach the scripted server.
    const Case cases[] = {
        {"closes at once", {.close = Stall::Greeting}, "", "the mail server at <url> closed the connection", true},
        {"closes after its greeting", {.close = Stall::Hello}, "", "the mail server at <url> closed the connection",
         true},
        {"hangs after its greeting", {.stall = Stall::Hello}, "",
         "the mail server at <url> did not answer within 0.6 seconds", true},
        {"refuses to serve", {.greeting = "554 5.3.2 No service here"}, "",
         "the mail server at <url> refused the connection: 554 5.3.2 No service here", true},
        {"refuses the sender", {.mailAnswer = "550 5.7.1 Sender rejected"}, "",
         "the mail server at <url> refused the sender: 550 5.7.1 Sender rejected", true},
        {"refuses the recipient", {.rcptAnswer = "550 5.1.1 No such user here"}, "",
         "the mail server at <url> refused the recipient: 550 5.1.1 No such user here", true},
        {"refuses the data", {.dataAnswer = "554 5.3.4 No mail today"}, "",
         "the mail server at <url> rejected the mail: 554 5.3.4 No mail today", true},
        {"rejects the mail after its end", {.endAnswer = "554 5.7.1 Looks like spam"}, "",
         "the mail server at <url> rejected the mail: 554 5.7.1 Looks like spam", true},
        {"closes after the whole mail", {.close = Stall::AfterData}, "",
         "the mail server at <url> closed the connection after the whole mail was sent, without confirming it",
         true},
        {"a closed port", {}, closedPort, "the mail server at <url> refused the connection", false},
        {"a name that is not found", {}, "smtp://no-such-host.invalid:2525",
         "the mail server at <url> could not be found", false},
        {"not a mail address", {}, "http://127.0.0.1:1/", "<url> is not the address of a mail server", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A sink is built for every case, even when the URL points elsewhere, so the cases that
        // never reach it can check it saw no connection.
        nettest::SmtpSink sink(k.script);
        const std::string url = k.url.empty() ? sink.url() : k.url;
        ScopedEnv env("DOVETUNE_SMTP_URL", url);
        sys::MailMessage m = message();
        // Only stalling scripts get the 600 ms limit, which matches the "0.6 seconds" in their
        // expected text.
        if (k.script.stall != Stall::None) m.limits.totalTimeoutMs = 600;
        // Standard error is captured around Send, so the library's wording can be checked to land
        // in the log and not in the description.
        testing::internal::CaptureStderr();
        std::string why = sendFailure(m);
        const std::string log = testing::internal::GetCapturedStderr();
        std::string said = k.said;
        // Replaces the five-character "<url>" with the URL actually used.
        said.replace(said.find("<url>"), 5, url);
        EXPECT_NE(why.find(said), std::string::npos) << why;
        // An rfind at position 0 checks the prefix: every description starts with "The mail ".
        EXPECT_EQ(why.rfind("The mail ", 0), 0u) << why;
        // Words from libcurl, errno or the SMTP commands must stay out of the description.
        for (const char* library : {"errno", "curl", "failed", "RCPT", "MAIL", "DATA"})
            EXPECT_EQ(why.find(library), std::string::npos) << why;
        EXPECT_NE(log.find(url), std::string::npos) << log;  // the library's words, for whoever looks
        if (k.reachesServer) {
            EXPECT_TRUE(sink.waitForConnections(1));
            auto mails = sink.mails();
            // A server that got as far as the mail recorded it without accepting it; the others
            // recorded nothing.
            EXPECT_TRUE(mails.empty() || !mails[0].accepted);
        } else {
            EXPECT_EQ(sink.connections(), 0);
        }
    }
}

// A server that falls silent at any stage: Send ends within its limit, all
// of it (connecting, the conversation and closing the connection), and counts
// as sent exactly when the server had accepted the data.
TEST(Mail, AServerFallingSilentEndsTheSendWithinItsLimit) {
    using Stall = nettest::SmtpSink::Stall;
    struct Case {
        const char* what;
        Stall stall;
        bool sent;
        const char* reason;  // in the failure's description
    };
    // A stall at each step of the conversation. Only a stall at QUIT, after the data was accepted,
    // counts as sent. A stall after the data fails with words saying the server may still deliver
    // it.
    const Case cases[] = {
        {"no greeting", Stall::Greeting, false, "did not answer"},
        {"no answer to MAIL", Stall::Mail, false, "did not answer"},
        {"no answer to RCPT", Stall::Rcpt, false, "did not answer"},
        {"no answer to DATA", Stall::Data, false, "did not answer"},
        {"no answer after the data", Stall::AfterData, false, "may still deliver it"},
        {"no answer to QUIT", Stall::Quit, true, ""},
    };
    const long limitMs = 600;
    for (const Case& k : cases) {
        // The sink answers "250 OK" and falls silent at the given step.
        nettest::SmtpSink sink({"250 OK", k.stall});
        ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
        sys::MailMessage m = message();
        m.limits.totalTimeoutMs = limitMs;
        auto start = std::chrono::steady_clock::now();
        std::string why = sendFailure(m);
        auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(tookMs, limitMs + 2400) << k.what;  // room for a machine loaded three tests to a core
        if (k.sent) {
            EXPECT_EQ(why, "") << k.what;
        } else {
            EXPECT_NE(why.find(k.reason), std::string::npos) << k.what << ": " << why;
            // 0.6 seconds is limitMs, 600, given in seconds.
            EXPECT_NE(why.find("0.6 seconds"), std::string::npos) << k.what << ": " << why;
        }
        // The connection is closed, not left waiting for the server.
        EXPECT_TRUE(sink.waitForConnections(1, 20000)) << k.what;
        auto mails = sink.mails();
        // The sink accepted the mail exactly in the case counted as sent.
        EXPECT_EQ(!mails.empty() && mails[0].accepted, k.sent) << k.what;
    }
}

}  // namespace
