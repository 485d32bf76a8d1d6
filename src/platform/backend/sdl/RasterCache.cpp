#include "platform/backend/sdl/RasterCache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace gk::sdl {

namespace {

constexpr int32_t kMaxSide = 8192;
constexpr char kMagic[8] = {'G', 'K', 'R', 'A', 'S', 'T', '0', '2'};

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Two independent 64-bit hashes of the SVG: a collision would show a wrong sprite.
struct Key {
  uint64_t a, b;
};
Key KeyOf(std::string_view svg, int w, int h, uint32_t version) {
  const int dims[3] = {w, h, static_cast<int>(version)};
  Key k{Fnv(svg.data(), svg.size()), Fnv(svg.data(), svg.size(), 0x9E3779B97F4A7C15ull)};
  k.a = Fnv(dims, sizeof dims, k.a);
  k.b = Fnv(&k.a, sizeof k.a, k.b ^ svg.size());
  return k;
}

struct Header {
  char magic[8];
  uint64_t keyA, keyB;
  int32_t w, h;
  uint32_t format, version;
  uint64_t checksum;  // of the size, the format and the rows
};

uint64_t Checksum(int32_t w, int32_t h, uint32_t format, const std::vector<uint8_t>& rows) {
  const uint32_t fields[3] = {static_cast<uint32_t>(w), static_cast<uint32_t>(h), format};
  return Fnv(rows.data(), rows.size(), Fnv(fields, sizeof fields));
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

std::string RasterCache::PathOf(std::string_view svg, int w, int h) const {
  const Key k = KeyOf(svg, w, h, _version);
  char name[64];
  std::snprintf(name, sizeof name, "%016llx%016llx.raster", static_cast<unsigned long long>(k.a),
                static_cast<unsigned long long>(k.b));
  return _dir + "/" + name;
}

bool RasterCache::Load(std::string_view svg, int w, int h, CachedRaster& out) const {
  if (!enabled() || w <= 0 || h <= 0) return false;
  std::ifstream in(PathOf(svg, w, h), std::ios::binary);
  if (!in) return false;
  Header hd{};
  if (!in.read(reinterpret_cast<char*>(&hd), sizeof hd)) return false;
  const Key k = KeyOf(svg, w, h, _version);
  if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 || hd.keyA != k.a || hd.keyB != k.b ||
      hd.version != _version || hd.w <= 0 || hd.h <= 0 || hd.w > kMaxSide || hd.h > kMaxSide)
    return false;
  std::vector<uint8_t> rows(size_t(hd.w) * size_t(hd.h) * 4);
  if (!in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size()))) return false;
  if (in.peek() != std::char_traits<char>::eof()) return false;  // longer than it says
  if (Checksum(hd.w, hd.h, hd.format, rows) != hd.checksum) return false;
  out.w = hd.w;
  out.h = hd.h;
  out.format = hd.format;
  out.rows = std::move(rows);
  return true;
}

void RasterCache::Store(std::string_view svg, int w, int h, const CachedRaster& r) const {
  if (!enabled() || r.w <= 0 || r.w > kMaxSide || r.h > kMaxSide || r.h <= 0 ||
      r.rows.size() != size_t(r.w) * size_t(r.h) * 4)
    return;
  std::error_code ec;
  std::filesystem::create_directories(_dir, ec);
  if (ec) return;
  const Key k = KeyOf(svg, w, h, _version);
  Header hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.keyA = k.a;
  hd.keyB = k.b;
  hd.w = r.w;
  hd.h = r.h;
  hd.format = r.format;
  hd.version = _version;
  hd.checksum = Checksum(hd.w, hd.h, hd.format, r.rows);
  // Written aside and renamed: another process reading the same entry never
  // sees half of it.
  const std::string path = PathOf(svg, w, h);
  const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&hd), sizeof hd);
    out.write(reinterpret_cast<const char*>(r.rows.data()), static_cast<std::streamsize>(r.rows.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace gk::sdl
