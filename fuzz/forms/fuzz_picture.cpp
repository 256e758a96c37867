// Picture files from outside (skins beside the program, artist pictures
// fetched from the web): any bytes decode to a picture or fail with the
// original's error, without a crash and without an allocation the picture's
// own bytes cannot justify. Asking whether they hold the whole picture
// changes nothing of whether, and to what size, they decode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/picture.hpp"
#include "runtime/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    forms::Picture p;
    try {
        p = forms::decodePicture(bytes);
        if (p.empty() || p.width() <= 0 || p.height() <= 0) __builtin_trap();
        if (p.rgba().size() != static_cast<std::size_t>(p.width()) * p.height() * 4) __builtin_trap();
        (void)p.pixel(p.width() - 1, p.height() - 1);
    } catch (const runtime::Error&) {
    }
    std::string missing;
    forms::Picture checked;
    try {
        checked = forms::decodePicture(bytes, &missing);
    } catch (const runtime::Error&) {
    }
    // (Sizes, not pixels: stb_image fills a damaged BMP's pixels from palette
    // entries the file never gave, which differ from call to call.)
    if (checked.empty() != p.empty() || checked.width() != p.width() || checked.height() != p.height())
        __builtin_trap();
    return 0;
}
