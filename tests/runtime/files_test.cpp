/*
 * Exercises the runtime's file layer with Google Test: case-insensitive path resolution, the
 * numbered-file table (Open, Get/Put, Print, Line Input, Input, locks), whole-file replacement
 * through AtomicFile, file identities, the read-only refusal, and a lock shared between processes.
 * Most cases are table-driven: each row gives inputs and the expected error number. errorOf runs a
 * call and yields that number, with 0 when the call succeeds. FileTableTest cases share one
 * program-wide table that must be emptied after each case. The other suites build their own
 * temporary folders, and some fork a child or run work as another user through helpers from the
 * test support headers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "fs_test_support.hpp"
#include "runtime/error.hpp"
#include "runtime/files.hpp"
#include "testsupport/support.hpp"
#include "testsupport/errors.hpp"
#include "testsupport/path_swaps.hpp"

using testsupport::errorOf;
using runtime::Access;
using runtime::Error;
using runtime::Files;
using runtime::Lock;
using runtime::OpenMode;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Every test leaves the program-wide table empty.
class FileTableTest : public ::testing::Test {
protected:
    // CloseAll runs even when a case fails partway, so low numbers such as 1 and 2 are free again
    // at the start of the next case; FreeFileGivesTheLowestFreeNumber expects 1 on entry.
    void TearDown() override { runtime::CloseAll(); }
    // A fresh folder for each case; dir.file(name) gives the paths inside it that every case uses.
    TempDir dir;
};

}  // namespace

// Each component is matched against the entries that exist, ignoring case. For the pair
// Both.txt/both.txt, "Music/BOTH.TXT" matches both spellings, and Both.txt wins because 'B' (0x42)
// sorts before 'b' (0x62).
TEST_F(FileTableTest, ResolvesPathsWithoutRegardToCase) {
    std::filesystem::create_directories(dir.file("Music/Rock"));
    writeFile(dir.file("Music/Rock/New2.kmf"), "x");
    writeFile(dir.file("Music/Rock/song.MP3"), "y");
    writeFile(dir.file("Music/Rock/Ünïcode.mp3"), "z");
    writeFile(dir.file("Music/Both.txt"), "upper");
    // Two entries that differ only in case, so the exact-match rule and the byte-order tie-break
    // can both be seen.
    writeFile(dir.file("Music/both.txt"), "lower");
    struct Case {
        const char* given;
        const char* resolved;
    };
    // After the first component that does not exist, the rest keep their given spelling: in
    // "music/nowhere/x.mp3" only Music is resolved. "." and ".." are kept as written and are not
    // collapsed, while the names around them are still resolved.
    const Case cases[] = {
        {"Music/Rock/New2.kmf", "Music/Rock/New2.kmf"},    // exact
        {"Music/Rock/new2.kmf", "Music/Rock/New2.kmf"},    // last component
        {"music/ROCK/new2.KMF", "Music/Rock/New2.kmf"},    // every component
        {"MUSIC/rock/Song.mp3", "Music/Rock/song.MP3"},
        {"music/rock/üNÏCODE.MP3", "Music/Rock/Ünïcode.mp3"},  // beyond ASCII
        {"Music/both.txt", "Music/both.txt"},              // an exact match wins
        {"Music/BOTH.TXT", "Music/Both.txt"},              // else the first spelling in byte order
        {"music/rock/missing.mp3", "Music/Rock/missing.mp3"},  // folders resolved, new name kept
        {"music/nowhere/x.mp3", "Music/nowhere/x.mp3"},
        {"music/rock/", "Music/Rock/"},
        {"music/./rock/../rock/new2.kmf", "Music/./Rock/../Rock/New2.kmf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runtime::ResolvePath(dir.file(c.given)), dir.file(c.resolved)) << c.given;
    // An empty path comes back empty rather than turning into the current folder.
    EXPECT_EQ(runtime::ResolvePath(""), "");

    // Relative paths resolve from the current folder.
    ScopedCwd cwd(dir.path());
    // A relative path stays relative: the result gains no folder prefix even though the lookup
    // starts from the current folder.
    EXPECT_EQ(runtime::ResolvePath("music/rock/NEW2.kmf"), "Music/Rock/New2.kmf");
}

// Only the reading opens (Input, and Binary with Read) need an existing file. Every writing mode,
// Binary with Default access included, creates a missing file.
TEST_F(FileTableTest, OpenModesByExistence) {
    struct Case {
        OpenMode mode;
        Access access;
        bool exists;
        int error;     // 0 when the open succeeds
        bool created;  // the file exists afterwards
    };
    const Case cases[] = {
        {OpenMode::Input, Access::Default, true, 0, true},
        {OpenMode::Input, Access::Default, false, 53, false},
        {OpenMode::Output, Access::Default, true, 0, true},
        {OpenMode::Output, Access::Default, false, 0, true},
        {OpenMode::Append, Access::Default, false, 0, true},
        {OpenMode::Binary, Access::Read, true, 0, true},
        {OpenMode::Binary, Access::Read, false, 53, false},
        {OpenMode::Binary, Access::Write, false, 0, true},
        {OpenMode::Binary, Access::ReadWrite, false, 0, true},
        {OpenMode::Binary, Access::Default, false, 0, true},
    };
    // The counter gives each row its own file (f0, f1, ...), so a file created by one row never
    // counts as existing for a later row.
    int i = 0;
    for (const Case& c : cases) {
        std::string path = dir.file("f" + std::to_string(i++));
        if (c.exists) writeFile(path, "old");
        int number = runtime::FreeFile();
        EXPECT_EQ(errorOf([&] { Files().Open(path, c.mode, number, c.access); }), c.error) << path;
        EXPECT_EQ(testsupport::exists(path), c.created) << path;
        // A failed open leaves the number unused, so IsOpen must track exactly whether the open
        // succeeded.
        EXPECT_EQ(Files().IsOpen(number), c.error == 0) << path;
        // Close is called for failed rows too; OpenFailures shows that closing a number that is
        // not open does not throw.
        runtime::Close(number);
    }
    // Output empties an existing file; Append and Binary keep it.
    writeFile(dir.file("keep"), "old");
    // Binary with Default access opens an existing file without truncating it.
    Files().Open(dir.file("keep"), OpenMode::Binary, 1);
    runtime::Close(1);
    EXPECT_EQ(readFile(dir.file("keep")), "old");
    // Output on the same file truncates it to zero bytes.
    Files().Open(dir.file("keep"), OpenMode::Output, 1);
    runtime::Close(1);
    EXPECT_EQ(readFile(dir.file("keep")), "");
}

// Numbers 0 and 512 are refused with 52, the same as an empty path. A folder gives 75 whether it
// is opened for reading or writing. A missing parent folder gives 76 for Output but 53 for Input.
TEST_F(FileTableTest, OpenFailures) {
    writeFile(dir.file("a.txt"), "a");
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("a.txt"), OpenMode::Input, 0); }), 52);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("a.txt"), OpenMode::Input, 512); }), 52);
    EXPECT_EQ(errorOf([&] { Files().Open("", OpenMode::Input, 1); }), 52);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("folder"), OpenMode::Binary, 1, Access::Read); }), 75);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("folder"), OpenMode::Output, 1); }), 75);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("none/new.txt"), OpenMode::Output, 1); }), 76);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("none/new.txt"), OpenMode::Input, 1); }), 53);

    Files().Open(dir.file("a.txt"), OpenMode::Input, 1);
    // Reopening a number that is in use gives 55 and leaves the first open in place, as PathOf
    // shows.
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("a.txt"), OpenMode::Input, 1); }), 55);
    EXPECT_EQ(Files().PathOf(1), dir.file("a.txt"));
    // Operations on a number that is not open.
    EXPECT_EQ(errorOf([&] { Files().LineInput(2); }), 52);
    EXPECT_EQ(errorOf([&] { Files().LOF(2); }), 52);
    EXPECT_EQ(Files().PathOf(2), "");
    EXPECT_NO_THROW(runtime::Close(2));
    EXPECT_NO_THROW(runtime::Close(9999));
}

// A named pipe among the music files opens without waiting for a writer (or a
// reader) and fails on reading, as any file that cannot be read does.
TEST_F(FileTableTest, ANamedPipeNeverHangsAnOpen) {
    // The pipe carries a music extension, the way such a file could turn up among real files.
    const std::string pipe = dir.file("pipe.mp3");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // If this open waited for a writer, the whole case would hang here.
    Files().Open(pipe, OpenMode::Binary, 1, Access::Read);
    // A pipe has no size, so LOF reports 0.
    EXPECT_EQ(Files().LOF(1), 0);
    // Only a nonzero error is required; which number the failed read reports is left open.
    EXPECT_NE(errorOf([&] { Files().GetBytes(1, 1, 128); }), 0);
    Files().Open(pipe, OpenMode::Input, 2);
    EXPECT_NE(errorOf([&] { Files().LineInput(2); }), 0);
    // Closing both of our read opens leaves the pipe with no reader, which is the condition the
    // two write opens below depend on.
    runtime::CloseAll();
    // Writing with no reader at all fails at once.
    EXPECT_NE(errorOf([&] { Files().Open(pipe, OpenMode::Output, 1); }), 0);
    EXPECT_NE(errorOf([&] { Files().Open(pipe, OpenMode::Binary, 1, Access::Write); }), 0);
}

// Output to path.M3U writes into the existing Path.m3u. Print adds CR LF, so the old "x\r\n"
// becomes "y\r\n" and no second spelling appears.
TEST_F(FileTableTest, OpenResolvesCaseAndCreatesNothingBesideAnExistingSpelling) {
    writeFile(dir.file("Path.m3u"), "x\r\n");
    Files().Open(dir.file("path.M3U"), OpenMode::Output, 1);
    Files().Print(1, "y");
    runtime::Close(1);
    EXPECT_FALSE(testsupport::exists(dir.file("path.M3U")));
    EXPECT_EQ(readFile(dir.file("Path.m3u")), "y\r\n");
}

// With 1 and 3 open, the gap at 2 is returned before 4. Once 2 is taken the answer is 4, and
// closing 2 makes it 2 again.
TEST_F(FileTableTest, FreeFileGivesTheLowestFreeNumber) {
    writeFile(dir.file("a"), "");
    EXPECT_EQ(runtime::FreeFile(), 1);
    Files().Open(dir.file("a"), OpenMode::Input, 1);
    Files().Open(dir.file("a"), OpenMode::Input, 3);
    EXPECT_EQ(runtime::FreeFile(), 2);
    Files().Open(dir.file("a"), OpenMode::Input, 2);
    EXPECT_EQ(runtime::FreeFile(), 4);
    runtime::Close(2);
    EXPECT_EQ(runtime::FreeFile(), 2);
    runtime::CloseAll();
    EXPECT_FALSE(Files().IsOpen(1));
    EXPECT_FALSE(Files().IsOpen(3));
    EXPECT_EQ(runtime::FreeFile(), 1);
}

// A second open is refused with 70 when its access falls under what the first open's lock denies,
// or when its own lock denies an access the first open already has. For example, readShared
// followed by readDenyWrite succeeds because nothing is writing, while rwShared followed by
// rwDenyWrite fails.
TEST_F(FileTableTest, LocksHoldBetweenOurOwnOpens) {
    struct Open {
        OpenMode mode;
        Access access;
        Lock lock;
    };
    const Open readShared{OpenMode::Binary, Access::Read, Lock::Shared};
    const Open readDenyWrite{OpenMode::Binary, Access::Read, Lock::Write};
    const Open rwDenyWrite{OpenMode::Binary, Access::ReadWrite, Lock::Write};
    const Open rwShared{OpenMode::Binary, Access::Default, Lock::Shared};
    const Open writeShared{OpenMode::Binary, Access::Write, Lock::Shared};
    const Open inputDenyRead{OpenMode::Input, Access::Default, Lock::Read};
    const Open output{OpenMode::Output, Access::Default, Lock::Shared};
    const Open appendDenyAll{OpenMode::Append, Access::Default, Lock::ReadWrite};
    struct Case {
        const char* name;
        Open first, second;
        int error;
    };
    const Case cases[] = {
        {"two readers", readShared, readShared, 0},
        {"reader beside a read-write file", rwShared, readShared, 0},
        {"two writers without locks", rwShared, writeShared, 0},
        {"deny writers while we write", rwShared, rwDenyWrite, 70},
        {"deny writers while we only read", readShared, readDenyWrite, 0},
        {"write while writers are denied", rwDenyWrite, writeShared, 70},
        {"output while writers are denied", readDenyWrite, output, 70},
        {"read while writers are denied", rwDenyWrite, readShared, 0},
        {"read while readers are denied", inputDenyRead, readShared, 70},
        {"write while readers are denied", inputDenyRead, writeShared, 0},
        {"deny readers while we read", readShared, inputDenyRead, 70},
        {"anything beside deny-all", appendDenyAll, readShared, 70},
    };
    // Every row rewrites the file with "content", so the emptiness check after the row sees only
    // what that row did.
    for (const Case& c : cases) {
        std::string path = dir.file("locked.bin");
        writeFile(path, "content");
        Files().Open(path, c.first.mode, 1, c.first.access, c.first.lock);
        EXPECT_EQ(errorOf([&] { Files().Open(path, c.second.mode, 2, c.second.access, c.second.lock); }),
                  c.error)
            << c.name;
        EXPECT_EQ(Files().IsOpen(2), c.error == 0) << c.name;
        // CloseAll drops both opens, and the locks with them, before the next row runs on the same
        // path.
        runtime::CloseAll();
        // A refused Output open must not have emptied the file.
        EXPECT_FALSE(readFile(path).empty()) << c.name;
    }
    // Locks bind the file, not its spelling, and end with the close.
    writeFile(dir.file("Song.mp3"), "x");
    // The lock is taken through one spelling; SONG.MP3 resolves to the same file and is refused.
    // After Close(1) the same open succeeds.
    Files().Open(dir.file("Song.mp3"), OpenMode::Binary, 1, Access::ReadWrite, Lock::Write);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("SONG.MP3"), OpenMode::Binary, 2, Access::Write); }), 70);
    runtime::Close(1);
    EXPECT_EQ(errorOf([&] { Files().Open(dir.file("SONG.MP3"), OpenMode::Binary, 2, Access::Write); }), 0);
}

// Positions count from 1: reading 3 bytes at position 1 gives "012" and leaves Seek at 4, the next
// unread byte.
TEST_F(FileTableTest, BinaryGetAndPutAtOneBasedPositions) {
    std::string path = dir.file("data.bin");
    writeFile(path, "0123456789");
    Files().Open(path, OpenMode::Binary, 1);
    EXPECT_EQ(Files().LOF(1), 10);
    EXPECT_EQ(Files().GetBytes(1, 1, 3), "012");
    EXPECT_EQ(Files().Seek(1), 4);
    // CurrentPosition continues from 4, giving "34" and moving on to 6.
    EXPECT_EQ(Files().GetBytes(1, runtime::FileTable::CurrentPosition, 2), "34");  // the original's omitted position
    EXPECT_EQ(Files().GetByte(1, 10), '9');
    EXPECT_FALSE(Files().Eof(1));
    // Past the end: the bytes there are, and EOF.
    EXPECT_EQ(Files().GetBytes(1, 8, 5), "789");
    EXPECT_TRUE(Files().Eof(1));
    EXPECT_EQ(Files().GetBytes(1, 20, 4), "");
    // Past the end, GetByte gives 0 rather than failing.
    EXPECT_EQ(Files().GetByte(1, 20), 0);
    // Seeking back inside the file clears EOF.
    Files().Seek(1, 1);
    EXPECT_FALSE(Files().Eof(1));

    // "ab" overwrites bytes 3 and 4. The current position is then 5, so "c" overwrites byte 5.
    // PutByte at 12 on a 10-byte file fills byte 11 with zero, giving length 12, Seek 13 and the
    // bytes "01abc56789\0Z".
    Files().PutBytes(1, 3, "ab");
    Files().PutBytes(1, runtime::FileTable::CurrentPosition, "c");
    Files().PutByte(1, 12, 'Z');  // beyond the end: the gap is zeros
    EXPECT_EQ(Files().LOF(1), 12);
    EXPECT_EQ(Files().Seek(1), 13);
    // Any position below 1 gives 63, for reads, writes and Seek alike.
    EXPECT_EQ(errorOf([&] { Files().GetBytes(1, -1, 1); }), 63);
    // A position worked out from the length of a short file (L - 127 for the
    // last 128 bytes of a 127-byte file) is 0: an error, not the current position.
    EXPECT_EQ(errorOf([&] { Files().GetBytes(1, 0, 128); }), 63);
    EXPECT_EQ(errorOf([&] { Files().GetByte(1, 0); }), 63);
    EXPECT_EQ(errorOf([&] { Files().PutBytes(1, 0, "x"); }), 63);
    EXPECT_EQ(errorOf([&] { Files().PutBytes(1, -5, "x"); }), 63);
    EXPECT_EQ(errorOf([&] { Files().Seek(1, 0); }), 63);
    runtime::Close(1);
    EXPECT_EQ(readFile(path), std::string("01abc56789\0Z", 12));

    // Descriptor gives the open file for pread.
    Files().Open(path, OpenMode::Binary, 1, Access::Read);
    char buf[2];
    // Descriptor offsets count from 0: pread at offset 2 reads bytes 3 and 4 of the Get/Put
    // numbering, which now hold "ab".
    ASSERT_EQ(pread(Files().Descriptor(1), buf, 2, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "ab");
    // An open with Read access refuses Put with 75.
    EXPECT_EQ(errorOf([&] { Files().PutBytes(1, 1, "x"); }), 75);
    runtime::Close(1);

    // Get and Put belong to Binary files; Line Input and Print to text files.
    Files().Open(path, OpenMode::Input, 1);
    // The checks differ by kind. An Input file refuses Get and Print with 54. A Binary file opened
    // for writing refuses Get with 75 (its access) but Print with 54 (its mode).
    EXPECT_EQ(errorOf([&] { Files().GetBytes(1, 1, 1); }), 54);
    EXPECT_EQ(errorOf([&] { Files().Print(1, "x"); }), 54);
    Files().Open(dir.file("w.bin"), OpenMode::Binary, 2, Access::Write);
    EXPECT_EQ(errorOf([&] { Files().GetBytes(2, 1, 1); }), 75);
    EXPECT_EQ(errorOf([&] { Files().Print(2, "x"); }), 54);
}

// A count taken from a size field in the file may be anything: the read gives
// the bytes there are and takes no more memory than they need.
TEST_F(FileTableTest, GetOfMoreThanTheFileHoldsGivesWhatIsThere) {
    std::string path = dir.file("short.bin");
    writeFile(path, "hello");
    Files().Open(path, OpenMode::Binary, 1, Access::Read);
    // A count of 2^46 bytes is far beyond any buffer that could be allocated, so the read has to
    // be limited by the file's length: from position 2 of "hello" it gives "ello".
    const std::size_t huge = std::size_t(1) << 46;
    EXPECT_EQ(Files().GetBytes(1, 2, huge), "ello");
    EXPECT_TRUE(Files().Eof(1));
    EXPECT_EQ(Files().GetText(1, 1, huge), "hello");
    // A position past the end gives an empty string instead of an error.
    EXPECT_EQ(Files().GetBytes(1, 9, huge), "");
}

TEST_F(FileTableTest, TextThroughGetAndPutIsOneBytePerCharacter) {
    std::string path = dir.file("v1.bin");
    Files().Open(path, OpenMode::Binary, 1);
    // The 14 characters become 14 bytes. ’ becomes 0x92, € becomes 0x80 and é becomes 0xE9, while
    // ā, which has no one-byte form here, becomes '?'.
    Files().PutText(1, 1, "It\u2019s \u20AC5 caf\u00E9 \u0101");
    EXPECT_EQ(Files().LOF(1), 14);
    // Reading maps the bytes back to the same characters, but the '?' stays a '?', so ā does not
    // survive the round trip.
    EXPECT_EQ(Files().GetText(1, 1, 14), "It\u2019s \u20AC5 caf\u00E9 ?");
    runtime::Close(1);
    EXPECT_EQ(readFile(path), "It\x92s \x80" "5 caf\xE9 ?");
}

TEST_F(FileTableTest, PrintWritesUtf8WithCrLfAndAppendAddsAtTheEnd) {
    std::string path = dir.file("list.m3u");
    Files().Open(path, OpenMode::Output, 1);
    // é is written as the two UTF-8 bytes C3 A9, and each Print ends with CR LF.
    Files().Print(1, "/music/Caf\u00E9.mp3");
    // PrintNoNewline leaves the line open, so the next Print continues it as "ab".
    Files().PrintNoNewline(1, "a");
    Files().Print(1, "b");
    Files().Print(1, "");
    // After writing, the position sits at the end of the file, so Eof is true for an Output file.
    EXPECT_TRUE(Files().Eof(1));
    runtime::Close(1);
    EXPECT_EQ(readFile(path), "/music/Caf\xC3\xA9.mp3\r\nab\r\n\r\n");

    Files().Open(path, OpenMode::Append, 1);
    // The file holds 24 bytes (16 for the path, then CR LF, "ab" with CR LF, and a bare CR LF), so
    // Append starts at position 25.
    EXPECT_EQ(Files().Seek(1), 25);
    Files().Print(1, "more");
    runtime::Close(1);
    EXPECT_EQ(readFile(path), "/music/Caf\xC3\xA9.mp3\r\nab\r\n\r\nmore\r\n");
}

// CR LF, a lone LF and a lone CR each end one line, and a last line without a line end is still
// returned. Encoding is chosen line by line: "Caf\xE9" is not valid UTF-8, so it is read as
// Windows-1252, while the next line is read as UTF-8.
TEST_F(FileTableTest, LineInputAcceptsEveryLineEndAndBothEncodings) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"commas and blanks stay", " a, b \r\n", {" a, b "}},
        {"UTF-8", "Caf\xC3\xA9\r\n", {"Caf\u00E9"}},
        {"Windows-1252 line by line", "Caf\xE9\r\nCaf\xC3\xA9\r\nIt\x92s\r\n",
         {"Caf\u00E9", "Caf\u00E9", "It\u2019s"}},
        {"byte-order mark dropped", "\xEF\xBB\xBFx\r\n", {"x"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("lines.txt");
        writeFile(path, c.bytes);
        Files().Open(path, OpenMode::Input, 1);
        std::vector<std::string> got;
        while (!Files().Eof(1)) got.push_back(Files().LineInput(1));
        EXPECT_EQ(got, c.lines) << c.name;
        // Once Eof is true, a further LineInput fails with 62; for the empty file this happens
        // before any line is read.
        EXPECT_EQ(errorOf([&] { Files().LineInput(1); }), 62) << c.name;
        runtime::Close(1);
    }
}

TEST_F(FileTableTest, LineInputBytesKeepsEveryByteOfALine) {
    // Linux names are bytes: a line that is not UTF-8 comes back as it stands.
    std::string path = dir.file("paths.m3u");
    // Only the byte-order mark and the line ends are removed. "\n\r\n" counts as two line ends,
    // which is where the empty third line comes from. The last line ends in a truncated UTF-8
    // sequence and is still returned unchanged.
    writeFile(path, "\xEF\xBB\xBF/m/caf\xE9\xFF.mp3\r\n/m/Caf\xC3\xA9.mp3\n\r\n/m/It\x92s\r/m/\x80\xC3");
    Files().Open(path, OpenMode::Input, 1);
    std::vector<std::string> got;
    while (!Files().Eof(1)) got.push_back(Files().LineInputBytes(1));
    EXPECT_EQ(got, (std::vector<std::string>{"/m/caf\xE9\xFF.mp3", "/m/Caf\xC3\xA9.mp3", "", "/m/It\x92s",
                                             "/m/\x80\xC3"}));
    EXPECT_EQ(errorOf([&] { Files().LineInputBytes(1); }), 62);
}

TEST_F(FileTableTest, LineInputReadsLongLinesAcrossBuffers) {
    std::string path = dir.file("long.txt");
    std::string longLine(100000, 'x');
    // A CR LF split across the read buffer's edge still ends one line.
    std::string edge(16 * 1024 - 1, 'y');
    writeFile(path, longLine + "\r\n" + edge + "\r\nlast");
    Files().Open(path, OpenMode::Input, 1);
    EXPECT_EQ(Files().LineInput(1), longLine);
    // If the CR and the LF were handled as separate line ends, the lone LF would produce an extra
    // empty line before "last".
    EXPECT_EQ(Files().LineInput(1), edge);
    EXPECT_EQ(Files().LineInput(1), "last");
    // The unterminated last line is consumed to the end, so Eof follows at once.
    EXPECT_TRUE(Files().Eof(1));
}

TEST_F(FileTableTest, LineInputOnBinaryFileSetsEofAtTheEnd) {
    std::string path = dir.file("b.txt");
    writeFile(path, "one\r\ntwo\r\n");
    Files().Open(path, OpenMode::Binary, 1, Access::Read);
    EXPECT_EQ(Files().LineInput(1), "one");
    // Eof stays false after "one" because "two\r\n" is still unread. It turns true only once the
    // final CR LF has been consumed.
    EXPECT_FALSE(Files().Eof(1));
    EXPECT_EQ(Files().LineInput(1), "two");
    EXPECT_TRUE(Files().Eof(1));
}

TEST_F(FileTableTest, InputReadsCommaSeparatedFields) {
    std::string path = dir.file("fields.txt");
    // Fields split at commas and at line ends, with surrounding blanks trimmed. Quotes keep "c, d"
    // as a single field. After the closing quote of "g", the text up to the next comma is dropped.
    writeFile(path, "a, b ,\"c, d\",e\r\n  f\r\n\"g\" junk,h");
    Files().Open(path, OpenMode::Input, 1);
    std::vector<std::string> got;
    while (!Files().Eof(1)) got.push_back(Files().Input(1));
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c, d", "e", "f", "g", "h"}));
    EXPECT_EQ(errorOf([&] { Files().Input(1); }), 62);
}

TEST_F(FileTableTest, BinaryDefaultOpenFallsBackToReadingAReadOnlyFile) {
    std::string path = dir.file("ro.mp3");
    writeFile(path, "TAG");
    // Unwritable makes the file unwritable while the guard lives; when it cannot, the case is
    // skipped rather than failed.
    Unwritable guard(path);
    if (!guard.active()) GTEST_SKIP() << "cannot make a file unwritable here";
    // Binary with Default access falls back to read-only on this file: Get works and Put gives 75.
    Files().Open(path, OpenMode::Binary, 1);
    EXPECT_EQ(Files().GetBytes(1, 1, 3), "TAG");
    EXPECT_EQ(errorOf([&] { Files().PutBytes(1, 1, "x"); }), 75);
    // An explicit ReadWrite open of the same unwritable file gives 70, not 75.
    EXPECT_EQ(errorOf([&] { Files().Open(path, OpenMode::Binary, 2, Access::ReadWrite); }), 70);
    runtime::CloseAll();
}

TEST_F(FileTableTest, ReadWholeFileResolvesCase) {
    writeFile(dir.file("Whole.txt"), std::string("a\0b", 3));
    // The content is returned whole, the NUL byte included, after the case-insensitive lookup.
    EXPECT_EQ(runtime::ReadWholeFile(dir.file("whole.TXT")), std::string("a\0b", 3));
    EXPECT_EQ(errorOf([&] { runtime::ReadWholeFile(dir.file("none")); }), 53);
    EXPECT_EQ(errorOf([&] { runtime::ReadWholeFile(dir.path()); }), 75);
}

// ---------------------------------------------------------------------------
// Whole-file replacement

TEST(AtomicFile, ReplacesTheFileKeepingItsPermissionsAndAttributes) {
    TempDir dir;
    std::string path = dir.file("song.mp3");
    writeFile(path, "old");
    chmod(path.c_str(), 0640);
    // Some file systems refuse user attributes. The attribute is checked at the end only when
    // setting it worked.
    bool xattrs = setxattr(path.c_str(), "user.dovetune.test", "v", 1, 0) == 0;
    runtime::WriteFileAtomically(path, "new content");
    EXPECT_EQ(readFile(path), "new content");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (xattrs) {
        char value[8];
        // getxattr returns the value's length, 1 for "v", showing that the attribute moved to the
        // new file.
        EXPECT_EQ(getxattr(path.c_str(), "user.dovetune.test", value, sizeof value), 1);
    }
    EXPECT_EQ(onlyEntries(dir.path()), (std::vector<std::string>{"song.mp3"}));  // no temporary left
}

namespace {

// Whether the folder's file system makes unnamed temporary files.
bool makesUnnamedFiles(const std::string& folder) {
    // O_TMPFILE on the folder itself makes a file with no name. This fails where the file system
    // does not support it, which predicts the kind of temporary file AtomicFile will use.
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    // Only the permission bits are kept; 0 stands for a path that cannot be stat'ed.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Refuses unnamed temporary files for the lifetime of the object.
struct NamedTemporaryFiles {
    // The hook forces named temporary files. The destructor turns it off so later cases use
    // unnamed ones again.
    NamedTemporaryFiles() { runtime::detail::RefuseUnnamedTemporaryFiles(true); }
    ~NamedTemporaryFiles() { runtime::detail::RefuseUnnamedTemporaryFiles(false); }
};

}  // namespace

TEST(AtomicFile, TheTemporaryFileIsPrivateUntilTheCommitAndGoneWithoutIt) {
    // Unnamed where the file system allows it, else (and when a hook makes it
    // refuse) a hidden file of mode 0600; either way the old file's mode once
    // in place.
    for (bool refuse : {false, true}) {
        // The outer loop runs the same checks twice: once with the file system's choice and once
        // with named temporary files forced.
        SCOPED_TRACE(refuse ? "named" : "unnamed");
        // The optional is filled only in the refuse round and is destroyed at the end of that
        // round's body, so the hook covers exactly one round.
        std::optional<NamedTemporaryFiles> named;
        if (refuse) named.emplace();
        TempDir dir;
        std::string path = dir.file("a.bin");
        writeFile(path, "old");
        chmod(path.c_str(), 0644);
        // Unnamed temporary files are expected only when nothing refuses them and the folder
        // supports O_TMPFILE.
        const bool unnamed = !refuse && makesUnnamedFiles(dir.path());
        // Without commit, leaving the scope discards the temporary file. With commit, the file
        // replaces the old one.
        for (bool commit : {false, true}) {
            {
                runtime::AtomicFile f(path);
                f.write("partial");
                struct stat st;
                ASSERT_EQ(fstat(f.descriptor(), &st), 0);
                // While being written, the temporary file is 0600 whatever the old file's mode
                // (0644 here).
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                std::vector<std::string> entries = onlyEntries(dir.path());
                if (unnamed) {
                    EXPECT_EQ(entries, (std::vector<std::string>{"a.bin"}));  // reachable by no name
                } else {
                    ASSERT_EQ(entries.size(), 2u);
                    // A named temporary file is hidden: a dot, the target's name and ".tmp-",
                    // followed by a suffix that is not checked.
                    EXPECT_EQ(entries[0].rfind(".a.bin.tmp-", 0), 0u) << entries[0];
                    EXPECT_EQ(modeOf(dir.file(entries[0])), 0600u);
                }
                if (commit) f.commit();
            }
            EXPECT_EQ(readFile(path), commit ? "partial" : "old");
            // The committed file takes the old file's 0644 in place of the temporary 0600.
            EXPECT_EQ(modeOf(path), 0644u);
            EXPECT_EQ(onlyEntries(dir.path()), (std::vector<std::string>{"a.bin"}));
        }
        // A new file gets what the umask leaves of 0666, a mode set for it wins.
        mode_t oldMask = umask(027);
        runtime::WriteFileAtomically(dir.file("new.bin"), "x");
        umask(oldMask);
        EXPECT_EQ(modeOf(dir.file("new.bin")), 0640u);
        runtime::AtomicFile f(dir.file("set.bin"));
        // setMode overrides both the umask and any old file's mode.
        f.setMode(0604);
        f.commit();
        EXPECT_EQ(modeOf(dir.file("set.bin")), 0604u);
        // A failure before the rename leaves neither kind of temporary file.
        runtime::detail::FailNextReplace(ENOSPC);
        EXPECT_EQ(errorOf([&] { runtime::WriteFileAtomically(path, "new"); }), 61);
        EXPECT_EQ(readFile(path), "partial");
        // new.bin and set.bin were made earlier in this round; beside them, no temporary file of
        // either kind remains.
        EXPECT_EQ(onlyEntries(dir.path()), (std::vector<std::string>{"a.bin", "new.bin", "set.bin"}));
    }
}

TEST(AtomicFile, AFailureBeforeTheRenameLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    writeFile(path, "old");
    runtime::detail::FailNextReplace(ENOSPC);
    EXPECT_EQ(errorOf([&] { runtime::WriteFileAtomically(path, "new"); }), 61);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(onlyEntries(dir.path()), (std::vector<std::string>{"a.bin"}));
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    writeFile(dir.file("real/song.mp3"), "old");
    ASSERT_EQ(symlink("real/song.mp3", dir.file("link.mp3").c_str()), 0);
    runtime::AtomicFile f(dir.file("link.mp3"));
    // The link's target is resolved relative to the link's folder. The rename is made over the
    // target, so the link itself stays a link.
    EXPECT_EQ(f.targetPath(), dir.file("real/song.mp3"));
    f.write("new");
    f.commit();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.mp3")));
    EXPECT_EQ(readFile(dir.file("real/song.mp3")), "new");
    // The temporary file is made beside the target in real/, and none is left there after the
    // commit.
    EXPECT_EQ(onlyEntries(dir.file("real")), (std::vector<std::string>{"song.mp3"}));
}

TEST(FileIdentity, APathNamesTheFileItsOpenOpensAndANewOneAfterAReplace) {
    TempDir dir;
    writeFile(dir.file("Song.mp3"), "old");
    ASSERT_EQ(symlink("Song.mp3", dir.file("link.mp3").c_str()), 0);
    const std::optional<runtime::FileIdentity> song = runtime::IdentityOf(dir.file("Song.mp3"));
    ASSERT_TRUE(song);
    // IdentityOf resolves case the way Open does and follows links. A missing file gives an empty
    // optional.
    EXPECT_EQ(runtime::IdentityOf(dir.file("song.MP3")), song);  // resolved as Open resolves it
    EXPECT_EQ(runtime::IdentityOf(dir.file("link.mp3")), song);  // the link's file
    EXPECT_FALSE(runtime::IdentityOf(dir.file("missing.mp3")));
    const int n = Files().FreeFile();
    Files().Open(dir.file("link.mp3"), OpenMode::Binary, n, Access::Read);
    EXPECT_EQ(Files().Identity(n), *song);
    // The number is closed before the replacement so no open of ours remains on the old file.
    Files().Close(n);

    runtime::AtomicFile f(dir.file("link.mp3"));
    f.write("new");
    f.commit();
    // The committed file is a new file, so its identity differs from the one read before. The path
    // now reports the new identity.
    EXPECT_NE(f.committedIdentity(), *song);
    EXPECT_EQ(runtime::IdentityOf(dir.file("Song.mp3")), f.committedIdentity());
}

// A replacement meant for the file that was read is not renamed over
// another file that took its path in the meantime, nor put where it has gone.
TEST(AtomicFile, ReplaceOnlyLeavesAnotherFileAtThePathAlone) {
    // Each swap changes what the path holds between the read and the commit. With replaceOnly
    // bound to the identity that was read, the commit gives 75 when another file now sits at the
    // path and 53 when nothing does.
    for (const testsupport::PathSwap& swap : testsupport::kPathSwaps) {
        SCOPED_TRACE(swap.name);
        TempDir dir;
        const std::string path = dir.file("t.mp3"), other = dir.file("other.mp3");
        writeFile(path, "read");
        writeFile(other, "other");
        runtime::AtomicFile f(path);
        f.replaceOnly(*runtime::IdentityOf(path));
        f.write("made from what was read");
        swap.apply(path, other);
        EXPECT_EQ(errorOf([&] { f.commit(); }), swap.leavesAFile ? 75 : 53);
        // movedTo gives where the swap put the file that was read, and it must still hold "read".
        EXPECT_EQ(readFile(testsupport::movedTo(path)), "read");
        EXPECT_EQ(readFile(other), "other");
        EXPECT_EQ(testsupport::bytesAt(path), swap.leavesAFile ? std::optional<std::string>("other") : std::nullopt);
        std::vector<std::string> left = onlyEntries(dir.path());
        // Removing every ".tmp-" entry and comparing counts fails the check if any temporary file
        // of the named kind was left behind.
        std::erase_if(left, [](const std::string& name) { return name.find(".tmp-") != std::string::npos; });
        EXPECT_EQ(left.size(), onlyEntries(dir.path()).size()) << "a temporary file was left behind";
    }
    // The file itself is replaced as ever.
    TempDir dir;
    writeFile(dir.file("t.mp3"), "read");
    runtime::AtomicFile f(dir.file("t.mp3"));
    // When the file at the path is still the one that was read, replaceOnly does not stand in the
    // way of the commit.
    f.replaceOnly(*runtime::IdentityOf(dir.file("t.mp3")));
    f.write("new");
    f.commit();
    EXPECT_EQ(readFile(dir.file("t.mp3")), "new");
}

TEST(AtomicFile, CreatesAMissingFileAndResolvesCase) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("Store"));
    // A missing file is created under the given final name inside the resolved folder:
    // "store/new.txt" lands in Store.
    runtime::WriteFileAtomically(dir.file("store/new.txt"), "x");
    EXPECT_EQ(readFile(dir.file("Store/new.txt")), "x");
    writeFile(dir.file("Store/Old.txt"), "old");
    // An existing file is replaced under its own spelling, so no second spelling is created.
    runtime::WriteFileAtomically(dir.file("STORE/old.TXT"), "y");
    EXPECT_EQ(readFile(dir.file("Store/Old.txt")), "y");
    EXPECT_EQ(onlyEntries(dir.file("Store")), (std::vector<std::string>{"Old.txt", "new.txt"}));
    // A missing folder gives 76, and a path that is a folder gives 75.
    EXPECT_EQ(errorOf([&] { runtime::WriteFileAtomically(dir.file("missing/x"), "x"); }), 76);
    EXPECT_EQ(errorOf([&] { runtime::WriteFileAtomically(dir.file("Store"), "x"); }), 75);
}

TEST(AtomicFile, AFolderThatCannotBeWrittenIsError75) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    writeFile(path, "old");
    Unwritable guard(dir.path());
    if (!guard.active()) GTEST_SKIP() << "cannot make a folder unwritable here";
    // The refusal comes from the constructor, before anything is written, because the temporary
    // file cannot be made in the folder.
    EXPECT_EQ(errorOf([&] { runtime::AtomicFile f(path); }), 75);
    EXPECT_EQ(errorOf([&] { runtime::WriteFileAtomically(path, "new"); }), 75);
    EXPECT_EQ(readFile(path), "old");
}

namespace {

// A file of `mode` holding "old"; a link to `target`; a folder of `mode`.
void makeFile(const std::string& path, mode_t mode) {
    writeFile(path, "old");
    // chmod after writing sets exactly the mode given, whatever the umask left at creation.
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path);
}
void makeLink(const std::string& target, const std::string& path) {
    if (symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("symlink " + path);
}
void makeFolder(const std::string& path, mode_t mode) {
    // mkdir's mode is reduced by the umask, so chmod then sets exactly the mode wanted.
    if (mkdir(path.c_str(), 0755) != 0 || chmod(path.c_str(), mode) != 0) throw std::runtime_error("mkdir " + path);
}

}  // namespace

// A file that may not be replaced is refused before anything is written,
// the same for root and for the user who owns it: a file or folder marked
// read-only (its owner's write permission off), reached directly or through
// a link. A missing file, a writable one and a link to nowhere are not.
TEST(RefuseReadOnly, AReadOnlyFileOrFolderIsRefusedForRootAndItsOwnerAlike) {
    struct Case {
        const char* what;
        // arrange runs inside runAs, so the files it makes belong to whichever user runs the case.
        void (*arrange)(const std::string& run);  // makes the files under run
        const char* path;                         // what is checked, below run
        int number;                               // 0: not refused
        const char* named;                        // below run: the file the refusal names
        const char* why;
    };
    // A link is judged by its target, and the refusal names the target (t, sub/t). The owner's
    // write bit decides alone: 0466 is refused even though others may write. A read-only folder
    // gives 75 and names the folder in its reason.
    const Case cases[] = {
        {"a writable file", [](const std::string& r) { makeFile(r + "/f", 0644); }, "f", 0, "", ""},
        {"a missing file", [](const std::string&) {}, "f", 0, "", ""},
        {"a missing file in a missing folder", [](const std::string&) {}, "no/f", 0, "", ""},
        {"a link to nowhere", [](const std::string& r) { makeLink("gone", r + "/f"); }, "f", 0, "", ""},
        {"a file its owner made read-only", [](const std::string& r) { makeFile(r + "/f", 0444); }, "f", 70, "f",
         "(it is read-only)"},
        {"read-only for its owner, writable for the others", [](const std::string& r) { makeFile(r + "/f", 0466); },
         "f", 70, "f", "(it is read-only)"},
        {"a link to a read-only file",
         [](const std::string& r) {
             makeFile(r + "/t", 0444);
             makeLink("t", r + "/f");
         },
         "f", 70, "t", "(it is read-only)"},
        {"a file in a read-only folder",
         [](const std::string& r) {
             makeFolder(r + "/sub", 0755);
             makeFile(r + "/sub/f", 0644);
             // The folder is made read-only only after the file is created inside it, since
             // creating the file needs write permission on the folder.
             chmod((r + "/sub").c_str(), 0555);
         },
         "sub/f", 75, "sub/f", "/sub is read-only)"},
        {"a missing file in a read-only folder", [](const std::string& r) { makeFolder(r + "/sub", 0555); }, "sub/f",
         75, "sub/f", "/sub is read-only)"},
        {"a missing folder in a read-only folder", [](const std::string& r) { makeFolder(r + "/sub", 0555); },
         "sub/new/f", 75, "sub/new/f", "/sub is read-only)"},
        {"a link into a read-only folder",
         [](const std::string& r) {
             makeFolder(r + "/sub", 0755);
             makeFile(r + "/sub/t", 0644);
             chmod((r + "/sub").c_str(), 0555);
             makeLink("sub/t", r + "/f");
         },
         "f", 75, "sub/t", "/sub is read-only)"},
    };
    // One folder serves both runners; round gives every case of every runner its own subfolder
    // (run0, run1, ...).
    TempDir dir;
    int round = 0;
    for (Runner runner : {Runner::ThisProcess, Runner::OrdinaryUser}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", run by " + nameOf(runner));
            const std::string run = dir.file("run" + std::to_string(round++));
            // The run reports "0" or "number|description". An empty result means the run gave no
            // answer, which the ASSERT below treats as a failure.
            std::optional<std::string> said = runAs(runner, dir.path(), [&] {
                makeFolder(run, 0755);
                c.arrange(run);
                try {
                    runtime::RefuseReadOnly(run + "/" + c.path);
                    return std::string("0");
                } catch (const Error& e) {
                    return std::to_string(e.number()) + "|" + e.description();
                }
            });
            openToOwner(dir.path());
            ASSERT_TRUE(said.has_value());
            // For "0", find gives npos and substr keeps the whole string, so the comparison still
            // works.
            EXPECT_EQ(said->substr(0, said->find('|')), std::to_string(c.number)) << *said;
            if (c.number == 0) continue;
            // The description must contain the full path that was refused, followed by " could not
            // be written (".
            EXPECT_NE(said->find("|" + run + "/" + c.named + " could not be written ("), std::string::npos) << *said;
            EXPECT_NE(said->find(c.why), std::string::npos) << *said;
        }
    }
}

// The lock binds processes: readers share it, a writer has it alone, and a
// taker that meets a holder waits no longer than its patience. Where the lock
// file cannot be made, nobody can take the lock and nobody waits.
TEST(FileLock, ProcessesShareItOrWaitAtMostTheirPatience) {
    using Kind = runtime::FileLock::Kind;
    using State = runtime::FileLock::State;
    struct Case {
        const char* what;
        Kind holder;
        Kind taker;
        State state;
    } cases[] = {
        {"readers share it", Kind::Shared, Kind::Shared, State::Held},
        {"a writer waits for a reader", Kind::Shared, Kind::Exclusive, State::Busy},
        {"a reader waits for a writer", Kind::Exclusive, Kind::Shared, State::Busy},
        {"a writer waits for a writer", Kind::Exclusive, Kind::Exclusive, State::Busy},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string lockFile = dir.file("Pair.lock");
        int held[2];
        // The pipe keeps the parent from trying until the child actually holds the lock.
        ASSERT_EQ(pipe(held), 0);
        // Flushing before fork stops buffered output from being written twice, once by each
        // process.
        std::fflush(nullptr);
        pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(held[0]);
            // With a patience of 0, the child takes the lock or fails at once.
            runtime::FileLock lock(lockFile, c.holder, std::chrono::milliseconds(0));
            // If the child fails, it exits without writing. Its end of the pipe then closes, the
            // parent's read returns 0, and the ASSERT stops the case instead of waiting forever.
            if (!lock.held() || write(held[1], "x", 1) != 1) _exit(1);
            pause();  // until killed: a holder that never lets go
            _exit(0);
        }
        close(held[1]);
        char byte = 0;
        ASSERT_EQ(read(held[0], &byte, 1), 1) << c.what;
        close(held[0]);
        {
            // A 50 ms patience is enough to see Busy on a conflict without slowing the case.
            runtime::FileLock lock(lockFile, c.taker, std::chrono::milliseconds(50));
            EXPECT_EQ(lock.state(), c.state) << c.what;
        }
        kill(holder, SIGKILL);
        // Reaping the child ensures it has fully ended before the lock is taken again.
        ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
        // The holder's end lets the lock go.
        runtime::FileLock lock(lockFile, c.taker, std::chrono::milliseconds(0));
        EXPECT_TRUE(lock.held()) << c.what;
    }

    TempDir dir;
    {
        Unwritable guard(dir.path());
        if (!guard.active()) GTEST_SKIP() << "cannot make a folder unwritable here";
        // With an hour's patience, NoLockFile has to come back without waiting at all, or the case
        // would hang for that hour.
        runtime::FileLock lock(dir.file("Pair.lock"), Kind::Exclusive, std::chrono::hours(1));
        EXPECT_EQ(lock.state(), State::NoLockFile);
    }
    // An existing lock file is taken in a folder that cannot be written.
    { runtime::FileLock made(dir.file("Pair.lock"), Kind::Exclusive, std::chrono::milliseconds(0)); }
    // The earlier block has already skipped the case if the folder could not be made unwritable.
    Unwritable guard(dir.path());
    // The lock file made above already exists, so taking it needs no write to the folder.
    runtime::FileLock lock(dir.file("Pair.lock"), Kind::Shared, std::chrono::milliseconds(0));
    EXPECT_TRUE(lock.held());
}
