#pragma once
// The only seam between the engine and a platform (SDL window, SDL software
// renderer headless, later a browser canvas). The engine builds a draw list in
// output pixels each frame and hands it over; the backend owns images, fonts,
// audio and the OS event pump. No SDL type appears here.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace gk {

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
enum class BlendMode : uint8_t { Alpha, Additive };
enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// A content path interned for the whole process. Thousands of draw items a
// frame name a handful of images and fonts: copying one is a pointer copy,
// comparing two a pointer compare, and the backend finds its cache entry by
// id() instead of hashing the text.
class AssetPath {
 public:
  AssetPath() : _e(&kEmpty) {}
  AssetPath(std::string_view s) : _e(s.empty() ? &kEmpty : &Intern(s)) {}
  AssetPath(const std::string& s) : AssetPath(std::string_view(s)) {}
  AssetPath(const char* s) : AssetPath(std::string_view(s)) {}

  const std::string& str() const { return _e->text; }
  operator const std::string&() const { return _e->text; }
  const char* c_str() const { return _e->text.c_str(); }
  bool empty() const { return _e->text.empty(); }
  size_t size() const { return _e->text.size(); }
  // Dense, 0 for the empty path: an index into per-path tables.
  uint32_t id() const { return _e->id; }

  // `cache` made to name `text`, interning only when the text has changed
  // since the last call: for components that keep their path as a string.
  static const AssetPath& Sync(AssetPath& cache, const std::string& text) {
    if (!(cache == text)) cache = AssetPath(text);
    return cache;
  }

  friend bool operator==(const AssetPath& a, const AssetPath& b) { return a._e == b._e; }
  friend bool operator==(const AssetPath& a, const std::string& b) { return a._e->text == b; }
  friend bool operator==(const AssetPath& a, std::string_view b) { return a._e->text == b; }
  friend bool operator==(const AssetPath& a, const char* b) { return a._e->text == b; }
  friend std::ostream& operator<<(std::ostream& os, const AssetPath& p);

 private:
  struct Entry {
    std::string text;
    uint32_t id = 0;
  };
  struct Table;
  static const Entry kEmpty;  // constant-initialised: usable before any static constructor
  static const Entry& Intern(std::string_view s);
  const Entry* _e;
};

// Output pixels: origin top-left, y down, in the logical frame (e.g. 540 x 960).
struct DrawSprite {
  AssetPath image;        // path relative to content/sprites, e.g. "enemies/orc.svg"
  float cx = 0, cy = 0;   // centre of the quad
  float w = 0, h = 0;     // size of the quad before rotation
  float rotationDeg = 0;  // clockwise on screen
  bool flipX = false, flipY = false;
  Color tint{1, 1, 1, 1};
  BlendMode blend = BlendMode::Alpha;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin =
      0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom,1 right,2 top,3 left
  bool fillClockwise = true;
  bool operator==(const DrawSprite&) const = default;
};

struct DrawRect {
  float x = 0, y = 0, w = 0, h = 0;  // top-left corner
  float rotationDeg = 0;             // about the centre
  Color color{1, 1, 1, 1};
  float cornerRadius = 0;
  float outline = 0;  // > 0: only a frame of this width
  BlendMode blend = BlendMode::Alpha;
  bool operator==(const DrawRect&) const = default;
};

struct DrawText {
  std::string text;                  // UTF-8
  AssetPath font;                    // path relative to content/fonts; empty: the default font
  float x = 0, y = 0, w = 0, h = 0;  // layout box, top-left
  float rotationDeg = 0;
  float size = 24;  // pixel height
  Color color{1, 1, 1, 1};
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;
  bool clip = false;  // overflow: false lets text spill outside the box
  int maxLines = 0;   // 0: no limit
  bool bold = false;
  bool operator==(const DrawText&) const = default;
};

struct DrawClip {  // push (w > 0) or pop (w == 0) a clip rectangle
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const DrawClip&) const = default;
};

struct DrawItem {
  enum class Kind : uint8_t { Sprite, Rect, Text, Clip } kind;
  uint32_t index;  // into the matching vector of DrawList
  bool operator==(const DrawItem&) const = default;
};

struct DrawList {
  Color clearColor{0.06f, 0.12f, 0.14f, 1};
  std::vector<DrawSprite> sprites;
  std::vector<DrawRect> rects;
  std::vector<DrawText> texts;
  std::vector<DrawClip> clips;
  std::vector<DrawItem> order;
  // The same picture, item for item (an idle screen draws the same list again).
  bool operator==(const DrawList&) const = default;
  void Clear() {
    sprites.clear();
    rects.clear();
    texts.clear();
    clips.clear();
    order.clear();
  }
  void Add(DrawSprite s) {
    order.push_back({DrawItem::Kind::Sprite, static_cast<uint32_t>(sprites.size())});
    sprites.push_back(std::move(s));
  }
  void Add(const DrawRect& r) {
    order.push_back({DrawItem::Kind::Rect, static_cast<uint32_t>(rects.size())});
    rects.push_back(r);
  }
  void Add(DrawText t) {
    order.push_back({DrawItem::Kind::Text, static_cast<uint32_t>(texts.size())});
    texts.push_back(std::move(t));
  }
  // A default text, appended to be filled in place (a text is large to move).
  DrawText& AddText() {
    order.push_back({DrawItem::Kind::Text, static_cast<uint32_t>(texts.size())});
    return texts.emplace_back();
  }
  void Add(const DrawClip& c) {
    order.push_back({DrawItem::Kind::Clip, static_cast<uint32_t>(clips.size())});
    clips.push_back(c);
  }
};

// Raw input as the backend saw it during one poll; positions in output pixels.
struct InputEvent {
  enum class Type : uint8_t {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    Quit,
    FocusLost,
    FocusGained,
    Wheel  // x, y: notches turned; y > 0 away from the player (content moves down)
  } type;
  float x = 0, y = 0;
  int key = 0;  // gk::Key value
};

struct TextMetrics {
  float width = 0, height = 0;
  int lines = 0;
};

struct SoundRecipe;  // platform/Audio.h

class Backend {
 public:
  virtual ~Backend() = default;
  // Logical output size in pixels (540 x 960 by default).
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool headless() const = 0;

  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // May return before the frame's pixels are all drawn (headless draws them
  // on other threads meanwhile); reading the frame back waits for them.
  virtual void Present(const DrawList& list) = 0;
  // Present, free to take the list's contents (leaving it empty or with
  // any other contents): the engine's own frames, so they need no copy.
  virtual void PresentTaking(DrawList& list) { Present(list); }
  // Returns once the last presented frame is fully drawn.
  virtual void Finish() {}
  // Writes the last presented frame as PNG. False (and a logged error) on failure.
  virtual bool SaveScreenshot(const std::string& pngPath) = 0;
  // The last presented frame as RGBA bytes, width() * height() * 4, rows top
  // first (what a player sees, for tests that check pixels). False when none.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba) {
    rgba.clear();
    return false;
  }
  // Native pixel size of an image (SVG: its declared size); {0,0} when missing.
  virtual Vec2 ImageSize(const std::string& image) = 0;
  virtual TextMetrics MeasureText(const DrawText& t) = 0;

  // Audio: clips are registered by id; playback overlaps.
  virtual void LoadSound(const std::string& id, const SoundRecipe& recipe) = 0;
  virtual void PlaySound(const std::string& id, float volume) = 0;
  // Pauses the effects; music voices go on (they have their own pause).
  virtual void PauseAudio(bool paused) = 0;
  // Music: `voice` (0 or 1) loops clip `id` (empty: stops) at `gain` 0..1.
  // Starting the clip a voice already loops only changes its gain.
  virtual void SetMusicVoice(int /*voice*/, const std::string& /*id*/, float /*gain*/) {}
  virtual void PauseMusic(bool /*paused*/) {}
  virtual void ToggleFullscreen() {}
  virtual bool fullscreen() const { return false; }
  // Returns the state reached (always false without a window).
  virtual bool SetFullscreen(bool /*on*/) { return false; }

  // The window's frame on the desktop, in screen pixels; false without a window.
  struct WindowFrame {
    int x = 0, y = 0, w = 0, h = 0;
    bool fullscreen = false;
  };
  virtual bool GetWindowFrame(WindowFrame& /*out*/) const { return false; }
  // False while the window is minimised or hidden: nothing to draw then.
  virtual bool visible() const { return true; }
  // The refresh rate of the window's display in Hz; 0 when unknown.
  virtual int refreshRate() const { return 0; }
};

struct BackendOptions {
  bool headless = true;
  int width = 540, height = 960;  // logical size
  int windowW = 540, windowH = 960;
  bool windowPlaced = false;  // windowX/Y are a remembered spot, else the window is centred
  int windowX = 0, windowY = 0;
  bool fullscreen = false;
  bool mute = false;
  std::string contentDir = "content";
  std::string title = "Gridkeep";
};

// The backend of the platform the program was built for (platform/backend/
// BackendFactory.cpp). Returns nullptr (with a logged error) on failure.
std::unique_ptr<Backend> CreateBackend(const BackendOptions& opts);
// Implemented in platform/backend/sdl. Returns nullptr (with a logged error) on failure.
std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& opts);
// Implemented in platform/backend/web (the browser build only).
std::unique_ptr<Backend> CreateWebBackend(const BackendOptions& opts);

// True where the host owns the frame loop (a browser): the program then
// hands RunHostFrames a tick, called once per animation frame with the wall
// time since the last one until it returns false, then `done`; and
// RunHostFrames returns at once. False on the desktop.
bool HostRunsFrames();
void RunHostFrames(std::function<bool(float dt)> tick, std::function<void()> done);

}  // namespace gk

namespace gk {
class SettingsStore;
// The platform's settings store, kept in `dataDir` (platform/backend/BackendFactory.cpp).
std::unique_ptr<SettingsStore> CreateSettingsStore(const std::string& dataDir);
// Versions of the platform libraries built against and running ("SDL 2.26.5 (running 2.26.5)...").
std::string PlatformVersionText();
// The per-user preference directory for the game, created if needed; empty on failure.
std::string DefaultDataDir();
}  // namespace gk
