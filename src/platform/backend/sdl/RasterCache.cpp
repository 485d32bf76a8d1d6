/*
 * Turns a request for a raster into a file name and moves the pixels between memory and that file.
 * The source bytes, asked size, form and version are hashed into a 128-bit key, which names the
 * file and is repeated in its header. Load checks header, length and checksum before it touches
 * the caller's raster; Store fills the same header and renames the finished file into place.
 * Failures are silent on both sides: Load returns false and Store just returns.
 */
#include "platform/backend/sdl/RasterCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gk::sdl {

namespace {

// Load checks a file's sides against this before it allocates, so a header can ask for at most
// 8192 x 8192 x 4 bytes, 256 MiB.
constexpr int32_t kMaxSide = 8192;
constexpr char kMagic[8] = {'G', 'K', 'R', 'A', 'S', 'T', '0', '3'};

// A 64-bit multiply-rotate hash over four lanes of eight bytes: every entry
// read is checked whole, so this runs over every cached pixel of a start.
uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull;
uint64_t Mix(uint64_t acc, uint64_t word) { return Rotl(acc + word * kP2, 31) * kP1; }
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint64_t Hash(const void* data, size_t n, uint64_t seed) {
  const auto* p = static_cast<const uint8_t*>(data);
  const uint8_t* end = p + n;
  uint64_t h;
  // Longer input goes through the lanes first, then the rest by words and bytes: 45 bytes make one
  // round of 32, one word of 8 and five single bytes.
  if (n >= 32) {
    uint64_t v[4] = {seed + kP1 + kP2, seed + kP2, seed, seed - kP1};
    for (; end - p >= 32; p += 32)
      for (int i = 0; i < 4; ++i) v[i] = Mix(v[i], Load64(p + 8 * i));
    h = Rotl(v[0], 1) + Rotl(v[1], 7) + Rotl(v[2], 12) + Rotl(v[3], 18);
    for (uint64_t x : v) h = (h ^ Mix(0, x)) * kP1 + kP3;
  } else {
    h = seed + kP3;
  }
  h += n;
  for (; end - p >= 8; p += 8) h = Rotl(h ^ Mix(0, Load64(p)), 27) * kP1 + kP3;
  for (; p < end; ++p) h = Rotl(h ^ (*p * kP3), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  return h ^ (h >> 32);
}

// Two independent 64-bit hashes of the SVG: a collision would show a wrong sprite.
struct Key {
  uint64_t a, b;
};
// Each half hashes the source with its own seed, then seeds the hash of size, form and version
// with the result, so the same SVG at another size gets another file.
Key KeyOf(std::string_view svg, int w, int h, uint32_t form, uint32_t version) {
  const uint32_t fields[4] = {uint32_t(w), uint32_t(h), form, version};
  const uint64_t a = Hash(svg.data(), svg.size(), 0), b = Hash(svg.data(), svg.size(), kP3);
  return {Hash(fields, sizeof fields, a), Hash(fields, sizeof fields, b ^ 0x5851F42D4C957F2Dull)};
}

// Written to disk as it lies in memory, so the order and width of the fields are the file format,
// with the checksum at offset 64.
struct Header {
  char magic[8];
  uint64_t keyA, keyB;
  int32_t w, h;
  uint32_t form, version;
  int32_t opaque;
  int32_t ink[4];
  // Fills what would otherwise be padding before the 8-byte checksum; padding has no set value,
  // and Checksum hashes this whole range.
  uint32_t unused = 0;
  uint64_t checksum;  // of the fields above it and the pixels
};
static_assert(sizeof(Header) == 72);

uint64_t Checksum(const Header& hd, const std::vector<uint32_t>& pixels) {
  return Hash(pixels.data(), pixels.size() * 4, Hash(&hd, offsetof(Header, checksum), 0));
}

std::string PathFor(const std::string& dir, const Key& k) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx%016llx.raster", static_cast<unsigned long long>(k.a),
                static_cast<unsigned long long>(k.b));
  return dir + "/" + name;
}

// read may return less than asked, hence the loop; end of file and an error both count as failure.
bool ReadAll(int fd, void* to, size_t n) {
  auto* p = static_cast<uint8_t*>(to);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

}  // namespace

std::string RasterCache::DefaultDir() {
  if (const char* e = std::getenv("GRIDKEEP_RASTER_CACHE"); e && *e)
    return std::strcmp(e, "off") == 0 ? std::string() : std::string(e);
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
    return std::string(x) + "/gridkeep/rasters";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/.cache/gridkeep/rasters";
  return {};
}

std::string RasterCache::Digest(std::string_view bytes) {
  const uint64_t h[2] = {Hash(bytes.data(), bytes.size(), 0), Hash(bytes.data(), bytes.size(), kP3)};
  return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

std::string RasterCache::PathOf(std::string_view svg, int w, int h, uint32_t form) const {
  return PathFor(_dir, KeyOf(svg, w, h, form, _version));
}

bool RasterCache::Load(std::string_view svg, int w, int h, uint32_t form, CachedRaster& out) const {
  if (!enabled() || w <= 0 || h <= 0) return false;
  const Key k = KeyOf(svg, w, h, form, _version);
  const int fd = ::open(PathFor(_dir, k).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Header hd{};
  struct stat st {};
  // A 64 x 32 raster must make a file of 72 + 8192 = 8264 bytes. The asked w and h are not
  // compared with the header's, which hold the size as rasterised; the key covers them.
  bool ok = ::fstat(fd, &st) == 0 && ReadAll(fd, &hd, sizeof hd) &&
            std::memcmp(hd.magic, kMagic, sizeof kMagic) == 0 && hd.keyA == k.a && hd.keyB == k.b &&
            hd.form == form && hd.version == _version && hd.w > 0 && hd.h > 0 && hd.w <= kMaxSide &&
            hd.h <= kMaxSide && (hd.opaque == 0 || hd.opaque == 1) &&
            // Exactly as long as it says: a longer file is no entry of ours either.
            uint64_t(st.st_size) == sizeof hd + uint64_t(hd.w) * uint64_t(hd.h) * 4;
  // The ink box indexes the pixels: it must lie inside them (or be empty).
  const int32_t* ink = hd.ink;
  ok = ok && ink[0] >= 0 && ink[1] >= 0 && ink[2] <= hd.w && ink[3] <= hd.h &&
       ((ink[0] < ink[2] && ink[1] < ink[3]) || (ink[0] == 0 && ink[1] == 0 && ink[2] == 0 && ink[3] == 0));
  std::vector<uint32_t> pixels;
  if (ok) {
    pixels.resize(size_t(hd.w) * size_t(hd.h));
    ok = ReadAll(fd, pixels.data(), pixels.size() * 4) && Checksum(hd, pixels) == hd.checksum;
  }
  ::close(fd);
  // On a miss the caller's raster is left as it was, and a damaged file stays until a Store
  // renames over it.
  if (!ok) return false;
  out.w = hd.w;
  out.h = hd.h;
  out.opaque = hd.opaque != 0;
  std::memcpy(out.ink, hd.ink, sizeof out.ink);
  out.pixels = std::move(pixels);
  return true;
}

void RasterCache::Store(std::string_view svg, int w, int h, uint32_t form, const CachedRaster& r) const {
  if (!enabled() || r.w <= 0 || r.w > kMaxSide || r.h > kMaxSide || r.h <= 0 ||
      r.pixels.size() != size_t(r.w) * size_t(r.h))
    return;
  std::error_code ec;
  std::filesystem::create_directories(_dir, ec);
  if (ec) return;
  // Keyed by the size asked for, not by r.w and r.h, because that is all Load has to look it up
  // with.
  const Key k = KeyOf(svg, w, h, form, _version);
  Header hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.keyA = k.a;
  hd.keyB = k.b;
  hd.w = r.w;
  hd.h = r.h;
  hd.form = form;
  hd.version = _version;
  hd.opaque = r.opaque ? 1 : 0;
  std::memcpy(hd.ink, r.ink, sizeof hd.ink);
  // Comes after the other fields are set, since it hashes them.
  hd.checksum = Checksum(hd, r.pixels);
  // Written aside and renamed: another process reading the same entry never
  // sees half of it.
  const std::string path = PathFor(_dir, k);
  // In the same directory, so the rename stays within one file system; the process id keeps two
  // processes from writing the same temporary file.
  const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  auto writeAll = [fd](const void* from, size_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    while (n > 0) {
      const ssize_t put = ::write(fd, p, n);
      if (put <= 0) return false;
      p += put;
      n -= size_t(put);
    }
    return true;
  };
  const bool written = writeAll(&hd, sizeof hd) && writeAll(r.pixels.data(), r.pixels.size() * 4);
  // close comes first in the test so the descriptor is released even after a failed write, and its
  // own error counts too.
  if (::close(fd) != 0 || !written) {
    std::filesystem::remove(tmp, ec);
    return;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace gk::sdl
