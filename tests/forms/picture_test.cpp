// Pictures: BMP, GIF, JPEG and PNG decoded into pixels (files made by
// ImageMagick from a BMP of our own), LoadPicture's failures, paths resolved
// without regard to case, and a picture cut short told from a whole one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "forms/picture.hpp"
#include "picturetest/picture_files.hpp"
#include "runtime/error.hpp"
#include "testsupport/support.hpp"
#include "testsupport/errors.hpp"

using testsupport::errorOf;
namespace {

forms::Picture sample() {
    forms::Picture p = forms::Picture::solid(8, 6, forms::RGB(200, 10, 10));
    for (int x = 0; x < 8; ++x) p = p.withPixel(x, 5, forms::RGB(10, 200, 10));
    return p.withPixel(0, 0, forms::RGB(0, 0, 255));
}

TEST(Pictures, EveryFormatDecodes) {
    testsupport::TempDir dir;
    std::string bmp = dir.file("skin.bmp");
    testsupport::writeFile(bmp, forms::encodeBmp(sample()));
    forms::Picture fromBmp = forms::LoadPicture(bmp);
    EXPECT_EQ(fromBmp.width(), 8);
    EXPECT_EQ(fromBmp.height(), 6);
    EXPECT_EQ(fromBmp.pixel(0, 0), forms::RGB(0, 0, 255));
    EXPECT_EQ(fromBmp.pixel(3, 5), forms::RGB(10, 200, 10));
    // Rows stored top-down (a height below 0) show the same picture.
    EXPECT_EQ(forms::decodePicture(picturetest::bmpFile(sample(), true)).rgba(), fromBmp.rgba());
    if (!testsupport::haveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    for (const char* ext : {"png", "gif", "jpg"}) {
        std::string out = dir.file(std::string("skin.") + ext);
        ASSERT_EQ(testsupport::runCommand("convert '" + bmp + "' '" + out + "'").status, 0) << ext;
        forms::Picture p = forms::LoadPicture(out);
        EXPECT_EQ(p.width(), 8) << ext;
        EXPECT_EQ(p.height(), 6) << ext;
        forms::Colour c = p.pixel(4, 2);
        if (std::string(ext) == "jpg") {
            EXPECT_NEAR(forms::redOf(c), 200, 30) << ext;
        } else {
            EXPECT_EQ(c, forms::RGB(200, 10, 10)) << ext;
        }
    }
}

TEST(Pictures, LoadPictureFailures) {
    testsupport::TempDir dir;
    EXPECT_TRUE(forms::LoadPicture("").empty());
    EXPECT_EQ(errorOf([&] { forms::LoadPicture(dir.file("missing.bmp")); }), 53);
    testsupport::writeFile(dir.file("junk.kmf"), "this is no picture at all");
    EXPECT_EQ(errorOf([&] { forms::LoadPicture(dir.file("junk.kmf")); }), 481);
    testsupport::writeFile(dir.file("empty.kmf"), "");
    EXPECT_EQ(errorOf([&] { forms::LoadPicture(dir.file("empty.kmf")); }), 481);
}

TEST(Pictures, DamagedAndOversizedFilesAreRefused) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        // A JPEG whose Huffman table counts more than 256 codes.
        {"damaged JPEG", "\xFF\xD8\xFF\xC4\x00\x14\x10\x47\xFF"s},
        // A one-pixel GIF on a logical screen 17000 pixels wide.
        {"GIF wider than 16384 pixels",
         "GIF89a\x68\x42\x02\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
         "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B"s},
        // A PNG header stating 20000 x 20000 pixels, with no pixels after it.
        {"PNG of 400 million pixels",
         "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x4E\x20\x00\x00\x4E\x20\x08\x06\x00\x00\x00\x00\x00\x00\x00"s},
        {"PNG signature alone", "\x89PNG\r\n\x1A\n"s},
        {"JPEG start alone", "\xFF\xD8\xFF"s},
    };
    for (auto& c : cases) EXPECT_EQ(errorOf([&] { forms::decodePicture(c.bytes); }), 481) << c.what;
}

// Whether every byte a picture's format needs is there: a picture cut short
// anywhere (a third, a half, the first 1000 bytes, all but its last byte) is
// never taken as whole, in every format and variant, while the whole files
// are; one whose end is there but whose image data stops short is not whole
// either. Decoding stays as forgiving as it was: the cut JPEG, GIF and BMP
// still show.
TEST(Pictures, APictureCutShortIsToldFromAWholeOne) {
    using namespace std::string_literals;
    using namespace picturetest;
    const forms::Picture picture = busyPicture(101, 75);  // 101: the BMP's rows are padded
    const forms::Picture second = busyPicture(101, 75, 2);
    struct Whole {
        const char* name;
        std::string bytes;
        bool cutStillShows;     // decoded as forgivingly as before
        std::size_t after = 0;  // bytes after the format's end, which may go
    };
    const std::string trailing = "\0\0trailing bytes"s;
    const std::vector<Whole> wholes = {
        {"JPEG", jpegFile(picture), true},
        {"progressive JPEG", jpegFile(picture, true), true},
        {"JPEG with bytes after its end marker", jpegFile(picture) + trailing, true, trailing.size()},
        {"PNG", pngFile(picture), false},
        {"interlaced PNG", pngFile(picture, true), false},
        {"GIF", gifFile({picture}), true},
        {"interlaced GIF", gifFile({picture}, true), true},
        {"animated GIF", gifFile({picture, second}), true},
        {"bottom-up BMP", bmpFile(picture), true},
        {"top-down BMP", bmpFile(picture, true), true},
    };
    // A JPEG cut in half, its end marker put back after the cut.
    const std::string jpegHalfAndEnd = wholes[0].bytes.substr(0, wholes[0].bytes.size() / 2) + "\xFF\xD9";
    ASSERT_NO_THROW(forms::decodePicture(jpegHalfAndEnd));
    // A 2 x 2 GIF whose codes stop after one pixel, its blocks and trailer whole.
    const std::string shortCodes =
        "GIF89a\x02\x00\x02\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
        "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00\x3B"s;
    ASSERT_NO_THROW(forms::decodePicture(shortCodes));

    // "" for a whole picture, what is missing from a cut one (whether it
    // decodes or not), "no picture" for others.
    auto wholeness = [](const std::string& bytes) {
        std::string missing = "(not asked)";
        try {
            forms::Picture p = forms::decodePicture(bytes, &missing);
            EXPECT_FALSE(p.empty());
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), 481);
            return missing.empty() ? std::string("no picture") : missing;
        }
        return missing;
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.name);
        ASSERT_GT(w.bytes.size(), 3000u);
        EXPECT_EQ(wholeness(w.bytes), "");
        EXPECT_EQ(wholeness(w.bytes.substr(0, w.bytes.size() - w.after)), "");
        const forms::Picture p = forms::decodePicture(w.bytes);
        EXPECT_EQ(p.width(), 101);
        EXPECT_EQ(p.height(), 75);
        if (std::string(w.name).find("JPEG") == std::string::npos) {
            EXPECT_EQ(p.rgba(), picture.rgba());
        }
        const std::size_t end = w.bytes.size() - w.after;
        const std::pair<const char*, std::size_t> cuts[] = {
            {"a third", end / 3},
            {"a half", end / 2},
            {"the first 1000 bytes", 1000},
            {"all but the last byte", end - 1},
        };
        for (const auto& [how, length] : cuts) {
            SCOPED_TRACE(how);
            const std::string cut = w.bytes.substr(0, length);
            const std::string missing = wholeness(cut);
            EXPECT_NE(missing, "") << "a cut picture passed as whole";
            EXPECT_NE(missing, "no picture") << "a cut picture not named as cut";
            if (w.cutStillShows) {
                EXPECT_NO_THROW(forms::decodePicture(cut));
            }
        }
    }
    EXPECT_EQ(wholeness(shortCodes), "an image of the GIF ends early");
    EXPECT_EQ(wholeness(jpegHalfAndEnd), "the JPEG's image data stops short");
    EXPECT_EQ(wholeness(wholes[0].bytes.substr(0, 1000)), "the JPEG data ends before its end marker");
    EXPECT_EQ(wholeness(wholes[3].bytes.substr(0, wholes[3].bytes.size() - 1)), "the PNG ends before its end chunk");
    EXPECT_EQ(wholeness(wholes[3].bytes.substr(0, 1000)), "the PNG ends before its end chunk");  // and decodes not
    EXPECT_EQ(wholeness(wholes[5].bytes.substr(0, 1000)), "the GIF ends before its trailer");
    EXPECT_EQ(wholeness(wholes[8].bytes.substr(0, 1000)),
              "the BMP's pixel rows need " + std::to_string(wholes[8].bytes.size()) + " bytes and it holds 1000");
    // Bytes that are no picture of any kind lack nothing: they are no picture.
    EXPECT_EQ(wholeness("this is no picture at all"), "no picture");
    EXPECT_EQ(wholeness("BM"s + std::string(60, '\0')), "no picture");

    // Shown from disk, a cut picture shows as before: its missing rows grey
    // (JPEG) or left as they were (GIF, BMP).
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("cut.jpg"), wholes[0].bytes.substr(0, wholes[0].bytes.size() / 2));
    EXPECT_EQ(forms::LoadPicture(dir.file("cut.jpg")).width(), 101);
}

TEST(Pictures, PathsResolveWithoutRegardToCase) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("New2.kmf"), forms::encodeBmp(sample()));
    EXPECT_EQ(forms::LoadPicture(dir.file("new2.kmf")).width(), 8);
}

}  // namespace
