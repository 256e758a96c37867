/*
 * Builds test pictures and encodes them into JPEG, PNG, GIF and BMP file bytes held in a
 * std::string. busyPicture makes a repeatable RGBA picture of random 2×2 colour blocks. The JPEG
 * and PNG writers hand the libraries pointers into a picture's RGBA rows, and each library writes
 * into memory. gifFile first builds one palette shared by every frame, and bmpFile edits the bytes
 * that forms::encodeBmp returns. The flags choose progressive JPEG, Adam7 PNG, interlaced GIF or
 * top-down BMP.
 */
#include "picturetest/picture_files.hpp"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace picturetest {

// The same width, height and seed always give the same picture, because every colour comes from
// the generator below and it starts from the seed.
forms::Picture busyPicture(int width, int height, unsigned seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    // Seed 0 gives a starting state of 1. Each next() call does one multiply-and-add step and
    // returns bits 16 to 30, a value from 0 to 32767.
    unsigned state = seed * 2654435761u + 1;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    constexpr int block = 2;
    for (int by = 0; by < height; by += block)
        for (int bx = 0; bx < width; bx += block) {
            // Example: c = 27 gives red 3*85 = 255, green ((27>>2)&3)*85 = 170 and blue
            // ((27>>4)&3)*85 = 85.
            const unsigned c = next() % 64;  // two bits each of red, green and blue
            // The bounds checks clip the last block when the width or height is odd.
            for (int y = by; y < by + block && y < height; ++y)
                for (int x = bx; x < bx + block && x < width; ++x) {
                    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
                    p[0] = static_cast<std::uint8_t>((c & 3) * 85);
                    p[1] = static_cast<std::uint8_t>(((c >> 2) & 3) * 85);
                    p[2] = static_cast<std::uint8_t>(((c >> 4) & 3) * 85);
                    p[3] = 255;
                }
        }
    return forms::Picture::fromRgba(width, height, std::move(px));
}

std::string jpegFile(const forms::Picture& picture, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);  // a failure here ends the test program, which is what a test wants
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(picture.width()) * 4;
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const sample rows, so the picture's buffer is cast. next_scanline
        // selects which row to pass.
        auto* row = const_cast<JSAMPROW>(picture.rgba().data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The in-memory destination allocated the output buffer. It is copied into the string and then
    // released with free.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

namespace {
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp) {}
}  // namespace

std::string pngFile(const forms::Picture& picture, bool interlaced) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here when it fails. The structs are destroyed before the throw so they do
    // not leak.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    // The output goes to the append callback, which adds it to bytes. Flushing has nothing to do
    // for a string.
    png_set_write_fn(png, &bytes, pngAppend, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<png_charp>("Comment");
    comment.text = const_cast<png_charp>("made by a test");
    png_set_text(png, info, &comment, 1);
    // The row pointers refer to the picture's buffer, so the picture must outlive png_write_png.
    // With the identity transform, libpng writes the rows as they are and does the Adam7 passes
    // itself.
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(picture.rgba().data() + static_cast<std::size_t>(y) * picture.width() * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

namespace {
// UserData is the string given to EGifOpen. Returning length reports every byte as written.
int gifAppend(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}
void gifCheck(int result, const char* what) {
    if (result == GIF_ERROR) throw std::runtime_error(std::string("giflib could not write the test picture: ") + what);
}
}  // namespace

std::string gifFile(const std::vector<forms::Picture>& frames, bool interlaced) {
    // One palette for all frames.
    std::map<forms::Colour, int> index;
    std::vector<GifColorType> colours;
    for (const auto& f : frames)
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                const forms::Colour c = f.pixel(x, y);
                if (index.emplace(c, static_cast<int>(colours.size())).second)
                    colours.push_back({static_cast<GifByteType>(forms::redOf(c)),
                                       static_cast<GifByteType>(forms::greenOf(c)),
                                       static_cast<GifByteType>(forms::blueOf(c))});
            }
    if (colours.size() > 256) throw std::runtime_error("more than 256 colours for a GIF");
    // The map is padded to 256 entries to match the 8-bit colour resolution given in the screen
    // descriptor.
    colours.resize(256, GifColorType{0, 0, 0});
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, gifAppend, &error);
    if (!gif) throw std::runtime_error("giflib could not start a GIF");
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Every frame is written at the first frame's width and height.
    const int width = frames.front().width(), height = frames.front().height();
    gifCheck(EGifPutScreenDesc(gif, width, height, 8, 0, map), "screen");
    GifFreeMapObject(map);
    if (frames.size() > 1) {  // loop for ever
        gifCheck(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
        gifCheck(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop");
        // This is the loop sub-block: id 1, then a 16-bit little-endian count of 0.
        const GifByteType loop[3] = {1, 0, 0};
        gifCheck(EGifPutExtensionBlock(gif, 3, loop), "loop");
        gifCheck(EGifPutExtensionTrailer(gif), "loop");
    }
    // The order in which an interlaced image's rows are stored.
    std::vector<int> order;
    if (interlaced) {
        // Rows are given in pass order. For height 10 the order is 0,8,4,2,6,1,3,5,7,9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }
    for (const auto& f : frames) {
        if (frames.size() > 1) {
            // The delay is 10 hundredths of a second per frame, and there is no transparent
            // colour.
            GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 10, NO_TRANSPARENT_COLOR};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            gifCheck(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), "frame delay");
        }
        gifCheck(EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr), "image");
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y : order) {
            // Every colour of every frame was indexed above, so this lookup always finds an
            // existing entry.
            for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index[f.pixel(x, y)]);
            gifCheck(EGifPutLine(gif, line.data(), width), "line");
        }
    }
    // Closing writes the GIF trailer and releases gif.
    gifCheck(EGifCloseFile(gif, &error), "end");
    return bytes;
}

std::string bmpFile(const forms::Picture& picture, bool topDown) {
    std::string bytes = forms::encodeBmp(picture);
    if (!topDown) return bytes;
    // The same rows in the other order, and the height below 0 to say so.
    const std::size_t offset = 54, stride = (static_cast<std::size_t>(picture.width()) * 3 + 3) & ~std::size_t{3};
    std::string rows;
    // The rows are taken last to first, which reverses their order.
    for (int y = picture.height() - 1; y >= 0; --y) rows += bytes.substr(offset + static_cast<std::size_t>(y) * stride, stride);
    bytes.replace(offset, rows.size(), rows);
    // The negative height is written little-endian at offset 22. For height 2 the bytes are FE FF
    // FF FF.
    const auto h = static_cast<std::uint32_t>(-picture.height());
    for (int i = 0; i < 4; ++i) bytes[22 + static_cast<std::size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace picturetest
