// The comment and lyrics boxes against mutagen: files holding comment and
// lyrics frames of other languages and descriptions (iTunes' iTunNORM and
// the like, a second language, this program's own "\0nt" frame) are loaded,
// rated or edited and saved twice; mutagen then reads every COMM and USLT
// frame. The boxes stand for one frame each, the first without a
// description, and show its text alone; every other frame stays byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.hpp"

namespace {

using editortest::Editor;
using id3v2test::frame23;

// Every COMM and USLT frame as mutagen reads it: identifier, language,
// description and text, each as Python writes it out.
const char* kDump = R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
for f in t.getall('COMM') + t.getall('USLT'):
    text = '|'.join(f.text) if f.FrameID == 'COMM' else f.text
    print(f.FrameID, repr(f.lang), repr(f.desc), repr(text))
)";

// Runs kDump through python3 on the file at path and returns its lines sorted, so a case's after
// list does not depend on frame order in the file. For example "COMM 'deu' ..." sorts before "COMM
// 'eng' ...", as the two-languages case expects.
std::vector<std::string> mutagenLines(const testsupport::TempDir& dir, const std::string& path) {
    auto r = peer::python(dir, kDump, {path});
    // EXPECT rather than ASSERT, so a failing script still returns its lines for the comparison,
    // and its output goes into the failure message.
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A COMM or USLT frame body: encoding, language, description, text.
std::string langBody(int encoding, std::string_view lang, std::string_view desc, std::string_view text) {
    // The first byte is the text encoding, then the language bytes exactly as given. A three-byte
    // view holding NULs, such as nuls or nt, keeps all three bytes.
    std::string out(1, static_cast<char>(encoding));
    out += lang;
    // Encoding 0 gives a one-byte text encoding, the language, the description with one NUL
    // terminator, then the text unterminated. For example, encoding 0 with "deu", "" and "Hallo"
    // gives 1+3+0+1+5 = 10 bytes.
    if (encoding == 0) return out + std::string(desc) + '\0' + std::string(text);
    // Any other encoding writes UTF-16 with a little-endian byte order mark, pairing each char
    // with a zero byte. Description and text each get their own mark. This holds only for ASCII
    // input.
    auto utf16 = [](std::string_view ascii) {
        std::string s = "\xFF\xFE";
        for (char c : ascii) s += std::string{c, '\0'};
        return s;
    };
    // The description ends with a two-byte terminator; the text ends with none.
    return out + utf16(desc) + std::string(2, '\0') + utf16(text);
}

// A frame to be wrapped by frame23 after the TIT2 frame of a case's file. The kept frames are the
// ones the loop below looks for after the save.
struct Frame {
    std::string id, body;
    bool kept;  // must come back byte for byte
};
Frame comm(std::string_view lang, std::string_view desc, std::string_view text, bool kept, int encoding = 0) {
    return {"COMM", langBody(encoding, lang, desc, text), kept};
}
Frame uslt(std::string_view lang, std::string_view desc, std::string_view text, bool kept, int encoding = 0) {
    return {"USLT", langBody(encoding, lang, desc, text), kept};
}

// One row of the table. comment, lyrics and rating are checked right after the load, edit runs
// before the first save, and the reloaded fields are checked after e.reload.
struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::string comment, lyrics;  // the boxes after the load
    // The Combo2 list index after the load. A leading digit in the stored comment becomes this
    // index and leaves the box: "2english" loads as "english" with 2.
    long rating;
    std::function<void(tageditor::Form1&)> edit;
    std::vector<std::string> after;  // mutagen's lines after the save, sorted
    std::string reloadedComment;
    long reloadedRating;
};

// Each case builds one file, checks the boxes after the load, applies its edit, saves, and
// compares mutagen's lines. It then reloads, saves another box, and compares again.
TEST(EditorCommentsPeer, EachBoxStandsForOneFrameAndEveryOtherFrameIsKept) {
    if (!peer::havePeers()) GTEST_SKIP() << "lame, ffprobe or python3 with mutagen missing";
    // rate(r) selects index r in Combo2. The saved comment then starts with that digit, so rate(3)
    // on "Hallo Welt" stores '3Hallo Welt'.
    auto rate = [](long r) { return [r](tageditor::Form1& f) { f.Combo2.setListIndex(r); }; };
    auto type = [](std::string text) { return [text](tageditor::Form1& f) { f.txtCommentV2.setText(text); }; };
    // Built with an explicit length, because the literal "\0nt" read as a C string would end at
    // its first NUL.
    const std::string nt("\0nt", 3), nuls(3, '\0');
    const Case cases[] = {
        {"another language, rated",
         {comm("deu", "", "Hallo Welt", false), uslt("deu", "", "Liedtext", true)},
         "Hallo Welt", "Liedtext", -1, rate(3),
         {"COMM 'deu' '' '3Hallo Welt'", "USLT 'deu' '' 'Liedtext'"}, "Hallo Welt", 3},
        {"another language, lyrics edited",
         {comm("fra", "", "Bonjour", true), uslt("fra", "", "Paroles", false)},
         "Bonjour", "Paroles", -1, [](tageditor::Form1& f) { f.txtlyrics.setText("Paroles neuves"); },
         {"COMM 'fra' '' 'Bonjour'", "USLT 'fra' '' 'Paroles neuves'"}, "Bonjour", -1},
        {"a language of three NULs",
         {comm(nuls, "", "sans langue", false)}, "sans langue", "", -1, type("edited"),
         {"COMM '\\x00\\x00\\x00' '' 'edited'"}, "edited", -1},
        {"a language XXX, untouched",
         {comm("XXX", "", "xxx note", true)}, "xxx note", "", -1,
         [](tageditor::Form1& f) { f.txtTitleV2.setText("other box"); },
         {"COMM 'XXX' '' 'xxx note'"}, "xxx note", -1},
        {"this program's own frame beginning with nt",
         {comm(nt, "", "ntfs notes", false)}, "ntfs notes", "", -1, rate(4),
         {"COMM '\\x00nt' '' '4ntfs notes'"}, "ntfs notes", 4},
        {"the iTunes frames beside the comment",
         {comm("eng", "iTunNORM", " 00000A2B 00000A2B 00001F5C 00001F5C", true),
          comm("eng", "", "Real comment", false, 1),
          comm("eng", "iTunSMPB", " 00000000 00000210 000007E8", true, 1), comm("eng", "iTunPGAP", "0", true)},
         "Real comment", "", -1, rate(3),
         {"COMM 'eng' '' '3Real comment'", "COMM 'eng' 'iTunNORM' ' 00000A2B 00000A2B 00001F5C 00001F5C'",
          "COMM 'eng' 'iTunPGAP' '0'", "COMM 'eng' 'iTunSMPB' ' 00000000 00000210 000007E8'"},
         "Real comment", 3},
        {"two languages: the first is the box's",
         {comm("eng", "", "English words", false), comm("deu", "", "Deutsche Worte", true)},
         "English words", "", -1, type("Other words"),
         {"COMM 'deu' '' 'Deutsche Worte'", "COMM 'eng' '' 'Other words'"}, "Other words", -1},
        {"english notes typed into a file without a comment", {}, "", "", -1, type("english notes"),
         {"COMM 'eng' '' 'english notes'"}, "english notes", -1},
        {"a rating digit before eng",
         {comm("eng", "", "2english", false)}, "english", "", 2, type("english too"),
         {"COMM 'eng' '' '2english too'"}, "english too", 2},
        {"a digit typed without a rating is read as one",
         {}, "", "", -1, type("5 stars"), {"COMM 'eng' '' '5 stars'"}, " stars", 5},
        {"emptied boxes remove their frames only",
         {comm("eng", "iTunNORM", " 0000012C", true), comm("eng", "", "remove me", false),
          uslt("eng", "", "old words", false), uslt("eng", "Verse", "not the box's", true)},
         "remove me", "old words", -1,
         [](tageditor::Form1& f) {
             // Both boxes emptied: only the frames they stand for go, and the described COMM and
             // the described USLT stay.
             f.txtCommentV2.setText("");
             f.txtlyrics.setText("");
         },
         {"COMM 'eng' 'iTunNORM' ' 0000012C'", "USLT 'eng' 'Verse' \"not the box's\""}, "", -1},
        {"lyrics beside lyrics with a description",
         {uslt("eng", "Verse", "not the box's", true, 1), uslt("eng", "", "ours", false, 1)}, "", "ours", -1,
         [](tageditor::Form1& f) { f.txtlyrics.setText("mine"); },
         {"USLT 'eng' '' 'mine'", "USLT 'eng' 'Verse' \"not the box's\""}, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case, so no box or file state carries over.
        Editor e;
        testsupport::TempDir scripts;
        // Every file starts with a TIT2 frame, then the case's frames in table order.
        std::string frames = frame23("TIT2", id3v2test::latin1("Song"));
        for (const Frame& fr : c.frames) frames += frame23(fr.id, fr.body);
        const std::string p = e.mp3("c.mp3", id3v2test::tag(3, frames, 64));

        auto& f = e.open(p);
        EXPECT_EQ(f.txtCommentV2.text(), c.comment);
        EXPECT_EQ(f.txtlyrics.text(), c.lyrics);
        EXPECT_EQ(f.Combo2.listIndex(), c.rating);
        c.edit(f);
        f.Command2.click();
        // ASSERT, so a save that showed a message stops this case and prints the message's prompt.
        ASSERT_EQ(e.shownCount(), 0u) << e.lastMessage().prompt;
        EXPECT_EQ(mutagenLines(scripts, p), c.after);
        const std::string saved = testsupport::readFile(p);
        for (const Frame& fr : c.frames) {
            if (!fr.kept) continue;
            bool found = false;
            for (int i = 1; !found && id3v2test::frameBody(saved, fr.id, i) != "<none>"; ++i)
                found = id3v2test::frameBody(saved, fr.id, i) == fr.body;
            EXPECT_TRUE(found) << fr.id << " not kept byte for byte";
        }

        // Loaded again, the box shows what was saved; a second save of
        // another box changes none of the frames.
        e.reload(p);
        EXPECT_EQ(f.txtCommentV2.text(), c.reloadedComment);
        EXPECT_EQ(f.Combo2.listIndex(), c.reloadedRating);
        // A save through another box rewrites the tag while the comment and lyrics stay as loaded.
        // The lines must equal the first save's, so '3Hallo Welt' does not become '33Hallo Welt'.
        f.txtArtistV2.setText("second save");
        f.Command2.click();
        ASSERT_EQ(e.shownCount(), 0u) << e.lastMessage().prompt;
        EXPECT_EQ(mutagenLines(scripts, p), c.after);
    }
}

}  // namespace
