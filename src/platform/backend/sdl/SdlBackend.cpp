// The SDL backend: a resizable portrait window, or headless drawing into an
// off-screen surface. The window draws with SDL_Renderer calls; headless
// frames draw sprites and texts with our own rasteriser straight into the
// surface (SDL's software blitter is slow at tinted, turned and scaled
// copies), shapes too.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/backend/DrawListWalk.h"
#include "platform/backend/sdl/PngWriter.h"
#include "platform/backend/sdl/SdlAudio.h"
#include "platform/backend/sdl/SdlCpuDrawing.h"
#include "platform/backend/sdl/SdlImages.h"
#include "platform/backend/sdl/SdlKeys.h"
#include "platform/backend/sdl/SdlShapes.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/backend/sdl/SdlVariants.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk {

namespace {

// SDL, SDL_image and SDL_ttf are process-wide; several backends (tests) share them.
int g_liveBackends = 0;

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const BackendOptions& o) : _opts(o) {}
  ~SdlBackend() override;
  bool Init();

  int width() const override { return _opts.width; }
  int height() const override { return _opts.height; }
  bool headless() const override { return _opts.headless; }
  void PollEvents(std::vector<InputEvent>& out) override;
  void Present(const DrawList& list) override;
  void PresentTaking(DrawList& list) override;
  void Finish() override;
  bool SaveScreenshot(const std::string& pngPath) override;
  bool ReadPixels(std::vector<uint8_t>& rgba) override;
  Vec2 ImageSize(const std::string& image) override {
    std::lock_guard<std::mutex> hold(_caches);
    return _images->NativeSize(image);
  }
  TextMetrics MeasureText(const DrawText& t) override {
    std::lock_guard<std::mutex> hold(_caches);
    return _text->Measure(t, _scale);
  }
  void LoadSound(const std::string& id, const SoundRecipe& recipe) override { _mixer->Load(id, recipe); }
  void PlaySound(const std::string& id, float volume) override { _mixer->Play(id, volume); }
  void PauseAudio(bool paused) override { _mixer->SetPaused(paused); }
  void SetMusicVoice(int voice, const std::string& id, float gain) override {
    _mixer->SetMusicVoice(voice, id, gain);
  }
  void PauseMusic(bool paused) override { _mixer->PauseMusic(paused); }
  void ToggleFullscreen() override;
  bool fullscreen() const override {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  bool SetFullscreen(bool on) override {
    if (_window && on != fullscreen()) ToggleFullscreen();
    return fullscreen();
  }
  bool GetWindowFrame(WindowFrame& out) const override;
  bool visible() const override;
  int refreshRate() const override;
  static bool OnSomeDisplay(int x, int y, int w);
  static void FitOnDisplay(int& w, int& h);

 private:
  void UpdateScale();
  // A whole frame: caches, draw list, then the pixels handed to the workers.
  void Record(const DrawList& list);
  void Draw(const DrawList& list);
  // Headless: frames handed to the game's own frame loop are recorded on a
  // thread of their own while the game goes on.
  void RecorderLoop();
  // Returns once the recorder is idle, and writes what it logged.
  void WaitForRecorder();
  void DrawSpriteItem(const DrawSprite& s);
  void DrawRectItem(const DrawRect& r);
  void DrawSoftSprite(const DrawSprite& s, const soft::Image& px, float w, float h, bool flipX, bool flipY,
                      float amount);
  // Before writing pixels ourselves: SDL may still hold queued drawing.
  void Direct();
  // Before SDL draws: our recorded drawing goes first.
  void BeforeSdl();
  // The headless frame, clipped to the current clip.
  const soft::Canvas& Canvas();
  void PushClip(float x, float y, float w, float h);
  void PopClip();
  void ApplyClip();
  // The last frame as an ARGB8888 surface the caller frees.
  SDL_Surface* CaptureFrame();
  // A window drawn by our rasteriser: the frame, scaled into the window.
  void ShowSoftFrame();
  // Window points to logical pixels, for a window drawn by our rasteriser.
  Vec2 ToLogical(float x, float y) const;
  void LogOnce(const std::string& text);

  BackendOptions _opts;
  bool _sdlStarted = false, _ttfStarted = false, _counted = false;
  SDL_Window* _window = nullptr;
  bool _redraw = true;      // the window must be drawn again whatever the list
  int _sameFrames = 0;      // presents in a row that found the picture unchanged
  long _skippedFrames = 0;  // over the run (logged at exit)
  static constexpr int kRedrawEvery = 60;
  SDL_Renderer* _renderer = nullptr;
  SDL_Surface* _target = nullptr;  // headless frame
  soft::Canvas _canvas;            // over _target's pixels
  std::unique_ptr<soft::Batch> _batch;
  bool _sdlPending = false;  // SDL drew since we last wrote pixels
  std::unique_ptr<sdl::ImageCache> _images;
  std::unique_ptr<sdl::TextCache> _text;
  std::unique_ptr<sdl::VariantCache> _variants;                         // software renderers only
  std::unique_ptr<sdl::Mixer> _mixer = std::make_unique<sdl::Mixer>();  // closed before SDL quits
  float _scale = 1;  // output pixels per logical pixel (high-DPI, large windows)
  struct Clip {
    SDL_Rect rect;
    bool empty;
  };
  std::vector<Clip> _clips;
  bool _hasFrame = false;
  DrawList _last;  // window mode: kept for screenshots
  bool _focused = true;
  SDL_FingerID _finger = 0;
  bool _fingerDown = false;
  std::set<std::string> _logged;
  // Guards the image and text caches, which the recorder fills while the
  // game asks them for sizes.
  std::mutex _caches;
  std::thread _recorder;
  std::mutex _jobLock;
  std::condition_variable _jobReady, _jobDone;
  DrawList _job;
  bool _jobPending = false, _recording = false, _quitRecorder = false;
  std::vector<Log::Line> _recorderLog;  // the recorder's alone until it is idle
};

bool SdlBackend::Init() {
  const char* what = nullptr;
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // mouse never turns into touch
  // Headless needs no display and no audio device: the software renderer
  // draws into a plain surface without the video subsystem.
  const Uint32 systems = _opts.headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // The game reads keys, never typed text, yet X11's input method parses the
  // locale's whole table of compose sequences when SDL opens it: a quarter of
  // a window's start. A table the player chose is still read.
  if (!_opts.headless) SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_InitSubSystem(systems) != 0) {
    what = "SDL";
  } else {
    _sdlStarted = true;
    if (TTF_Init() != 0) what = "SDL_ttf";
    _ttfStarted = !what;
  }
  if (!what) {
    IMG_Init(IMG_INIT_PNG);
    ++g_liveBackends;
    _counted = true;
  }
  auto softFrame = [&] {  // the headless frame, also behind a window drawn on the CPU
    _target = SDL_CreateRGBSurfaceWithFormat(0, _opts.width, _opts.height, 32, SDL_PIXELFORMAT_ARGB8888);
    _renderer = _target ? SDL_CreateSoftwareRenderer(_target) : nullptr;
    if (!_renderer) what = "the software renderer";
  };
  if (!what && _opts.headless) {
    softFrame();
  } else if (!what) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (_opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = _opts.windowW, h = _opts.windowH;
    if (_opts.windowPlaced && OnSomeDisplay(_opts.windowX, _opts.windowY, _opts.windowW)) {
      x = _opts.windowX;
      y = _opts.windowY;
    } else {
      FitOnDisplay(w, h);
    }
    _window = SDL_CreateWindow(_opts.title.c_str(), x, y, w, h, flags);
    if (!_window) {
      what = "the window";
    } else if (sdl::DrawOnTheCpu(_window)) {
      // Else SDL's first window surface probes OpenGL's vendor through a
      // hidden window, loading the very driver this avoids.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      softFrame();
    } else {
      _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
      if (!_renderer) what = "the renderer";
    }
    if (_renderer) {
      if (!_target) SDL_RenderSetLogicalSize(_renderer, _opts.width, _opts.height);
      SDL_SetWindowMinimumSize(_window, _opts.width / 4, _opts.height / 4);
      Input::touchSupported = SDL_GetNumTouchDevices() > 0;
    }
  }
  if (what) {
    Log::Error(std::string("[Backend] Cannot start ") + what + ": " + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(_renderer, &info);
  const bool software = info.flags & SDL_RENDERER_SOFTWARE;
  sdl::Storage storage = sdl::Storage::Texture;
  if (_target) {
    storage = sdl::Storage::Soft;
    _batch = std::make_unique<soft::Batch>();
    _canvas = {static_cast<uint32_t*>(_target->pixels),
               _target->w,
               _target->h,
               _target->pitch / 4,
               {0, 0, _target->w, _target->h}};
  } else if (software) {
    storage = sdl::Storage::TextureAndPixels;
    _variants = std::make_unique<sdl::VariantCache>(_renderer);
  }
  _images = std::make_unique<sdl::ImageCache>(_renderer, _opts.contentDir + "/sprites", storage);
  _text = std::make_unique<sdl::TextCache>(_renderer, _opts.contentDir + "/fonts", _target != nullptr);
  UpdateScale();
  if (!_opts.headless && !_opts.mute) _mixer->Open();
  // A window is shown from the main thread, so only headless frames are recorded aside.
  if (_batch && !_window) _recorder = std::thread([this] { RecorderLoop(); });
  return true;
}

SdlBackend::~SdlBackend() {
  if (_window && _skippedFrames > 0)
    Log::Info("[Backend] " + std::to_string(_skippedFrames) + " unchanged frames were not drawn again.");
  if (_recorder.joinable()) {
    WaitForRecorder();
    {
      std::lock_guard<std::mutex> hold(_jobLock);
      _quitRecorder = true;
    }
    _jobReady.notify_one();
    _recorder.join();
  }
  _mixer.reset();
  _batch.reset();
  _variants.reset();
  _images.reset();
  _text.reset();
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_target) SDL_FreeSurface(_target);
  if (_window) SDL_DestroyWindow(_window);
  if (_ttfStarted) TTF_Quit();
  if (_sdlStarted) {
    SDL_QuitSubSystem(_opts.headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (_counted && --g_liveBackends == 0) {
      IMG_Quit();
      SDL_Quit();
    }
  }
}

void SdlBackend::LogOnce(const std::string& text) {
  if (_logged.insert(text).second) Log::Error(text);
}

void SdlBackend::UpdateScale() {
  if (_target) return;  // exactly 1: our rasteriser draws the logical frame
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  const float s = std::min(float(ow) / _opts.width, float(oh) / _opts.height);
  // Quarter steps: resizing the window does not re-rasterise on every pixel.
  _scale = std::clamp(std::round(s * 4) / 4, 0.25f, 4.0f);
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
  if (_opts.headless) return;
  using T = InputEvent::Type;
  const float w = float(_opts.width), h = float(_opts.height);
  // A renderer's logical size maps fingers into the frame; behind our own
  // rasteriser they arrive normalised to the window.
  int ww = 0, wh = 0;
  if (_target) SDL_GetWindowSize(_window, &ww, &wh);
  auto finger = [&](const SDL_TouchFingerEvent& f) {
    return _target ? ToLogical(f.x * float(ww), f.y * float(wh)) : Vec2{f.x * w, f.y * h};
  };
  Vec2 p;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({T::Quit});
        break;
      case SDL_WINDOWEVENT: {
        const Uint8 we = e.window.event;
        if (we == SDL_WINDOWEVENT_EXPOSED || we == SDL_WINDOWEVENT_SIZE_CHANGED ||
            we == SDL_WINDOWEVENT_SHOWN || we == SDL_WINDOWEVENT_RESTORED)
          _redraw = true;
        const bool lost = we == SDL_WINDOWEVENT_FOCUS_LOST || we == SDL_WINDOWEVENT_MINIMIZED;
        const bool gained = we == SDL_WINDOWEVENT_FOCUS_GAINED || we == SDL_WINDOWEVENT_RESTORED;
        if (lost && _focused) out.push_back({T::FocusLost});
        if (gained && !_focused) out.push_back({T::FocusGained});
        if (lost) _focused = false;
        if (gained) _focused = true;
        break;
      }
      // The renderer has already mapped mouse positions into the logical frame.
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        p = ToLogical(float(e.button.x), float(e.button.y));
        out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp, p.x, p.y});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        p = ToLogical(float(e.motion.x), float(e.motion.y));
        out.push_back({T::PointerMove, p.x, p.y});
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.push_back({T::Wheel, flip * float(e.wheel.x), flip * float(e.wheel.y)});
        break;
      }
      // Fingers arrive normalised to the logical frame; only the first one points.
      case SDL_FINGERDOWN:
        if (_fingerDown) break;
        _fingerDown = true;
        _finger = e.tfinger.fingerId;
        p = finger(e.tfinger);
        out.push_back({T::PointerDown, p.x, p.y});
        break;
      case SDL_FINGERMOTION:
        if (_fingerDown && e.tfinger.fingerId == _finger) {
          p = finger(e.tfinger);
          out.push_back({T::PointerMove, p.x, p.y});
        }
        break;
      case SDL_FINGERUP:
        if (!_fingerDown || e.tfinger.fingerId != _finger) break;
        _fingerDown = false;
        p = finger(e.tfinger);
        out.push_back({T::PointerUp, p.x, p.y});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        const Key k = sdl::KeyFromSdl(e.key.keysym.sym);
        if (k != Key::None) out.push_back({down ? T::KeyDown : T::KeyUp, 0, 0, static_cast<int>(k)});
        break;
      }
      default:
        break;
    }
  }
}

// The part of display i a window may take (all of it where the system says
// nothing of docks and bars); false when the display is not there.
bool DisplayArea(int i, SDL_Rect& b) {
  return SDL_GetDisplayUsableBounds(i, &b) == 0 || SDL_GetDisplayBounds(i, &b) == 0;
}

// Whether a window whose top-left corner is at (x, y) would show enough of
// its title bar on one of today's displays to be grabbed (a screen it was
// left on may be gone).
bool SdlBackend::OnSomeDisplay(int x, int y, int w) {
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b;
    if (!DisplayArea(i, b)) continue;
    const int left = std::max(x, b.x), right = std::min(x + w, b.x + b.w);
    if (right - left >= 64 && y >= b.y && y + 32 <= b.y + b.h) return true;
  }
  return false;
}

// A centred window taller or wider than the first display would start with
// its title bar off screen: shrink it, at its shape, to what the display can
// show below a title bar.
void SdlBackend::FitOnDisplay(int& w, int& h) {
  constexpr int kTitleBar = 48;
  SDL_Rect b;
  if (!DisplayArea(0, b)) return;
  const int maxW = b.w, maxH = b.h - kTitleBar;
  if (w <= 0 || h <= 0 || maxW <= 0 || maxH <= 0 || (w <= maxW && h <= maxH)) return;
  const double scale = std::min(double(maxW) / w, double(maxH) / h);
  w = std::max(1, static_cast<int>(w * scale));
  h = std::max(1, static_cast<int>(h * scale));
}

bool SdlBackend::GetWindowFrame(WindowFrame& out) const {
  if (!_window) return false;
  SDL_GetWindowPosition(_window, &out.x, &out.y);
  SDL_GetWindowSize(_window, &out.w, &out.h);
  out.fullscreen = fullscreen();
  return true;
}

bool SdlBackend::visible() const {
  if (!_window) return true;
  return !(SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

int SdlBackend::refreshRate() const {
  if (!_window) return 0;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(_window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void SdlBackend::ToggleFullscreen() {
  if (!_window) return;
  const bool full = SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("[Backend] Cannot toggle full screen: ") + SDL_GetError());
}

void SdlBackend::Present(const DrawList& list) {
  if (_recorder.joinable()) WaitForRecorder();
  UpdateScale();
  // The window already shows this very picture (an idle screen): drawing it
  // again would only burn the CPU. Uncovered or resized windows redraw, and
  // every second one does anyway in case the system lost the picture.
  if (_window && _hasFrame && !_redraw && _sameFrames < kRedrawEvery && list == _last) {
    ++_sameFrames;
    ++_skippedFrames;
    return;
  }
  _redraw = false;
  _sameFrames = 0;
  Record(list);
  _hasFrame = true;
  if (_window) _last = list;
}

void SdlBackend::PresentTaking(DrawList& list) {
  if (!_recorder.joinable()) {
    Present(list);
    return;
  }
  WaitForRecorder();
  UpdateScale();
  std::swap(_job, list);
  _hasFrame = true;
  {
    std::lock_guard<std::mutex> hold(_jobLock);
    _jobPending = true;
  }
  _jobReady.notify_one();
}

void SdlBackend::Finish() {
  if (_recorder.joinable()) WaitForRecorder();
  if (_batch) _batch->Wait();
}

void SdlBackend::Record(const DrawList& list) {
  {
    std::lock_guard<std::mutex> hold(_caches);
    _images->BeginFrame();
  }
  if (_variants) _variants->BeginFrame();
  Draw(list);
  if (!_target) {
    SDL_RenderPresent(_renderer);
  } else if (_window) {
    SDL_RenderFlush(_renderer);
    _sdlPending = false;
    _batch->Start();
    _batch->Wait();
    ShowSoftFrame();
  } else {
    // SDL has nothing queued behind our items (recording one flushed it), so
    // it can flush first. The pixels are then drawn while the game goes on to
    // its next frame, recording included: Start waits for the last frame.
    SDL_RenderFlush(_renderer);
    _sdlPending = false;
    _batch->Start();
  }
  {
    std::lock_guard<std::mutex> hold(_caches);
    _text->EndFrame();
  }
  if (_variants) _variants->EndFrame();
}

void SdlBackend::RecorderLoop() {
  Log::DeferOnThisThread(&_recorderLog);
  std::unique_lock<std::mutex> lock(_jobLock);
  while (true) {
    _jobReady.wait(lock, [&] { return _jobPending || _quitRecorder; });
    if (!_jobPending) break;
    _jobPending = false;
    _recording = true;
    lock.unlock();
    Record(_job);
    lock.lock();
    _recording = false;
    _jobDone.notify_all();
  }
  Log::DeferOnThisThread(nullptr);
}

void SdlBackend::WaitForRecorder() {
  std::vector<Log::Line> lines;
  {
    std::unique_lock<std::mutex> lock(_jobLock);
    _jobDone.wait(lock, [&] { return !_jobPending && !_recording; });
    lines.swap(_recorderLog);
  }
  for (const Log::Line& l : lines) Log::Write(l.level, l.text);
}

void SdlBackend::Draw(const DrawList& list) {
  _clips.clear();
  SDL_RenderSetClipRect(_renderer, nullptr);
  const SDL_Color bg = sdl::ToSdl(list.clearColor);
  if (!_target) {  // letterbox bars black, the frame itself in the clear colour
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    const SDL_Rect frame{0, 0, _opts.width, _opts.height};
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(_renderer, &frame);
  } else {
    Direct();
    _batch->Fill(Canvas(), 0xFF000000u | uint32_t(bg.r) << 16 | uint32_t(bg.g) << 8 | bg.b);
  }
  struct Painter {
    SdlBackend& b;
    bool Culled() const { return !b._clips.empty() && b._clips.back().empty; }
    void Sprite(const gk::DrawSprite& s) { b.DrawSpriteItem(s); }
    void Rect(const gk::DrawRect& r) { b.DrawRectItem(r); }
    void Text(const gk::DrawText& t) {
      std::lock_guard<std::mutex> hold(b._caches);
      if (b._target) {
        b.Direct();
        b._text->Draw(t, b._scale, b._batch.get(), &b.Canvas());
      } else {
        b._text->Draw(t, b._scale);
      }
    }
    void PushClip(float x, float y, float w, float h) { b.PushClip(x, y, w, h); }
    void PopClip() { b.PopClip(); }
    void LogOnce(const std::string& text) { b.LogOnce(text); }
  } painter{*this};
  WalkDrawList(list, painter);
  _clips.clear();
  SDL_RenderSetClipRect(_renderer, nullptr);
}

namespace {

// Source and destination of a sprite cropped by a horizontal or vertical
// fill. `mirroredX/Y`: the texture is drawn mirrored, so what shows on the
// left is the right of the texture.
void Crop(const DrawSprite& s, float amount, bool mirroredX, bool mirroredY, SDL_Rect& src, SDL_FRect& dst) {
  if (amount >= 1) return;
  if (s.fill == FillMethod::Horizontal) {
    const float full = dst.w;
    dst.w = full * amount;
    if (s.fillOrigin != 0) dst.x += full - dst.w;
    const int tw = src.w;
    src.w = std::max(1, static_cast<int>(sdl::RoundToLong(tw * amount)));
    if ((s.fillOrigin != 0) != mirroredX) src.x = tw - src.w;
  } else if (s.fill == FillMethod::Vertical) {
    const float full = dst.h;
    dst.h = full * amount;
    if (s.fillOrigin == 0) dst.y += full - dst.h;  // grows from the bottom
    const int th = src.h;
    src.h = std::max(1, static_cast<int>(sdl::RoundToLong(th * amount)));
    if ((s.fillOrigin == 0) != mirroredY) src.y = th - src.h;
  }
}

}  // namespace

void SdlBackend::DrawSpriteItem(const DrawSprite& s) {
  float w = s.w, h = s.h;
  bool flipX = s.flipX, flipY = s.flipY;
  if (w < 0) w = -w, flipX = !flipX;  // a mirrored scale
  if (h < 0) h = -h, flipY = !flipY;
  if (w <= 0 || h <= 0 || s.tint.a <= 0) return;
  const float amount = s.fill == FillMethod::None ? 1.0f : std::clamp(s.fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  std::unique_lock<std::mutex> hold(_caches);
  const sdl::Image img = _images->Get(s.image, static_cast<int>(sdl::RoundToLong(w * _scale)),
                                      static_cast<int>(sdl::RoundToLong(h * _scale)));
  hold.unlock();  // only the recorder evicts or frees rasters
  if (!img) {     // missing: a loud placeholder where it should be
    DrawRectItem({s.cx - w / 2, s.cy - h / 2, w, h, s.rotationDeg, Color{1, 0, 1, s.tint.a}});
    return;
  }
  if (img.soft) {
    DrawSoftSprite(s, *img.soft, w, h, flipX, flipY, amount);
    return;
  }
  SDL_Texture* tex = img.texture;
  const SDL_Color tint = sdl::ToSdl(s.tint);
  const SDL_BlendMode blend = sdl::ToSdl(s.blend);
  SDL_SetTextureBlendMode(tex, blend);
  if (s.fill == FillMethod::Radial360 && amount < 1) {
    sdl::DrawRadial(
        _renderer, tex,
        {s.cx, s.cy, w, h, s.rotationDeg, flipX, flipY, amount, s.fillOrigin, s.fillClockwise, tint});
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  if (_variants && img.pixels && (!white || flipX || flipY || s.rotationDeg != 0)) {
    const int half = sdl::VariantCache::HalfDegrees(s.rotationDeg, tw, th);
    const bool cropped = s.fill != FillMethod::None && amount < 1;
    if (!(cropped && half != 0))
      if (const sdl::Variant* v = _variants->Get(*img.key, img.pixels, tint, flipX, flipY, half)) {
        SDL_SetTextureBlendMode(v->texture, blend);
        SDL_Rect src{0, 0, v->w, v->h};
        // Raster pixels to logical pixels, per axis (the raster covers the quad).
        const float kx = w / tw, ky = h / th;
        SDL_FRect dst{s.cx - v->w * kx / 2, s.cy - v->h * ky / 2, v->w * kx, v->h * ky};
        Crop(s, amount, false, false, src, dst);
        SDL_RenderCopyF(_renderer, v->texture, &src, &dst);
        return;
      }
  }
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  // A full-screen opaque background blended pixel by pixel costs as much as
  // a hundred small sprites.
  if (img.opaque && blend == SDL_BLENDMODE_BLEND && tint.a == 255 && s.rotationDeg == 0)
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_FRect dst{s.cx - w / 2, s.cy - h / 2, w, h};
  SDL_Rect src{0, 0, tw, th};
  Crop(s, amount, flipX, flipY, src, dst);
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (s.rotationDeg == 0 && flip == 0) {
    SDL_RenderCopyF(_renderer, tex, &src, &dst);
  } else {
    const SDL_FPoint centre{s.cx - dst.x, s.cy - dst.y};  // turn about the whole sprite
    SDL_RenderCopyExF(_renderer, tex, &src, &dst, s.rotationDeg, &centre,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void SdlBackend::DrawRectItem(const DrawRect& r) {
  if (!_batch) {
    BeforeSdl();
    sdl::DrawRectShape(_renderer, r, _scale);
    return;
  }
  // Headless: our rasteriser, so SDL never has to flush between our batches.
  if (r.w <= 0 || r.h <= 0 || r.color.a <= 0) return;
  const SDL_Color c = sdl::ToSdl(r.color);
  soft::Shape sh;
  sh.hx = r.w / 2, sh.hy = r.h / 2;
  sh.cx = r.x + sh.hx, sh.cy = r.y + sh.hy;
  sh.rotationDeg = r.rotationDeg;
  sh.radius = std::clamp(r.cornerRadius, 0.0f, std::min(sh.hx, sh.hy));
  sh.outline = r.outline;
  sh.aa = 1.0f / std::max(_scale, 0.01f);
  sh.r = c.r, sh.g = c.g, sh.b = c.b, sh.a = c.a;
  sh.blend = r.blend == BlendMode::Additive ? soft::Blend::Add : soft::Blend::Alpha;
  Direct();
  _batch->Draw(Canvas(), sh);
}

void SdlBackend::DrawSoftSprite(const DrawSprite& s, const soft::Image& px, float w, float h, bool flipX,
                                bool flipY, float amount) {
  SDL_Rect src{0, 0, px.w, px.h};
  SDL_FRect dst{s.cx - w / 2, s.cy - h / 2, w, h};
  soft::Quad q;
  if (s.fill == FillMethod::Radial360) {
    // Angles on screen (y down) where the pie starts: bottom, right, top, left.
    static const float kOriginDeg[4] = {90, 0, 270, 180};
    if (amount < 1)
      q.sector = {true, kOriginDeg[std::clamp(s.fillOrigin, 0, 3)], amount * 360, s.fillClockwise};
  } else {
    Crop(s, amount, flipX, flipY, src, dst);
  }
  q.x = dst.x, q.y = dst.y, q.w = dst.w, q.h = dst.h;
  q.sx = src.x, q.sy = src.y, q.sw = src.w, q.sh = src.h;
  q.rotationDeg = s.rotationDeg;
  q.px = s.cx, q.py = s.cy;  // turn about the whole sprite
  q.flipX = flipX, q.flipY = flipY;
  const SDL_Color tint = sdl::ToSdl(s.tint);
  q.r = tint.r, q.g = tint.g, q.b = tint.b, q.a = tint.a;
  q.blend = s.blend == BlendMode::Additive ? soft::Blend::Add : soft::Blend::Alpha;
  Direct();
  _batch->Draw(Canvas(), px, q);
}

void SdlBackend::BeforeSdl() {
  if (_batch) _batch->Run();
  _sdlPending = true;
}

void SdlBackend::Direct() {
  if (!_sdlPending) return;
  SDL_RenderFlush(_renderer);
  _sdlPending = false;
}

const soft::Canvas& SdlBackend::Canvas() {
  if (_clips.empty() || _clips.back().empty) {
    _canvas.clip = {0, 0, _canvas.w, _canvas.h};
  } else {
    const SDL_Rect& r = _clips.back().rect;
    _canvas.clip = {r.x, r.y, r.x + r.w, r.y + r.h};
  }
  return _canvas;
}

void SdlBackend::PushClip(float x, float y, float w, float h) {
  SDL_Rect r{static_cast<int>(sdl::RoundToLong(x)), static_cast<int>(sdl::RoundToLong(y)), 0, 0};
  r.w = static_cast<int>(sdl::RoundToLong(x + w)) - r.x;
  r.h = static_cast<int>(sdl::RoundToLong(y + h)) - r.y;
  Clip c{r, r.w <= 0 || r.h <= 0};
  if (!c.empty && !_clips.empty()) {
    const Clip& top = _clips.back();
    c.empty = top.empty || !SDL_IntersectRect(&top.rect, &r, &c.rect);
  }
  _clips.push_back(c);
  ApplyClip();
}

void SdlBackend::PopClip() {
  if (_clips.empty()) {
    LogOnce("[Backend] Clip popped more often than pushed; ignored.");
    return;
  }
  _clips.pop_back();
  ApplyClip();
}

void SdlBackend::ApplyClip() {
  if (_clips.empty() || _clips.back().empty)
    SDL_RenderSetClipRect(_renderer, nullptr);  // empty clips skip drawing instead
  else
    SDL_RenderSetClipRect(_renderer, &_clips.back().rect);
}

namespace {

// The letterboxed frame inside a `ww` x `wh` window: as large as fits, centred.
SDL_Rect FrameIn(int ww, int wh, int w, int h) {
  const double s = std::min(double(ww) / w, double(wh) / h);
  const int fw = std::max(1, static_cast<int>(w * s + 0.5)), fh = std::max(1, static_cast<int>(h * s + 0.5));
  return {(ww - fw) / 2, (wh - fh) / 2, fw, fh};
}

}  // namespace

Vec2 SdlBackend::ToLogical(float x, float y) const {
  if (!_target || !_window) return {x, y};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  if (ww <= 0 || wh <= 0) return {x, y};
  const SDL_Rect f = FrameIn(ww, wh, _opts.width, _opts.height);
  return {(x - f.x) * _opts.width / f.w, (y - f.y) * _opts.height / f.h};
}

void SdlBackend::ShowSoftFrame() {
  SDL_Surface* ws = SDL_GetWindowSurface(_window);
  if (!ws) {
    LogOnce(std::string("[Backend] Cannot draw into the window: ") + SDL_GetError());
    return;
  }
  // SDL keeps a surface until it hears of a resize, and leaving full screen
  // may bring none: fit the frame to the window as it is now, inside the surface.
  int pw = 0, ph = 0;
  SDL_GetWindowSizeInPixels(_window, &pw, &ph);
  const int vw = pw > 0 ? std::min(pw, ws->w) : ws->w, vh = ph > 0 ? std::min(ph, ws->h) : ws->h;
  const SDL_Rect f = FrameIn(vw, vh, _target->w, _target->h);
  if (f.w < ws->w || f.h < ws->h) SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
  bool ok = false;
  if (f.w == _target->w && f.h == _target->h) {
    ok = SDL_BlitSurface(_target, nullptr, ws, const_cast<SDL_Rect*>(&f)) == 0;
  } else if (ws->format->BytesPerPixel == 4 && ws->format->Rmask == 0x00FF0000u &&
             ws->format->Bmask == 0xFFu) {
    // Smooth scaling wants one format on both sides: the frame read as the
    // window's (the same bytes, its alpha ignored).
    if (SDL_Surface* as = SDL_CreateRGBSurfaceWithFormatFrom(_target->pixels, _target->w, _target->h, 32,
                                                             _target->pitch, ws->format->format)) {
      SDL_Rect dst = f;
      ok = SDL_SoftStretchLinear(as, nullptr, ws, &dst) == 0;
      SDL_FreeSurface(as);
    }
  } else {
    SDL_Rect dst = f;
    ok = SDL_BlitScaled(_target, nullptr, ws, &dst) == 0;
  }
  if (!ok || SDL_UpdateWindowSurface(_window) != 0)
    LogOnce(std::string("[Backend] Cannot show the frame: ") + SDL_GetError());
}

SDL_Surface* SdlBackend::CaptureFrame() {
  if (!_hasFrame) {
    Log::Error("[Backend] No frame has been presented yet.");
    return nullptr;
  }
  if (_target) {
    Finish();
    return SDL_ConvertSurfaceFormat(_target, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  // The window's back buffer is gone after presenting: draw the last list
  // again into a texture of the logical size and read that back.
  SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       _opts.width, _opts.height);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, _opts.width, _opts.height, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = tex && s && SDL_SetRenderTarget(_renderer, tex) == 0;
  if (ok) {
    Draw(_last);
    ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    SDL_SetRenderTarget(_renderer, nullptr);
  }
  if (tex) SDL_DestroyTexture(tex);
  if (!ok) {
    Log::Error(std::string("[Backend] Cannot read the frame back: ") + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlBackend::SaveScreenshot(const std::string& pngPath) {
  std::string error;
  bool ok = false;
  if (_target && _hasFrame) {  // the frame itself: no copy
    Finish();
    ok = sdl::WritePng(pngPath, _target->pixels, _target->w, _target->h, _target->pitch, error);
  } else {
    SDL_Surface* s = CaptureFrame();
    if (!s) return false;
    ok = sdl::WritePng(pngPath, s->pixels, s->w, s->h, s->pitch, error);
    SDL_FreeSurface(s);
  }
  if (!ok) Log::Error("[Backend] Cannot write screenshot " + pngPath + ": " + error);
  return ok;
}

bool SdlBackend::ReadPixels(std::vector<uint8_t>& rgba) {
  rgba.clear();
  SDL_Surface* s = CaptureFrame();
  if (!s) return false;
  rgba.resize(size_t(s->w) * size_t(s->h) * 4);
  const bool ok = SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch,
                                    SDL_PIXELFORMAT_RGBA32, rgba.data(), s->w * 4) == 0;
  SDL_FreeSurface(s);
  if (!ok) rgba.clear();
  return ok;
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& opts) {
  if (opts.width <= 0 || opts.height <= 0) {
    Log::Error("[Backend] Output size must be positive, got " + std::to_string(opts.width) + "x" +
               std::to_string(opts.height) + ".");
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>(opts);
  if (!b->Init()) return nullptr;
  return b;
}

}  // namespace gk
