// The browser backend: our rasteriser draws each frame into a pixel buffer
// at the canvas's device resolution and the page puts it on the canvas.
// Sprites are rasterised by the browser, texts with stb_truetype, sounds
// and music loops are the synthesised clips through Web Audio; pointer
// events (touch or mouse, one pointer) come from the page's queue. No SDL
// here.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/backend/DrawListWalk.h"
#include "platform/backend/soft/SoftRaster.h"
#include "platform/backend/web/WebImages.h"
#include "platform/backend/web/WebText.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image_write.h>

// ---- page side (web/gridkeep.js sets up Module.gk*) ----

// The buffer size the canvas wants: its CSS size times the device pixel ratio.
EM_JS(int, gk_canvas_want, (int logicalW, int logicalH, float* scale),
      { return Module.gkCanvasWant(logicalW, logicalH, scale); });
EM_JS(void, gk_canvas_present, (const uint8_t* rgba, int w, int h), { Module.gkPresent(rgba, w, h); });
// Input queued since the last call: 4 numbers per event (type, x, y, key), at most max events.
EM_JS(int, gk_input_drain, (float* out, int max), { return Module.gkDrainInput(out, max); });
// The address becomes an index into 16-bit samples by halving: byte 4096 is sample 2048. The
// subarray is a view of wasm memory, not a copy, and LoadSound's vector behind it dies when
// LoadSound returns, so samples kept for later must be copied during the call.
EM_JS(void, gk_audio_load, (const char* id, const int16_t* pcm, int count, int rate),
      { Module.gkAudioLoad(UTF8ToString(id), HEAP16.subarray(pcm >> 1, (pcm >> 1) + count), rate); });
EM_JS(void, gk_audio_play, (const char* id, float volume), { Module.gkAudioPlay(UTF8ToString(id), volume); });
EM_JS(void, gk_audio_pause, (int paused), { Module.gkAudioPause(!!paused); });
EM_JS(void, gk_music_voice, (int voice, const char* id, float gain),
      { Module.gkMusicVoice(voice, UTF8ToString(id), gain); });
EM_JS(void, gk_music_pause, (int paused), { Module.gkMusicPause(!!paused); });
EM_JS(int, gk_fullscreen, (), { return Module.gkFullscreen() ? 1 : 0; });
EM_JS(int, gk_set_fullscreen, (int on), { return Module.gkSetFullscreen(!!on) ? 1 : 0; });
EM_JS(void, gk_frame_time, (double ms), { Module.gkFrame(ms); });
EM_JS(void, gk_first_frame, (), {
  if (Module.gkFirstFrame) Module.gkFirstFrame();
});

namespace gk {

namespace {

// Clamped first, so colours outside 0..1 cannot wrap round in the byte. Halves round up: 0.5 gives
// 127.5, stored as 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// One frame goes through Present: Resize fits the buffer, the draw list is recorded into _batch,
// Run draws it into _pixels, and a byte-swapped copy in _rgba goes to the page. ReadPixels and
// SaveScreenshot read that copy, so they see the last presented frame, not one being recorded.
class WebBackend final : public Backend {
 public:
  explicit WebBackend(const BackendOptions& o)
      : _opts(o), _images(o.contentDir + "/sprites"), _text(o.contentDir + "/fonts") {}

  int width() const override { return _opts.width; }
  int height() const override { return _opts.height; }
  bool headless() const override { return false; }
  void PollEvents(std::vector<InputEvent>& out) override;
  void Present(const DrawList& list) override;
  bool SaveScreenshot(const std::string& pngPath) override;
  bool ReadPixels(std::vector<uint8_t>& rgba) override;
  Vec2 ImageSize(const std::string& image) override { return _images.NativeSize(image); }
  // Measured at the output scale of the last Resize, or 1 before the first Present.
  TextMetrics MeasureText(const DrawText& t) override { return _text.Measure(t, _scale); }
  // When muted the clip is not even synthesised, and PlaySound and SetMusicVoice hold back too, so
  // the page is not asked for an id it was never given.
  void LoadSound(const std::string& id, const SoundRecipe& recipe) override {
    if (_opts.mute) return;
    const std::vector<int16_t> pcm = Synthesize(recipe, kRate);
    gk_audio_load(id.c_str(), pcm.data(), int(pcm.size()), kRate);
  }
  void PlaySound(const std::string& id, float volume) override {
    if (!_opts.mute) gk_audio_play(id.c_str(), volume);
  }
  void PauseAudio(bool paused) override { gk_audio_pause(paused); }
  void SetMusicVoice(int voice, const std::string& id, float gain) override {
    if (!_opts.mute) gk_music_voice(voice, id.c_str(), std::clamp(gain, 0.0f, 1.0f));
  }
  void PauseMusic(bool paused) override { gk_music_pause(paused); }
  // The page's: it may also leave full screen by the browser's own means.
  bool fullscreen() const override { return gk_fullscreen() != 0; }
  bool SetFullscreen(bool on) override { return gk_set_fullscreen(on) != 0; }
  void ToggleFullscreen() override { SetFullscreen(!fullscreen()); }

  static constexpr int kRate = 44100;

 private:
  void Resize();
  // Sets the current clip in the shared _canvas and returns it. Ask for it anew for each recorded
  // draw: an item keeps its own Canvas, so later clip changes do not reach it.
  const soft::Canvas& Canvas();
  void PushClip(float x, float y, float w, float h);
  void PopClip();
  void DrawSprite(const DrawSprite& s);
  void DrawRect(const DrawRect& r);
  // The whole text is the key, so a message with changing numbers in it would be logged, and kept,
  // once per variant.
  void LogOnce(const std::string& text) {
    if (_logged.insert(text).second) Log::Error(text);
  }

  BackendOptions _opts;
  web::ImageCache _images;
  web::TextCache _text;
  soft::Batch _batch{1};  // wasm without threads: drawn on the calling thread
  // _canvas points into this vector, so its size may change only in Resize, which sets both.
  std::vector<uint32_t> _pixels;
  std::vector<uint8_t> _rgba;
  soft::Canvas _canvas;
  float _scale = 1;  // output pixels per logical pixel
  // An empty clip still goes on the stack, so that its pop finds a partner.
  struct Clip {
    soft::IRect rect;
    bool empty;
  };
  std::vector<Clip> _clips;
  bool _hasFrame = false, _firstShown = false;
  std::set<std::string> _logged;
  std::vector<float> _events = std::vector<float>(4 * 256);
};

void WebBackend::PollEvents(std::vector<InputEvent>& out) {
  using T = InputEvent::Type;
  int n;
  // A full buffer of 256 events may mean more are waiting, so it asks again; 300 queued events
  // take two rounds, 256 and 44. Exactly 256 cost one extra call that returns 0.
  do {
    n = gk_input_drain(_events.data(), int(_events.size() / 4));
    for (int i = 0; i < n; ++i) {
      const float* e = &_events[size_t(i) * 4];
      const int type = int(e[0]);
      // Numbers from the page are cast straight to the enum, so anything outside this range is
      // dropped. The page's type numbers must follow the enum's order.
      if (type < int(T::PointerDown) || type > int(T::FocusGained)) continue;
      out.push_back({static_cast<T>(type), e[1], e[2], int(e[3])});
    }
  } while (n == int(_events.size() / 4));
}

void WebBackend::Resize() {
  float s = 1;
  gk_canvas_want(_opts.width, _opts.height, &s);
  // Quarter steps, as the desktop window: resizing does not re-rasterise on every pixel.
  s = std::clamp(std::round(s * 4) / 4, 0.25f, 4.0f);
  const int w = std::max(1, int(std::lround(_opts.width * s)));
  const int h = std::max(1, int(std::lround(_opts.height * s)));
  // Same size: the buffer and the pointers into it stay. Otherwise the assign below may move the
  // pixels, so this must run while no recorded draw holds the old canvas; Present calls it before
  // recording anything.
  if (w == _canvas.w && h == _canvas.h) return;
  _scale = s;
  _pixels.assign(size_t(w) * h, 0xFF000000u);
  _canvas = {_pixels.data(), w, h, w, {0, 0, w, h}};
}

const soft::Canvas& WebBackend::Canvas() {
  // An empty top clip is not handed to the rasteriser, which gets the whole canvas instead;
  // Painter::Culled is what reports that nothing should show.
  if (_clips.empty() || _clips.back().empty)
    _canvas.clip = {0, 0, _canvas.w, _canvas.h};
  else
    _canvas.clip = _clips.back().rect;
  return _canvas;
}

void WebBackend::PushClip(float x, float y, float w, float h) {
  // The edges are rounded, not the size, so neighbours share their border. At scale 1.5, x 3 and w
  // 5 give 5 to 12, and a clip starting at x 8 begins at 12 too.
  soft::IRect r{int(std::lround(x * _scale)), int(std::lround(y * _scale)),
                int(std::lround((x + w) * _scale)), int(std::lround((y + h) * _scale))};
  Clip c{r, r.empty()};
  // Nested clips only shrink: the new one is cut to the one below, and an empty parent makes its
  // children empty. Spans 0..10 and 20..30 give x0 20 and x1 10, which counts as empty.
  if (!c.empty && !_clips.empty()) {
    const Clip& top = _clips.back();
    c.rect = {std::max(r.x0, top.rect.x0), std::max(r.y0, top.rect.y0), std::min(r.x1, top.rect.x1),
              std::min(r.y1, top.rect.y1)};
    c.empty = top.empty || c.rect.empty();
  }
  _clips.push_back(c);
}

void WebBackend::PopClip() {
  if (_clips.empty()) {
    LogOnce("[Backend] Clip popped more often than pushed; ignored.");
    return;
  }
  _clips.pop_back();
}

void WebBackend::DrawRect(const gk::DrawRect& r) {
  if (r.w <= 0 || r.h <= 0 || r.color.a <= 0) return;
  soft::Shape sh;
  // From top-left and size to centre and half size, in output pixels. The half size comes first
  // because the centre needs it: x 10, w 20 at scale 2 gives hx 20 and cx 40.
  sh.hx = r.w / 2 * _scale, sh.hy = r.h / 2 * _scale;
  sh.cx = r.x * _scale + sh.hx, sh.cy = r.y * _scale + sh.hy;
  sh.rotationDeg = r.rotationDeg;
  // Shape allows a radius of at most the smaller half size, so an oversized one ends as a pill or
  // circle.
  sh.radius = std::clamp(r.cornerRadius * _scale, 0.0f, std::min(sh.hx, sh.hy));
  sh.outline = r.outline * _scale;
  sh.aa = 1;
  sh.r = Byte(r.color.r), sh.g = Byte(r.color.g), sh.b = Byte(r.color.b), sh.a = Byte(r.color.a);
  sh.blend = r.blend == BlendMode::Additive ? soft::Blend::Add : soft::Blend::Alpha;
  _batch.Draw(Canvas(), sh);
}

void WebBackend::DrawSprite(const gk::DrawSprite& s) {
  float w = s.w, h = s.h;
  bool flipX = s.flipX, flipY = s.flipY;
  // Toggled, not set: a negative width on an already flipped sprite cancels out.
  if (w < 0) w = -w, flipX = !flipX;  // a mirrored scale
  if (h < 0) h = -h, flipY = !flipY;
  if (w <= 0 || h <= 0 || s.tint.a <= 0) return;
  const float amount = s.fill == FillMethod::None ? 1.0f : std::clamp(s.fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  // Asked for at the full size even when only part is filled, so a growing bar keeps using one
  // raster.
  const soft::Image* img = _images.Get(s.image, int(std::lround(w * _scale)), int(std::lround(h * _scale)));
  if (!img) {  // missing: a loud placeholder where it should be
    DrawRect({s.cx - w / 2, s.cy - h / 2, w, h, s.rotationDeg, Color{1, 0, 1, s.tint.a}});
    return;
  }
  // Output pixels from here on.
  float dx = (s.cx - w / 2) * _scale, dy = (s.cy - h / 2) * _scale, dw = w * _scale, dh = h * _scale;
  int sx = 0, sy = 0, sw = img->w, sh = img->h;
  soft::Quad q;
  if (s.fill == FillMethod::Radial360) {
    // Angles on screen (y down) where the pie starts: bottom, right, top, left.
    static const float kOriginDeg[4] = {90, 0, 270, 180};
    // A full pie leaves the sector off and is drawn as a plain quad. Origin 0 with amount 0.25,
    // clockwise, starts at 90 degrees (down) and sweeps 90, covering the lower left quarter.
    if (amount < 1)
      q.sector = {true, kOriginDeg[std::clamp(s.fillOrigin, 0, 3)], amount * 360, s.fillClockwise};
  } else if (amount < 1 && s.fill == FillMethod::Horizontal) {
    // Destination and source are cut by the same share, so the picture is uncovered, not squeezed.
    // At least one source column stays, however small the amount.
    const float full = dw;
    dw = full * amount;
    if (s.fillOrigin != 0) dx += full - dw;
    const int tw = sw;
    sw = std::max(1, int(std::lround(tw * amount)));
    // Mirroring swaps which end of the source lies at the fixed edge. With a raster 100 wide,
    // amount 0.3, origin 0 and flipX, the left edge shows the source's right end: sw 30, sx 70.
    if ((s.fillOrigin != 0) != flipX) sx = tw - sw;
  } else if (amount < 1 && s.fill == FillMethod::Vertical) {
    const float full = dh;
    dh = full * amount;
    if (s.fillOrigin == 0) dy += full - dh;  // grows from the bottom
    const int th = sh;
    sh = std::max(1, int(std::lround(th * amount)));
    // As for the columns, with origin 0 at the bottom: unflipped, a raster 80 high at amount 0.25
    // uses its last 20 rows, sy 60.
    if ((s.fillOrigin == 0) != flipY) sy = th - sh;
  }
  q.x = dx, q.y = dy, q.w = dw, q.h = dh;
  q.sx = sx, q.sy = sy, q.sw = sw, q.sh = sh;
  q.rotationDeg = s.rotationDeg;
  q.px = s.cx * _scale, q.py = s.cy * _scale;  // turn about the whole sprite
  q.flipX = flipX, q.flipY = flipY;
  q.r = Byte(s.tint.r), q.g = Byte(s.tint.g), q.b = Byte(s.tint.b), q.a = Byte(s.tint.a);
  q.blend = s.blend == BlendMode::Additive ? soft::Blend::Add : soft::Blend::Alpha;
  _batch.Draw(Canvas(), *img, q);
}

void WebBackend::Present(const DrawList& list) {
  Resize();
  _images.BeginFrame();
  // Batch::Fill covers only the clip, so the stack must be empty for the background to reach the
  // whole canvas.
  _clips.clear();
  const Color bg = list.clearColor;
  _batch.Fill(Canvas(), 0xFF000000u | uint32_t(Byte(bg.r)) << 16 | uint32_t(Byte(bg.g)) << 8 | Byte(bg.b));
  // Gives WalkDrawList the calls it needs; being local to a member function, it may reach the
  // private members.
  struct Painter {
    WebBackend& b;
    bool Culled() const { return !b._clips.empty() && b._clips.back().empty; }
    void Sprite(const gk::DrawSprite& s) { b.DrawSprite(s); }
    void Rect(const gk::DrawRect& r) { b.DrawRect(r); }
    void Text(const gk::DrawText& t) { b._text.Draw(t, b._scale, b._batch, b.Canvas()); }
    void PushClip(float x, float y, float w, float h) { b.PushClip(x, y, w, h); }
    void PopClip() { b.PopClip(); }
    void LogOnce(const std::string& text) { b.LogOnce(text); }
  } painter{*this};
  WalkDrawList(list, painter);
  _clips.clear();
  // The recorded draws still point at sprite and text pixels until here, so EndFrame of the text
  // cache has to follow.
  _batch.Run();
  _text.EndFrame();
  // ARGB words to the canvas's RGBA bytes.
  _rgba.resize(_pixels.size() * 4);
  auto* out = reinterpret_cast<uint32_t*>(_rgba.data());
  for (size_t i = 0; i < _pixels.size(); ++i) {
    const uint32_t p = _pixels[i];
    // Green and alpha stay, red and blue swap: 0xFF112233 becomes 0xFF332211, which little-endian
    // wasm stores as the bytes 11 22 33 FF.
    out[i] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
  }
  gk_canvas_present(_rgba.data(), _canvas.w, _canvas.h);
  _hasFrame = true;
  // Told once, after the canvas has its first picture.
  if (!_firstShown) {
    _firstShown = true;
    gk_first_frame();
  }
}

// Empties the output even when it fails. The rows are tight, at output resolution: _canvas.w *
// _canvas.h * 4 bytes.
bool WebBackend::ReadPixels(std::vector<uint8_t>& rgba) {
  rgba.clear();
  if (!_hasFrame) return false;
  rgba = _rgba;
  return true;
}

bool WebBackend::SaveScreenshot(const std::string& pngPath) {
  if (!_hasFrame) {
    Log::Error("[Backend] No frame has been presented yet.");
    return false;
  }
  if (!stbi_write_png(pngPath.c_str(), _canvas.w, _canvas.h, 4, _rgba.data(), _canvas.w * 4)) {
    Log::Error("[Backend] Cannot write screenshot " + pngPath + ".");
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Backend> CreateWebBackend(const BackendOptions& opts) {
  if (opts.width <= 0 || opts.height <= 0) {
    Log::Error("[Backend] Output size must be positive, got " + std::to_string(opts.width) + "x" +
               std::to_string(opts.height) + ".");
    return nullptr;
  }
  return std::make_unique<WebBackend>(opts);
}

std::string PlatformVersionText() {
  return "Emscripten " + std::to_string(__EMSCRIPTEN_major__) + "." + std::to_string(__EMSCRIPTEN_minor__) +
         "." + std::to_string(__EMSCRIPTEN_tiny__) + " (browser)";
}

// The browser's file system is the page's memory: only the settings live on,
// in the browser's own storage.
std::string DefaultDataDir() { return "/data"; }

namespace {
// Globals because the main loop takes a plain function pointer, which cannot carry captured state.
std::function<bool(float)> g_tick;
std::function<void()> g_done;
double g_last = 0;

void HostFrame() {
  const double now = emscripten_get_now();
  // The first frame has no predecessor and counts as 1/60 s. Later gaps are passed on uncapped, so
  // a stretch without animation frames arrives as one long step.
  const float dt = g_last > 0 ? float((now - g_last) / 1000.0) : 1.0f / 60;
  g_last = now;
  const bool more = g_tick(dt);
  gk_frame_time(emscripten_get_now() - now);
  if (more) return;
  // Cancelled before g_done, so no further tick is scheduled after the shutdown work.
  emscripten_cancel_main_loop();
  if (g_done) g_done();
}
}  // namespace

bool HostRunsFrames() { return true; }

// The page is going to the background, where a phone may close it unasked:
// flushed now, as the frame that would see the focus loss may never come.
extern "C" EMSCRIPTEN_KEEPALIVE void gk_page_hidden() {
  AudioSystem::SetFocusPaused(true);
  Settings::Flush();
}

// Returns at once, without simulating an endless loop: the frames come later, so whatever the two
// callbacks refer to must outlive the caller's stack.
void RunHostFrames(std::function<bool(float)> tick, std::function<void()> done) {
  g_tick = std::move(tick);
  g_done = std::move(done);
  // 0 fps: the browser's animation frames.
  emscripten_set_main_loop(HostFrame, 0, false);
}

}  // namespace gk
