/*
 * Answers text and image size questions from a backend: the one set explicitly, else the
 * renderer's. With neither, text is estimated from character counts and image sizes come back as
 * zero.
 */
#include "platform/ui/UiBackend.h"

#include <algorithm>
#include <string_view>

#include "platform/render/Renderer.h"

namespace gk {

Backend* UiBackend::Get() { return _backend ? _backend : Renderer::backend(); }

TextMetrics UiBackend::MeasureText(const DrawText& t) {
  if (Backend* b = Get()) return b->MeasureText(t);
  return ApproximateText(t);
}

Vec2 UiBackend::ImageSize(const std::string& image) {
  if (Backend* b = Get()) return b->ImageSize(image);
  return {0, 0};
}

namespace {
size_t Codepoints(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts a two-byte letter
  // once.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

TextMetrics UiBackend::ApproximateText(const DrawText& t) {
  TextMetrics m;
  if (t.text.empty()) return m;
  const float cw = 0.5f * t.size, lh = 1.2f * t.size;
  // At size 20 a character is 10 wide, so a width of 100 holds 10. The minimum of 1 covers boxes
  // narrower than a character.
  const size_t perLine = t.wrap && t.w > 0 ? std::max<size_t>(1, static_cast<size_t>(t.w / cw)) : SIZE_MAX;
  size_t widest = 0;
  int lines = 0;
  std::string_view rest = t.text;
  while (true) {
    size_t nl = rest.find('\n');
    std::string_view para = rest.substr(0, nl);
    // Greedy word wrap; a word longer than a line takes a line of its own.
    size_t line = 0;
    bool any = false;
    size_t pos = 0;
    // Position equal to the size is allowed: after a trailing space it yields an empty last word,
    // and the space still counts.
    while (pos <= para.size()) {
      size_t sp = para.find(' ', pos);
      std::string_view word =
          para.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos);
      size_t wl = Codepoints(word);
      // The extra 1 is the space between words: with 10 per line, "hello world" needs 5 + 1 + 5 =
      // 11 and breaks into two lines.
      size_t need = any ? line + 1 + wl : wl;
      if (any && need > perLine) {
        widest = std::max(widest, line);
        ++lines;
        line = wl;
      } else {
        line = need;
      }
      any = true;
      if (sp == std::string_view::npos) break;
      pos = sp + 1;
    }
    widest = std::max(widest, line);
    // Counts the line still open when the words run out, so an empty paragraph also takes one
    // line.
    ++lines;
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  if (t.maxLines > 0) lines = std::min(lines, t.maxLines);
  m.lines = lines;
  m.width = static_cast<float>(widest) * cw;
  m.height = static_cast<float>(lines) * lh;
  return m;
}

}  // namespace gk
