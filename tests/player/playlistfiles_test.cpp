// Saving the playlist to an .m3u file and loading one through the "Play
// List" items: the file's lines, round trips, what Cancel and failures leave,
// and the dialog as the user is shown it.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "player/playlist.hpp"
#include "player_fixture.hpp"
#include "runtime/app.hpp"
#include "runtime/files.hpp"

namespace {

using playertest::Player;
using Strings = std::vector<std::string>;

// Builds a file-dialog answer that accepts exactly one path; `save` and `load` queue it so the
// scripted dialog returns that path when the menu item asks.
forms::FileDialogResult chosen(const std::string& path) {
    forms::FileDialogResult r;
    r.accepted = true;
    r.paths = {path};
    return r;
}

// The answer is queued before the item is chosen, because the dialog is shown while the item runs
// and takes the oldest queued answer.
void save(Player& p, const std::string& path) {
    p.env.dialogs.answerFileDialog(chosen(path));
    p.form2().mnusaveplaylist.choose();
}

// Same order as `save`: queue the answer first, then choose the Load item so its dialog takes it.
void load(Player& p, const std::string& path) {
    p.env.dialogs.answerFileDialog(chosen(path));
    p.form2().mnuplaylistload.choose();
}

// Each case fills the playlist, saves it, puts a different list in its place, loads the saved file
// back, and checks the loaded entries and the lines the builder makes from them.
TEST(PlaylistFiles, RoundTrips) {
    struct Case {
        const char* what;
        Strings names;  // under the music folder; "" for an empty list
    } cases[] = {
        {"three entries", {"b.mp3", "a.mp3", "c.mp3"}},
        {"an empty list", {}},
        {"a comma in a path", {"Hello, World.mp3", "x.mp3"}},
        {"names that are not UTF-8", {"caf\xE9\xFF.mp3", "Bj\xF6rk.mp3", "\x80.mp3"}},
    };
    // A fresh `Player` per case, so no list, setting or dialog answer carries over from the case
    // before.
    for (const Case& c : cases) {
        Player p;
        auto& f = p.start();
        Strings paths;
        // Every track is 1024 bytes on disk, so the display lines built later carry a known size.
        for (auto& n : c.names) paths.push_back(p.track(n, 1024));
        p.fill(paths);
        const std::string file = p.home.file("list.m3u");
        // The saved file is compared byte for byte, which also checks the CR LF after each line
        // and the empty file for the empty list.
        save(p, file);
        // One line per entry, in the order added, CR LF after each.
        EXPECT_EQ(testsupport::readFile(file), Player::lines(paths)) << c.what;

        // Replacing the list with one other entry before loading shows that Load replaces the
        // playlist instead of appending to it.
        p.fill({p.track("other.mp3", 1)});
        load(p, file);
        EXPECT_EQ(Player::items(f.lstFiles), paths) << c.what;
        EXPECT_EQ(f.List1.listCount(), 0) << c.what;  // the builder makes the lines
        // The builder timer is switched on only when there is something to build; the empty case
        // leaves it off.
        EXPECT_EQ(f.Timer3.enabled(), !paths.empty()) << c.what;
        p.runBuilder();
        ASSERT_EQ(f.List1.listCount(), static_cast<long>(paths.size())) << c.what;
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(f.List1.list(static_cast<long>(i)), player::DisplayLine(paths[i])) << c.what;
        // The visible list must end up with as many lines as the built list.
        EXPECT_EQ(f.List2.listCount(), f.List1.listCount()) << c.what;
        // Nothing left pending means both queued answers, Save's and Load's, were used.
        EXPECT_EQ(p.env.dialogs.pending(), 0u);
    }
}

// Lists as other players write them: header and title lines, blank lines,
// paths relative to the list's folder (also percent-escaped, as VLC writes
// them), file URIs, either line end.
TEST(PlaylistFiles, ListsOfOtherPlayersLoadAsTheyMeanThem) {
    struct Case {
        const char* what;
        std::string text;  // "@" stands for the home folder, "~" for its file URI
        Strings entries;   // "@" as above
    } cases[] = {
        {"an extended list with CR LF", "#EXTM3U\r\n#EXTINF:215,Band - Song\r\n@/music/a b.mp3\r\n\r\n",
         {"@/music/a b.mp3"}},
        {"an extended list with LF", "#EXTM3U\n#EXTINF:12,Artist0 - Title tr\n@/music/a b.mp3\n#EXTINF:-1,x\n",
         {"@/music/a b.mp3"}},
        {"paths relative to the list's folder", "../music/a b.mp3\nsub/c.mp3\r\n", {"@/lists/../music/a b.mp3", "@/lists/sub/c.mp3"}},
        {"file URIs, escaped and UTF-8", "~/music/a%20b.mp3\r\n~/music/caf%C3%A9.mp3\r\n",
         {"@/music/a b.mp3", "@/music/caf\xC3\xA9.mp3"}},
        {"a missing file keeps its entry", "@/music/gone.mp3\n", {"@/music/gone.mp3"}},
        {"a stream address is taken whole", "http://radio.example/live.mp3\n", {"http://radio.example/live.mp3"}},
        {"blank lines and a last line without its end", "\n  \r\n\t\n@/music/a b.mp3", {"@/music/a b.mp3"}},
        {"only comments", "#EXTM3U\r\n# a note\r\n", {}},
        {"names that are not UTF-8, escaped or not", "~/music/x%E9%FF.mp3\n../music/x\xE9\xFF.mp3\n",
         {"@/music/x\xE9\xFF.mp3", "@/lists/../music/x\xE9\xFF.mp3"}},
        {"file URIs of localhost, or not escaped", "file://localhost@/music/caf%C3%A9.mp3\n~/music/caf\xC3\xA9.mp3\n",
         {"@/music/caf\xC3\xA9.mp3", "@/music/caf\xC3\xA9.mp3"}},
        {"full paths, the original platform's and other hosts' are taken whole",
         "@/music/a b.mp3\r\nC:\\Music\\y.mp3\r\nfile://server/share/z.mp3\r\n",
         {"@/music/a b.mp3", "C:\\Music\\y.mp3", "file://server/share/z.mp3"}},
        {"a byte-order mark before the header", "\xEF\xBB\xBF#EXTM3U\n./sub/c.mp3\n", {"@/lists/./sub/c.mp3"}},
        {"file URIs whose names hold an escaped separator or NUL name no file",
         "~/lists/sub%2F..%2F..%2Fmusic%2Fa%20b.mp3\n~/music/a%20b.mp3%00.txt\n",
         {"~/lists/sub%2F..%2F..%2Fmusic%2Fa%20b.mp3", "~/music/a%20b.mp3%00.txt"}},
        {"relative lines escaped as VLC writes them",
         "Album%20A/01%20tone%201.mp3\n../music/caf%C3%A9.mp3\n100%25%20sure.mp3\n../music/x%E9%FF.mp3\n",
         {"@/lists/Album A/01 tone 1.mp3", "@/lists/../music/caf\xC3\xA9.mp3", "@/lists/100% sure.mp3",
          "@/lists/../music/x\xE9\xFF.mp3"}},
        {"a relative line that names a file as it stands keeps that meaning", "odd%20name.mp3\n",
         {"@/lists/odd%20name.mp3"}},
        {"an escaped separator or NUL, or a line that names nothing either way, is kept as written",
         "sub%2Fc.mp3\nAlbum%20A/01%20tone%201.mp3%00\ngone%20away.mp3\n",
         {"@/lists/sub%2Fc.mp3", "@/lists/Album%20A/01%20tone%201.mp3%00", "@/lists/gone%20away.mp3"}},
    };
    auto expand = [](std::string s, const std::string& home) {
        for (std::size_t at; (at = s.find('~')) != std::string::npos;) s.replace(at, 1, "file://" + home);
        for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, home);
        return s;
    };
    // Each case runs twice: once through the Load item, and once with the list given as the
    // program's argument, so both ways must read a line alike.
    for (const Case& c : cases) {
        for (bool fromCommandLine : {false, true}) {
            Player p;
            const std::string home = p.home.path();
            // These are the music files the `@/music/...` entries name; `x\xE9\xFF.mp3` has a name
            // that is not UTF-8 on purpose.
            p.track("a b.mp3", 1024);
            p.track("caf\xC3\xA9.mp3", 1024);
            p.track("x\xE9\xFF.mp3", 1);
            // These files sit under the list's own folder, so relative lines have real files to
            // resolve to.
            std::filesystem::create_directories(home + "/lists/sub");
            testsupport::writeFile(home + "/lists/sub/c.mp3", "x");
            std::filesystem::create_directories(home + "/lists/Album A");
            testsupport::writeFile(home + "/lists/Album A/01 tone 1.mp3", "x");
            testsupport::writeFile(home + "/lists/100% sure.mp3", "x");
            // Both readings of one line name a file: the line as it stands wins.
            testsupport::writeFile(home + "/lists/odd%20name.mp3", "x");
            // `odd%20name.mp3` and `odd name.mp3` both exist, so the line `odd%20name.mp3` reads
            // as a file either way; the expected entry shows the unescaped reading is not taken.
            testsupport::writeFile(home + "/lists/odd name.mp3", "x");
            const std::string file = home + "/lists/theirs.m3u";
            testsupport::writeFile(file, expand(c.text, home));
            Strings want;
            for (const auto& e : c.entries) want.push_back(expand(e, home));
            const std::string how = std::string(c.what) + (fromCommandLine ? ", command line" : ", Load");
            // The argument must be set before `start`, since the window reads it while it starts.
            if (fromCommandLine) runtime::App::setForTest(p.app.path(), {file});
            auto& f = p.start();
            // Load can only be chosen once the window exists, so it comes after `start`.
            if (!fromCommandLine) load(p, file);
            EXPECT_EQ(Player::items(f.lstFiles), want) << how;
            EXPECT_EQ(f.Timer3.enabled(), !want.empty()) << how;
            p.runBuilder();
            ASSERT_EQ(f.List1.listCount(), static_cast<long>(want.size())) << how;
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(f.List1.list(static_cast<long>(i)), player::DisplayLine(want[i])) << how;
            // Saved again, the list holds one full path per line.
            save(p, home + "/ours.m3u");
            // Whatever form the line had, the list is saved back with the resolved entry as
            // written, one per line.
            EXPECT_EQ(testsupport::readFile(home + "/ours.m3u"), Player::lines(want)) << how;
        }
    }
}

// A line holding a NUL byte names no file, though the part before the NUL
// names one (a file, a folder): whichever way it comes in, it is listed as the
// missing file it is, keeps its bytes, and a double click on it plays nothing.
TEST(PlaylistFiles, ALineHoldingANulIsAMissingFileWhereverItComesFrom) {
    // The four ways an entry can reach the playlist; each must treat a NUL the same.
    enum class Way { Load, CommandLine, SavedPlaylist, Drop };
    const std::pair<Way, const char*> ways[] = {
        {Way::Load, "Load"}, {Way::CommandLine, "a list on the command line"},
        {Way::SavedPlaylist, "the playlist saved at exit"}, {Way::Drop, "a drop"}};
    for (const auto& [way, what] : ways) {
        Player p;
        const std::string nul(1, '\0');
        // The part before the NUL names an existing 3-byte track in the first path and the music
        // folder in the second; the bytes after the NUL (`junk`, another NUL) must survive
        // unchanged.
        const Strings paths = {p.track("a.mp3", 3) + nul + "junk", p.home.file("music") + nul + nul};
        const std::string list = p.home.file("nul.m3u");
        testsupport::writeFile(list, Player::lines(paths));
        if (way == Way::CommandLine) runtime::App::setForTest(p.app.path(), {list});
        // `Path.m3u` in the app folder is written before `start`, so it is the list the window
        // finds as its saved playlist.
        if (way == Way::SavedPlaylist) testsupport::writeFile(p.app.file("Path.m3u"), Player::lines(paths));
        auto& f = p.start();
        if (way == Way::Load) load(p, list);
        // A drop hands the paths straight to the window, without going through any list file.
        if (way == Way::Drop) f.dropFiles(paths);
        p.runBuilder();
        EXPECT_EQ(Player::items(f.lstFiles), paths) << what;
        ASSERT_EQ(f.List2.listCount(), 2) << what;
        for (long i = 0; i < 2; ++i) {
            const std::string line = f.List2.list(i);
            // A line ending in ` - ` carries no size, which is how a missing file is shown.
            EXPECT_TRUE(line.ends_with(" - ")) << what << ": no size for " << line;
            f.List2.doubleClickItem(i);
            // A double click hands the control the entry's full bytes, NUL included, and the entry
            // does not start playing.
            EXPECT_EQ(p.media->fileName(), f.lstFiles.text()) << what;
            EXPECT_NE(p.media->playState(), media::Playing) << what << ": " << line;
        }
    }
}

// An empty list file clears all three lists and leaves the builder timer off, since there is
// nothing to build.
TEST(PlaylistFiles, AnEmptyFileEmptiesTheListsAndStartsNoBuilder) {
    Player p;
    auto& f = p.start();
    p.fill({p.track("a.mp3", 10)});
    const std::string file = p.home.file("empty.m3u");
    testsupport::writeFile(file, "");
    load(p, file);
    EXPECT_EQ(f.lstFiles.listCount(), 0);
    EXPECT_EQ(f.List1.listCount(), 0);
    EXPECT_EQ(f.List2.listCount(), 0);
    EXPECT_FALSE(f.Timer3.enabled());
}

// A default `FileDialogResult` is not accepted, so both Save and Load are cancelled; exactly two
// records are shown, the two dialogs, and no message follows.
TEST(PlaylistFiles, CancelChangesNothing) {
    Player p;
    auto& f = p.start();
    const std::string a = p.track("a.mp3", 10);
    p.fill({a});
    p.env.dialogs.answerFileDialog({});
    f.mnusaveplaylist.choose();
    p.env.dialogs.answerFileDialog({});
    f.mnuplaylistload.choose();
    EXPECT_EQ(Player::items(f.lstFiles), Strings{a});
    EXPECT_EQ(f.List2.listCount(), 1);
    EXPECT_FALSE(f.Timer3.enabled());
    EXPECT_EQ(p.env.dialogs.shown().size(), 2u);  // the two dialogs and no message
}

// Both cases show a message and keep the playlist, its built line and its visible line, with no
// builder started.
TEST(PlaylistFiles, AFileThatCannotBeReadKeepsThePlaylist) {
    Player p;
    auto& f = p.start();
    const std::string a = p.track("a.mp3", 10);
    p.fill({a});
    const std::string present = p.home.file("present.m3u");
    testsupport::writeFile(present, "/m/x.mp3\r\n");
    struct Case {
        const char* what;
        std::string path;
        bool holdNumberOne;
        std::string description;
    } cases[] = {
        {"missing", p.home.file("none.m3u"), false, "File not found"},
        {"file number 1 held elsewhere", present, true, "File already open"},
    };
    for (const Case& c : cases) {
        // Holding file number 1 open makes Load's own open fail with "File already open", even
        // though the chosen file exists.
        if (c.holdNumberOne) runtime::Files().Open(p.home.file("held.txt"), runtime::OpenMode::Output, 1);
        // Clearing the record makes `shown()[1]` the message that follows this case's dialog.
        p.env.dialogs.reset();
        p.env.dialogs.answerFileDialog(chosen(c.path));
        p.env.dialogs.answerMessageBox(forms::vbOK);
        f.mnuplaylistload.choose();
        // File number 1 is closed after each case so the next case starts without it held.
        runtime::Files().Close(1);
        EXPECT_EQ(Player::items(f.lstFiles), Strings{a}) << c.what;
        EXPECT_EQ(f.List1.listCount(), 1) << c.what;
        EXPECT_EQ(f.List2.listCount(), 1) << c.what;
        EXPECT_FALSE(f.Timer3.enabled()) << c.what;
        ASSERT_EQ(p.env.dialogs.shown().size(), 2u) << c.what;
        const auto& box = p.env.dialogs.shown()[1].message;
        // The error's own description follows (it may name the path and the system's reason).
        EXPECT_EQ(box.prompt.rfind("Could not load file '" + c.path + "'\r\n\r\n" + c.description, 0), 0u)
            << box.prompt;
        EXPECT_EQ(box.buttons, forms::vbInformation | forms::vbOKOnly) << c.what;
        EXPECT_EQ(box.title, runtime::App::Title()) << c.what;
    }
}

TEST(PlaylistFiles, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
    Player p;
    auto& f = p.start();
    p.fill({p.track("a.mp3", 10), p.track("b.mp3", 10)});
    const std::string file = p.home.file("kept.m3u");
    testsupport::writeFile(file, "/old/one.mp3\r\n/old/two.mp3\r\n");
    // The next replace step fails with "no space", so the old file must still hold its two lines.
    runtime::detail::FailNextReplace(ENOSPC);
    p.env.dialogs.answerFileDialog(chosen(file));
    p.env.dialogs.answerMessageBox(forms::vbOK);
    f.mnusaveplaylist.choose();
    EXPECT_EQ(testsupport::readFile(file), "/old/one.mp3\r\n/old/two.mp3\r\n");
    ASSERT_EQ(p.env.dialogs.shown().size(), 2u);
    const auto& box = p.env.dialogs.shown()[1].message;
    EXPECT_EQ(box.prompt.rfind("Could not save file '" + file + "'\r\n\r\n", 0), 0u) << box.prompt;
    // A prompt longer than the fixed prefix shows that a reason follows the blank line.
    EXPECT_GT(box.prompt.size(), ("Could not save file '" + file + "'\r\n\r\n").size());  // with the reason
    EXPECT_EQ(box.buttons, forms::vbCritical);
    EXPECT_EQ(box.title, runtime::App::Title());

    // A folder that does not exist: the message too, and nothing is made.
    const std::string nowhere = p.home.file("no/such/folder/list.m3u");
    // Reset so the folder case's dialog and message are `shown()[0]` and `shown()[1]` again.
    p.env.dialogs.reset();
    p.env.dialogs.answerFileDialog(chosen(nowhere));
    p.env.dialogs.answerMessageBox(forms::vbOK);
    f.mnusaveplaylist.choose();
    // Saving into a folder that does not exist creates neither the folder nor the file.
    EXPECT_FALSE(testsupport::exists(nowhere));
    ASSERT_EQ(p.env.dialogs.shown().size(), 2u);
    EXPECT_EQ(p.env.dialogs.shown()[1].message.prompt.rfind("Could not save file '" + nowhere + "'", 0), 0u);

    // An existing file is replaced without asking.
    p.env.dialogs.reset();
    // Only one dialog is recorded, with no confirmation, which matches the save dialog's
    // `overwritePrompt` being off.
    save(p, file);
    EXPECT_EQ(testsupport::readFile(file), Player::lines(Player::items(f.lstFiles)));
    EXPECT_EQ(p.env.dialogs.shown().size(), 1u);
}

// A file name left on the control must not show up in either dialog, since each opens with an
// empty name.
TEST(PlaylistFiles, TheDialogsAsTheUserSeesThem) {
    Player p;
    auto& f = p.start();
    f.CommonDialog1.setFileName("/left/over.m3u");
    p.env.dialogs.answerFileDialog({});
    f.mnusaveplaylist.choose();
    p.env.dialogs.answerFileDialog({});
    f.mnuplaylistload.choose();
    ASSERT_EQ(p.env.dialogs.shown().size(), 2u);

    const forms::FileDialogRequest& s = p.env.dialogs.shown()[0].file;
    EXPECT_TRUE(s.save);
    EXPECT_EQ(s.title, "Save Play list.");
    EXPECT_EQ(s.fileName, "");
    ASSERT_EQ(s.filters.size(), 1u);
    EXPECT_EQ(s.filters[0].description, "Korvane Media Player Play List *.m3u");
    EXPECT_EQ(s.filters[0].patterns, "*.m3u");
    EXPECT_EQ(s.defaultExt, ".m3u");
    EXPECT_FALSE(s.overwritePrompt);

    const forms::FileDialogRequest& l = p.env.dialogs.shown()[1].file;
    EXPECT_FALSE(l.save);
    EXPECT_EQ(l.title, "Load Play list.");
    EXPECT_EQ(l.fileName, "");
    ASSERT_EQ(l.filters.size(), 1u);
    // Lists other players save as ".m3u8" are offered too.
    EXPECT_EQ(l.filters[0].description, "Play List *.m3u;*.m3u8");
    EXPECT_EQ(l.filters[0].patterns, "*.m3u;*.m3u8");
    // Load lets a name that does not exist through, so the loader itself reports "File not found",
    // as the missing-file case above expects.
    EXPECT_FALSE(l.fileMustExist);
    EXPECT_FALSE(l.multiSelect);
    // The control keeps what the last command set: Load sets no extension of its own.
    EXPECT_EQ(l.defaultExt, ".m3u");
    // The control's limit for the text of chosen names is left at 16384.
    EXPECT_EQ(f.CommonDialog1.maxFileSize(), 16384);
}

}  // namespace
