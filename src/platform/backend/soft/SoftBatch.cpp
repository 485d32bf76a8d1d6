// The batch: draws recorded in order, drawn later in row bands by a pool of
// threads, one frame drawn while the next is recorded.
#include <algorithm>
#include <cmath>

#include "platform/backend/soft/SoftRaster.h"
#include "platform/backend/soft/SoftRasterKernels.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace gk::soft {

namespace {

// The CPUs this process may run on: under taskset or a container's limit
// that is fewer than the machine has, and more threads would only queue.
int UsableCpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return int(std::thread::hardware_concurrency());
}

}  // namespace

Batch::Batch(int threads) {
  // The calling thread draws too (Run) or gets on with its own work (Start),
  // so one per CPU does not oversubscribe; past eight the bands are too few
  // to share.
  if (threads <= 0) threads = std::clamp(UsableCpus(), 1, 8);
  for (int i = 1; i < threads; ++i) _workers.emplace_back([this] { Loop(); });
}

void Batch::Record(const Item& it) {
  if (it.y1 <= it.y0) return;
  const int last = (it.y1 - 1) / kBandRows;
  if (size_t(last) >= _rec.bands.size()) _rec.bands.resize(size_t(last) + 1);
  for (int b = it.y0 / kBandRows; b <= last; ++b) _rec.bands[size_t(b)].push_back(int(_rec.items.size()));
  _rec.items.push_back(it);
}

Batch::~Batch() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(_m);
    _quit = true;
  }
  _wake.notify_all();
  for (std::thread& t : _workers) t.join();
}

void Batch::Fill(const Canvas& c, uint32_t argb) {
  Record({c, {}, {}, std::max(c.clip.y0, 0), std::min(c.clip.y1, c.h), true, argb, -1});
}

void Batch::Draw(const Canvas& c, const Image& src, const Quad& q) {
  if (!(q.w > 0) || !(q.h > 0) || q.a == 0 || !src.pixels) return;
  // Rows within reach of the pivot, whatever the turn.
  const float dx = std::max(std::fabs(q.x - q.px), std::fabs(q.x + q.w - q.px));
  const float dy = std::max(std::fabs(q.y - q.py), std::fabs(q.y + q.h - q.py));
  const float r = std::sqrt(dx * dx + dy * dy) + 1;
  const int top = std::max(c.clip.y0, 0), bottom = std::min(c.clip.y1, c.h);
  if (!(q.py + r > float(top) && q.py - r < float(bottom))) return;  // also drops NaN
  const int y0 = std::max(top, int(std::max(q.py - r, float(top)))), y1 = std::min(bottom, int(q.py + r) + 1);
  Record({c, src, q, y0, y1, false, 0, -1});
}

void Batch::Draw(const Canvas& c, const Shape& s) {
  if (!(s.hx > 0) || !(s.hy > 0) || s.a == 0) return;
  const float reach = std::hypot(s.hx, s.hy) + s.aa + 2;
  const int top = std::max(c.clip.y0, 0), bottom = std::min(c.clip.y1, c.h);
  if (!(s.cy + reach > float(top) && s.cy - reach < float(bottom))) return;  // also drops NaN
  const int y0 = std::max(top, int(std::max(s.cy - reach, float(top)))),
            y1 = std::min(bottom, int(s.cy + reach) + 1);
  Record({c, {}, {}, y0, y1, false, 0, int(_rec.shapes.size())});
  _rec.shapes.push_back(s);
}

const PreparedQuad* Batch::Prepared(size_t i, PreparedQuad& local) {
  std::atomic<uint8_t>& state = _state[i];
  uint8_t seen = state.load(std::memory_order_acquire);
  if (seen == 2) return &_prepared[i];
  if (seen == 3) return nullptr;
  const Item& it = _draw.items[i];
  if (seen == 0 && state.compare_exchange_strong(seen, 1, std::memory_order_acq_rel)) {
    const bool draws = PrepareQuad(it.c, it.src, it.q, _prepared[i]);
    state.store(draws ? 2 : 3, std::memory_order_release);
    return draws ? &_prepared[i] : nullptr;
  }
  if (seen == 2) return &_prepared[i];
  if (seen == 3) return nullptr;
  // Another band is preparing it right now: cheaper to repeat than to wait.
  return PrepareQuad(it.c, it.src, it.q, local) ? &local : nullptr;
}

void Batch::Work() {
  const int bands = (_rows + kBandRows - 1) / kBandRows;
  PreparedQuad local;
  for (int b = _nextBand++; b < bands; b = _nextBand++) {
    if (size_t(b) >= _draw.bands.size()) continue;
    const int r0 = b * kBandRows, r1 = std::min(_rows, r0 + kBandRows);
    for (const int i : _draw.bands[size_t(b)]) {
      const Item& it = _draw.items[size_t(i)];
      if (!it.fill && it.shape < 0) {
        if (const PreparedQuad* p = Prepared(size_t(i), local)) DrawPrepared(it.c, *p, r0, r1);
        continue;
      }
      Canvas c = it.c;
      c.clip.y0 = std::max(c.clip.y0, r0);
      c.clip.y1 = std::min(c.clip.y1, r1);
      if (it.fill)
        soft::Fill(c, it.argb);
      else
        DrawShape(c, _draw.shapes[size_t(it.shape)]);
    }
  }
}

void Batch::Loop() {
  long seen = 0;
  std::unique_lock<std::mutex> lock(_m);
  while (true) {
    _wake.wait(lock, [&] { return _quit || _generation != seen; });
    if (_quit) return;
    seen = _generation;
    lock.unlock();
    Work();
    lock.lock();
    if (--_busy == 0) _done.notify_one();
  }
}

bool Batch::Begin() {
  Wait();
  if (_rec.items.empty()) return false;
  std::swap(_rec, _draw);  // the drawn side was emptied by its wait, capacity kept
  const size_t n = _draw.items.size();
  _rows = 0;
  for (const Item& it : _draw.items) _rows = std::max(_rows, it.c.h);
  _nextBand = 0;
  if (_prepared.size() < n) _prepared.resize(n);
  if (_stateSize < n) {
    _stateSize = std::max(n, _stateSize * 2);
    _state = std::make_unique<std::atomic<uint8_t>[]>(_stateSize);
  }
  for (size_t i = 0; i < n; ++i) _state[i].store(0, std::memory_order_relaxed);
  return true;
}

void Batch::Forget() {
  _draw.items.clear();
  _draw.shapes.clear();
  for (std::vector<int>& band : _draw.bands) band.clear();
}

void Batch::Wake() {
  {
    std::lock_guard<std::mutex> lock(_m);
    ++_generation;
    _busy = int(_workers.size());
  }
  _started = true;
  _wake.notify_all();
}

void Batch::Run() {
  if (!Begin()) return;
  if (_workers.empty() || _draw.items.size() < 4) {
    Work();
    Forget();
    return;
  }
  Wake();
  Work();  // the caller takes bands too
  Wait();
}

void Batch::Start() {
  if (_workers.empty() || _rec.items.size() < 4) {
    Run();
    return;
  }
  if (Begin()) Wake();
}

void Batch::Wait() {
  if (!_started) return;
  {
    std::unique_lock<std::mutex> lock(_m);
    _done.wait(lock, [&] { return _busy == 0; });
  }
  _started = false;
  Forget();
}

}  // namespace gk::soft
