#pragma once
// Screenshots as PNG, written for speed: a start that proves its first frame
// by a screenshot spent most of its time in a general-purpose encoder's
// filter search and slow compression. Same pixels, about the same size.
#include <cstdint>
#include <string>
#include <vector>

namespace gk::sdl {

// w x h ARGB8888 pixels, `pitch` bytes per row. RGB when every pixel is
// opaque, else RGBA; 8 bits per channel, not interlaced.
bool EncodePng(const void* argb, int w, int h, int pitch, std::vector<uint8_t>& out);
// False with `error` set when the file cannot be written.
bool WritePng(const std::string& path, const void* argb, int w, int h, int pitch, std::string& error);

}  // namespace gk::sdl
