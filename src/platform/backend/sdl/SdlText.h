#pragma once
// Text with SDL_ttf: our own line breaking (so measuring and drawing agree,
// and line limits work), composed into one texture per distinct text.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/backend/sdl/Round.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk::sdl {

struct TextLayout {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int width = 0, height = 0;  // pixels, without the outline
  int lineSkip = 0;
};

class TextCache {
 public:
  // `soft`: texts are kept as premultiplied pixels and drawn by our
  // rasteriser (headless); otherwise as textures through `renderer`.
  TextCache(SDL_Renderer* renderer, std::string fontsDir, bool soft = false);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Layout in logical pixels for text drawn at `scale` output pixels per logical pixel.
  TextMetrics Measure(const DrawText& t, float scale);
  // Draws t into the current target (logical coordinates); soft texts are
  // recorded into `batch` for `canvas`.
  void Draw(const DrawText& t, float scale, soft::Batch* batch = nullptr,
            const soft::Canvas* canvas = nullptr);
  // Drops textures not drawn for a while.
  void EndFrame();

  size_t textureCount() const { return _textures.size(); }
  static constexpr long kEvictAfterFrames = 90;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> premultiplied;  // soft texts
    soft::Image soft;
    int w = 0, h = 0;  // texture pixels, outline included
    int textW = 0, textH = 0;
    int pad = 0;  // outline width in pixels
    long lastUsed = 0;
  };
  struct FontKey {
    AssetPath file;
    int px, outline;
    bool bold;
    bool operator==(const FontKey&) const = default;
  };
  struct FontEntry {
    FontKey key;
    TTF_Font* font;
  };

  // Everything that changes the layout, and for textures the pixels (alpha
  // is applied when drawing). Looked up through a view of the DrawText's own
  // strings: thousands of texts a frame must not build key strings.
  struct KeyFields {
    int px = 0, outline = 0, wrap = 0, maxLines = 0;
    uint8_t colour[8] = {};  // fill rgb, outline rgba, align; zero for layouts
    bool bold = false;
    bool operator==(const KeyFields&) const = default;
  };
  struct KeyView {
    std::string_view text;
    AssetPath font;
    KeyFields f;
  };
  struct Key {
    std::string text;
    AssetPath font;
    KeyFields f;
    // The map walks a bucket by hashing each entry in it; a stored hash
    // keeps that from hashing the text again and again.
    size_t hash = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const;
    size_t operator()(const Key& k) const { return k.hash; }
  };
  struct KeyEq {
    using is_transparent = void;
    static KeyView V(const KeyView& k) { return k; }
    static KeyView V(const Key& k) { return {k.text, k.font, k.f}; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = V(a), y = V(b);
      return x.f == y.f && x.text == y.text && x.font == y.font;
    }
  };
  static KeyView LayoutKey(const DrawText& t, float scale);
  static KeyView TextureKey(const DrawText& t, float scale);
  static Key Own(const KeyView& k) { return {std::string(k.text), k.font, k.f, KeyHash{}(k)}; }

  TTF_Font* Font(const DrawText& t, int px, int outline);
  const std::string* FontBytes(const std::string& file);
  bool Layout(const DrawText& t, float scale, TextLayout& out);
  Entry* Render(const DrawText& t, float scale);
  // Soft texts are kept on disk beside the sprite rasters: a start then
  // draws its texts without opening a font. `source`: what the pixels are made
  // from (font digest, key fields, text, library versions).
  std::string DiskSource(const DrawText& t, const KeyView& key);
  bool FromDisk(const std::string& source, int pad, Entry& e) const;
  void ToDisk(const std::string& source, const Entry& e) const;

  SDL_Renderer* _renderer;
  std::string _dir;
  bool _soft;
  std::unordered_map<std::string, std::string> _fontFiles;    // file -> bytes ("" when unreadable)
  std::unordered_map<std::string, std::string> _fontDigests;  // file -> digest of its bytes
  std::set<std::string> _badFonts;
  std::list<FontEntry> _fonts;  // most recent first
  std::unordered_map<Key, Entry, KeyHash, KeyEq> _textures;
  struct Measured {
    TextMetrics metrics;
    long lastUsed = 0;
  };
  std::unordered_map<Key, Measured, KeyHash, KeyEq> _measures;
  long _frame = 0;
  static constexpr size_t kFontCap = 48;
};

}  // namespace gk::sdl
