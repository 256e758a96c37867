// cMP3ID3v1: reading the ID3v1.1 tag into fields and writing it back.

#include <gtest/gtest.h>

#include "id3v1_mpeg_fixtures.hpp"
#include "metadata/cmp3id3v1.hpp"
#include "runtime/app.hpp"
#include "runtime/error.hpp"
#include "runtime/files.hpp"
#include "testsupport/path_swaps.hpp"

namespace {

using metadata::cMP3ID3v1;
using testsupport::readFile;
using testsupport::writeFile;

// Returns the file's last 128 bytes, where an ID3v1 block sits. The file must hold at least 128
// bytes: for a shorter one, size() - 128 wraps around to a huge offset and substr throws
// std::out_of_range.
std::string lastBlock(const std::string& path) {
    std::string all = readFile(path);
    return all.substr(all.size() - 128);
}

// The tag is read inside setMP3File, with no separate read call, so the object comes back already
// filled from the file, or reset when the file has no tag.
cMP3ID3v1 load(const std::string& path) {
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    return tag;
}

// A new object has genre 0, while loading a file without a tag sets genre 255 (see
// NoTagReadsAsResetState), so a default object and a reset one differ in that field.
TEST(cMP3ID3v1, StartsEmpty) {
    cMP3ID3v1 tag;
    EXPECT_EQ(tag.MP3File(), "");
    EXPECT_FALSE(tag.HasID3v1Tag());
    EXPECT_EQ(tag.Title(), "");
    EXPECT_EQ(tag.Genre(), 0);
    EXPECT_EQ(tag.Track(), 0);
}

TEST(cMP3ID3v1, ReadsAnId3v11Tag) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    // 1000 filler bytes come first, then the block. The title has blanks on both sides, and
    // reading trims them. The comment is fitted to 28 bytes, then a zero byte and 5, which reading
    // takes as the track. The genre is 17.
    writeFile(path, std::string(1000, '\xAA') +
                        fixtures::id3v1Block("  Title  ", "Artist", "Album", "2001",
                                             fixtures::fit("Comment", 28) + std::string("\0\x05", 2), 17));
    cMP3ID3v1 tag = load(path);
    EXPECT_EQ(tag.MP3File(), path);
    EXPECT_TRUE(tag.HasID3v1Tag());
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Album(), "Album");
    EXPECT_EQ(tag.Year(), "2001");
    EXPECT_EQ(tag.Comment(), "Comment");
    EXPECT_EQ(tag.Track(), 5);
    EXPECT_EQ(tag.Genre(), 17);
}

// A field ends at its first NUL: what follows is what an older, longer text left behind.
TEST(cMP3ID3v1, FieldEndsAtItsFirstNul) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    // The title's 12 bytes are "New", a NUL and "ld title", and only "New" may come back. The
    // comment is "x", NUL, "y", and reads as "x".
    writeFile(path, std::string(200, '\0') +
                        fixtures::id3v1Block(std::string("New\0ld title", 12), "A", "B", "1",
                                             std::string("x\0y", 3)));
    cMP3ID3v1 tag = load(path);
    EXPECT_EQ(tag.Title(), "New");
    EXPECT_EQ(tag.Comment(), "x");
}

// The comment's last two bytes are a track number only in ID3v1.1 form: a zero
// byte and then a byte that is not zero.
TEST(cMP3ID3v1, Id3v10CommentKeepsAll30Bytes) {
    testsupport::TempDir dir;
    // comment30 is the raw 30-byte comment field as written; comment and track are what reading
    // must give back.
    struct Case {
        const char* what;
        std::string comment30;
        const char* comment;
        int track;
    } cases[] = {
        {"ID3v1.0, 30 letters", std::string(28, 'c') + "yz", "ccccccccccccccccccccccccccccyz", 0},
        {"ID3v1.0, ends in blanks", "Short" + std::string(25, ' '), "Short", 0},
        {"ID3v1.1", fixtures::fit("Short", 28) + std::string("\0\x0C", 2), "Short", 12},
        {"zero track byte", fixtures::fit("Short", 30), "Short", 0},
    };
    // Each case rewrites the same path, so every load sees only that case's block. Case one has no
    // NUL, so all 30 bytes are comment and the track is 0. In case two the trailing blanks are
    // trimmed. In case three byte 28 is zero and byte 29 is 12, so the track is 12. Case four,
    // named for its zero track byte, reads track 0.
    for (const auto& c : cases) {
        const std::string path = dir.file("a.mp3");
        writeFile(path, std::string(200, '\0') + fixtures::id3v1Block("T", {}, {}, {}, c.comment30));
        cMP3ID3v1 tag = load(path);
        EXPECT_EQ(tag.Comment(), c.comment) << c.what;
        EXPECT_EQ(tag.Track(), c.track) << c.what;
    }
}

TEST(cMP3ID3v1, UpdateOfAnId3v10TagMakesNoTrackNumber) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    writeFile(path, std::string(200, '\0') + fixtures::id3v1Block("T", {}, {}, {}, std::string(28, 'c') + "yz"));
    cMP3ID3v1 tag = load(path);
    // The comment read had 30 letters, but Update writes only 28. "TAG" (3 bytes) plus the 30-byte
    // title, artist and album and the 4-byte year put the comment at offset 97. So 97 + 28 = 125,
    // and bytes 125 and 126 are the zero byte and the track byte, both zero for track 0.
    tag.Update();
    std::string block = lastBlock(path);
    EXPECT_EQ(block.substr(97, 28), std::string(28, 'c'));  // the comment is cut to 28 on writing
    EXPECT_EQ(block[125], '\0');
    EXPECT_EQ(block[126], '\0');
    EXPECT_EQ(load(path).Track(), 0);
}

TEST(cMP3ID3v1, NoTagReadsAsResetState) {
    testsupport::TempDir dir;
    cMP3ID3v1 tag;
    // A tagged file is loaded first, so each later load must clear fields that already hold
    // values. A fresh object would pass most checks below on its defaults alone.
    writeFile(dir.file("tagged.mp3"), std::string(300, 'a') + fixtures::id3v1Block("T", "A", {}, {}, {}, 3));
    tag.setMP3File(dir.file("tagged.mp3"));
    ASSERT_TRUE(tag.HasID3v1Tag());

    // A file of exactly 128 bytes holding only a block counts as untagged: a tag needs at least
    // one byte in front of its 128.
    writeFile(dir.file("128.mp3"), fixtures::id3v1Block("T"));  // 128 bytes or less: no tag
    writeFile(dir.file("notag.mp3"), std::string(300, 'a'));
    // The block's marker is given here as lower-case "tag", and it must not be accepted as a tag.
    writeFile(dir.file("lower.mp3"), std::string(300, 'a') + fixtures::id3v1Block("T", {}, {}, {}, {}, 1, "tag"));
    for (const char* name : {"128.mp3", "notag.mp3", "lower.mp3", "missing.mp3"}) {
        tag.setMP3File(dir.file(name));
        EXPECT_FALSE(tag.HasID3v1Tag()) << name;
        EXPECT_EQ(tag.Title(), "") << name;
        EXPECT_EQ(tag.Artist(), "") << name;
        // Every untagged case, a missing file included, sets genre to 255 and still keeps the path
        // that was set.
        EXPECT_EQ(tag.Genre(), 255) << name;
        EXPECT_EQ(tag.Track(), 0) << name;
        EXPECT_EQ(tag.MP3File(), dir.file(name));
    }
    // Loading a path with no file does not create one.
    EXPECT_FALSE(testsupport::exists(dir.file("missing.mp3")));
}

// Reading denies writers, so a file this program has open for writing reads as untagged.
TEST(cMP3ID3v1, FileOpenForWritingReadsAsUntagged) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    writeFile(path, std::string(300, 'a') + fixtures::id3v1Block("T"));
    auto& files = runtime::Files();
    int n = files.FreeFile();
    // This program's own file table holds the file open for reading and writing. The tag's read
    // open is then refused, and the load reports no tag instead of raising.
    files.Open(path, runtime::OpenMode::Binary, n, runtime::Access::ReadWrite);
    cMP3ID3v1 tag = load(path);
    EXPECT_FALSE(tag.HasID3v1Tag());
    files.Close(n);
    // Once the handle is closed, the same file reads as tagged, so the open handle alone caused
    // the untagged result.
    EXPECT_TRUE(load(path).HasID3v1Tag());
}

TEST(cMP3ID3v1, UpdateAppendsANewBlock) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    const std::string audio(1000, '\x5A');
    writeFile(path, audio);
    cMP3ID3v1 tag = load(path);
    // Each value is too long for its field. The title is cut to 30 bytes, and the year "19999" to
    // "1999". The comment is cut to 28 bytes, because the ID3v1.1 track takes the field's last
    // two. Track 7 and genre 140 are single bytes.
    tag.setTitle("A title that is longer than thirty characters");
    tag.setArtist("Art");
    tag.setAlbum("Alb");
    tag.setYear("19999");
    tag.setComment("A comment that runs past twenty-eight");
    tag.setTrack(7);
    tag.setGenre(140);
    tag.Update();
    // Update writes the file but does not reread it, so the object still reports what the load
    // found: no tag.
    EXPECT_FALSE(tag.HasID3v1Tag()) << "Update changes no field";

    std::string all = readFile(path);
    // No block was at the end, so 128 bytes are appended: 1000 + 128 = 1128, with the audio bytes
    // unchanged.
    ASSERT_EQ(all.size(), 1128u);
    EXPECT_EQ(all.substr(0, 1000), audio);
    // Artist and album are padded to 30 bytes with blanks. The block ends in a zero byte, track 7
    // and the genre byte 0x8C, which is 140.
    EXPECT_EQ(all.substr(1000), "TAG" + std::string("A title that is longer than th") + fixtures::fit("Art", 30, ' ') +
                                    fixtures::fit("Alb", 30, ' ') + "1999" + "A comment that runs past twe" +
                                    std::string("\0\x07\x8C", 3));

    cMP3ID3v1 back = load(path);
    EXPECT_EQ(back.Title(), "A title that is longer than th");
    EXPECT_EQ(back.Artist(), "Art");
    EXPECT_EQ(back.Year(), "1999");
    EXPECT_EQ(back.Comment(), "A comment that runs past twe");
    EXPECT_EQ(back.Track(), 7);
    EXPECT_EQ(back.Genre(), 140);
}

TEST(cMP3ID3v1, UpdateOverwritesTheOldBlockInPlace) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    const std::string audio(700, '\x33');
    // 700 audio bytes plus one 128-byte block make 828 bytes, a size the Update must keep.
    writeFile(path, audio + fixtures::id3v1Block("Old title", "Old artist", "Old", "1980", "Old", 1));
    cMP3ID3v1 tag = load(path);
    tag.setTitle("Caf\xC3\xA9 \xE2\x80\x99 \xE2\x98\x83");  // é and ’ are in Windows-1252, the snowman is not
    tag.Update();
    std::string all = readFile(path);
    // The size stays 828, so the old block was written over rather than a second block appended.
    ASSERT_EQ(all.size(), 828u);
    // "TAG" takes bytes 700 to 702, so the title field starts at 703 and the artist field at 733.
    EXPECT_EQ(all.substr(0, 703), audio + "TAG");
    EXPECT_EQ(all.substr(703, 30), fixtures::fit("Caf\xE9 \x92 ?", 30, ' '));
    EXPECT_EQ(all.substr(733, 30), fixtures::fit("Old artist", 30, ' '));
    // Reading converts the stored single bytes back to UTF-8; the snowman does not come back, only
    // its "?".
    EXPECT_EQ(load(path).Title(), "Caf\xC3\xA9 \xE2\x80\x99 ?");
}

// In a short file the last 128 bytes may begin inside the leading ID3v2 tag;
// "TAG" there is that tag's text, not an ID3v1 block, and stays as it is: the
// new block goes after the last byte. A block after the ID3v2 tag is still
// written over in place.
TEST(cMP3ID3v1, TagInsideTheLeadingId3v2TagIsNoBlockToWriteOver) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    // v2 + audio must total 200 bytes, as the checks below confirm, so the last 128 bytes begin at
    // 200 - 128 = 72. The assert proves the frame text puts "TAG" exactly there.
    const std::string v2 = fixtures::id3v2Tag(150, std::string(62, 'f') + "TAG of a frame");
    const std::string audio(50, '\x5A');
    ASSERT_EQ((v2 + audio).substr(200 - 128, 3), "TAG");
    writeFile(path, v2 + audio);
    cMP3ID3v1 tag = load(path);
    tag.setTitle("New");
    tag.Update();
    std::string all = readFile(path);
    // The new block went after all 200 bytes (200 + 128 = 328), and those first 200 are unchanged.
    ASSERT_EQ(all.size(), 328u);
    EXPECT_EQ(all.substr(0, 200), v2 + audio);
    EXPECT_EQ(load(path).Title(), "New");

    // Now the last 128 bytes are the block just written, and it does count. A second Update writes
    // over it, so the size stays 328.
    tag = load(path);
    tag.setTitle("Again");
    tag.Update();
    EXPECT_EQ(readFile(path).size(), 328u);
    EXPECT_EQ(load(path).Title(), "Again");
}

TEST(cMP3ID3v1, UpdateFailures) {
    testsupport::TempDir dir;
    // Every error the class raises must carry this source: the application's title followed by
    // ".cMP3ID3v1".
    const std::string source = runtime::App::Title() + ".cMP3ID3v1";

    // A missing file is not created.
    cMP3ID3v1 missing;
    // Update on a path with no file raises FileNotFound, and it must not create the file.
    missing.setMP3File(dir.file("missing.mp3"));
    missing.setTitle("x");
    try {
        missing.Update();
        ADD_FAILURE() << "no error";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::err::FileNotFound);
        EXPECT_EQ(e.source(), source);
    }
    EXPECT_FALSE(testsupport::exists(dir.file("missing.mp3")));

    // An empty file stays empty.
    writeFile(dir.file("empty.mp3"), "");
    // An empty file loads without error, but Update raises the number and message checked below
    // and writes nothing.
    cMP3ID3v1 empty = load(dir.file("empty.mp3"));
    try {
        empty.Update();
        ADD_FAILURE() << "no error";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), -2147217407);
        EXPECT_EQ(e.description(), dir.file("empty.mp3") + " is not a valid MP3 file.");
        EXPECT_EQ(e.source(), source);
    }
    EXPECT_EQ(readFile(dir.file("empty.mp3")), "");

    // Files of 1 to 128 bytes are left alone, without an error.
    for (std::size_t size : {1u, 100u, 128u}) {
        // The loop covers 1 and 128, both edges of the sizes that are left alone, and compares the
        // content byte for byte afterwards.
        const std::string content(size, 'q');
        writeFile(dir.file("small.mp3"), content);
        cMP3ID3v1 small = load(dir.file("small.mp3"));
        small.setTitle("x");
        EXPECT_NO_THROW(small.Update()) << size;
        EXPECT_EQ(readFile(dir.file("small.mp3")), content) << size;
    }

    // An open that fails is raised with its own number and the class's source.
    const std::string busy = dir.file("busy.mp3");
    writeFile(busy, std::string(300, 'b'));
    auto& files = runtime::Files();
    int n = files.FreeFile();
    // The second handle opens for reading with a write lock, so Update's own open fails. That
    // failure reaches the caller as PermissionDenied, with the class's source.
    files.Open(busy, runtime::OpenMode::Binary, n, runtime::Access::Read, runtime::Lock::Write);
    cMP3ID3v1 held;
    held.setMP3File(busy);
    try {
        held.Update();
        ADD_FAILURE() << "no error";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::err::PermissionDenied);
        EXPECT_EQ(e.source(), source);
    }
    files.Close(n);
    // The content is compared only after the handle is closed, to show that the failed Update
    // wrote nothing.
    EXPECT_EQ(readFile(busy), std::string(300, 'b'));
}

// A disk that fills up in the middle of the new block leaves the file as it was.
TEST(cMP3ID3v1, AnAppendThatFailsLeavesTheFileAsItWas) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.mp3");
    const std::string audio(1000, '\x5A');
    writeFile(path, audio);
    cMP3ID3v1 tag = load(path);
    tag.setTitle("Title");
    // The file-size limit lets the block's first 50 bytes through and then fails.
    {
        // 1000 audio bytes + 50 block bytes = 1050, so the write fails after 50 of the 128 bytes,
        // and those partial bytes must be cut off again. The limit ends with this scope, before
        // the retry below.
        testsupport::FileSizeLimit limit(1050);
        try {
            tag.Update();
            ADD_FAILURE() << "no error";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), runtime::err::DiskFull);
            EXPECT_EQ(e.source(), cMP3ID3v1::ErrorSource());
        }
    }
    const std::string after = readFile(path);
    EXPECT_EQ(after.size(), audio.size());
    // EXPECT_TRUE with == reports only true or false on failure, not the two 1000-byte strings.
    EXPECT_TRUE(after == audio);
    // The same object can Update once the limit is gone; the size of 1128 shows the block was
    // appended whole.
    tag.Update();
    EXPECT_EQ(readFile(path).size(), 1128u);
}

// Update writes only into the file the object read: a path that names
// another file by then (or none) is refused and every file stays as it was.
TEST(cMP3ID3v1, UpdateWritesOnlyIntoTheFileItRead) {
    // Each swap replaces or removes the file at path between load and Update. leavesAFile tells
    // whether some file sits at path afterwards.
    for (const testsupport::PathSwap& swap : testsupport::kPathSwaps) {
        SCOPED_TRACE(swap.name);
        testsupport::TempDir dir;
        const std::string path = dir.file("t.mp3"), other = dir.file("other.mp3");
        const std::string loadedBytes = std::string(1000, 'a') + fixtures::id3v1Block("Loaded", "Me");
        const std::string otherBytes = std::string(1000, 'b') + fixtures::id3v1Block("Other", "Them", "Kept");
        writeFile(path, loadedBytes);
        writeFile(other, otherBytes);
        cMP3ID3v1 tag = load(path);
        // Loading must have recorded an identity for the file it read; without one, the refusal
        // checked below would prove nothing.
        ASSERT_TRUE(tag.fileIdentity());
        tag.setTitle("Edited");
        swap.apply(path, other);
        // Snapshot of whatever is at path after the swap, possibly nothing, to compare with after
        // the refused Update.
        const auto atPath = testsupport::bytesAt(path);
        try {
            tag.Update();
            ADD_FAILURE() << "no error";
        } catch (const runtime::Error& e) {
            // With a file at path, the error is PathFileAccessError and its description names the
            // path; with none, it is FileNotFound.
            EXPECT_EQ(e.number(), swap.leavesAFile ? runtime::err::PathFileAccessError : runtime::err::FileNotFound);
            EXPECT_EQ(e.source(), cMP3ID3v1::ErrorSource());
            if (swap.leavesAFile) {
                EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
            }
        }
        EXPECT_TRUE(readFile(other) == otherBytes) << "the other file changed";
        // movedTo finds where the swap put the loaded file, whose bytes must still be those
        // written at the start.
        EXPECT_TRUE(readFile(testsupport::movedTo(path)) == loadedBytes) << "the file that was read changed";
        EXPECT_TRUE(testsupport::bytesAt(path) == atPath) << "the file now at the path changed";
    }
}

TEST(cMP3ID3v1, GenreNames) {
    cMP3ID3v1 tag;
    // GenreName needs no file. 12 and 140 have names, and 123 and 200 give the empty string.
    EXPECT_EQ(tag.GenreName(12), "Other");
    EXPECT_EQ(tag.GenreName(140), "Contemporary Christian");
    EXPECT_EQ(tag.GenreName(123), "");
    EXPECT_EQ(tag.GenreName(200), "");
}

}  // namespace
