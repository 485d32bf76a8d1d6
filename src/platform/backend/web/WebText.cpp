/*
 * Turns a text request into pixels placed in a draw batch. Draw asks Render for an Entry; Render
 * lays out the lines with MakeLayout, adds up glyph coverage, grows an outline from it and
 * composes the two. Measure uses the same layout without drawing. Layout works in whole output
 * pixels, and Draw converts the sizes back to logical units to align them. Results are cached
 * under string keys and stamped with _frame, which EndFrame advances before dropping old ones, so
 * it must run once per frame for ages to count frames.
 */
#include "platform/backend/web/WebText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/backend/TextWrap.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace gk::web {

// `info` points into `bytes`, so the bytes must stay unchanged and in place while the font is in
// use; FontFor keeps each Font on the heap.
struct TextCache::Font {
  std::string bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
};

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::string FontFile(const DrawText& t) {
  if (!t.font.empty()) return t.font.str();
  return t.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

int TextPixels(const DrawText& t, float scale) { return std::max(1, int(std::lround(t.size * scale))); }
// 0 means no outline; a requested one gets at least a pixel, so width 0.3 at scale 1 rounds to 0
// and becomes 1.
int OutlinePixels(const DrawText& t, float scale) {
  return t.outlineWidth > 0 ? std::max(1, int(std::lround(t.outlineWidth * scale))) : 0;
}
int WrapPixels(const DrawText& t, float scale) {
  return t.wrap && t.w > 0 ? std::max(1, int(std::lround(t.w * scale))) : 0;
}

// Next code point of s from i (advanced); a stray byte reads as U+FFFD.
int NextCodePoint(const std::string& s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i++);
  if (c < 0x80) return c;
  // n is the number of continuation bytes, and the mask below keeps the lead byte's payload. For
  // E2 82 AC, n is 2 and cp goes 2, 130, 8364 (U+20AC).
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (n == 0) return 0xFFFD;
  int cp = c & (0x3F >> n);
  for (; n > 0; --n) {
    // The offending byte is not consumed, so the next call starts on it and a valid character
    // after a cut sequence survives.
    if (i >= s.size() || (b(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (b(i++) & 0x3F);
  }
  return cp;
}

struct Pen {
  const stbtt_fontinfo* info;
  float scale;
};

// Whole-pixel advances, as a hinted rasteriser lays glyphs out.
int Width(const Pen& p, const std::string& s, int stopAt = -1, int* fitted = nullptr) {
  int x = 0, prev = 0, count = 0;
  for (size_t i = 0; i < s.size();) {
    const int cp = NextCodePoint(s, i);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(p.info, cp, &adv, &lsb);
    // Advance and kerning are rounded separately, and Render must do the same for lines to fill
    // their measured widths: 6.4 with kerning -0.6 gives 6 - 1 = 5, not 6.
    int step = int(std::lround(adv * p.scale));
    if (prev) step += int(std::lround(stbtt_GetCodepointKernAdvance(p.info, prev, cp) * p.scale));
    if (stopAt >= 0 && x + step > stopAt) break;
    x += step;
    prev = cp;
    ++count;
  }
  if (fitted) *fitted = count;
  return x;
}

// Turns a count of code points into a byte offset, so a cut never lands inside a sequence
// NextCodePoint reads as one.
size_t CodePointBytes(const std::string& s, int n) {
  size_t i = 0;
  while (i < s.size() && n > 0) {
    NextCodePoint(s, i);
    --n;
  }
  return i;
}

void WrapParagraph(const Pen& p, const std::string& para, int wrap, std::vector<std::string>& lines) {
  gk::WrapParagraph(
      para, wrap, [&](const std::string& s) { return Width(p, s); },
      [&](const std::string& s) {
        // At least one code point is taken even when none fits, so a glyph wider than the wrap
        // width still moves the text forward.
        int count = 0;
        Width(p, s, wrap, &count);
        return CodePointBytes(s, std::max(1, count));
      },
      lines);
}

}  // namespace

TextCache::TextCache(std::string fontsDir) : _dir(std::move(fontsDir)) {}
// Defaulted here because destroying the unique_ptrs needs the full Font type, which the header
// only declares.
TextCache::~TextCache() = default;

TextCache::Font* TextCache::FontFor(const DrawText& t) {
  const std::string file = FontFile(t);
  auto it = _fonts.find(file);
  if (it != _fonts.end()) return it->second.get();
  auto f = std::make_unique<Font>();
  const std::string path = _dir + "/" + file;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  if (in) ss << in.rdbuf();
  f->bytes = ss.str();
  const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
  if (f->bytes.empty()) {
    Log::Error("[Backend] Missing font " + path + ".");
    // The null is cached below, so a missing file is looked for and logged once.
    f.reset();
  } else if (!stbtt_InitFont(&f->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    Log::Error("[Backend] Cannot open font " + path + ": not a TrueType font.");
    f.reset();
  } else {
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
  }
  return _fonts.emplace(file, std::move(f)).first->second.get();
}

// Holds what MakeLayout depends on. Alignment, colour and outline do not move line breaks, so they
// are left out and Render adds them to its own key.
std::string TextCache::LayoutKey(const DrawText& t, float scale) {
  std::string k = t.text;
  k += '\0' + FontFile(t) + '\0' + std::to_string(TextPixels(t, scale)) + ',' +
       std::to_string(WrapPixels(t, scale)) + ',' + std::to_string(t.maxLines);
  return k;
}

bool TextCache::MakeLayout(const DrawText& t, float scale, Layout& out) {
  Font* f = FontFor(t);
  if (!f) return false;
  out = {};
  const float s = stbtt_ScaleForMappingEmToPixels(&f->info, float(TextPixels(t, scale)));
  const Pen pen{&f->info, s};
  // Descent is normally negative in font units, so subtracting it adds the part below the
  // baseline: (1900 + 480 + 0) * 0.01 = 23.8 gives 24.
  out.lineSkip = int(std::ceil((f->ascent - f->descent + f->lineGap) * s));
  if (t.text.empty()) return true;
  const int wrap = WrapPixels(t, scale);
  size_t i = 0;
  while (true) {
    size_t j = t.text.find('\n', i);
    WrapParagraph(pen, t.text.substr(i, j == std::string::npos ? std::string::npos : j - i), wrap, out.lines);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  // Cut before measuring, so dropped lines do not widen the block.
  if (t.maxLines > 0 && out.lines.size() > size_t(t.maxLines)) out.lines.resize(size_t(t.maxLines));
  for (const std::string& l : out.lines) {
    out.widths.push_back(Width(pen, l));
    out.width = std::max(out.width, out.widths.back());
  }
  out.height = out.lineSkip * int(out.lines.size());
  return true;
}

TextMetrics TextCache::Measure(const DrawText& t, float scale) {
  const std::string key = LayoutKey(t, scale);
  auto it = _measures.find(key);
  if (it == _measures.end()) {
    Layout l;
    TextMetrics m;
    if (MakeLayout(t, scale, l)) m = {l.width / scale, l.height / scale, int(l.lines.size())};
    it = _measures.emplace(key, std::make_pair(m, _frame)).first;
  }
  it->second.second = _frame;
  return it->second.first;
}

TextCache::Entry& TextCache::Render(const DrawText& t, float scale) {
  std::string key = LayoutKey(t, scale);
  // Part of the key and also the source for mixing: 0 to 2 are the fill, 3 to 5 the outline. The
  // fill's alpha is absent because Draw applies it to the quad, so a fading text keeps one entry.
  const uint8_t colour[] = {
      Byte(t.color.r),        Byte(t.color.g),        Byte(t.color.b),        Byte(t.outlineColor.r),
      Byte(t.outlineColor.g), Byte(t.outlineColor.b), Byte(t.outlineColor.a), static_cast<uint8_t>(t.align)};
  key.append(reinterpret_cast<const char*>(colour), sizeof colour);
  key += std::to_string(OutlinePixels(t, scale));
  if (auto it = _entries.find(key); it != _entries.end()) {
    it->second.lastUsed = _frame;
    return it->second;
  }
  Entry& e = _entries[key];
  e.lastUsed = _frame;
  Layout l;
  Font* f = FontFor(t);
  // Entries with no pixels (empty or unreadable) are kept too, so a broken
  // font is not retried every frame.
  if (!f || !MakeLayout(t, scale, l) || l.width <= 0 || l.height <= 0) return e;
  const int pad = OutlinePixels(t, scale);
  e.pad = pad;
  e.textW = l.width;
  e.textH = l.height;
  e.w = l.width + 2 * pad;
  e.h = l.height + 2 * pad;
  const float s = stbtt_ScaleForMappingEmToPixels(&f->info, float(TextPixels(t, scale)));
  const int baseline = int(std::ceil(f->ascent * s));
  std::vector<uint8_t> fill(size_t(e.w) * e.h, 0);
  std::vector<uint8_t> glyph;
  for (size_t li = 0; li < l.lines.size(); ++li) {
    const std::string& line = l.lines[li];
    int x = 0;
    if (t.align == TextAlign::Center) x = (l.width - l.widths[li]) / 2;
    if (t.align == TextAlign::Right) x = l.width - l.widths[li];
    const int y = int(li) * l.lineSkip + baseline;
    int prev = 0;
    for (size_t i = 0; i < line.size();) {
      const int cp = NextCodePoint(line, i);
      if (prev) x += int(std::lround(stbtt_GetCodepointKernAdvance(&f->info, prev, cp) * s));
      int x0, y0, x1, y1;
      stbtt_GetCodepointBitmapBox(&f->info, cp, s, s, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        glyph.assign(size_t(gw) * gh, 0);
        stbtt_MakeCodepointBitmap(&f->info, glyph.data(), gw, gh, gw, s, s, cp);
        for (int gy = 0; gy < gh; ++gy) {
          const int ty = pad + y + y0 + gy;
          if (ty < 0 || ty >= e.h) continue;
          for (int gx = 0; gx < gw; ++gx) {
            const int tx = pad + x + x0 + gx;
            if (tx < 0 || tx >= e.w) continue;
            uint8_t& d = fill[size_t(ty) * e.w + tx];
            // Neighbouring glyphs may overlap; the sum stops at 255, where 200 + 100 would
            // otherwise wrap to 44.
            d = uint8_t(std::min(255, d + glyph[size_t(gy) * gw + gx]));
          }
        }
      }
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&f->info, cp, &adv, &lsb);
      x += int(std::lround(adv * s));
      prev = cp;
    }
  }
  // The outline is the fill grown by `pad` pixels in every direction.
  std::vector<uint8_t> edge;
  if (pad > 0) {
    edge.assign(fill.size(), 0);
    // For pad 2 the limit is 6: offset (1,2) with 5 is inside, (2,2) with 8 is outside. A plain
    // limit of 4 would lose (1,2).
    const int r2 = pad * pad + pad;  // a round pen, a little fuller than the circle
    for (int y = 0; y < e.h; ++y)
      for (int x = 0; x < e.w; ++x) {
        const uint8_t v = fill[size_t(y) * e.w + x];
        if (!v) continue;
        for (int dy = -pad; dy <= pad; ++dy) {
          const int ty = y + dy;
          if (ty < 0 || ty >= e.h) continue;
          for (int dx = -pad; dx <= pad; ++dx) {
            const int tx = x + dx;
            if (tx < 0 || tx >= e.w || dx * dx + dy * dy > r2) continue;
            uint8_t& d = edge[size_t(ty) * e.w + tx];
            // The maximum, not the sum, so overlapping stamps keep the soft edge of the glyph.
            d = std::max(d, v);
          }
        }
      }
  }
  std::vector<uint32_t> argb(fill.size());
  const float oa = std::clamp(t.outlineColor.a, 0.0f, 1.0f);
  for (size_t i = 0; i < fill.size(); ++i) {
    // Fill over outline, in straight alpha because Premultiply multiplies later. With fa and ea
    // both 0.5, a is 0.75, and a channel with fill 255 and outline 0 becomes 127.5 / 0.75 = 170.
    const float fa = fill[i] / 255.0f, ea = pad > 0 ? edge[i] / 255.0f * oa : 0.0f;
    const float a = fa + ea * (1 - fa);
    if (a <= 0) {
      argb[i] = 0;
      continue;
    }
    auto mix = [&](int k) {
      return uint32_t(std::lround((colour[k] * fa + colour[k + 3] * ea * (1 - fa)) / a));
    };
    argb[i] = uint32_t(std::lround(a * 255)) << 24 | mix(0) << 16 | mix(1) << 8 | mix(2);
  }
  soft::IRect ink;
  const bool opaque = soft::Premultiply(argb.data(), e.w, e.w, e.h, e.premultiplied, &ink);
  // The image points into this entry's own pixels, so it is set after Premultiply has filled them.
  e.image = {e.premultiplied.data(), e.w, e.h, e.w, opaque, ink};
  return e;
}

void TextCache::Draw(const DrawText& t, float scale, soft::Batch& batch, const soft::Canvas& canvas) {
  if (t.text.empty() || t.color.a <= 0) return;
  Entry& e = Render(t, scale);
  if (e.premultiplied.empty()) return;
  const float tw = e.textW / scale, th = e.textH / scale, pad = e.pad / scale;
  float x = t.x, y = t.y;
  // Box 100 wide, text 40: centre shifts by 30, right by 60. Text wider than its box gets a
  // negative shift and sticks out.
  if (t.align == TextAlign::Center) x += (t.w - tw) / 2;
  if (t.align == TextAlign::Right) x += t.w - tw;
  if (t.valign == TextVAlign::Middle) y += (t.h - th) / 2;
  if (t.valign == TextVAlign::Bottom) y += t.h - th;
  // Whole output pixels keep glyphs crisp.
  soft::Quad q;
  q.x = std::round((x - pad) * scale), q.y = std::round((y - pad) * scale);
  q.w = float(e.w), q.h = float(e.h);
  q.sw = e.w, q.sh = e.h;
  q.rotationDeg = t.rotationDeg;
  q.px = (t.x + t.w / 2) * scale, q.py = (t.y + t.h / 2) * scale;
  q.a = Byte(t.color.a);
  batch.Draw(canvas, e.image, q);
}

void TextCache::EndFrame() {
  ++_frame;
  // An entry last used in frame 0 survives until _frame is 91, when the cutoff becomes 1. Fonts
  // are not evicted here.
  const long cutoff = _frame - kEvictAfterFrames;
  std::erase_if(_entries, [&](const auto& kv) { return kv.second.lastUsed < cutoff; });
  std::erase_if(_measures, [&](const auto& kv) { return kv.second.second < cutoff; });
}

}  // namespace gk::web
