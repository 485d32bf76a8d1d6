#include "platform/backend/sdl/PngWriter.h"

#include <libdeflate.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gk::sdl {

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v >> 24);
  out[at + 1] = uint8_t(v >> 16);
  out[at + 2] = uint8_t(v >> 8);
  out[at + 3] = uint8_t(v);
}

// Appends a chunk whose data is already at out[start + 8 ...]: fills in its
// length, type and CRC.
void CloseChunk(std::vector<uint8_t>& out, size_t start, const char type[4]) {
  const size_t len = out.size() - start - 8;
  Put32(out, start, uint32_t(len));
  std::memcpy(&out[start + 4], type, 4);
  const uint32_t crc = libdeflate_crc32(0, &out[start + 4], len + 4);
  out.resize(out.size() + 4);
  Put32(out, out.size() - 4, crc);
}

}  // namespace

bool EncodePng(const void* argb, int w, int h, int pitch, std::vector<uint8_t>& out) {
  out.clear();
  if (!argb || w <= 0 || h <= 0 || pitch < w * 4) return false;
  const auto rowAt = [&](int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb) + size_t(y) * size_t(pitch));
  };
  uint32_t alpha = 0xFF000000u;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = rowAt(y);
    for (int x = 0; x < w; ++x) alpha &= row[x];
  }
  const bool opaque = alpha == 0xFF000000u;
  const int bpp = opaque ? 3 : 4;
  const size_t rowBytes = size_t(w) * size_t(bpp);

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(kSignature, kSignature + 8);
  const size_t ihdr = out.size();
  out.resize(ihdr + 8 + 13);
  Put32(out, ihdr + 8, uint32_t(w));
  Put32(out, ihdr + 12, uint32_t(h));
  out[ihdr + 16] = 8;               // bits per channel
  out[ihdr + 17] = opaque ? 2 : 6;  // RGB or RGBA
  out[ihdr + 18] = 0;               // deflate
  out[ihdr + 19] = 0;               // the five row filters
  out[ihdr + 20] = 0;               // not interlaced
  CloseChunk(out, ihdr, "IHDR");

  // Unfiltered rows through libdeflate's fastest level: a frame is mostly flat
  // colour, which its matches take care of, and filtering would cost a pass
  // over every byte for ~5 % less file.
  const size_t rawSize = (rowBytes + 1) * size_t(h);
  // Neither buffer is zeroed first: every byte of the rows is written, and
  // only the compressed bytes of the other are read (its bound is ~15x them).
  std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize + 1]);  // + the last pixel's spare byte
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = rowAt(y);
    uint8_t* c = raw.get() + size_t(y) * (rowBytes + 1);
    *c++ = 0;  // filter: none
    if (opaque && std::endian::native == std::endian::little) {
      // R, G, B and a byte the next pixel (or row) overwrites: one store a pixel.
      for (int x = 0; x < w; ++x, c += 3) {
        const uint32_t rgb = __builtin_bswap32(row[x]) >> 8;
        std::memcpy(c, &rgb, 4);
      }
    } else if (opaque) {
      for (int x = 0; x < w; ++x, c += 3) {
        const uint32_t p = row[x];
        c[0] = uint8_t(p >> 16), c[1] = uint8_t(p >> 8), c[2] = uint8_t(p);
      }
    } else {
      for (int x = 0; x < w; ++x, c += 4) {
        const uint32_t p = row[x];
        c[0] = uint8_t(p >> 16), c[1] = uint8_t(p >> 8), c[2] = uint8_t(p), c[3] = uint8_t(p >> 24);
      }
    }
  }
  libdeflate_compressor* z = libdeflate_alloc_compressor(1);
  if (!z) {
    out.clear();
    return false;
  }
  const size_t bound = libdeflate_zlib_compress_bound(z, rawSize);
  std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
  const size_t packedSize = libdeflate_zlib_compress(z, raw.get(), rawSize, packed.get(), bound);
  libdeflate_free_compressor(z);
  if (packedSize == 0) {
    out.clear();
    return false;
  }
  const size_t idat = out.size();
  out.resize(idat + 8);
  out.insert(out.end(), packed.get(), packed.get() + packedSize);
  CloseChunk(out, idat, "IDAT");
  const size_t iend = out.size();
  out.resize(iend + 8);
  CloseChunk(out, iend, "IEND");
  return true;
}

bool WritePng(const std::string& path, const void* argb, int w, int h, int pitch, std::string& error) {
  std::vector<uint8_t> png;
  if (!EncodePng(argb, w, h, pitch, png)) {
    error = "cannot encode the pixels";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  const int err = errno;
  if (std::fclose(f) != 0 || !written) {
    error = std::strerror(written ? errno : err);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace gk::sdl
