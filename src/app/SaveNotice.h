#pragma once
// While the store cannot be written, a banner over every scene tells the
// player that progress is not being saved, and why.
#include <string>

#include "platform/Object.h"
#include "platform/Ref.h"
#include "platform/ui/Text.h"

namespace gk {

class SaveNotice {
 public:
  static constexpr const char* kCanvasName = "SaveNoticeCanvas";
  // The banner's text for a flush error.
  static std::string TextFor(const std::string& flushError);
  // Call after every frame: shows, updates or removes the banner.
  void Update();

 private:
  Ref<GameObject> _canvas;
  Ref<Text> _text;
};

}  // namespace gk
