// cMP3ID3v2 against independent tag libraries and tools: what it writes is
// read the same by mutagen and TagLib, the audio behind the tag is never
// touched, and tags written by mutagen, TagLib and lame are read right and
// survive an Update with their other frames intact.

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <map>
#include <sstream>
#include <vector>

#include "id3v2_fixtures.hpp"
#include "metadata/cmp3id3v2.hpp"
#include "metadata/id3v2_extent.hpp"
#include "runtime/error.hpp"
#include "testsupport/support.hpp"

namespace {

using namespace id3v2test;
using metadata::cMP3ID3v2;
using testsupport::readFile;
using testsupport::runCommand;

// Prints a tag as mutagen reads it: version, size, then one line per frame
// with the identifier and the frame's text (language and description in front
// of comments and lyrics, NULs of the language left out), hex-encoded.
const char* kMutagenDump = R"PY(
import sys, mutagen.id3 as m
def hx(s): return s.encode('utf-8', 'surrogatepass').hex()
try:
    t = m.ID3(sys.argv[1], translate=False, load_v1=False)
except Exception as e:
    print("ERROR"); sys.exit(0)
print("VERSION\t%d" % t.version[1])
print("SIZE\t%d" % t.size)
for f in t.values():
    fid = f.FrameID
    if fid == "COMM": text = f.lang.replace("\0", "") + f.desc + "".join(f.text)
    elif fid == "USLT": text = f.lang.replace("\0", "") + f.desc + f.text
    elif fid.startswith("W"): text = f.url
    elif fid == "TXXX": text = f.desc + "=" + "".join(f.text)
    elif fid.startswith("T") or fid in ("GRP1", "MVNM", "MVIN"): text = "".join(str(x) for x in f.text)
    elif fid == "APIC": text = f.mime + ":" + f.desc + ":" + f.data.hex()
    elif fid == "PCNT": text = str(f.count)
    else: text = ""
    print(fid + "\t" + hx(text))
)PY";

// Writes a tag with mutagen: version, text encoding, "0" for no padding, then
// title, artist, album and comment as hex-encoded UTF-8.
const char* kMutagenWrite = R"PY(
import sys, mutagen.id3 as m
path, version, enc, padding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
title, artist, album, comment = [bytes.fromhex(x).decode() for x in sys.argv[5:9]]
t = m.ID3()
t.add(m.TIT2(encoding=enc, text=title))
t.add(m.TPE1(encoding=enc, text=artist))
t.add(m.TALB(encoding=enc, text=album))
t.add(m.COMM(encoding=enc, lang="eng", desc="", text=comment))
t.add(m.TRCK(encoding=enc, text="7/9"))
t.add(m.APIC(encoding=enc, mime="image/png", type=3, desc="cover", data=b"\x89PNG\r\n\x1a\n" + bytes(range(256))))
t.add(m.PRIV(owner="peer@example", data=b"\x00\x01\xff\x00"))
t.add(m.POPM(email="rater@example", rating=196, count=3))
t.save(path, v2_version=version, padding=(lambda info: 0) if padding == "0" else None)
)PY";

// Lower-case hex, two digits per byte, high nibble first: "\xC3\xA9" becomes "c3a9". It passes any
// UTF-8 text to write.py as a plain argument and prints bytes readably in failures.
std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Inverse of hex, used on mutagen's output: each pair of digits becomes one byte. A last lone
// digit is ignored, because i + 1 < size stops before it, and an empty string gives an empty
// result. std::stoi throws on a pair that is not hex.
std::string unhex(std::string_view h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
}

// One tag as mutagen reports it. read turns true only on a VERSION line, so a file mutagen could
// not parse leaves it false.
struct PeerTag {
    bool read = false;
    int version = 0;
    long size = 0;
    // A multimap, since a tag may hold several frames with one identifier; equality compares all
    // of them.
    std::multimap<std::string, std::string> frames;  // identifier -> text
    std::string text(const std::string& id) const {
        auto it = frames.find(id);
        return it == frames.end() ? "<none>" : it->second;
    }
};

class Id3v2Peer : public ::testing::Test {
protected:
    // Skips the test when lame, ffmpeg or mutagen under /usr/bin/python3 is absent. Otherwise it
    // writes both scripts into this test's own temporary directory, where the helpers below run
    // them.
    void SetUp() override {
        for (const char* p : {"lame", "ffmpeg"})
            if (!testsupport::haveProgram(p)) {
                GTEST_SKIP() << p << " missing";
            }
        if (runCommand("/usr/bin/python3 -c 'import mutagen' 2>&1").status != 0) GTEST_SKIP() << "mutagen missing";
        testsupport::writeFile(dir.file("dump.py"), kMutagenDump);
        testsupport::writeFile(dir.file("write.py"), kMutagenWrite);
    }

    // A second of a sine tone, encoded by lame with `options`.
    std::string lameFile(const std::string& name, const std::string& options = "") {
        // The tone is encoded once per test, and every lameFile call after that reuses it.
        std::string wav = dir.file("tone.wav");
        if (!testsupport::exists(wav)) {
            EXPECT_EQ(runCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 1 -ar 44100 '" + wav + "'").status, 0);
        }
        std::string out = dir.file(name);
        // Runs lame under a UTF-8 locale, since some callers pass UTF-8 titles and artists inside
        // the options.
        EXPECT_EQ(runCommand("LANG=C.UTF-8 lame --quiet " + options + " '" + wav + "' '" + out + "'").status, 0);
        return out;
    }

    // Runs dump.py and turns each "KEY<tab>hex" line into the tag. The "ERROR" line has no tab and
    // is skipped, so read stays false. Frame texts are unhexed back to UTF-8 bytes.
    PeerTag mutagen(const std::string& path) {
        PeerTag t;
        auto r = runCommand("/usr/bin/python3 '" + dir.file("dump.py") + "' '" + path + "'");
        std::istringstream in(r.output);
        std::string line;
        while (std::getline(in, line)) {
            auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::string key = line.substr(0, tab), value = line.substr(tab + 1);
            if (key == "VERSION") {
                t.version = std::stoi(value);
                t.read = true;
            } else if (key == "SIZE") {
                t.size = std::stol(value);
            } else {
                t.frames.emplace(key, unhex(value));
            }
        }
        return t;
    }

    // The decoded samples' checksum.
    std::string samples(const std::string& path) {
        // Decodes to raw signed 16-bit little-endian samples and hashes them, so files whose tags
        // differ compare equal when their audio decodes the same. The whole md5sum line is
        // returned, and it names stdin the same way each time.
        auto r = runCommand("ffmpeg -v error -i '" + path + "' -f s16le - | md5sum");
        EXPECT_EQ(r.status, 0);
        return r.output;
    }

    testsupport::TempDir dir;
};

// The bytes after a leading tag (the whole file when there is none).
std::string audioOf(const std::string& file) {
    // Reader over the string: an offset at or past the end gives nothing, and substr shortens a
    // count that runs past the end.
    auto read = [&](std::int64_t offset, std::size_t count) {
        return offset >= static_cast<std::int64_t>(file.size()) ? std::string() : file.substr(static_cast<std::size_t>(offset), count);
    };
    // When ReadId3v2Header finds a leading tag, extent is the offset where the tag ends, so
    // everything from there on is audio.
    auto h = metadata::ReadId3v2Header(read, static_cast<std::int64_t>(file.size()));
    return h ? file.substr(static_cast<std::size_t>(h->extent)) : file;
}

// TagLib's view of the tag. frames keeps TagLib's order, so identifier sequences can be compared.
struct TagLibView {
    int version = 0;
    long size = 0;
    std::vector<std::pair<std::string, std::string>> frames;  // identifier, toString()
};

TagLibView taglib(const std::string& path) {
    TagLibView v;
    // false: the audio properties are not read, only the tags.
    TagLib::MPEG::File f(path.c_str(), false);
    TagLib::ID3v2::Tag* tag = f.ID3v2Tag();
    // With no ID3v2 tag, the view stays empty with version 0.
    if (!tag) return v;
    v.version = static_cast<int>(tag->header()->majorVersion());
    // completeTagSize counts the header as well as frames and padding, so it can be matched
    // against the bytes in front of the audio.
    v.size = static_cast<long>(tag->header()->completeTagSize());
    // An empty identifier gives a null data pointer, which must not reach the std::string
    // constructor. to8Bit(true) returns UTF-8.
    for (TagLib::ID3v2::Frame* frame : tag->frameList())
        v.frames.emplace_back(frame->frameID().data() ? std::string(frame->frameID().data(), frame->frameID().size()) : "",
                              frame->toString().to8Bit(true));
    return v;
}

// Frames of a 2.3 or 2.4 tag as (identifier, flags and body), for byte-for-byte comparison.
std::vector<std::pair<std::string, std::string>> rawFrames(std::string_view file) {
    std::vector<std::pair<std::string, std::string>> out;
    // Byte 3 of the tag header is the major version, 3 or 4 here.
    const int version = file[3];
    // tagSize gives the size after the 10-byte header, so end is the offset just past the tag.
    const std::size_t end = 10 + tagSize(file);
    std::size_t pos = 10;
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(file[i])); };
    // Stops at the padding, whose first byte is NUL, or when no complete 10-byte frame header fits
    // before end.
    while (pos + 10 <= end && file[pos] != '\0') {
        // 2.4 frame sizes use 7 bits per byte and 2.3 sizes use 8, so the size bytes 00 00 01 00
        // mean 128 in 2.4 and 256 in 2.3.
        std::uint32_t n = version == 4 ? (b(pos + 4) << 21 | b(pos + 5) << 14 | b(pos + 6) << 7 | b(pos + 7))
                                       : (b(pos + 4) << 24 | b(pos + 5) << 16 | b(pos + 6) << 8 | b(pos + 7));
        // The value starts at the two flag bytes (offset 8 of the frame header), so flags and body
        // are compared together; n counts the body alone.
        out.emplace_back(std::string(file.substr(pos, 4)), std::string(file.substr(pos + 8, 2 + n)));
        pos += 10 + n;
    }
    return out;
}

// Three Updates are checked against mutagen and TagLib. The first tags a file that had none. The
// second tags a file whose lame tag the 3000-byte lyrics force to grow. The third rewrites that
// same file with short lyrics, where the tag must fit in its old space.
TEST_F(Id3v2Peer, WhatUpdateWritesIsReadTheSameByMutagenAndTagLib) {
    const std::string uni = "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83";  // CJK and a snowman
    struct Step {
        const char* what;
        std::string start;  // lame options of the file's start, "" to keep the previous file
        std::string title;
        std::string lyrics;
    };
    std::string path;
    std::string originalAudio, originalSamples;
    // "-" means lame with no options. An empty start keeps the previous step's file, so
    // originalAudio and originalSamples still hold what that file had before its first Update.
    for (const Step& s : {Step{"first tag", "-", "First", "short"},
                          Step{"grown tag", "--id3v2-only --tt Lame --ta LameArtist", "Grown " + uni, std::string(3000, 'l')},
                          Step{"in place", "", "In place", "short again"}}) {
        SCOPED_TRACE(s.what);
        if (!s.start.empty()) {
            path = lameFile(std::string(s.what) + ".mp3", s.start == "-" ? "" : s.start);
            originalAudio = audioOf(readFile(path));
            originalSamples = samples(path);
        }
        // The size before this step's Update, which the in-place step compares with.
        const std::size_t sizeBefore = readFile(path).size();
        cMP3ID3v2 t;
        t.setMP3File(path);
        t.setArtist("Art\xC3\xA9 " + uni);
        t.setTitle(s.title);
        t.setAlbum("Album");
        t.setYear("2001");
        t.setComment("4 good");
        t.setGenre(17);
        t.setOtherGenreName("Rock");
        t.setTrack("3/12");
        t.setComposer("Comp");
        t.setLinkTo("http://link.example");
        t.setLyrics(s.lyrics);
        t.setArtistURL("http://artist.example");
        // An empty URL: WCOM must not appear in the written tag, as checked below.
        t.setBuyURL("");
        t.Update();

        const std::string file = readFile(path);
        if (std::string(s.what) == "in place") {
            // After the grown tag, this step's shorter tag must leave the file at its size.
            EXPECT_EQ(file.size(), sizeBefore);
        }
        // The audio bytes after the tag and the decoded samples must both equal those of the file
        // before its first Update.
        EXPECT_EQ(audioOf(file), originalAudio);
        EXPECT_EQ(samples(path), originalSamples);

        // Texts as mutagen's dump gives them. COMM and USLT begin with the language "eng" and an
        // empty description. TCON puts the genre number in parentheses before the other genre
        // name, so 17 and "Rock" give "(17)Rock".
        const std::map<std::string, std::string> expected{
            {"TPE1", "Art\xC3\xA9 " + uni}, {"TIT2", s.title},           {"TALB", "Album"},
            {"TYER", "2001"},               {"COMM", "eng4 good"},        {"TCON", "(17)Rock"},
            {"TRCK", "3/12"},               {"TCOM", "Comp"},            {"WXXX", "http://link.example"},
            {"USLT", "eng" + s.lyrics},     {"WOAR", "http://artist.example"}};
        PeerTag m = mutagen(path);
        ASSERT_TRUE(m.read);
        EXPECT_EQ(m.version, 3);
        // mutagen's size covers the whole tag, header and padding included. Tag size plus audio
        // must therefore make up the file, so mutagen sees the tag end where ReadId3v2Header does.
        EXPECT_EQ(static_cast<std::size_t>(m.size) + audioOf(file).size(), file.size());  // the tag's extent is ours
        for (const auto& [id, text] : expected) EXPECT_EQ(m.text(id), text) << id;
        EXPECT_EQ(m.frames.count("WCOM"), 0u);  // empty URL, not written

        TagLibView tl = taglib(path);
        EXPECT_EQ(tl.version, 3);
        EXPECT_EQ(static_cast<std::size_t>(tl.size), file.size() - audioOf(file).size());
        // TagLib shows a 2.3 year (TYER) as the 2.4 recording time (TDRC).
        std::string ours = frameIds(file), theirs;
        for (auto& [id, text] : tl.frames) {
            if (id == "TDRC") id = "TYER";
            theirs += (theirs.empty() ? "" : " ") + id;
        }
        EXPECT_EQ(theirs, ours);
        for (const auto& [id, text] : tl.frames) {
            auto want = expected.find(id);
            // Only text frames other than TCON are checked against TagLib's toString; the URL,
            // comment and lyrics frames were checked through mutagen above.
            if (id[0] == 'T' && id != "TCON" && want != expected.end()) {
                EXPECT_EQ(text, want->second) << id;
            }
        }
    }
}

// One way of writing a tag for the next test. version is the value byte 3 of the written header
// must hold.
struct Source {
    const char* what;
    int version;    // of the tag as written
    bool unicode;   // text outside Latin-1
    std::string make;  // "mutagen:<version>:<encoding>[:0]", "taglib:<version>", "lame:<options>", "hand:utf8"
};

// For each source, a tag is written by that writer, read by cMP3ID3v2 and updated with only the
// album changed. The audio, mutagen's frames and the raw frame bytes are then compared with the
// tag as it was.
TEST_F(Id3v2Peer, TagsOfOtherWritersAreReadAndSurviveAnUpdate) {
    const std::string latin = "Caf\xC3\xA9";
    const std::string uni = "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83";
    for (const Source& src : {
             Source{"mutagen 2.3 Latin-1", 3, false, "mutagen:3:0"},
             Source{"mutagen 2.3 UTF-16", 3, true, "mutagen:3:1"},
             Source{"mutagen 2.4 Latin-1", 4, false, "mutagen:4:0"},
             Source{"mutagen 2.4 UTF-16", 4, true, "mutagen:4:1"},
             Source{"mutagen 2.4 UTF-8", 4, true, "mutagen:4:3"},
             Source{"mutagen 2.4 UTF-8 without padding", 4, true, "mutagen:4:3:0"},
             Source{"mutagen 2.3 without padding", 3, true, "mutagen:3:1:0"},
             Source{"2.3 with UTF-8 text, by hand", 3, true, "hand:utf8"},
             Source{"TagLib 2.4", 4, true, "taglib:4"},
             Source{"TagLib 2.3", 3, true, "taglib:3"},
             Source{"lame Latin-1", 3, false, "lame:--id3v2-only --id3v2-latin1"},
             Source{"lame UTF-16", 3, true, "lame:--id3v2-only --id3v2-utf16"},
         }) {
        SCOPED_TRACE(src.what);
        const std::string text = src.unicode ? uni : latin;
        // Title, artist and comment all carry the text, so Latin-1 or wider characters occur in
        // several frames.
        const std::string title = "T " + text, artist = "A " + text, comment = "C " + text;
        std::string path;
        std::string make = src.make;
        // The version digit sits at index 8 and the encoding digit at index 10, and any fourth
        // part makes the padding "0". So "mutagen:4:3:0" gives version 4, encoding 3 and no
        // padding. "mutagen:4:3" is 11 characters and passes "-", which keeps mutagen's own
        // padding.
        if (make.rfind("mutagen:", 0) == 0) {
            path = lameFile("m.mp3");
            std::string version = make.substr(8, 1), enc = make.substr(10, 1), pad = make.size() > 11 ? "0" : "-";
            ASSERT_EQ(runCommand("/usr/bin/python3 '" + dir.file("write.py") + "' '" + path + "' " + version + " " + enc + " " +
                                 pad + " " + hex(title) + " " + hex(artist) + " " + hex("Alb") + " " + hex(comment) + " 2>&1")
                          .status,
                      0);
        } else if (make == "hand:utf8") {
            path = lameFile("h.mp3");
            // A 2.3 tag whose TIT2, TPE1 and COMM use encoding byte 3, UTF-8, which ID3v2.3 does
            // not define. TALB is Latin-1, and the APIC body is very short.
            std::string frames = frame23("TIT2", "\x03" + title) + frame23("TPE1", "\x03" + artist) +
                                 frame23("TALB", latin1("Alb")) + frame23("COMM", "\x03" "eng" + std::string(1, '\0') + comment) +
                                 frame23("APIC", std::string("\0image/png\0\x03\0\x89PNG", 17));
            // The hand-made tag goes in front of lame's whole output.
            testsupport::writeFile(path, tag(3, frames, 64) + readFile(path));
        } else if (make.rfind("taglib:", 0) == 0) {
            path = lameFile("t.mp3");
            TagLib::MPEG::File f(path.c_str(), false);
            // true creates the tag if the file has none. addFrame hands the picture frame to the
            // tag, which owns it from then on. StripOthers saves only the ID3v2 tag, at the chosen
            // version.
            TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
            tag->setTitle(TagLib::String(title, TagLib::String::UTF8));
            tag->setArtist(TagLib::String(artist, TagLib::String::UTF8));
            tag->setAlbum("Alb");
            tag->setComment(TagLib::String(comment, TagLib::String::UTF8));
            auto* pic = new TagLib::ID3v2::AttachedPictureFrame;
            pic->setMimeType("image/jpeg");
            pic->setPicture(TagLib::ByteVector("\xFF\xD8\xFF\xE0 jpeg", 9));
            tag->addFrame(pic);
            ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                               make == "taglib:3" ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
        } else {
            // The options after the "lame:" prefix, then the four fields as lame's tag options,
            // quoted for the shell.
            path = lameFile("l.mp3", make.substr(5) + " --tt '" + title + "' --ta '" + artist + "' --tl Alb --tc '" + comment + "'");
        }

        const std::string before = readFile(path);
        // Byte 3 of the file is the tag's major version, which proves each writer produced the
        // version under test.
        ASSERT_EQ(before[3], src.version);
        const PeerTag peerBefore = mutagen(path);
        ASSERT_TRUE(peerBefore.read);

        cMP3ID3v2 t;
        t.setMP3File(path);
        // cMP3ID3v2 must read each writer's fields back as UTF-8, whatever encoding the source
        // used.
        EXPECT_EQ(t.Title(), title);
        EXPECT_EQ(t.Artist(), artist);
        EXPECT_EQ(t.Album(), "Alb");
        // Comment is the text alone of the one comment frame, which every
        // writer here gives a language ("eng"; TagLib's "XXX") and no
        // description.
        EXPECT_EQ(peerBefore.text("COMM").substr(3), comment);
        EXPECT_EQ(t.Comment(), comment);

        t.setAlbum("Changed");
        t.Update();
        const std::string after = readFile(path);
        // The audio after the tag is unchanged, even where the tag's size changed.
        EXPECT_EQ(audioOf(after), audioOf(before));

        // mutagen reads every frame as before, but the album.
        PeerTag peerAfter = mutagen(path);
        ASSERT_TRUE(peerAfter.read);
        // Whatever the source version, Update writes a 2.3 tag.
        EXPECT_EQ(peerAfter.version, 3);
        EXPECT_EQ(peerAfter.text("TALB"), "Changed");
        // Every frame mutagen saw before, apart from the album, must come back with the same text,
        // duplicates included.
        auto expected = peerBefore.frames;
        expected.erase("TALB");
        peerAfter.frames.erase("TALB");
        EXPECT_EQ(peerAfter.frames, expected);

        // Frames other than the album stay byte for byte (flags and body); a
        // 2.4 frame only where it needs no conversion to 2.3.
        auto old = rawFrames(before), now = rawFrames(after);
        std::erase_if(old, [](const auto& f) { return f.first == "TALB"; });
        // The changed album comes back as the last frame, with all earlier frames kept in their
        // order.
        ASSERT_EQ(now.back().first, "TALB");
        now.pop_back();
        ASSERT_EQ(now.size(), old.size());
        for (std::size_t i = 0; i < old.size(); ++i) {
            EXPECT_EQ(now[i].first, old[i].first);
            // A 2.4 frame whose first body byte, the text encoding, is 2 or 3 uses an encoding 2.3
            // lacks, so it is converted and its bytes are not compared. Other 2.4 frames must keep
            // their body, but their flag bytes are not compared, because 2.3 and 2.4 lay out flags
            // differently. 2.3 frames must keep their flags too.
            const bool converted = src.version == 4 && (old[i].second.size() > 2 && (old[i].second[2] == 2 || old[i].second[2] == 3));
            if (src.version == 3 || !converted) {
                EXPECT_EQ(hex(now[i].second.substr(2)), hex(old[i].second.substr(2))) << old[i].first;
                if (src.version == 3) {
                    EXPECT_EQ(hex(now[i].second.substr(0, 2)), hex(old[i].second.substr(0, 2)));
                }
            }
        }
    }
}

// iTunes' podcast, grouping and movement frames of a 2.2 tag: TagLib reads
// them before an Update and after it, with the same text, and mutagen (which
// knows only the last three in 2.2) reads all of them after it.
TEST_F(Id3v2Peer, ITunesFramesOfAVersionTwoTagSurviveAnUpdate) {
    // id22 is the frame's three-letter 2.2 identifier; id23 is the four-letter one both readers
    // show.
    struct Case {
        const char* id22;
        const char* id23;
        std::string body;
        std::string taglibText, mutagenText;  // as each shows the frame
    };
    const std::string feed = "http://feed.example/rss";
    // PCST's body is four zero bytes, so neither reader shows any text for it.
    const Case cases[] = {
        {"PCS", "PCST", bytes({0, 0, 0, 0}), "", ""},
        // A text frame to iTunes and TagLib; mutagen takes it for a URL frame,
        // whose URL the encoding byte ends.
        {"WFD", "WFED", latin1(feed), feed, ""},
        {"TDS", "TDES", bytes({1, 0xFF, 0xFE, 'E', 0, 'p', 0, 0xE9, 0}), "Ep\xC3\xA9", "Ep\xC3\xA9"},
        {"TID", "TGID", latin1("http://feed.example/ep1"), "http://feed.example/ep1", "http://feed.example/ep1"},
        {"TCT", "TCAT", latin1("Technology"), "Technology", "Technology"},
        {"TDR", "TDRL", latin1("2020-05-06T10:00:00"), "2020-05-06T10:00:00", "2020-05-06 10:00:00"},
        {"GP1", "GRP1", latin1("Grouping"), "Grouping", "Grouping"},
        {"MVN", "MVNM", latin1("Allegro"), "Allegro", "Allegro"},
        {"MVI", "MVIN", latin1("1/3"), "1/3", "1/3"},
    };
    // A 2.2 tag holding a title and each case's frame. audio is the whole lame file, which the
    // Update must leave intact behind the new tag.
    std::string frames = frame22("TT2", latin1("Episode"));
    for (const Case& c : cases) frames += frame22(c.id22, c.body);
    const std::string path = lameFile("podcast.mp3");
    const std::string audio = readFile(path);
    testsupport::writeFile(path, tag(2, frames, 64) + audio);

    // Keyed by identifier, a later frame with the same identifier would replace an earlier one;
    // here each identifier occurs once.
    auto taglibFrames = [&] {
        std::map<std::string, std::string> out;
        for (auto& [id, text] : taglib(path).frames) out[id] = text;
        return out;
    };
    std::map<std::string, std::string> before = taglibFrames();
    for (const Case& c : cases) {
        // TagLib already reads each 2.2 frame under its four-letter identifier.
        ASSERT_EQ(before.count(c.id23), 1u) << c.id23 << " before the Update";
        EXPECT_EQ(before[c.id23], c.taglibText) << c.id23;
    }

    cMP3ID3v2 t;
    t.setMP3File(path);
    t.setTitle("Retitled");
    t.Update();
    EXPECT_EQ(audioOf(readFile(path)), audio);

    std::map<std::string, std::string> after = taglibFrames();
    EXPECT_EQ(after["TIT2"], "Retitled");
    before.erase("TIT2");
    after.erase("TIT2");
    // Apart from the retitled TIT2, TagLib sees exactly the frames and texts it saw in the 2.2
    // tag.
    EXPECT_EQ(after, before);

    PeerTag m = mutagen(path);
    ASSERT_TRUE(m.read);
    // The 2.2 tag has been rewritten as 2.3, in which mutagen knows all nine frames.
    EXPECT_EQ(m.version, 3);
    for (const Case& c : cases) {
        EXPECT_EQ(m.frames.count(c.id23), 1u) << c.id23;
        // mutagen's texts may differ from TagLib's: TDRL shows a blank in place of the "T", and
        // WFED shows empty text.
        EXPECT_EQ(m.text(c.id23), c.mutagenText) << c.id23;
    }
}

// Skipped without a corpus. A load that raises is recorded and the file is passed over. Files
// mutagen cannot parse, or in which cMP3ID3v2 finds no ID3v2 tag, are not compared.
TEST_F(Id3v2Peer, CorpusFilesLoadAndAgreeWithMutagen) {
    if (!testsupport::exists(testsupport::corpusDir())) GTEST_SKIP() << "no corpus";
    int compared = 0;
    for (const std::string& path : testsupport::corpusFiles()) {
        SCOPED_TRACE(path);
        cMP3ID3v2 t;
        try {
            t.setMP3File(path);
        } catch (const runtime::Error& e) {
            ADD_FAILURE() << "load raised " << e.number() << " " << e.description();
            continue;
        }
        PeerTag m = mutagen(path);
        if (!m.read || !t.HasID3v2Tag()) continue;
        // The getters return references, so these pointers stay valid while t lives, which spans
        // this loop body.
        const std::pair<const char*, const std::string*> fields[] = {
            {"TIT2", &t.Title()},         {"TPE1", &t.Artist()},    {"TALB", &t.Album()},
            {"TRCK", &t.Track()},         {"TYER", &t.Year()},      {"TCOM", &t.Composer()},
            {"TENC", &t.EncodedBy()},     {"TCOP", &t.Copyright()}, {"TOPE", &t.OriginalArtist()},
        };
        for (const auto& [id, field] : fields) {
            // A field is compared only where both mutagen and cMP3ID3v2 find exactly one frame of
            // that identifier, so both sides mean the same frame.
            if (m.frames.count(id) != 1 || t.TagsInFrame(id) != 1) continue;
            EXPECT_EQ(*field, m.text(id)) << id;
            ++compared;
        }
    }
    // The whole corpus must give more than 20 comparisons, so a corpus where nothing lines up
    // fails instead of passing with no checks.
    EXPECT_GT(compared, 20);
}

}  // namespace
