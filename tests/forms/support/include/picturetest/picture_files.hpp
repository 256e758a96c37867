#pragma once
// Picture files of every format the programs read, written in the test by
// Debian's encoders (libjpeg-turbo, libpng, giflib) and by our BMP writer,
// in the variants a web folder may serve: progressive JPEG, interlaced PNG
// and GIF, animated GIF, bottom-up and top-down BMP.

#include <string>
#include <vector>

#include "forms/picture.hpp"

namespace picturetest {

// A picture of width x height pixels in blocks of 64 colours, with detail
// enough that its files are some kilobytes in every format.
forms::Picture busyPicture(int width, int height, unsigned seed = 1);

std::string jpegFile(const forms::Picture& picture, bool progressive = false);
std::string pngFile(const forms::Picture& picture, bool interlaced = false);
// One frame is a still picture; more are an animation that loops. The
// frames' colours together are at most 256.
std::string gifFile(const std::vector<forms::Picture>& frames, bool interlaced = false);
// A 24-bit BMP, its rows bottom-up as usual or top-down (a negative height).
std::string bmpFile(const forms::Picture& picture, bool topDown = false);

}  // namespace picturetest
