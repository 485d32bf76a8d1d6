/*
 * Builds a tall page of sample widgets in code and wires them so that each reacts on the spot:
 * clicks write to the status line, the slider drives a bar, a picture can be dragged onto a
 * target. A drag passes through three components. The handle receives the press and redirects the
 * pointer to the item, the item follows the pointer under the canvas root, and the target adopts
 * the item and marks it as dropped. The item reads that mark when the drag ends to decide whether
 * to go home, so the drop must be delivered before the end of the drag.
 */
#include "scenes/UiGallery.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "content/Widgets.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"

namespace gk {

namespace {

// Turns the radial fill so it is plain to see that it animates.
struct GallerySpinner : Behaviour<GallerySpinner> {
  Ref<Image> image;
  // The sine is shifted and halved to stay within 0 to 1, the range of a fill. At 1.5 radians a
  // second one full swing takes about 4.2 seconds, and unscaled time keeps it moving when the game
  // time is stopped.
  void Update() override {
    if (Image* i = image.get())
      i->fillAmount = 0.5f + 0.5f * std::sin(static_cast<float>(Time::unscaledTime) * 1.5f);
  }
};

// The dragged item: follows the pointer under the canvas and lets drops
// through while dragged; returns home when no target took it.
struct GalleryDragItem : Behaviour<GalleryDragItem> {
  GalleryDragItem() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  Ref<Transform> dragLayer;
  Ref<Transform> home;
  // Set by the drop target and cleared at the start of each drag, so an earlier drop can't keep a
  // later miss from going home.
  bool dropped = false;
  void OnBeginDrag(PointerEventData&) override {
    dropped = false;
    // Moving to the drag layer keeps the item's place on screen, and being the last sibling there
    // draws it over the rest of the page.
    transform()->SetParent(dragLayer.get(), true);
    transform()->SetAsLastSibling();
    // Without this the item itself would be hit under the pointer and the target below would get
    // no drop. The object must carry a CanvasGroup, as it is used here without a check.
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = false;
  }
  void OnDrag(PointerEventData& e) override {
    Vec2 local;
    // The pointer is converted into the drag layer's space because that is the item's parent
    // during a drag. The item's pivot goes right to the pointer, wherever in the picture the press
    // landed.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(dragLayer.get(), e.position,
                                                             e.pressEventCamera.get(), local);
    transform()->SetLocalPosition({local.x, local.y, 0});
  }
  void OnEndDrag(PointerEventData&) override {
    // Restored before the early return, so an item that was dropped on a target can be picked up
    // again.
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    if (dropped || !home) return;
    // Home stays the first cell even after a successful drop: an item dragged off the target and
    // released elsewhere returns there, not to the target.
    transform()->SetParent(home.get(), false);
    transform()->SetAnchoredPosition({0, 0});
  }
};

// The item's picture takes the press and hands the drag to the item.
struct GalleryDragHandle : Behaviour<GalleryDragHandle> {
  GalleryDragHandle() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  void OnBeginDrag(PointerEventData& e) override {
    auto* item = gameObject()->GetComponentInParent<GalleryDragItem>();
    if (!item) return;
    // From here on the pointer's drag belongs to the item, so its OnDrag and OnEndDrag are the
    // ones called, and a drop target finds the item in pointerDrag. The begin event has already
    // gone to the handle, so it is passed on by hand.
    e.pointerDrag = item->gameObject();
    item->OnBeginDrag(e);
  }
};

struct GalleryDropTarget : Behaviour<GalleryDropTarget> {
  GalleryDropTarget() { pointerEvents = kDrop; }
  Ref<Text> status;
  int drops = 0;
  void OnDrop(PointerEventData& e) override {
    GameObject* dragged = e.pointerDrag.get();
    auto* item = dragged ? dragged->GetComponent<GalleryDragItem>() : nullptr;
    // Anything dragged here that is not a gallery item is ignored and leaves the counter and
    // colour as they were.
    if (!item) return;
    item->dropped = true;
    dragged->transform()->SetParent(transform(), false);
    dragged->transform()->SetAnchoredPosition({0, 0});
    if (auto* img = gameObject()->GetComponent<Image>()) img->color = palette::Green;
    ++drops;
    if (Text* t = status.get()) t->SetText(fmt::format("Dropped {} time{}", drops, drops == 1 ? "" : "s"));
  }
};

// Anchored to the top centre: y counts down from the top edge.
RectLayout Top(float x, float yFromTop, Vec2 size) {
  // The pivot is the rect's middle, so y places the centre: 110 with a height of 120 covers 50 to
  // 170 below the top edge.
  return {{x, -yFromTop}, size, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}};
}

// The default layout stretches the text over its whole parent, which is how button captions are
// placed.
Text* AnchoredText(Transform* parent, const std::string& s, float size,
                   RectLayout layout = {{0, 0}, {0, 0}, {0, 0}, {1, 1}}) {
  Text* t = CreateRect("Label", parent, layout)->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  // A caption must not catch the press meant for the button under it.
  t->raycastTarget = false;
  return t;
}

Image* Panel(const char* name, Transform* parent, const RectLayout& layout, Color c,
             const std::string& sprite = "") {
  Image* i = CreateRect(name, parent, layout)->AddComponent<Image>();
  i->color = c;
  i->sprite = sprite;
  // Plain colour panels get rounded corners; a sprite brings its own outline and is left uncut.
  i->cornerRadius = sprite.empty() ? 16 : 0;
  return i;
}

}  // namespace

void BuildUiGallery(Scene&) {
  GameObject* camObj = CreateGameObject("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform()->SetPosition({0, 1, -10});
  camObj->AddComponent<Camera>()->backgroundColor = palette::Navy;
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();

  Canvas* canvas = CreateCanvas("Canvas");
  Transform* root = canvas->transform();
  Panel("Background", root, {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, palette::Navy)->raycastTarget = false;

  Text* title = AnchoredText(root, "Güte — 1 000 ✓", 72, Top(0, 110, {1000, 120}));
  title->bold = true;
  title->outlineWidth = 4;
  title->outlineColor = Color::black();
  Text* status = AnchoredText(root, "Press a button", 40, Top(0, 210, {1000, 60}));
  status->gameObject()->name = "Status";

  // Buttons in the palette colours, the last one disabled.
  struct ButtonLook {
    const char* name;
    Color color;
    bool interactable;
  };
  const ButtonLook buttons[] = {{"Focus", palette::Focus, true},
                                {"Success", palette::Green, true},
                                {"Warning", palette::Red, true},
                                {"Disabled", palette::Focus, false}};
  // Centres run -375, -125, 125, 375, so the row is symmetric; buttons 230 wide at a step of 250
  // leave gaps of 20.
  float x = -375;
  for (const ButtonLook& b : buttons) {
    Image* img = Panel(b.name, root, Top(x, 320, {230, 100}), b.color);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->interactable = b.interactable;
    AnchoredText(img->transform(), b.name, 36)->bold = true;
    Ref<Text> statusRef(status);
    std::string name = b.name;
    // Each button's listener owns its own count and a copy of the name. The status text is held
    // through a Ref and tested, as the listener may outlive it.
    button->onClick.AddListener([statusRef, name, count = 0]() mutable {
      if (Text* t = statusRef.get()) t->SetText(fmt::format("Clicked {} ({})", name, ++count));
    });
    x += 250;
  }

  // A slider that also drives the horizontal fill below it.
  Image* track = Panel("Slider", root, Top(0, 470, {800, 40}), palette::Panel);
  GameObject* fillArea = CreateStretchedRect("Fill Area", track->transform());
  Image* fill = Panel("Fill", fillArea->transform(), {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, palette::Focus);
  // Lets a press on the filled part reach the track, which holds the Slider.
  fill->raycastTarget = false;
  Slider* slider = track->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  Text* sliderText = AnchoredText(root, "Value 0.40", 34, Top(0, 530, {400, 50}));

  Image* radial = Panel("Radial", root, Top(-250, 700, {200, 200}), Color::white(), "fx/coin.svg");
  radial->fillMethod = FillMethod::Radial360;
  radial->fillOrigin = 2;
  radial->preserveAspect = true;
  radial->gameObject()->AddComponent<GallerySpinner>()->image = radial;
  Panel("BarBack", root, Top(150, 700, {400, 60}), palette::Panel);
  // Same rect as BarBack and created after it, so the back shows through where the bar is not
  // filled.
  Image* bar = Panel("Bar", root, Top(150, 700, {400, 60}), palette::Green);
  bar->fillMethod = FillMethod::Horizontal;
  bar->raycastTarget = false;
  Ref<Image> barRef(bar);
  Ref<Text> sliderTextRef(sliderText);
  slider->onValueChanged.AddListener([barRef, sliderTextRef](float v) {
    if (Image* b = barRef.get()) b->fillAmount = v;
    if (Text* t = sliderTextRef.get()) t->SetText(fmt::format("Value {:.2f}", v));
  });
  // Set after the listener is bound, so the starting value can reach the bar and the label too.
  slider->SetValue(0.4f);

  // Six cells in a three-column grid, each with a sprite.
  Image* gridBack = Panel("GridBack", root, Top(0, 1010, {560, 380}), palette::Panel);
  // Three cells of 160 with two gaps of 20 make 520, and two rows with one gap make 340, so the
  // six cells fill this rect exactly. The back is 40 larger each way, a margin of 20.
  GameObject* gridObj = CreateRect("Grid", gridBack->transform(), {{0, 0}, {520, 340}});
  auto* grid = gridObj->AddComponent<GridLayoutGroup>();
  grid->cellSize = {160, 160};
  grid->spacing = {20, 20};
  grid->constraintCount = 3;
  const char* sprites[] = {"enemies/goblin.svg",   "enemies/orc.svg",     "enemies/brute.svg",
                           "enemies/skeleton.svg", "battle/fortress.svg", "fx/gem.svg"};
  for (const char* s : sprites) {
    Image* cell = Panel("Cell", gridObj->transform(), {}, Color::Rgb255(56, 66, 122));
    // Stretched to the cell but 20 smaller in each direction, which leaves a border of 10 all
    // round.
    Image* pic = Panel("Sprite", cell->transform(), {{0, 0}, {-20, -20}, {0, 0}, {1, 1}}, Color::white(), s);
    pic->preserveAspect = true;
    pic->raycastTarget = false;
  }

  // A group at half opacity: everything inside shows at half strength.
  GameObject* half = CreateRect("HalfAlpha", root, Top(0, 1320, {900, 140}));
  half->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Panel("Back", half->transform(), {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, palette::Red);
  Panel("Heal", half->transform(), {{-370, 0}, {110, 110}}, Color::white(), "fx/heal.svg")->preserveAspect =
      true;
  AnchoredText(half->transform(), "Half alpha group", 44);

  // Drag the sword from its home cell onto the target.
  Image* home = Panel("Home", root, Top(-250, 1620, {220, 220}), palette::Panel);
  Image* target = Panel("DropTarget", root, Top(250, 1620, {220, 220}), palette::Focus);
  AnchoredText(root, "Drag me", 32, Top(-250, 1760, {300, 50}));
  Text* dropText = AnchoredText(root, "Drop here", 32, Top(250, 1760, {300, 50}));
  auto* drop = target->gameObject()->AddComponent<GalleryDropTarget>();
  drop->status = dropText;
  GameObject* item = CreateRect("DragItem", home->transform(), {{0, 0}, {180, 180}});
  item->AddComponent<CanvasGroup>();
  auto* dragItem = item->AddComponent<GalleryDragItem>();
  // The canvas root as drag layer lets the item travel over the whole page, outside its home cell.
  dragItem->dragLayer = root;
  dragItem->home = home->transform();
  Image* handle = Panel("Handle", item->transform(), {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, Color::white(),
                        "enemies/sword.svg");
  handle->preserveAspect = true;
  handle->gameObject()->AddComponent<GalleryDragHandle>();
}

}  // namespace gk
