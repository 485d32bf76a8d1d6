/*
 * Lays out, rasterises and caches text. Draw asks Render for a finished picture of the whole
 * block, which comes from memory, from the disk cache in soft mode, or from SDL_ttf, with the
 * outline blended under the fill. Layout breaks the text into lines and serves both Render and
 * Measure, which keeps its own cache of sizes. Layout works in output pixels, while Measure and
 * Draw divide by the scale to return to logical units. EndFrame advances the frame count by which
 * unused entries are dropped.
 */
#include "platform/backend/sdl/SdlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/backend/TextWrap.h"
#include "platform/backend/sdl/RasterCache.h"

namespace gk::sdl {

namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(RoundToLong(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

const AssetPath& FontFile(const DrawText& t) {
  static const AssetPath kRegular("DejaVuSans.ttf"), kBold("DejaVuSans-Bold.ttf");
  if (!t.font.empty()) return t.font;
  return t.bold ? kBold : kRegular;
}

// At least 1, so a tiny size or scale never asks SDL_ttf for a zero-pixel font.
int TextPixels(const DrawText& t, float scale) {
  return std::max(1, static_cast<int>(RoundToLong(t.size * scale)));
}
// A positive width never rounds away: 0.2 at scale 1 still gives one pixel. Zero means no outline.
int OutlinePixels(const DrawText& t, float scale) {
  return t.outlineWidth > 0 ? std::max(1, static_cast<int>(RoundToLong(t.outlineWidth * scale))) : 0;
}
int WrapPixels(const DrawText& t, float scale) {
  return t.wrap && t.w > 0 ? std::max(1, static_cast<int>(RoundToLong(t.w * scale))) : 0;
}

int Width(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Byte length of the first n code points of s.
size_t CodePointBytes(const std::string& s, int n) {
  size_t i = 0;
  // Each round takes a lead byte and its continuation bytes, those of the form 10xxxxxx. For "é!"
  // and n = 1 the result is 2.
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

void WrapParagraph(TTF_Font* f, const std::string& para, int wrap, std::vector<std::string>& lines) {
  gk::WrapParagraph(
      para, wrap, [&](const std::string& s) { return Width(f, s); },
      [&](const std::string& s) {
        // SDL_ttf counts characters, whereas the wrapper cuts bytes, hence the conversion. With at
        // least one character, a glyph wider than the wrap width still yields a piece that is not
        // empty.
        int extent = 0, count = 0;
        TTF_MeasureUTF8(f, s.c_str(), wrap, &extent, &count);
        return CodePointBytes(s, std::max(1, count));
      },
      lines);
}

// Straight-alpha "over" of src onto dst (both ARGB8888), src alpha scaled by k.
void BlendOver(SDL_Surface* dst, SDL_Surface* srcAny, int dx, int dy, float k) {
  SDL_Surface* src = SDL_ConvertSurfaceFormat(srcAny, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!src) return;
  for (int y = 0; y < src->h; ++y) {
    const int ty = y + dy;
    if (ty < 0 || ty >= dst->h) continue;
    const auto* sp = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    auto* dp = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + ty * dst->pitch);
    for (int x = 0; x < src->w; ++x) {
      const int tx = x + dx;
      if (tx < 0 || tx >= dst->w) continue;
      const Uint32 s = sp[x];
      // An opaque source with k = 0.5 over an opaque pixel gives sa 0.5 and oa 1, so the result is
      // the mean of both colours.
      const float sa = float(s >> 24) / 255.0f * k;
      if (sa <= 0) continue;
      const Uint32 d = dp[tx];
      const float da = float(d >> 24) / 255.0f;
      // Above zero because sa is, so the division in mix is defined.
      const float oa = sa + da * (1 - sa);
      auto mix = [&](int shift) {
        const float sc = float((s >> shift) & 0xFF), dc = float((d >> shift) & 0xFF);
        return static_cast<Uint32>(std::lround((sc * sa + dc * da * (1 - sa)) / oa)) << shift;
      };
      dp[tx] = (static_cast<Uint32>(std::lround(oa * 255.0f)) << 24) | mix(16) | mix(8) | mix(0);
    }
  }
  SDL_FreeSurface(src);
}

// Differs from the two form numbers of the sprite cache, which uses the same default folder.
constexpr uint32_t kPremultipliedText = 3;

// No library version is passed here; DiskSource writes the versions into the key instead.
const RasterCache& DiskTexts() {
  static const RasterCache cache(RasterCache::DefaultDir());
  return cache;
}

// The libraries that shape and rasterise text: another version may draw
// other pixels.
const std::string& TextLibraries() {
  static const std::string text = [] {
    const SDL_version* ttf = TTF_Linked_Version();
    int f[3] = {}, h[3] = {};
    TTF_GetFreeTypeVersion(&f[0], &f[1], &f[2]);
    TTF_GetHarfBuzzVersion(&h[0], &h[1], &h[2]);
    char s[96];
    std::snprintf(s, sizeof s, "ttf %d.%d.%d ft %d.%d.%d hb %d.%d.%d", ttf->major, ttf->minor, ttf->patch,
                  f[0], f[1], f[2], h[0], h[1], h[2]);
    return std::string(s);
  }();
  return text;
}

}  // namespace

size_t TextCache::KeyHash::operator()(const KeyView& k) const {
  size_t h = std::hash<std::string_view>{}(k.text);
  auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(k.font.id());
  // Two 32-bit fields share one 64-bit word: size 24 with outline 2 gives 0x0000000200000018.
  // Going through uint32_t keeps a negative value from spreading its sign over the other half.
  mix(size_t(uint32_t(k.f.px)) | size_t(uint32_t(k.f.outline)) << 32);
  mix(size_t(uint32_t(k.f.wrap)) | size_t(uint32_t(k.f.maxLines)) << 32);
  uint64_t c = 0;
  std::memcpy(&c, k.f.colour, sizeof c);
  mix(size_t(c) ^ size_t(k.f.bold));
  return h;
}

// Only what affects the line breaks and sizes, plus the outline. Colours and alignment keep their
// defaults, so Measure finds one entry for text that differs only in those.
TextCache::KeyView TextCache::LayoutKey(const DrawText& t, float scale) {
  KeyView k{t.text, FontFile(t), {}};
  k.f.px = TextPixels(t, scale);
  k.f.outline = OutlinePixels(t, scale);
  k.f.wrap = WrapPixels(t, scale);
  k.f.maxLines = t.maxLines;
  k.f.bold = t.bold;
  return k;
}

// Adds whatever else is baked into the pixels. The fill's alpha is left out on purpose: Draw
// applies it to the whole picture, so fading text reuses one entry instead of rendering anew for
// each step. The outline's alpha is blended in by Render and has to be part of the key.
TextCache::KeyView TextCache::TextureKey(const DrawText& t, float scale) {
  KeyView k = LayoutKey(t, scale);
  const Uint8 c[] = {
      Byte(t.color.r),        Byte(t.color.g),        Byte(t.color.b),        Byte(t.outlineColor.r),
      Byte(t.outlineColor.g), Byte(t.outlineColor.b), Byte(t.outlineColor.a), static_cast<Uint8>(t.align)};
  std::memcpy(k.f.colour, c, sizeof c);
  return k;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontsDir, bool soft)
    : _renderer(renderer), _dir(std::move(fontsDir)), _soft(soft) {}

TextCache::~TextCache() {
  for (auto& [k, e] : _textures) SDL_DestroyTexture(e.texture);
  for (FontEntry& f : _fonts) TTF_CloseFont(f.font);
}

// A file that is missing or empty is remembered as an empty string, so it is logged once and
// reported as null from then on. Open fonts read from these bytes, so an entry has to stay for as
// long as a font made from it.
const std::string* TextCache::FontBytes(const std::string& file) {
  auto it = _fontFiles.find(file);
  if (it == _fontFiles.end()) {
    const std::string path = _dir + "/" + file;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    if (in) ss << in.rdbuf();
    it = _fontFiles.emplace(file, ss.str()).first;
    if (it->second.empty()) Log::Error("[Backend] Missing font " + path + ".");
  }
  return it->second.empty() ? nullptr : &it->second;
}

TTF_Font* TextCache::Font(const DrawText& t, int px, int outline) {
  const AssetPath& file = FontFile(t);
  // Bold is synthesised only for a font named by the text; the default face has a bold file of its
  // own. Size, outline and style are settings of the handle, so each combination needs its own.
  const FontKey key{file, px, outline, t.bold && !t.font.empty()};
  for (auto it = _fonts.begin(); it != _fonts.end(); ++it)
    if (it->key == key) {
      _fonts.splice(_fonts.begin(), _fonts, it);
      return it->font;
    }
  const std::string* bytes = FontBytes(file);
  if (!bytes) return nullptr;
  // The stream does not copy the font's bytes. The 1 hands it over to SDL_ttf, which closes it,
  // also when opening fails.
  TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, px);
  if (!f) {
    // insert reports true only the first time, so each file and size is logged once.
    if (_badFonts.insert(file.str() + '@' + std::to_string(px)).second)
      Log::Error("[Backend] Cannot open font " + _dir + "/" + file.str() + " at " + std::to_string(px) +
                 " px: " + TTF_GetError());
    return nullptr;
  }
  if (key.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  _fonts.push_front({key, f});
  // Closes the least recently used font, so a returned pointer holds only until later calls push
  // it out. Render uses a fill and an outline font together, which needs a cap of at least two.
  if (_fonts.size() > kFontCap) {
    TTF_CloseFont(_fonts.back().font);
    _fonts.pop_back();
  }
  return f;
}

// False only when the font cannot be had. Empty text succeeds with no lines, zero size and a valid
// lineSkip.
bool TextCache::Layout(const DrawText& t, float scale, TextLayout& out) {
  TTF_Font* f = Font(t, TextPixels(t, scale), 0);
  if (!f) return false;
  out = {};
  out.lineSkip = TTF_FontLineSkip(f);
  if (t.text.empty()) return true;
  const int wrap = WrapPixels(t, scale);
  size_t i = 0;
  // Each newline ends a paragraph that is wrapped on its own: "a\n\nb" makes three, the middle one
  // empty.
  while (true) {
    size_t j = t.text.find('\n', i);
    WrapParagraph(f, t.text.substr(i, j == std::string::npos ? std::string::npos : j - i), wrap, out.lines);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  // Cut before measuring, so dropped lines do not widen the block. Zero means no limit.
  if (t.maxLines > 0 && out.lines.size() > size_t(t.maxLines)) out.lines.resize(size_t(t.maxLines));
  for (const std::string& l : out.lines) {
    out.widths.push_back(Width(f, l));
    out.width = std::max(out.width, out.widths.back());
  }
  out.height = out.lineSkip * static_cast<int>(out.lines.size());
  return true;
}

// Sizes come back in logical units: 150 output pixels at scale 1.5 are 100. A layout that fails is
// cached too, with default metrics.
TextMetrics TextCache::Measure(const DrawText& t, float scale) {
  const KeyView key = LayoutKey(t, scale);
  auto it = _measures.find(key);
  if (it == _measures.end()) {
    TextLayout l;
    TextMetrics m;
    if (Layout(t, scale, l)) m = {l.width / scale, l.height / scale, static_cast<int>(l.lines.size())};
    it = _measures.emplace(Own(key), Measured{m, _frame}).first;
  }
  it->second.lastUsed = _frame;
  return it->second.metrics;
}

// Spells out everything the pixels depend on: library versions, a digest of the font file, the
// layout fields, the colours and last the text, whose length varies. The digest is computed once
// per file. An empty result means the font is missing, and Render then leaves the disk alone.
std::string TextCache::DiskSource(const DrawText& t, const KeyView& key) {
  const AssetPath& file = FontFile(t);
  auto d = _fontDigests.find(file.str());
  if (d == _fontDigests.end()) {
    const std::string* bytes = FontBytes(file.str());
    if (!bytes) return {};
    d = _fontDigests.emplace(file.str(), RasterCache::Digest(*bytes)).first;
  }
  std::string s = "text\n" + TextLibraries() + '\n' + d->second;
  const int32_t fields[5] = {key.f.px, key.f.outline, key.f.wrap, key.f.maxLines, key.f.bold ? 1 : 0};
  s.append(reinterpret_cast<const char*>(fields), sizeof fields);
  s.append(reinterpret_cast<const char*>(key.f.colour), sizeof key.f.colour);
  s += key.text;
  return s;
}

bool TextCache::FromDisk(const std::string& source, int pad, Entry& e) const {
  CachedRaster c;
  // The size is given as 1 x 1 because the source string already carries it. A picture must be
  // larger than its two margins: with pad 2 a width of 4 is refused, while 5 leaves one pixel of
  // text.
  if (!DiskTexts().Load(source, 1, 1, kPremultipliedText, c) || c.w <= 2 * pad || c.h <= 2 * pad)
    return false;
  e.pad = pad;
  e.w = c.w;
  e.h = c.h;
  e.textW = c.w - 2 * pad;
  e.textH = c.h - 2 * pad;
  e.premultiplied = std::move(c.pixels);
  // The pixel pointer stays null until Render has put the entry in its final place.
  e.soft = {nullptr, e.w, e.h, e.w, c.opaque, {c.ink[0], c.ink[1], c.ink[2], c.ink[3]}};
  return true;
}

void TextCache::ToDisk(const std::string& source, const Entry& e) const {
  CachedRaster c;
  c.w = e.w;
  c.h = e.h;
  c.opaque = e.soft.opaque;
  const soft::IRect& ink = e.soft.ink;
  c.ink[0] = ink.x0, c.ink[1] = ink.y0, c.ink[2] = ink.x1, c.ink[3] = ink.y1;
  c.pixels = e.premultiplied;
  DiskTexts().Store(source, 1, 1, kPremultipliedText, c);
}

// Never returns null; an entry without a texture or soft pixels means there is nothing to draw.
// The pointer leads into _textures, so it must not be kept past EndFrame, which may erase the
// entry.
TextCache::Entry* TextCache::Render(const DrawText& t, float scale) {
  const KeyView key = TextureKey(t, scale);
  if (auto it = _textures.find(key); it != _textures.end()) {
    it->second.lastUsed = _frame;
    return &it->second;
  }
  Entry e;
  e.lastUsed = _frame;
  TextLayout l;
  const int pad = OutlinePixels(t, scale);
  // An empty source switches off both reading from and writing to the disk cache.
  const std::string source = _soft && DiskTexts().enabled() ? DiskSource(t, key) : std::string();
  if (!source.empty() && FromDisk(source, pad, e)) {
    Entry& stored = _textures.emplace(Own(key), std::move(e)).first->second;
    stored.soft.pixels = stored.premultiplied.data();
    return &stored;
  }
  TTF_Font* fill = Font(t, TextPixels(t, scale), 0);
  TTF_Font* edge = pad > 0 ? Font(t, TextPixels(t, scale), pad) : nullptr;
  // Entries with no texture (empty or unrenderable text) are cached too, so a
  // broken font is not retried every frame.
  if (fill && (pad == 0 || edge) && Layout(t, scale, l) && l.width > 0 && l.height > 0) {
    e.pad = pad;
    e.textW = l.width;
    e.textH = l.height;
    // The outline needs `pad` pixels on every side; textW and textH leave that margin out, so that
    // alignment goes by the glyphs alone.
    e.w = l.width + 2 * pad;
    e.h = l.height + 2 * pad;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, e.w, e.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas) {
      SDL_FillRect(canvas, nullptr, 0);
      const SDL_Color fc{Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), 255};
      // Opaque here because BlendOver applies the outline's alpha; using it in both places would
      // count it twice.
      const SDL_Color oc{Byte(t.outlineColor.r), Byte(t.outlineColor.g), Byte(t.outlineColor.b), 255};
      for (size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        int x = 0;
        // Lines are aligned within the widest one: in a block 100 wide, a line of 60 starts at 20
        // when centred and at 40 when set right.
        if (t.align == TextAlign::Center) x = (l.width - l.widths[i]) / 2;
        if (t.align == TextAlign::Right) x = l.width - l.widths[i];
        const int y = static_cast<int>(i) * l.lineSkip;
        // The outline goes under the fill; outline glyphs are 2 * pad larger.
        if (edge)
          if (SDL_Surface* s = TTF_RenderUTF8_Blended(edge, l.lines[i].c_str(), oc)) {
            BlendOver(canvas, s, x, y, std::clamp(t.outlineColor.a, 0.0f, 1.0f));
            SDL_FreeSurface(s);
          }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(fill, l.lines[i].c_str(), fc)) {
          // Moved in by the margin, so the fill sits in the middle of its outline.
          BlendOver(canvas, s, x + pad, y + pad, 1.0f);
          SDL_FreeSurface(s);
        }
      }
      if (_soft) {
        const bool opaque = soft::Premultiply(static_cast<const uint32_t*>(canvas->pixels), canvas->pitch / 4,
                                              e.w, e.h, e.premultiplied, &e.soft.ink);
        e.soft = {nullptr, e.w, e.h, e.w, opaque, e.soft.ink};
        if (!source.empty() && !e.premultiplied.empty()) ToDisk(source, e);
      } else {
        e.texture = SDL_CreateTextureFromSurface(_renderer, canvas);
        if (e.texture) {
          SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
      }
      SDL_FreeSurface(canvas);
    }
  }
  Entry& stored = _textures.emplace(Own(key), std::move(e)).first->second;
  // Set only now that the entry has reached its place in the map, pointing at the buffer it owns
  // there.
  stored.soft.pixels = stored.premultiplied.empty() ? nullptr : stored.premultiplied.data();
  return &stored;
}

void TextCache::Draw(const DrawText& t, float scale, soft::Batch* batch, const soft::Canvas* canvas) {
  if (t.text.empty() || t.color.a <= 0) return;
  Entry* e = Render(t, scale);
  if (!e->texture && !e->soft.pixels) return;
  const float tw = e->textW / scale, th = e->textH / scale, pad = e->pad / scale;
  float x = t.x, y = t.y;
  // Aligns the block as a whole in the text's box, without the outline margin, which is taken off
  // afterwards. A block wider than the box sticks out evenly on both sides.
  if (t.align == TextAlign::Center) x += (t.w - tw) / 2;
  if (t.align == TextAlign::Right) x += t.w - tw;
  if (t.valign == TextVAlign::Middle) y += (t.h - th) / 2;
  if (t.valign == TextVAlign::Bottom) y += t.h - th;
  // Whole output pixels keep glyphs crisp.
  x = RoundFloat((x - pad) * scale) / scale;
  y = RoundFloat((y - pad) * scale) / scale;
  const SDL_FRect dst{x, y, e->w / scale, e->h / scale};
  if (!e->texture) {
    // Soft pixels can only go through a batch and its canvas; without them nothing is drawn.
    if (!batch || !canvas) return;
    soft::Quad q;
    q.x = dst.x, q.y = dst.y, q.w = dst.w, q.h = dst.h;
    q.sw = e->w, q.sh = e->h;
    q.rotationDeg = t.rotationDeg;
    // Turns about the middle of the text's box, not of the glyphs, so the alignment does not move
    // the pivot.
    q.px = t.x + t.w / 2, q.py = t.y + t.h / 2;
    q.a = Byte(t.color.a);
    batch->Draw(*canvas, e->soft, q);
    return;
  }
  // Set before every copy, as the texture is shared by draws that differ only in fill alpha.
  SDL_SetTextureAlphaMod(e->texture, Byte(t.color.a));
  if (t.rotationDeg == 0) {
    SDL_RenderCopyF(_renderer, e->texture, nullptr, &dst);
  } else {
    // SDL takes the pivot relative to the target rectangle: a box at 10, 100 wide, with the
    // picture starting at 40 gives 20.
    const SDL_FPoint centre{t.x + t.w / 2 - x, t.y + t.h / 2 - y};
    SDL_RenderCopyExF(_renderer, e->texture, nullptr, &dst, t.rotationDeg, &centre, SDL_FLIP_NONE);
  }
}

// Call once per frame, since ages are counted in calls. An entry last used in frame f goes when
// the count reaches f + kEvictAfterFrames + 1; Render and Measure renew the stamp on each use.
// Textures are destroyed by hand before their entry is erased.
void TextCache::EndFrame() {
  ++_frame;
  const long cutoff = _frame - kEvictAfterFrames;
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.lastUsed < cutoff) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _measures.begin(); it != _measures.end();)
    it = it->second.lastUsed < cutoff ? _measures.erase(it) : std::next(it);
}

}  // namespace gk::sdl
