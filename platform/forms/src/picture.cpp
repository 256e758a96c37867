#include "forms/picture.hpp"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "runtime/error.hpp"
#include "runtime/files.hpp"

// JPEG and PNG go through libjpeg-turbo and libpng; BMP and GIF through
// stb_image, whose JPEG decoder writes past its tables on damaged Huffman
// tables and is therefore not used. Each of these decoders forgives a file
// that ends early (libjpeg fills the rest in grey, stb_image stops where the
// bytes stop); whether every byte of a picture is there is asked apart, of
// libpng, giflib and the BMP's own header.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace forms {

namespace {
// The largest picture decoded: far above every skin, icon and artist
// picture, far below what would exhaust the memory.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 16LL * 1024 * 1024;

bool sizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

bool startsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// libjpeg reports a fatal error by longjmp. Everything the decoder changes
// lives on the heap behind a pointer that stays as it is, so nothing of the
// calling frame is left undefined by the jump.
struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    std::jmp_buf jump{};
    bool created = false;
    // What the decoder found missing, whether or not the picture decoded.
    struct Gaps {
        bool endedEarly = false;  // the bytes ran out before the end marker
        bool scanCut = false;     // a scan's data stopped at a marker before it was complete
    }* gaps = nullptr;
    std::vector<std::uint8_t> px;
    ~JpegState() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

void jpegFail(j_common_ptr info) { std::longjmp(static_cast<JpegState*>(info->client_data)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// Warnings about damaged data are counted, never printed. Those that say
// data is missing (the decoder then fills the rest in grey) are remembered.
void jpegWarning(j_common_ptr info, int level) {
    if (level >= 0) return;  // a trace message
    auto* gaps = static_cast<JpegState*>(info->client_data)->gaps;
    if (info->err->msg_code == JWRN_JPEG_EOF) gaps->endedEarly = true;
    if (info->err->msg_code == JWRN_HIT_MARKER) gaps->scanCut = true;
    ++info->err->num_warnings;
}

// An empty picture when the bytes are no readable JPEG; gaps tells what the
// decoder found missing, whether or not it decoded.
Picture decodeJpeg(std::string_view bytes, JpegState::Gaps& gaps) {
    auto st = std::make_unique<JpegState>();
    st->gaps = &gaps;
    st->info.err = jpeg_std_error(&st->err);
    st->err.error_exit = jpegFail;
    st->err.emit_message = jpegWarning;
    st->err.output_message = jpegQuiet;
    st->info.client_data = st.get();
    if (setjmp(st->jump)) return {};
    jpeg_create_decompress(&st->info);
    st->created = true;
    jpeg_mem_src(&st->info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&st->info, TRUE) != JPEG_HEADER_OK) return {};
    if (!sizeAllowed(st->info.image_width, st->info.image_height)) return {};
    st->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&st->info);
    if (st->info.output_components != 4 || !sizeAllowed(st->info.output_width, st->info.output_height)) return {};
    const std::size_t stride = static_cast<std::size_t>(st->info.output_width) * 4;
    st->px.assign(stride * st->info.output_height, 0);
    while (st->info.output_scanline < st->info.output_height) {
        JSAMPROW row = st->px.data() + st->info.output_scanline * stride;
        if (jpeg_read_scanlines(&st->info, &row, 1) != 1) return {};
    }
    jpeg_finish_decompress(&st->info);  // reads on to the end marker
    return Picture::fromRgba(static_cast<int>(st->info.output_width), static_cast<int>(st->info.output_height),
                             std::move(st->px));
}

// An empty picture when the bytes are no readable PNG.
Picture decodePng(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    struct Release {
        png_image* image;
        ~Release() { png_image_free(image); }
    } release{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    if (!sizeAllowed(image.width, image.height)) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    return Picture::fromRgba(static_cast<int>(image.width), static_cast<int>(image.height), std::move(px));
}

// ---- whether every byte of a picture is there ----

// What a picture's bytes lack: nothing (what is ""), or what is missing,
// and whether that is because the bytes end early (cut) rather than because
// they are damaged.
struct Lack {
    std::string what;
    bool cut = false;
};
Lack cutShort(std::string what) { return {std::move(what), true}; }
Lack damaged(std::string what) { return {std::move(what), false}; }

// libpng reports a fatal error by longjmp, as libjpeg does: its state lives
// on the heap.
struct PngCheck {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string_view bytes;
    std::size_t at = 0;
    bool ranOut = false;
    std::string error;
    std::vector<png_byte> row;
    std::jmp_buf jump{};
    ~PngCheck() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void pngCheckFail(png_structp png, png_const_charp message) {
    auto* st = static_cast<PngCheck*>(png_get_error_ptr(png));
    st->error = message ? message : "";
    std::longjmp(st->jump, 1);
}
void pngCheckWarning(png_structp, png_const_charp) {}
void pngCheckRead(png_structp png, png_bytep out, png_size_t length) {
    auto* st = static_cast<PngCheck*>(png_get_io_ptr(png));
    if (length > st->bytes.size() - st->at) {
        st->ranOut = true;
        png_error(png, "the data ends early");
    }
    std::memcpy(out, st->bytes.data() + st->at, length);
    st->at += length;
}

// What is missing from a PNG: libpng reads every row of every pass, then the
// chunks after them up to the end chunk, each chunk's checksum checked on
// the way.
Lack pngMissing(std::string_view bytes) {
    auto st = std::make_unique<PngCheck>();
    st->bytes = bytes;
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st.get(), pngCheckFail, pngCheckWarning);
    if (!st->png) return damaged("the PNG could not be checked");
    st->info = png_create_info_struct(st->png);
    if (!st->info) return damaged("the PNG could not be checked");
    if (setjmp(st->jump)) {
        return st->ranOut ? cutShort("the PNG ends before its end chunk") : damaged("the PNG is damaged (" + st->error + ")");
    }
    png_set_read_fn(st->png, st.get(), pngCheckRead);
    png_read_info(st->png, st->info);
    if (!sizeAllowed(png_get_image_width(st->png, st->info), png_get_image_height(st->png, st->info)))
        return damaged("the PNG is too large to check");
    const int passes = png_set_interlace_handling(st->png);
    png_read_update_info(st->png, st->info);
    st->row.resize(png_get_rowbytes(st->png, st->info));
    const png_uint_32 height = png_get_image_height(st->png, st->info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(st->png, st->row.data(), nullptr);
    png_read_end(st->png, nullptr);
    return {};
}

// The most pixels the frames of one GIF may hold together to be checked
// (about a second's decoding): each frame is decoded, and a few bytes of LZW
// codes can stand for many pixels.
constexpr long long kMaxCheckedGifPixels = 4 * kMaxPicturePixels;

struct GifReader {
    std::string_view bytes;
    std::size_t at = 0;
    bool ranOut = false;
};

int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), r->bytes.size() - r->at);
    if (n < static_cast<std::size_t>(std::max(length, 0))) r->ranOut = true;
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

// What is missing from a GIF: giflib walks its blocks up to the trailer and
// decodes every line of every image, so an image whose data stops short or
// a file that stops before its trailer is found.
Lack gifMissing(std::string_view bytes) {
    GifReader reader{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, gifRead, &error);
    struct Close {
        GifFileType* gif;
        ~Close() {
            int ignored = 0;
            if (gif) DGifCloseFile(gif, &ignored);
        }
    } close{gif};
    auto failed = [&](int code) {
        if (reader.ranOut) return cutShort("the GIF ends before its trailer");
        if (code == D_GIF_ERR_EOF_TOO_SOON) return damaged("an image of the GIF ends early");
        const char* text = GifErrorString(code);
        return damaged("the GIF is damaged (" + std::string(text ? text : "error " + std::to_string(code)) + ")");
    };
    if (!gif) return failed(error);
    long long pixels = 0;
    bool images = false;
    std::vector<GifPixelType> line;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return failed(gif->Error);
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return failed(gif->Error);
            images = true;
            const int width = gif->Image.Width, height = gif->Image.Height;
            pixels += static_cast<long long>(width) * height;
            if (pixels > kMaxCheckedGifPixels) return damaged("the GIF's images are too large to check");
            if (width > 0 && height > 0) {
                line.resize(static_cast<std::size_t>(width));
                for (int y = 0; y < height; ++y)
                    if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return failed(gif->Error);
            } else {  // no pixels to decode: its data blocks are walked
                int codeSize = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return failed(gif->Error);
                while (block)
                    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return failed(gif->Error);
            }
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return failed(gif->Error);
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return failed(gif->Error);
            break;
        }
        case TERMINATE_RECORD_TYPE:
            return images ? Lack{} : damaged("the GIF holds no image");
        default:
            return damaged("the GIF is damaged (a block of no known kind)");
        }
    }
}

std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// What is missing from a BMP: its header says where the pixel rows start
// (as the decoder reads them), how many there are and how long each is
// (padded to four bytes), and all of them must lie within the bytes.
Lack bmpMissing(std::string_view bytes) {
    if (bytes.size() < 18) return cutShort("the BMP ends inside its header");
    const std::uint32_t offset = le32(bytes, 10), headerSize = le32(bytes, 14);
    if (headerSize < 12) return damaged("the BMP's header is of no known kind");
    if (bytes.size() < 14 + static_cast<std::uint64_t>(headerSize)) return cutShort("the BMP ends inside its header");
    std::uint64_t width = 0, height = 0, bitsPerPixel = 0;
    if (headerSize == 12) {  // the OS/2 header: 16-bit sizes, rows bottom-up
        width = le16(bytes, 18);
        height = le16(bytes, 20);
        bitsPerPixel = le16(bytes, 24);
    } else {
        if (headerSize < 40) return damaged("the BMP's header is of no known kind");
        const auto w = static_cast<std::int32_t>(le32(bytes, 18));
        const auto h = static_cast<std::int32_t>(le32(bytes, 22));  // below 0: rows top-down
        width = static_cast<std::uint64_t>(w < 0 ? -static_cast<std::int64_t>(w) : w);
        height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        bitsPerPixel = le16(bytes, 28);
        const std::uint32_t compression = le32(bytes, 30);
        // Plain rows, with or without colour masks; the decoder reads no other.
        if (compression != 0 && compression != 3 && compression != 6)
            return damaged("the BMP's compression is of no known kind");
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || bitsPerPixel > 64)
        return damaged("the BMP is too large to check");
    const std::uint64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t end = offset + stride * height;
    if (end > bytes.size())
        return cutShort("the BMP's pixel rows need " + std::to_string(end) + " bytes and it holds " +
                        std::to_string(bytes.size()));
    return {};
}
}  // namespace

Picture Picture::fromRgba(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        runtime::raise(runtime::err::InvalidPropertyValue, "Picture", "Invalid picture");
    auto d = std::make_shared<Data>();
    d->width = width;
    d->height = height;
    d->rgba = std::move(rgba);
    for (std::size_t i = 3; i < d->rgba.size(); i += 4)
        if (d->rgba[i] != 255) {
            d->transparency = true;
            break;
        }
    Picture p;
    p.d_ = std::move(d);
    return p;
}

Picture Picture::solid(int width, int height, Colour colour) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>(redOf(colour));
        px[i + 1] = static_cast<std::uint8_t>(greenOf(colour));
        px[i + 2] = static_cast<std::uint8_t>(blueOf(colour));
        px[i + 3] = 255;
    }
    return fromRgba(width, height, std::move(px));
}

int Picture::width() const { return d_ ? d_->width : 0; }
int Picture::height() const { return d_ ? d_->height : 0; }

Colour Picture::pixel(int x, int y) const {
    if (!d_ || x < 0 || y < 0 || x >= d_->width || y >= d_->height) return 0;
    const std::uint8_t* p = &d_->rgba[(static_cast<std::size_t>(y) * d_->width + x) * 4];
    return RGB(p[0], p[1], p[2]);
}

std::uint8_t Picture::alpha(int x, int y) const {
    if (!d_ || x < 0 || y < 0 || x >= d_->width || y >= d_->height) return 0;
    return d_->rgba[(static_cast<std::size_t>(y) * d_->width + x) * 4 + 3];
}

bool Picture::hasTransparency() const { return d_ && d_->transparency; }

const std::vector<std::uint8_t>& Picture::rgba() const {
    static const std::vector<std::uint8_t> none;
    return d_ ? d_->rgba : none;
}

Picture Picture::withPixel(int x, int y, Colour colour) const {
    if (!d_ || x < 0 || y < 0 || x >= d_->width || y >= d_->height) return *this;
    std::vector<std::uint8_t> px = d_->rgba;
    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * d_->width + x) * 4];
    p[0] = static_cast<std::uint8_t>(redOf(colour));
    p[1] = static_cast<std::uint8_t>(greenOf(colour));
    p[2] = static_cast<std::uint8_t>(blueOf(colour));
    p[3] = 255;
    return fromRgba(d_->width, d_->height, std::move(px));
}

Picture Picture::withHotSpot(int x, int y) const {
    if (!d_) return *this;
    auto d = std::make_shared<Data>(*d_);
    d->hotX = x;
    d->hotY = y;
    Picture p;
    p.d_ = std::move(d);
    return p;
}

Picture decodePicture(std::string_view bytes, std::string* missing) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        runtime::raise(481, "LoadPicture", "Invalid picture");
    Picture p;
    Lack lack;
    if (startsWith(bytes, "\xFF\xD8\xFF")) {
        JpegState::Gaps gaps;
        p = decodeJpeg(bytes, gaps);
        if (gaps.endedEarly)
            lack = cutShort("the JPEG data ends before its end marker");
        else if (gaps.scanCut)
            lack = damaged("the JPEG's image data stops short");
    } else if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) {
        p = decodePng(bytes);
        if (missing) lack = pngMissing(bytes);
    } else {
        // The size stated in the header is checked before anything is decoded:
        // a few bytes of a damaged or hostile file may claim a picture of
        // gigabytes. A BMP whose rows run top-down states a height below 0,
        // and stb_image's header reader passes it on as it stands.
        int w = 0, h = 0, channels = 0;
        const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
        const int size = static_cast<int>(bytes.size());
        if (stbi_info_from_memory(data, size, &w, &h, &channels) &&
            sizeAllowed(w, h < 0 ? -static_cast<long long>(h) : h)) {
            unsigned char* px = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
            if (px && sizeAllowed(w, h))
                p = Picture::fromRgba(w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4));
            if (px) stbi_image_free(px);
        }
        if (missing && startsWith(bytes, "BM")) lack = bmpMissing(bytes);
        if (missing && startsWith(bytes, "GIF8")) lack = gifMissing(bytes);
    }
    if (missing) *missing = p.empty() && !lack.cut ? std::string() : std::move(lack.what);
    if (p.empty()) runtime::raise(481, "LoadPicture", "Invalid picture");
    return p;
}

Picture LoadPicture(std::string_view path) {
    if (path.empty()) return {};
    std::string bytes = runtime::ReadWholeFile(path);  // 53 when missing
    return decodePicture(bytes);
}

namespace {
void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
}  // namespace

std::string encodeBmp(const Picture& picture) {
    int w = picture.width(), h = picture.height();
    unsigned stride = (static_cast<unsigned>(w) * 3 + 3) & ~3u;
    unsigned imageSize = stride * static_cast<unsigned>(h);
    std::string s;
    s += "BM";
    put32(s, 54 + imageSize);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<unsigned>(w));
    put32(s, static_cast<unsigned>(h));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, imageSize);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    const auto& px = picture.rgba();
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            row.push_back(static_cast<char>(p[2]));
            row.push_back(static_cast<char>(p[1]));
            row.push_back(static_cast<char>(p[0]));
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

}  // namespace forms
