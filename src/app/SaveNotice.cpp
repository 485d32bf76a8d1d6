#include "app/SaveNotice.h"

#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"

namespace gk {

namespace {
// Above every scene's own canvases.
constexpr int kSortingOrder = 30000;
}  // namespace

std::string SaveNotice::TextFor(const std::string& flushError) {
  return "Progress cannot be saved: " + flushError;
}

void SaveNotice::Update() {
  const std::string& error = Settings::flushError();
  if (error.empty()) {
    if (_canvas) Destroy(_canvas.get());
    _canvas = {};
    _text = {};
    return;
  }
  // A scene change takes the banner with it: build it again in the new scene.
  if (!_canvas || _canvas->isDestroyed() || !_text) {
    Canvas* canvas = CreateCanvas(kCanvasName, nullptr, kSortingOrder);
    _canvas = canvas->gameObject();
    RectLayout band;
    band.anchorMin = {0, 1};
    band.anchorMax = {1, 1};
    band.pivot = {0.5f, 1};
    band.anchoredPosition = {0, -250};  // below the HUD's top row, above the field
    band.size = {-60, 170};
    GameObject* back = CreateRect("SaveNotice", canvas->transform(), band);
    Image* image = back->AddComponent<Image>();
    image->color = Color(0.55f, 0.08f, 0.06f, 0.92f);
    image->cornerRadius = 18;
    image->raycastTarget = false;  // the game stays playable under it
    RectLayout inset;
    inset.anchorMin = {0, 0};
    inset.anchorMax = {1, 1};
    inset.size = {-48, -24};
    GameObject* label = CreateRect("SaveNoticeText", back->transform(), inset);
    Text* text = label->AddComponent<Text>();
    text->fontSize = 32;
    text->bold = true;
    text->color = Color::white();
    text->outlineWidth = 2;
    text->raycastTarget = false;
    _text = text;
  }
  const std::string shown = TextFor(error);
  if (_text->text() != shown) _text->SetText(shown);
}

}  // namespace gk
