#pragma once
// Our own software rasteriser for the headless frame: textured quads (scale,
// turn, mirror, crop, pie fill), tinted, alpha or additive blended, straight
// into a 32-bit pixel buffer. SDL's software blitter makes temporary surfaces
// for every tinted or turned copy; this draws them in one pass with integer
// steps. No SDL here, so it can be tested on small buffers.
//
// Pixels are ARGB8888. Sources are premultiplied (see Premultiply): edges then
// blend without dark fringes when filtered. The target is straight alpha, as
// SDL keeps it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gk::soft {

struct PreparedQuad;  // SoftRaster.cpp

struct IRect {  // half-open
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Canvas {
  uint32_t* pixels = nullptr;
  int w = 0, h = 0;
  int pitch = 0;  // in pixels
  IRect clip;     // drawing stays inside this and the buffer
};

// Premultiplied ARGB8888.
struct Image {
  const uint32_t* pixels = nullptr;
  int w = 0, h = 0;
  int pitch = 0;  // in pixels
  bool opaque = false;
  // The box holding every pixel that is not clear; x1 < 0: not known, the
  // whole image. Drawing skips what lies outside (glows are mostly margin).
  IRect ink{0, 0, -1, -1};
};

// Converts straight ARGB8888 rows into premultiplied pixels (w * h, tight);
// returns whether every pixel is opaque. `ink`, when given, gets the box of
// the pixels that are not clear (empty when all are).
bool Premultiply(const uint32_t* src, int srcPitch, int w, int h, std::vector<uint32_t>& out,
                 IRect* ink = nullptr);

enum class Blend : uint8_t { Alpha, Add };
enum class Filter : uint8_t { Auto, Nearest, Bilinear };

// A pie slice of the quad, in its own unturned frame about its centre
// (y down): angles 0 right, 90 down, growing clockwise.
struct Sector {
  bool on = false;
  float startDeg = 0;
  float sweepDeg = 360;
  bool clockwise = true;
};

struct Quad {
  float x = 0, y = 0, w = 0, h = 0;    // destination before turning, top-left
  int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle mapped onto it
  float rotationDeg = 0;               // clockwise on screen, about (px, py)
  float px = 0, py = 0;
  bool flipX = false, flipY = false;           // mirror the source inside its rectangle
  uint8_t r = 255, g = 255, b = 255, a = 255;  // tint: multiplies the source
  Blend blend = Blend::Alpha;
  Filter filter = Filter::Auto;
  Sector sector;
};

// A filled or outlined rectangle, maybe rounded and turned, in one straight
// colour. Turned or rounded ones fade out over `aa` pixels past their edges
// (inner edges of a frame too); the others have crisp whole-pixel edges.
struct Shape {
  float cx = 0, cy = 0, hx = 0, hy = 0;  // centre and half size
  float rotationDeg = 0;                 // clockwise about the centre
  float radius = 0;                      // corner radius, at most min(hx, hy)
  float outline = 0;                     // > 0 and under min(hx, hy): a frame this wide
  float aa = 1;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  Blend blend = Blend::Alpha;
};
void DrawShape(const Canvas& c, const Shape& s);

// Pixels whose centre lies inside the quad (left and top edges inclusive).
void DrawQuad(const Canvas& c, const Image& src, const Quad& q);
// Tests: one pixel at a time, the reference every faster path must match.
// Not while a Batch is running (nor the switch below).
void UseScalarPath(bool on);
// Tests: off, four pixels at a time where eight would be drawn. Returns
// whether the eight-pixel path is now in use (on and the CPU has it).
bool UseWidePath(bool on);
// Fills the clip with one straight ARGB colour, no blending.
void Fill(const Canvas& c, uint32_t argb);

// Draws recorded in order, run later by several threads at once: each takes
// bands of rows and draws every recorded item into its band, so every pixel
// sees the items in order and the result does not depend on the threads.
// Images must stay alive until Run, or after Start until Wait.
class Batch {
 public:
  // `threads`: 0 picks from the machine; 1 draws on the calling thread only.
  explicit Batch(int threads = 0);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  void Fill(const Canvas& c, uint32_t argb);
  void Draw(const Canvas& c, const Image& src, const Quad& q);
  void Draw(const Canvas& c, const Shape& s);
  // Draws everything recorded and forgets it.
  void Run();
  // Hands what was recorded to the worker threads and returns at once, so
  // the caller can get on with other work, recording the next frame
  // included, while the pixels are drawn; the canvas and the images must be
  // left alone until Wait, or the next Start or Run, which wait first.
  // Without workers it draws at once.
  void Start();
  // Returns once a started drawing is done (at once when none is).
  void Wait();
  bool empty() const { return _rec.items.empty(); }

 private:
  struct Item {
    Canvas c;
    Image src;
    Quad q;
    int y0, y1;  // rows it may touch
    bool fill;
    uint32_t argb;
    int shape = -1;  // into the shapes recorded with it
  };
  void Work();
  void Loop();
  // Waits for the last drawing, then hands over what was recorded and readies
  // it for the bands; false when there is nothing.
  bool Begin();
  // Hands the readied items to the workers.
  void Wake();
  void Forget();
  void Record(const Item& it);
  // The item's quad worked out once, by whichever band needs it first;
  // nullptr: nothing of it is drawn.
  const PreparedQuad* Prepared(size_t i, PreparedQuad& local);

  struct Recorded {
    std::vector<Item> items;
    std::vector<Shape> shapes;
    std::vector<std::vector<int>> bands;  // per band, the items reaching it, in order
  };
  Recorded _rec;                        // being recorded
  Recorded _draw;                       // being drawn
  std::vector<PreparedQuad> _prepared;  // by item of _draw
  // By item: 0 not prepared, 1 being prepared, 2 ready, 3 draws nothing.
  std::unique_ptr<std::atomic<uint8_t>[]> _state;
  size_t _stateSize = 0;
  std::vector<std::thread> _workers;
  std::mutex _m;
  std::condition_variable _wake, _done;
  long _generation = 0;
  int _busy = 0;
  bool _quit = false;
  bool _started = false;  // handed to the workers, not yet waited for
  std::atomic<int> _nextBand{0};
  int _rows = 0;  // canvas height of the current run
  static constexpr int kBandRows = 32;
};

}  // namespace gk::soft
