// The desktop side of a file-type association: the desktop entry, the
// defaults in mimeapps.list (other lines kept byte for byte), and what the
// desktop's own tool answers.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "../runtime/fs_test_support.hpp"
#include "runtime/error.hpp"
#include "system/desktop_association.hpp"
#include "testsupport/support.hpp"

namespace {

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Each test gets its own temporary home, and XDG_DATA_HOME and XDG_CONFIG_HOME point into it, so
// the desktop entry and mimeapps.list land under it (the first test checks both paths).
class DesktopTest : public ::testing::Test {
protected:
    TempDir home;
    // The order of declaration matters: home is declared before data and config, so it is built
    // first and home.file is usable in their initializers.
    ScopedEnv data{"XDG_DATA_HOME", home.file("data")};
    ScopedEnv config{"XDG_CONFIG_HOME", home.file("config")};
    // The space in the folder is what makes the Exec line below quoted; the same path is reused
    // as-is in the Icon line, unquoted.
    const std::string program = "/opt/dove tune/dovetune";
    const std::string icon = "/opt/dove tune/skin/icon.png";
};

TEST_F(DesktopTest, TheEntryListsEveryTypeAndTheListNamesItTheDefault) {
    EXPECT_EQ(sys::DesktopEntryPath(), home.file("data/applications/dovetune.desktop"));
    EXPECT_EQ(sys::MimeAppsListPath(), home.file("config/mimeapps.list"));
    // The second round must leave both files with the same bytes as the first, so a type already
    // registered is never added twice.
    for (int round = 0; round < 2; ++round) {  // twice is as once
        sys::MakeDesktopDefault(program, icon, ".mp3");
        // Upper case in the extension is ignored: .WAV gives audio/x-wav and audio/wav, in that
        // order, as the MimeType line and both list sections show.
        sys::MakeDesktopDefault(program, icon, ".WAV");
        sys::MakeDesktopDefault(program, icon, ".txt");  // no types: nothing
    }
    // MimeType keeps the types in the order they were first registered, each once, across both
    // rounds.
    EXPECT_EQ(readFile(sys::DesktopEntryPath()),
              "[Desktop Entry]\nType=Application\nName=dovetune\nExec=\"/opt/dove tune/dovetune\" %f\n"
              "Icon=/opt/dove tune/skin/icon.png\nTerminal=false\nMimeType=audio/mpeg;audio/x-wav;audio/wav;\n");
    // Each type goes into both [Default Applications] and [Added Associations], and an empty list
    // gets the defaults section first.
    EXPECT_EQ(readFile(sys::MimeAppsListPath()),
              "[Default Applications]\naudio/mpeg=dovetune.desktop;\naudio/x-wav=dovetune.desktop;\n"
              "audio/wav=dovetune.desktop;\n\n[Added Associations]\naudio/mpeg=dovetune.desktop;\n"
              "audio/x-wav=dovetune.desktop;\naudio/wav=dovetune.desktop;\n");
    // This check and the two below run only where the tool exists; the test passes without them.
    if (testsupport::haveProgram("desktop-file-validate")) {
        auto r = testsupport::runCommand("desktop-file-validate '" + sys::DesktopEntryPath() + "' 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
    }
    if (testsupport::haveProgram("update-desktop-database")) {
        // mimeinfo.cache exists only when MakeDesktopDefault ran update-desktop-database; without
        // the tool, no cache is written.
        std::string cache = readFile(home.file("data/applications/mimeinfo.cache"));
        EXPECT_NE(cache.find("audio/mpeg=dovetune.desktop;"), std::string::npos) << cache;
    }
    // The skip comes after the file checks, so those still count on machines without xdg-mime.
    if (!testsupport::haveProgram("xdg-mime")) GTEST_SKIP() << "xdg-mime is not installed";
    for (const char* type : {"audio/mpeg", "audio/x-wav"}) {
        auto r = testsupport::runCommand(std::string("xdg-mime query default ") + type);
        EXPECT_EQ(r.output, "dovetune.desktop\n") << type;
    }
}

// WithDefaults rewrites the list text alone; the last step checks that MakeDesktopDefault writes
// the same result through the file.
TEST_F(DesktopTest, OtherProgramsLinesStayByteForByte) {
    struct Case {
        const char* what;
        std::string before, after;
    };
    // Case two keeps CRLF line ends and the comment line. It rewrites "audio/mpeg = vlc.desktop"
    // as our entry first with vlc kept after, adds missing trailing semicolons, and leaves other
    // types untouched. Case three appends the line at the end of the existing section, adds the
    // missing final line end, and appends a new section at the end of the file.
    const Case cases[] = {
        {"empty", "",
         "[Default Applications]\naudio/mpeg=dovetune.desktop;\n\n[Added Associations]\naudio/mpeg=dovetune.desktop;\n"},
        {"another default and association",
         "# mine\r\n[Added Associations]\r\naudio/mpeg=vlc.desktop;mpv.desktop\r\ntext/plain=gedit.desktop;\r\n\r\n"
         "[Default Applications]\r\naudio/mpeg = vlc.desktop\r\nimage/png=eog.desktop;\r\n",
         "# mine\r\n[Added Associations]\r\naudio/mpeg=dovetune.desktop;vlc.desktop;mpv.desktop;\r\n"
         "text/plain=gedit.desktop;\r\n\r\n"
         "[Default Applications]\r\naudio/mpeg=dovetune.desktop;vlc.desktop;\r\nimage/png=eog.desktop;\r\n"},
        {"a section without the type, no final line end",
         "[Default Applications]\nimage/png=eog.desktop;\n\n[Removed Associations]\naudio/wav=x.desktop;",
         "[Default Applications]\nimage/png=eog.desktop;\naudio/mpeg=dovetune.desktop;\n\n"
         "[Removed Associations]\naudio/wav=x.desktop;\n\n[Added Associations]\naudio/mpeg=dovetune.desktop;\n"},
        {"ours already first", "[Default Applications]\naudio/mpeg=dovetune.desktop;vlc.desktop;\n",
         "[Default Applications]\naudio/mpeg=dovetune.desktop;vlc.desktop;\n\n"
         "[Added Associations]\naudio/mpeg=dovetune.desktop;\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::WithDefaults(c.before, {"audio/mpeg"}), c.after) << c.what;
    // Through the file.
    std::filesystem::create_directories(home.file("config"));
    // cases[1] has CRLF ends. Since .mp3 maps to audio/mpeg only, the file must end up equal to
    // that case's WithDefaults output.
    testsupport::writeFile(sys::MimeAppsListPath(), cases[1].before);
    sys::MakeDesktopDefault(program, icon, ".mp3");
    EXPECT_EQ(readFile(sys::MimeAppsListPath()), cases[1].after);
}

// mimeapps.list or the entry there but unreadable (left by a tool run as
// root, say): neither file is replaced and the failure names the file.
TEST_F(DesktopTest, AFileThatCannotBeReadIsNeverReplaced) {
    const std::string theirs = "[Default Applications]\ntext/plain=editor.desktop\n";
    const std::string entry = "[Desktop Entry]\nType=Application\nName=dovetune\nMimeType=audio/x-wav;\n";
    // Both rounds leave both files readable and in place, so the second round starts from the same
    // two files.
    for (bool listUnreadable : {true, false}) {
        SCOPED_TRACE(listUnreadable ? "mimeapps.list" : "the desktop entry");
        std::filesystem::create_directories(home.file("config"));
        std::filesystem::create_directories(home.file("data/applications"));
        testsupport::writeFile(sys::MimeAppsListPath(), theirs);
        testsupport::writeFile(sys::DesktopEntryPath(), entry);
        const std::string unreadable = listUnreadable ? sys::MimeAppsListPath() : sys::DesktopEntryPath();
        std::optional<std::string> said;
        {
            // The guard lives only in this block, so both files are readable again for the byte
            // checks after it.
            testsupport::Unreadable guard(unreadable);
            said = testsupport::AsOrdinaryUser(home.path(), [&] {
                try {
                    sys::MakeDesktopDefault(program, icon, ".mp3");
                    // On success the lambda returns "made", which carries neither the path nor
                    // "could not be read", so the checks below fail.
                    return std::string("made");
                } catch (const runtime::Error& e) {
                    return e.description();
                }
            });
        }
        ASSERT_TRUE(said.has_value());
        // The message must name the exact unreadable path, not just say that reading failed.
        EXPECT_NE(said->find(unreadable), std::string::npos) << *said;
        EXPECT_NE(said->find("could not be read"), std::string::npos) << *said;
        // Both files are compared, whichever was the unreadable one: neither may be rewritten.
        EXPECT_EQ(readFile(sys::MimeAppsListPath()), theirs);
        EXPECT_EQ(readFile(sys::DesktopEntryPath()), entry);
    }
}

// A registration is one step: where mimeapps.list cannot be written (its
// folder read-only, or the list itself not replaceable), the desktop entry
// is not left behind; one of ours that was there stays byte for byte.
TEST_F(DesktopTest, WithoutTheDefaultsListNoDesktopEntryIsLeftBehind) {
    const std::string theirs = "[Default Applications]\ntext/plain=editor.desktop\n";
    for (bool folderReadOnly : {true, false}) {
        for (bool entryBefore : {false, true}) {
            SCOPED_TRACE(std::string(folderReadOnly ? "the list's folder is read-only" : "the list is immutable") +
                         (entryBefore ? ", an entry of ours before" : ", no entry before"));
            // Both trees are cleared on every pass, so whether an entry exists reflects only this
            // pass's setup.
            std::filesystem::remove_all(home.path() + "/data");
            std::filesystem::remove_all(home.path() + "/config");
            std::filesystem::create_directories(home.file("config"));
            testsupport::writeFile(sys::MimeAppsListPath(), theirs);
            std::string before;
            if (entryBefore) {
                // A real registration makes our entry, then the list is put back to theirs, so
                // only the entry's presence differs between passes.
                sys::MakeDesktopDefault(program, icon, ".mp3");
                testsupport::writeFile(sys::MimeAppsListPath(), theirs);
                before = readFile(sys::DesktopEntryPath());
            }
            // The folder listing taken before the failing call; comparing it afterwards also
            // catches a temporary file left behind.
            const auto applications = onlyEntries(home.file("data/applications"));
            {
                // Both guards are optional, so only one is set per pass, and each is released when
                // this block ends, before the files are read.
                std::optional<Unwritable> folder;
                std::optional<Immutable> list;
                bool active = false;
                if (folderReadOnly) {
                    active = folder.emplace(home.file("config")).active();
                } else {
                    active = list.emplace(sys::MimeAppsListPath()).on();
                }
                if (!active) GTEST_SKIP() << "cannot make the list unwritable here";
                try {
                    // .wav, not .mp3, so a registration that got through would have changed an
                    // existing entry's MimeType.
                    sys::MakeDesktopDefault(program, icon, ".wav");
                    ADD_FAILURE() << "the registration went through";
                } catch (const runtime::Error& e) {
                    // The error names the config folder. It must not report "could not be put
                    // back", so undoing the entry itself must have succeeded.
                    EXPECT_NE(e.description().find(home.file("config")), std::string::npos) << e.description();
                    EXPECT_EQ(e.description().find("could not be put back"), std::string::npos) << e.description();
                }
            }
            EXPECT_EQ(readFile(sys::MimeAppsListPath()), theirs);
            if (entryBefore)
                EXPECT_EQ(readFile(sys::DesktopEntryPath()), before);
            else
                EXPECT_FALSE(testsupport::exists(sys::DesktopEntryPath()));
            EXPECT_EQ(onlyEntries(home.file("data/applications")), applications);  // no temporary file either
            // The config folder holds only the list itself, with no temporary file beside it.
            EXPECT_EQ(onlyEntries(home.file("config")), std::vector<std::string>{"mimeapps.list"});
        }
    }
}

// Everything under a folder: each path below it with its kind, permissions
// and bytes (a link: where it points), one line each, in order.
std::string treeOf(const std::string& root) {
    namespace fs = std::filesystem;
    // The lines are sorted before joining, so the result does not depend on the order of the
    // directory walk.
    std::vector<std::string> lines;
    std::error_code ec;
    // An error while opening or walking stops the walk and returns what was gathered so far,
    // rather than throwing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Paths are made relative by cutting off root, so the same tree compares equal before and
        // after.
        const std::string path = it->path().string().substr(root.size());
        struct stat st;
        // lstat describes a link itself rather than its target, so a changed target file shows
        // only under its own path.
        if (lstat(it->path().c_str(), &st) != 0) continue;
        // Mode bits are printed in decimal without the file type. For example, a file made 0444
        // shows as 292, and a folder made 0555 shows as 365.
        std::string line = path + " " + std::to_string(st.st_mode & 07777) + " ";
        if (S_ISLNK(st.st_mode))
            line += "-> " + fs::read_symlink(it->path(), ec).string();
        else if (S_ISREG(st.st_mode))
            line += readFile(it->path().string());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// A file the user may not write (its owner made it read-only, or its folder)
// is left byte for byte, and nothing else is written either, no desktop
// entry included; the failure names the file and why. The same holds for
// root and for the ordinary user who owns the files. A read-only list that
// already names the program needs no writing and is no failure.
TEST_F(DesktopTest, AFileTheUserMayNotWriteIsLeftAsItWasAndNamed) {
    const std::string theirs = "[Default Applications]\ntext/plain=editor.desktop\n";
    struct Case {
        const char* what;
        // Makes the files under config/, data/ and dotfiles/ of the run.
        std::function<void(const std::string& run)> arrange;
        const char* named;  // below the run: the file the failure names ("" when it registers)
        const char* why;
    };
    // Writes the list under run/config, then sets its mode, which can make it read-only.
    auto list = [&](const std::string& run, const std::string& text, mode_t mode) {
        std::filesystem::create_directories(run + "/config");
        testsupport::writeFile(run + "/config/mimeapps.list", text);
        chmod((run + "/config/mimeapps.list").c_str(), mode);
    };
    const Case cases[] = {
        {"mimeapps.list made read-only by its owner", [&](const std::string& r) { list(r, theirs, 0444); },
         "config/mimeapps.list", "(it is read-only)"},
        {"mimeapps.list a link to a read-only file",
         [&](const std::string& r) {
             std::filesystem::create_directories(r + "/config");
             std::filesystem::create_directories(r + "/dotfiles");
             testsupport::writeFile(r + "/dotfiles/mimeapps.list", theirs);
             chmod((r + "/dotfiles/mimeapps.list").c_str(), 0444);
             // The link is relative to config/. The expected failure names its target,
             // dotfiles/mimeapps.list, not the link.
             std::filesystem::create_symlink("../dotfiles/mimeapps.list", r + "/config/mimeapps.list");
         },
         "dotfiles/mimeapps.list", "(it is read-only)"},
        {"the folder of mimeapps.list made read-only",
         [&](const std::string& r) {
             list(r, theirs, 0644);
             chmod((r + "/config").c_str(), 0555);
         },
         "config/mimeapps.list", "/config is read-only)"},
        {"the desktop entry made read-only",
         [&](const std::string& r) {
             list(r, theirs, 0644);
             // This registration runs with the run's XDG variables already set, so the entry is
             // made under this run before it is made read-only.
             sys::MakeDesktopDefault(program, icon, ".wav");
             chmod(sys::DesktopEntryPath().c_str(), 0444);
         },
         "data/applications/dovetune.desktop", "(it is read-only)"},
        {"a read-only list that names the program already",
         [&](const std::string& r) { list(r, sys::WithDefaults(theirs, {"audio/mpeg"}), 0444); }, "", ""},
    };
    // Each runner and case pair gets its own run folder, so nothing carries over between passes.
    int round = 0;
    for (Runner runner : {Runner::ThisProcess, Runner::OrdinaryUser}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", run by " + nameOf(runner));
            const std::string run = home.file("run" + std::to_string(round++));
            ScopedEnv runData("XDG_DATA_HOME", run + "/data");
            ScopedEnv runConfig("XDG_CONFIG_HOME", run + "/config");
            // Setup, both snapshots and the registration all run inside runAs, under the same
            // runner.
            std::optional<std::string> said = runAs(runner, home.path(), [&] {
                std::filesystem::create_directory(run);
                c.arrange(run);
                const std::string before = treeOf(run);
                std::string outcome = "made";
                try {
                    sys::MakeDesktopDefault(program, icon, ".mp3");
                } catch (const runtime::Error& e) {
                    outcome = e.description();
                }
                // The outcome and whether the tree changed travel back as one string, split as
                // "made|changed" or "<message>|kept".
                return outcome + "|" + (treeOf(run) == before ? "kept" : "changed");
            });
            openToOwner(home.path());
            ASSERT_TRUE(said.has_value());
            if (*c.named) {
                // The expected message begins "The file <run>/<named> could not be written (",
                // followed by the reason in c.why.
                EXPECT_NE(said->find("The file " + run + "/" + c.named + " could not be written ("), std::string::npos)
                    << *said;
                EXPECT_NE(said->find(c.why), std::string::npos) << *said;
                EXPECT_NE(said->find("|kept"), std::string::npos) << *said;
            } else {
                EXPECT_EQ(*said, "made|changed");
                EXPECT_EQ(readFile(run + "/config/mimeapps.list"), sys::WithDefaults(theirs, {"audio/mpeg"}));
                EXPECT_NE(readFile(run + "/data/applications/dovetune.desktop").find("MimeType=audio/mpeg;"),
                          std::string::npos);
            }
        }
    }
}

TEST_F(DesktopTest, TheExecLineQuotesWhatTheDesktopWouldSplit) {
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/dovetune", "/usr/bin/dovetune %f"},
        {"/a b/dovetune", "\"/a b/dovetune\" %f"},
        {"/a$b/\"q\"/dovetune", "\"/a\\\\$b/\\\\\"q\\\\\"/dovetune\" %f"},
        {"/100%/dovetune", "/100%%/dovetune %f"},
        {"/back\\slash/dovetune", "\"/back\\\\\\\\slash/dovetune\" %f"},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::DesktopExec(c.program), c.exec) << c.program;
    // The leading dot is required but case is not: ".Mid" maps to two types, and "mp3" without a
    // dot maps to none.
    EXPECT_EQ(sys::MimeTypesOfExtension(".Mid"), (std::vector<std::string>{"audio/midi", "audio/x-midi"}));
    EXPECT_EQ(sys::MimeTypesOfExtension(".rm"),
              (std::vector<std::string>{"application/vnd.rn-realmedia", "audio/x-pn-realaudio"}));
    EXPECT_EQ(sys::MimeTypesOfExtension(".m3u"), (std::vector<std::string>{"audio/x-mpegurl", "audio/mpegurl"}));
    EXPECT_EQ(sys::MimeTypesOfExtension(".wma"), std::vector<std::string>{"audio/x-ms-wma"});
    EXPECT_EQ(sys::MimeTypesOfExtension("mp3"), std::vector<std::string>{});
}

TEST_F(DesktopTest, WithoutTheDatabaseToolAndWithAnUnwritableFolder) {
    {
        TempDir emptyBin;
        // An empty folder as PATH means update-desktop-database cannot be found. PATH stays that
        // way only until this block ends.
        ScopedEnv path("PATH", emptyBin.path());
        sys::MakeDesktopDefault(program, icon, ".mp3");  // no update-desktop-database: no failure
        EXPECT_TRUE(testsupport::exists(sys::DesktopEntryPath()));
        EXPECT_FALSE(testsupport::exists(home.file("data/applications/mimeinfo.cache")));
    }
    std::string entry = readFile(sys::DesktopEntryPath());
    std::string list = readFile(sys::MimeAppsListPath());
    // With config unwritable, registering another type must throw and leave the list's bytes as
    // the first registration wrote them.
    Unwritable guard(home.file("config"));
    if (!guard.active()) GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_THROW(sys::MakeDesktopDefault(program, icon, ".wav"), runtime::Error);
    EXPECT_EQ(readFile(sys::MimeAppsListPath()), list);
}

}  // namespace
