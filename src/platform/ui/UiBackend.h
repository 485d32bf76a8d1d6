#pragma once
// Where the UI toolkit measures text and asks image sizes. Without a backend
// (headless tests) it falls back to approximate metrics, so layouts that
// depend on text size still work, only less precisely.
#include <string>

#include "platform/Backend.h"

namespace gk {

class UiBackend {
 public:
  // The backend to ask; null falls back to the frame renderer's backend, then
  // to approximations.
  static void Set(Backend* b) { _backend = b; }
  static Backend* Get();
  // `t.size` and the box are in whatever unit the caller uses (the toolkit
  // measures in canvas reference pixels); metrics come back in that unit.
  static TextMetrics MeasureText(const DrawText& t);
  // Native size of a sprite image; {0,0} when unknown.
  static Vec2 ImageSize(const std::string& image);
  // The fallback: about half an em per character, 1.2 em per line, greedy
  // word wrap within t.w when t.wrap.
  static TextMetrics ApproximateText(const DrawText& t);

 private:
  static inline Backend* _backend = nullptr;
};

}  // namespace gk
