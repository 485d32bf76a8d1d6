#pragma once
// Text for the browser build: the game's own fonts through stb_truetype,
// laid out and composed as the desktop does (same line breaking, outline
// under the fill), kept as premultiplied pixels for our rasteriser.
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk::web {

class TextCache {
 public:
  explicit TextCache(std::string fontsDir);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Layout in logical pixels for text drawn at `scale` output pixels per logical pixel.
  TextMetrics Measure(const DrawText& t, float scale);
  // Records t into `batch` for `canvas` (output pixels).
  void Draw(const DrawText& t, float scale, soft::Batch& batch, const soft::Canvas& canvas);
  // Drops texts not drawn for a while.
  void EndFrame();
  static constexpr long kEvictAfterFrames = 90;

 private:
  struct Font;
  struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int width = 0, height = 0, lineSkip = 0;
  };
  struct Entry {
    std::vector<uint32_t> premultiplied;
    soft::Image image;
    int w = 0, h = 0, textW = 0, textH = 0, pad = 0;
    long lastUsed = 0;
  };
  Font* FontFor(const DrawText& t);
  bool MakeLayout(const DrawText& t, float scale, Layout& out);
  Entry& Render(const DrawText& t, float scale);
  static std::string LayoutKey(const DrawText& t, float scale);

  std::string _dir;
  std::unordered_map<std::string, std::unique_ptr<Font>> _fonts;  // file -> font (null: unreadable)
  std::unordered_map<std::string, Entry> _entries;
  std::unordered_map<std::string, std::pair<TextMetrics, long>> _measures;
  long _frame = 0;
};

}  // namespace gk::web
