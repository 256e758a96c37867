// The contact window headless: the kinds and the song group, the body as
// built, and the mail sent to an SMTP sink on 127.0.0.1, with every failure
// shown to the user and the bar left empty.

#include <gtest/gtest.h>

#include <chrono>

#include "nettest/smtp_sink.hpp"
#include "options/Contact.hpp"
#include "options/windows.hpp"
#include "player_fixture.hpp"
#include "system/mail.hpp"
#include "system/network.hpp"

namespace {

using options::Contact;
using testsupport::ScopedEnv;

// Player fixture with the real options windows installed, so that open() reaches the real Contact
// form; identity fixes the user and computer names that each body's last lines carry.
struct ContactFixture : playertest::Player {
    options::OptionsWindows real;
    // Lasts as long as the fixture; body() expects "jo" and "desk", so the computer line holds the
    // host name only up to its first dot.
    sys::Network::ScopedLookups identity{"jo", "desk.home.example"};
    // Registers the address of real, so real must outlive every call that goes through the player;
    // it does, since both live in the fixture.
    ContactFixture() { player::SetOptionsWindows(&real); }

    // forms::Get returns the loaded instance, so a second open() without an Unload gives back the
    // same window with its fields as they were.
    Contact& open() {
        real.showContact();
        return forms::Get<Contact>();
    }
    // Presses Send and waits (in real time) until it has ended: the mail goes
    // out on a thread of its own and its outcome comes back to the window.
    void send(Contact& c) {
        // Command1 is disabled from the click until the outcome comes back, so its being enabled
        // again marks the end; runUntil gives up after 10000 and the expectation then fails.
        c.Command1.click();
        EXPECT_TRUE(env.scheduler.runUntil([&] { return c.Command1.enabled(); }, 10000)) << "Send did not end";
    }
    // Fills the fields as a user types them.
    void fill(Contact& c, long kind, const std::string& message = "It skips.") {
        // A negative kind leaves the list unchosen, which makes the body's first line empty (the
        // "no kind chosen" case).
        if (kind >= 0) c.Combo1.chooseItem(kind);
        c.Name1.setText("Jo Doe");
        c.Text1.setText("jo@home.example");
        c.Text2.setText(message);
    }
};

// Pads a label with blanks exactly as the window lays it out; label("Email", 20) is "Email" and 20
// blanks, 25 characters, while label("Name", 19) is 23, so the widths are not uniform and must be
// copied as they stand.
std::string label(const char* word, int blanks) { return word + std::string(blanks, ' '); }

// The body the window is expected to build: the kind, an empty line, then seven label lines joined
// by CR LF with no CR LF after the last; the defaults match fill() and the fixture's identity, and
// title and artist are empty unless given.
std::string body(const std::string& kind, const std::string& message, const std::string& user = "jo",
                 const std::string& computer = "desk", const std::string& title = "",
                 const std::string& artist = "") {
    return kind + "\r\n\r\n" + label("Name", 19) + "Jo Doe\r\n" + label("Email", 20) + "jo@home.example\r\n" +
           label("Message", 14) + message + "\r\n" + label("User Name", 11) + user + "\r\n" +
           label("Computer Name", 3) + computer + "\r\n" + label("Title", 22) + title + "\r\n" +
           label("Artist", 22) + artist;
}

// The list holds four kinds with none chosen; the song group shows for no kind and for index 1,
// hides for index 2 without clearing its text, and shows again for index 1.
TEST(Contact, TheKindsAndTheSongGroup) {
    ContactFixture p;
    auto& c = p.open();
    EXPECT_EQ(c.caption(), "Contact Us");
    ASSERT_EQ(c.Combo1.listCount(), 4);
    const char* kinds[] = {"Bug Report", "Song Request", "Question", "Comments"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Combo1.list(i), kinds[i]);
    EXPECT_EQ(c.Combo1.listIndex(), -1);
    // The five controls that make up the song group; each is checked after every choice.
    forms::Control* group[] = {&c.Label2, &c.Label3, &c.Text3, &c.Label4, &c.Text4};
    for (auto* g : group) EXPECT_TRUE(g->visible());
    c.Combo1.chooseItem(1);
    for (auto* g : group) EXPECT_TRUE(g->visible());
    c.Text3.setText("Song");
    // Index 2 hides the group; Text3 keeps "Song", so a hidden title still reaches the body.
    c.Combo1.chooseItem(2);
    for (auto* g : group) EXPECT_FALSE(g->visible());
    EXPECT_EQ(c.Text3.text(), "Song");
    c.Combo1.chooseItem(1);
    for (auto* g : group) EXPECT_TRUE(g->visible());
    // Text5 keeps its design text until a send fills it, and its left edge at or past the client
    // width keeps it off screen.
    EXPECT_EQ(c.Text5.text(), "Text2");
    EXPECT_GE(c.Text5.leftTwips(), c.clientWidthTwips());  // out of sight
}

// Each box gets one keystroke more than its limit: 30 for name, address, title and artist, 500 for
// the message.
TEST(Contact, TypingLimits) {
    ContactFixture p;
    auto& c = p.open();
    c.show();
    for (forms::TextBox* box : {&c.Name1, &c.Text1, &c.Text3, &c.Text4, &c.Text2}) {
        long limit = box == &c.Text2 ? 500 : 30;
        box->setFocus();
        // The loop runs from 0 to limit inclusive, limit + 1 keys, so a box that let the extra key
        // through would fail the comparison.
        for (long i = 0; i <= limit; ++i) box->typeChar("a");
        EXPECT_EQ(box->text(), std::string(limit, 'a')) << box->name();
    }
}

// One sink serves all cases, so the connection and mail counts grow by one per case; each case
// unloads and reopens the window so nothing carries over.
TEST(Contact, TheMailReachesTheServerWithTheBodyAsBuilt) {
    ContactFixture p;
    nettest::SmtpSink sink;
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    auto& c = p.open();
    struct Case {
        const char* what;
        long kind;
        std::string message;
        const char* title;
        const char* artist;
        long hideWith;  // a kind chosen after the song boxes were filled (-1: none)
        std::string expected;
    };
    // Exactly the message box's limit, which makes the whole body longer than the 500 characters
    // Text5 keeps.
    const std::string longMessage(500, 'm');
    // The hidden-group case fills title and artist, then switches to Question, and both lines
    // still appear; the dot case must come back from the sink whole, because in SMTP a line
    // holding only a dot ends the data; bare line feeds must arrive as CR LF.
    const Case cases[] = {
        {"bug report", 0, "It skips.", "", "", -1, body("Bug Report", "It skips.")},
        {"no kind chosen", -1, "Hi", "", "", -1, body("", "Hi")},
        {"song lines of a hidden group", 1, "Please", "Tune", "Band", 2,
         body("Question", "Please", "jo", "desk", "Tune", "Band")},
        {"a line holding a dot alone", 3, "one\r\n.\r\n..\r\ntwo", "", "", -1,
         body("Comments", "one\r\n.\r\n..\r\ntwo")},
        {"a 500-character message", 0, longMessage, "", "", -1, body("Bug Report", longMessage)},
        {"line feeds as the box on screen gives them", 0, "one\ntwo\n", "", "", -1,
         body("Bug Report", "one\r\ntwo\r\n")},
    };
    // Counts the sends so far, the number of connections and mails the shared sink must hold after
    // this case.
    int sent = 0;
    for (const Case& k : cases) {
        forms::Unload<Contact>();
        auto& w = p.open();
        p.fill(w, k.kind, k.message);
        w.Text3.setText(k.title);
        w.Text4.setText(k.artist);
        if (k.hideWith >= 0) w.Combo1.chooseItem(k.hideWith);
        p.send(w);
        ++sent;
        // Waits until the sink has had sent connections; mail() is read only after that, so the
        // last mail is this case's.
        ASSERT_TRUE(sink.waitForConnections(sent)) << k.what;
        // A sent mail shows no message box at all.
        EXPECT_TRUE(p.env.dialogs.shown().empty()) << k.what;
        EXPECT_EQ(w.lastBody(), k.expected) << k.what;
        // Text5 keeps only the first 500 characters; for the long message this cuts the Artist
        // line and part of the message.
        EXPECT_EQ(w.Text5.text(), k.expected.substr(0, 500)) << k.what;  // its first 500 characters
        auto mails = sink.mails();
        ASSERT_EQ(mails.size(), static_cast<std::size_t>(sent)) << k.what;
        const nettest::SmtpMail& m = mails.back();
        // The envelope sender comes from the address box, wrapped in angle brackets, while the
        // recipient and subject are fixed by the window.
        EXPECT_EQ(m.mailFrom, "<jo@home.example>");
        EXPECT_EQ(m.rcptTo, "<support@dovetune.example>");
        EXPECT_EQ(m.header("Subject"), "5Durezi");
        EXPECT_EQ(m.header("From"), "jo@home.example");
        EXPECT_EQ(m.header("To"), "support@dovetune.example");
        // Compared with the body as built, the sink's copy shows the transfer neither dropped nor
        // altered any line, the lone dot and the CR LF conversions included.
        EXPECT_EQ(m.body(), k.expected) << k.what;  // whole, the last lines too
        // The bar's timer starts only after a mail is sent; the failure test checks that it stays
        // off.
        EXPECT_TRUE(w.Timer1.running()) << k.what;
    }
    (void)c;
}

// The bar gains 50 in 5000 ms, one step per 100 ms of scheduler time, and stops at 100; a later
// send starts the timer again, but a full bar stops it on its first tick without changing the
// value.
TEST(Contact, TheBarFillsAfterASentMailAndAFullBarStopsTheNextSendsTimer) {
    ContactFixture p;
    nettest::SmtpSink sink;
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    auto& c = p.open();
    p.fill(c, 0);
    p.send(c);
    EXPECT_EQ(c.pr1.value(), 0);
    p.env.scheduler.advance(5000);
    EXPECT_EQ(c.pr1.value(), 50);
    p.env.scheduler.advance(5000);
    EXPECT_EQ(c.pr1.value(), 100);
    EXPECT_FALSE(c.Timer1.running());
    p.send(c);
    EXPECT_TRUE(c.Timer1.running());
    // 100 ms is enough for one tick, which finds the bar full and stops the timer.
    p.env.scheduler.advance(100);
    EXPECT_EQ(c.pr1.value(), 100);
    EXPECT_FALSE(c.Timer1.running());
    // Reopened from a menu: the same fields and the full bar.
    p.real.showContact();
    // No Unload came between, so the menu gives back the same object with its text and full bar.
    EXPECT_EQ(&forms::Get<Contact>(), &c);
    EXPECT_EQ(c.Name1.text(), "Jo Doe");
    EXPECT_EQ(c.pr1.value(), 100);
    // The close box unloads the window, unlike the reopen above.
    c.userClose();
    EXPECT_FALSE(forms::IsLoaded<Contact>());
}

// Each case gets its own fixture and scripted sink; the limit drops to 400 ms so stalls end
// quickly, and one queued OK answers the single error box.
TEST(Contact, AFailedSendIsShownAndLeavesTheBarEmpty) {
    struct Case {
        const char* what;
        nettest::SmtpSink::Script script;
        // When false, the address points at a port nothing listens on, so the connect itself
        // fails.
        bool listening;
        const char* sender;
        const char* reason;
        // False for the two address checks: an empty sender and one holding CR LF are refused
        // before any connection is made.
        bool reachesServer;
    };
    const Case cases[] = {
        {"550 to RCPT", {"550 5.1.1 No such user here"}, true, "jo@home.example", "550 5.1.1 No such user here",
         true},
        {"nothing listening", {}, false, "jo@home.example", "connect", false},
        {"a server that stalls", {"250 OK", nettest::SmtpSink::Stall::Greeting}, true, "jo@home.example", "did not answer", true},
        {"a server that closes at once", {.close = nettest::SmtpSink::Stall::Greeting}, true, "jo@home.example",
         "The mail was not sent: the mail server at smtp://127.0.0.1:", true},
        {"a server that refuses the sender", {.mailAnswer = "550 5.7.1 Sender rejected"}, true, "jo@home.example",
         "refused the sender: 550 5.7.1 Sender rejected", true},
        {"an empty sender", {}, true, "", "no sender address", false},
        {"a sender with CR LF", {}, true, "jo@home.example\r\nBcc: x", "line break", false},
    };
    for (const Case& k : cases) {
        ContactFixture p;
        nettest::SmtpSink sink(k.script);
        // unusedPort gives a port with no listener, which turns this case into a failed connect.
        ScopedEnv url("DOVETUNE_SMTP_URL", k.listening ? sink.url()
                                                       : "smtp://127.0.0.1:" + std::to_string(nettest::unusedPort()));
        // The limits are shared defaults; the saved copy is put back right after the send so later
        // cases and tests see the usual timeout.
        sys::MailLimits saved = sys::DefaultMailLimits();
        sys::DefaultMailLimits().totalTimeoutMs = 400;
        auto& c = p.open();
        p.fill(c, 0);
        c.Text1.setText(k.sender);
        // Queued before the click because the error box comes up while the send ends, inside
        // send().
        p.env.dialogs.answerMessageBox(forms::vbOK);
        p.send(c);
        sys::DefaultMailLimits() = saved;
        // Exactly one box per failure, with the critical icon and the application title.
        ASSERT_EQ(p.env.dialogs.shown().size(), 1u) << k.what;
        const auto& box = p.env.dialogs.shown()[0].message;
        EXPECT_EQ(box.buttons, forms::vbCritical) << k.what;
        EXPECT_EQ(box.title, runtime::App::Title()) << k.what;
        EXPECT_NE(box.prompt.find(k.reason), std::string::npos) << k.what << ": " << box.prompt;
        // Only where a server took the connection is the wording checked; these messages must read
        // in plain words, never with "errno" or "failed".
        if (k.listening && k.reachesServer) {
            // What happened, in words: never the library's errno or wording.
            const std::string closed = " closed the connection";
            EXPECT_EQ(box.prompt.find("errno"), std::string::npos) << k.what << ": " << box.prompt;
            EXPECT_EQ(box.prompt.find("failed"), std::string::npos) << k.what << ": " << box.prompt;
            // A server that closes at the greeting must produce a prompt ending in " closed the
            // connection".
            if (k.script.close == nettest::SmtpSink::Stall::Greeting) {
                EXPECT_EQ(box.prompt.substr(box.prompt.size() - closed.size()), closed) << box.prompt;
            }
        }
        // A failed send never starts the bar's timer, and 10000 ms of ticks leave the bar at 0.
        EXPECT_FALSE(c.Timer1.running()) << k.what;
        p.env.scheduler.advance(10000);
        EXPECT_EQ(c.pr1.value(), 0) << k.what;
        if (k.listening) {
            // Only the listening cases have a sink to ask; a connection happened exactly when the
            // case says the server was reached.
            EXPECT_EQ(sink.connections() > 0, k.reachesServer) << k.what;
        }
        // The sink may record a mail it then refused; what matters is that no mail was accepted.
        EXPECT_TRUE(sink.mails().empty() || !sink.mails()[0].accepted) << k.what;
    }
}

// The second send runs with both lookups failing, and its body must be built anew with empty user
// and computer lines rather than reuse the first.
TEST(Contact, ABodyIsBuiltAfreshAndAFailedLookupGivesEmptyNames) {
    ContactFixture p;
    nettest::SmtpSink sink;
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    auto& c = p.open();
    p.fill(c, 0);
    p.send(c);
    EXPECT_EQ(c.lastBody(), body("Bug Report", "It skips."));
    {
        // Scoped to this block, so the names come back for anything after it.
        sys::Network::ScopedLookups none(std::nullopt, std::nullopt);
        c.Text2.setText("Second");
        p.send(c);
    }
    // Short enough that Text5, capped at 500 characters, holds the whole body.
    const std::string second = body("Bug Report", "Second", "", "");
    EXPECT_EQ(c.lastBody(), second);
    EXPECT_EQ(c.Text5.text(), second);
    // Two connections in the shared sink; index 1 is the second mail.
    ASSERT_TRUE(sink.waitForConnections(2));
    EXPECT_EQ(sink.mails()[1].body(), second);
}

// While the server takes its time the window goes on: Send returns at once
// and waits disabled, the fields take keys and the timers tick; the outcome
// comes within the Send's limit, a mail the server accepted counting as sent
// even when it never says goodbye.
TEST(Contact, ASlowServerDoesNotFreezeTheWindow) {
    using Stall = nettest::SmtpSink::Stall;
    // stall is where the sink stops answering; sent says whether the window counts the mail as
    // sent, which is true only when the stall comes at QUIT, after the mail was accepted.
    struct Case {
        const char* what;
        Stall stall;
        bool sent;
        const char* reason;
    };
    // With limitMs 1500 the Hello stall's message reads "1.5 seconds", which shows the limit in
    // force at the click is the one reported.
    const Case cases[] = {
        {"no answer after the greeting", Stall::Hello, false, "did not answer within 1.5 seconds"},
        {"no answer to DATA", Stall::Data, false, "did not answer"},
        {"no answer after the data", Stall::AfterData, false, "may still deliver it"},
        {"no answer to QUIT", Stall::Quit, true, ""},
    };
    const long limitMs = 1500;
    for (const Case& k : cases) {
        ContactFixture p;
        nettest::SmtpSink sink({"250 OK", k.stall});
        ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
        sys::MailLimits saved = sys::DefaultMailLimits();
        sys::DefaultMailLimits().totalTimeoutMs = limitMs;
        auto& c = p.open();
        c.show();
        p.fill(c, 0);
        p.env.dialogs.answerMessageBox(forms::vbOK);
        auto start = std::chrono::steady_clock::now();
        c.Command1.click();
        sys::DefaultMailLimits() = saved;
        // Back before the Send's limit could end it: the click did not wait for the server.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(limitMs)) << k.what;
        // Disabled until the outcome comes back.
        EXPECT_FALSE(c.Command1.enabled()) << k.what;
        // The window still works meanwhile; a second press starts nothing.
        c.Text2.setFocus();
        c.Text2.typeChar("x");
        EXPECT_NE(c.Text2.text().find('x'), std::string::npos) << k.what;
        c.Command1.click();
        int ticks = 0;
        // A 10 ms timer over 50 ms of scheduler time ticks 5 times, which shows the scheduler
        // keeps running while the send waits.
        runtime::Scheduler::Id timer = p.env.scheduler.startTimer(10, [&] { ++ticks; });
        p.env.scheduler.advance(50);
        p.env.scheduler.stopTimer(timer);
        EXPECT_EQ(ticks, 5) << k.what;
        ASSERT_TRUE(p.env.scheduler.runUntil([&] { return c.Command1.enabled(); }, 20000)) << k.what;
        auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(tookMs, limitMs + 2400) << k.what;  // room for a machine loaded three tests to a core
        // The bar's timer runs only for a mail counted as sent, so it tracks k.sent exactly.
        EXPECT_EQ(c.Timer1.running(), k.sent) << k.what;
        if (k.sent) {
            EXPECT_TRUE(p.env.dialogs.shown().empty()) << k.what;
        } else {
            ASSERT_EQ(p.env.dialogs.shown().size(), 1u) << k.what;
            const std::string& prompt = p.env.dialogs.shown()[0].message.prompt;
            EXPECT_NE(prompt.find(k.reason), std::string::npos) << k.what << ": " << prompt;
        }
        // Waits for the sink to count its one connection; exactly one means the second click made
        // none.
        EXPECT_TRUE(sink.waitForConnections(1, 20000)) << k.what;
        EXPECT_EQ(sink.connections(), 1) << k.what;
    }
}

// Exit while a Send waits: the window closes at once, the connection is cut
// and nothing comes back to the closed window.
TEST(Contact, ExitDuringASendAbandonsIt) {
    // The sink stalls at DATA, so the send is still open when Exit is pressed.
    ContactFixture p;
    nettest::SmtpSink sink({"250 OK", nettest::SmtpSink::Stall::Data});
    ScopedEnv url("DOVETUNE_SMTP_URL", sink.url());
    auto& c = p.open();
    p.fill(c, 0);
    c.Command1.click();
    ASSERT_FALSE(c.Command1.enabled());
    // Scans the commands the sink has logged for DATA; once it is there, the send sits in the
    // stall and cannot end on its own before the click.
    auto waitsForData = [&] {
        for (const std::string& command : sink.commands())
            if (command == "DATA") return true;
        return false;
    };
    ASSERT_TRUE(p.env.scheduler.runUntil(waitsForData, 20000));
    auto start = std::chrono::steady_clock::now();
    // Command2 is Exit; it unloads the window while the send still waits.
    c.Command2.click();
    // Far below the Send's own limit (30 s): the window did not wait for the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_FALSE(forms::IsLoaded<Contact>());
    // The connection to the sink must end even though the window no longer waits for it.
    EXPECT_TRUE(sink.waitForConnections(1, 20000));
    // Runs the scheduler for 200 ms with a predicate that never holds, so an outcome still on its
    // way would be delivered and any box it raised would show up below.
    p.env.scheduler.runUntil([] { return false; }, 200);
    EXPECT_TRUE(p.env.dialogs.shown().empty());
    // The sink records the mail that was cut off but never accepted it.
    ASSERT_EQ(sink.mails().size(), 1u);
    EXPECT_FALSE(sink.mails()[0].accepted);
}

}  // namespace
