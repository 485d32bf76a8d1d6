/*
 * Builds the lobby: camera, tab pages, currency and tab bars, settings layer and the two managers
 * that run it. Small helpers for shapes and captions feed the page builders, which return structs
 * of the objects needed later. BuildLobbyScene takes the loaded content or a fallback, builds the
 * pages, passes those objects to LobbyManager and LeaderboardManager, and hooks the buttons to
 * LobbyManager's methods. The order counts: later siblings are drawn over earlier ones, and the
 * managers stay inactive until their fields are filled.
 */
#include "scenes/LobbyScene.h"

#include <fmt/format.h>

#include <array>
#include <string>

#include "content/ComfortBoards.h"
#include "content/SceneSounds.h"
#include "content/Widgets.h"
#include "lobby/LeaderboardManager.h"
#include "lobby/LobbyContent.h"
#include "lobby/LobbyManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"

namespace gk {

namespace {

// Where the pages sit between the currency bar and the tab bar.
constexpr float kPageTop = 170, kPageHeight = 1530;
// One row takes 104 + 8 = 112 of height. Row positions and the height of the scrolled list both
// use this sum, so they stay in step.
constexpr float kRowHeight = 104, kRowGap = 8;

// The name is more than a caption: it goes into object names and is the argument given to
// ShowHeroPage, so changing it changes what the manager is asked for.
struct HeroLook {
  const char* name;
  const char* portrait;
  const char* tagline;
  Color accent;
};
// The order matters: BuildLobbyScene builds one page per entry and hands pages 0, 1 and 2 to the
// inventor, wizard and samurai card lists, so swapping entries would mix up the cards. HeroesPage
// has exactly three button slots, so a fourth hero needs a change there too.
const std::array<HeroLook, 3> kHeroes = {{
    {"Inventor", "heroes/inventor.svg", "Cogs, drones and fire bombs", Color::Rgb255(255, 138, 42)},
    {"Wizard", "heroes/wizard.svg", "Magic balls, stones and wind", Color::Rgb255(157, 107, 255)},
    {"Samurai", "heroes/samurai.svg", "Blades, arrows and shuriken", Color::Rgb255(229, 56, 59)},
}};

// Raycasts are off unless asked for, so decoration does not take clicks meant for what lies under
// it. The ranking view is the one caller that turns them on.
Image* RoundRect(const std::string& name, Transform* parent, float x, float y, float w, float h, Color c,
                 float radius, bool raycast = false) {
  Image* img = UiRect(name, parent, x, y, w, h)->AddComponent<Image>();
  img->color = c;
  img->cornerRadius = radius;
  img->raycastTarget = raycast;
  return img;
}

// A rounded board with a darker rim and a drop shadow, like the battle's panels.
Transform* Board(const std::string& name, Transform* parent, float x, float y, float w, float h, Color face) {
  // The shadow is made first, so it lies beneath the rim. The face is inset by 6 and its radius is
  // 40 - 6 = 34, which keeps the rim even round the corners. Callers get the rim back, so their
  // coordinates start at its outer corner.
  RoundRect(name + "Shadow", parent, x + 6, y + 14, w, h, Color(0, 0, 0, 0.35f), 40);
  Image* rim = RoundRect(name, parent, x, y, w, h, palette::Ink, 40);
  RoundRect("Face", rim->transform(), 6, 6, w - 12, h - 12, face, 34);
  return rim->transform();
}

Text* Caption(const std::string& name, Transform* parent, float x, float y, float w, float h,
              const std::string& s, float size, Color c = Color::white(),
              TextAnchor align = TextAnchor::MiddleCenter) {
  Text* t = Outlined(Label(name, parent, x, y, w, h, s, size, c));
  t->alignment = align;
  return t;
}

// A page: everything between the bars; it pops open from its centre.
GameObject* Page(const std::string& name, Transform* root) {
  return UiRect(name, root, 0, kPageTop, 1080, kPageHeight);
}

// The text box is centred on the ribbon: (720 - 500) / 2 = 110, and 180 + 110 = 290.
void Ribbon(Transform* parent, float y, const std::string& title, const std::string& labelName = "Title") {
  Picture("Ribbon", parent, 180, y, 720, 170, "ui/ribbon.svg");
  Caption(labelName, parent, 290, y + 12, 500, 100, title, 60);
}

// The icon belongs to the parent, not the pill, and is added after it, so it is drawn over the
// pill's left end. At 80 high against 70 it sticks out by 5 above and below.
Text* Counter(const std::string& name, Transform* parent, float x, float y, const char* icon) {
  GameObject* pill = UiRect(name, parent, x, y, 250, 70);
  auto* bg = pill->AddComponent<Image>();
  bg->color = palette::Night;
  bg->cornerRadius = 35;
  bg->raycastTarget = false;
  Text* t =
      Caption("Value", pill->transform(), 80, 0, 160, 70, "0", 42, Color::white(), TextAnchor::MiddleLeft);
  Picture("Icon", parent, x - 10, y - 5, 80, 80, icon);
  return t;
}

struct Tabs {
  Button* battle;
  Button* ranking;
  Button* heroes;
  Image* battleImg;
  Image* rankingImg;
  Image* heroesImg;
};

// The background is handed back through bgOut, which is written without a check and so must point
// to a real slot.
Button* Tab(const std::string& name, Transform* bar, float x, const std::string& caption,
            const std::string& icon, Image** bgOut) {
  GameObject* g = UiRect(name, bar, x, 24, 332, 168);
  auto* bg = g->AddComponent<Image>();
  bg->color = palette::Navy;
  bg->cornerRadius = 32;
  *bgOut = bg;
  auto* b = g->AddComponent<Button>();
  Picture("Icon", g->transform(), 118, 14, 96, 96, icon);
  Caption("Label", g->transform(), 0, 108, 332, 52, caption, 38);
  return b;
}

// The bar starts at 1700, where the pages end (170 + 1530). The tabs are 332 wide with 14 between
// them: 28 + 332 + 14 = 374, then 374 + 332 + 14 = 720, which leaves 28 at the right edge.
Tabs BuildTabBar(Transform* root) {
  Image* bar = RoundRect("TabBar", root, 0, 1700, 1080, 220, palette::Night, 0);
  RoundRect("TabBarEdge", root, 0, 1694, 1080, 6, Color(0, 0, 0, 0.35f), 0);
  Tabs t{};
  Transform* b = bar->transform();
  t.battle = Tab("BattleTab", b, 28, "Battle", "lobby/tab_battle.svg", &t.battleImg);
  t.ranking = Tab("RankingTab", b, 374, "Ranking", "lobby/tab_ranking.svg", &t.rankingImg);
  t.heroes = Tab("HeroesTab", b, 720, "Heroes", "lobby/tab_heroes.svg", &t.heroesImg);
  return t;
}

// The battle tab: the arena's picture board, the match caption and Start.
struct ArenaPage {
  GameObject* page;
  std::vector<Ref<GameObject>> boards;
  Text* matchText;
  Button* start;
};

// The boards share one place and all start inactive, so whoever holds the list picks which one
// shows. The list keeps the content's order. Object names count from 0 and captions from 1, so the
// object "Arena 0" reads "Arena 1". With no arenas the page has just the match pill and the start
// button.
ArenaPage BuildArenaPage(Transform* root, const std::vector<ArenaInfo>& arenas) {
  ArenaPage out{};
  out.page = Page("ArenaBoard", root);
  Transform* p = out.page->transform();
  for (size_t i = 0; i < arenas.size(); ++i) {
    GameObject* board = UiRect(fmt::format("Arena {}", i), p, 60, 60, 960, 980);
    Transform* b = board->transform();
    RoundRect("Shadow", b, 36, 186, 900, 700, Color(0, 0, 0, 0.4f), 48);
    Picture("Picture", b, 30, 170, 900, 700, arenas[i].picture);
    Ribbon(b, 40, arenas[i].name, "ArenaName");
    Caption("ArenaNumber", b, 0, 880, 960, 70, fmt::format("Arena {}", i + 1), 44, palette::Gold);
    out.boards.emplace_back(board);
    board->SetActive(false);
  }
  // The match caption: a pill under the picture.
  Image* pill = RoundRect("MatchPill", p, 290, 1050, 500, 110, palette::Night, 55);
  Caption("MatchLabel", pill->transform(), 40, 0, 220, 110, "Match", 44, Color(1, 1, 1, 0.75f),
          TextAnchor::MiddleLeft);
  out.matchText = Caption("MatchText", pill->transform(), 230, 0, 230, 110, "1/1", 56, palette::Gold,
                          TextAnchor::MiddleRight);
  out.start = MakeButton("StartButton", p, 215, 1210, 650, 250, "START", "ui/button_green.svg");
  if (Text* label = out.start->gameObject()->GetComponentInChildren<Text>()) {
    label->fontSize = 96;
    label->outlineWidth = 5;
  }
  return out;
}

// The ranking tab: a scrolling list of rows and the player's own row pinned below it.
struct RankingPage {
  GameObject* page;
  Transform* rows;
  GameObject* you;
};

// Serves both the ranked rows and the player's own. Places 1 to 3 get a coloured badge; any other
// number, including the 0 passed for the player's row, gets the dark one. The name starts empty
// and the trophy number at 0.
GameObject* Row(const std::string& name, Transform* parent, float y, int place, Color face) {
  Image* row = RoundRect(name, parent, 20, y, 900, kRowHeight, face, 26);
  Transform* r = row->transform();
  Color badge = place == 1   ? palette::Gold
                : place == 2 ? Color::Rgb255(201, 211, 224)
                : place == 3 ? Color::Rgb255(224, 168, 58)
                             : palette::Night;
  Image* level = RoundRect("Level", r, 18, 12, 120, 80, badge, 40);
  Caption("Text_Level", level->transform(), 0, 0, 120, 80, std::to_string(place), 40);
  Caption("Text_Name", r, 170, 0, 460, kRowHeight, "", 42, Color::white(), TextAnchor::MiddleLeft);
  Picture("Icon_Trophy", r, 660, 20, 64, 64, "lobby/trophy.svg");
  Caption("Text_Name (1)", r, 736, 0, 140, kRowHeight, "0", 42, palette::Gold, TextAnchor::MiddleLeft);
  return row->gameObject();
}

RankingPage BuildRankingPage(Transform* root, int rows) {
  RankingPage out{};
  out.page = Page("RankingBoard", root);
  Transform* p = out.page->transform();
  Transform* board = Board("RankingPanel", p, 40, 120, 1000, 1390, palette::Panel);
  Ribbon(p, 20, "Ranking");
  // The viewport takes the drags and the wheel; rows are drawn clipped to it.
  Image* view = RoundRect("RankingView", board, 30, 110, 940, 1030, Color(0, 0, 0, 0.18f), 24, true);
  view->gameObject()->AddComponent<RectMask>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  GameObject* content = CreateGameObject("Rows", view->transform());
  Transform* c = content->transform();
  c->isRect = true;
  // The list hangs from the viewport's top edge: a width delta of 0 means as wide as the viewport,
  // and with the pivot at the top, added height grows downward. With 10 rows it is 10 + 10 * 112 =
  // 1130 high against a view of 1030, so 100 of it is reached by scrolling.
  c->SetAnchors({0, 1}, {1, 1});
  c->SetPivot({0.5f, 1});
  float height = 10 + static_cast<float>(rows) * (kRowHeight + kRowGap);
  c->SetSizeDelta({0, height});
  c->SetAnchoredPosition({0, 0});
  scroll->content = c;
  for (int i = 0; i < rows; ++i)
    Row(fmt::format("Row {}", i + 1), c, 10 + static_cast<float>(i) * (kRowHeight + kRowGap), i + 1,
        i % 2 ? Color::Rgb255(52, 61, 108) : Color::Rgb255(60, 70, 122));
  out.rows = c;
  out.you = Row("YouRow", board, 1160, 0, palette::Focus);
  // Row makes its rows 900 by 104, so the player's row is enlarged afterwards to 940 by 124, as
  // wide as the view above it. The position is that of the row's centre, with y counted upward: 30
  // + 470 = 500 across and 1160 + 62 = 1222 down.
  out.you->GetComponent<Image>()->transform()->SetSizeDelta({940, kRowHeight + 20});
  out.you->transform()->SetAnchoredPosition({30 + 470, -(1160 + (kRowHeight + 20) / 2)});
  return out;
}

// The heroes tab: one button per hero.
struct HeroesPage {
  GameObject* page;
  std::array<Button*, 3> buttons;
};

// Cards are 390 high at a step of 430, so they start at 220, 650 and 1080 and the last ends at
// 1470, inside the page's 1530. Button i belongs to kHeroes[i], which BuildLobbyScene relies on
// when it adds the handlers.
HeroesPage BuildHeroesPage(Transform* root) {
  HeroesPage out{};
  out.page = Page("HeroesBoard", root);
  Transform* p = out.page->transform();
  Ribbon(p, 20, "Heroes");
  for (size_t i = 0; i < kHeroes.size(); ++i) {
    const HeroLook& h = kHeroes[i];
    float y = 220 + static_cast<float>(i) * 430;
    RoundRect(std::string("HeroShadow ") + h.name, p, 66, y + 14, 960, 390, Color(0, 0, 0, 0.35f), 40);
    GameObject* g = UiRect(std::string("HeroButton ") + h.name, p, 60, y, 960, 390);
    auto* bg = g->AddComponent<Image>();
    bg->color = palette::Ink;
    bg->cornerRadius = 40;
    out.buttons[i] = g->AddComponent<Button>();
    Transform* b = g->transform();
    RoundRect("Face", b, 6, 6, 948, 378, palette::Panel, 34);
    RoundRect("Accent", b, 6, 6, 24, 378, h.accent, 12);
    Picture("Portrait", b, 50, 24, 260, 334, h.portrait);
    Picture("Frame", b, 40, 14, 280, 360, "heroes/card_frame.svg");
    // The frame's name plate, (24,274)-(256,336) of the frame.
    Caption("PlateName", b, 64, 288, 232, 62, h.name, 36);
    Caption("Name", b, 360, 70, 540, 110, h.name, 72, Color::white(), TextAnchor::MiddleLeft);
    Caption("Tagline", b, 360, 180, 580, 70, h.tagline, 34, Color(1, 1, 1, 0.75f), TextAnchor::MiddleLeft);
    Caption("Open", b, 360, 262, 540, 70, "View cards  >", 38, palette::Gold, TextAnchor::MiddleLeft);
  }
  return out;
}

// One hero's page: its portrait and four weapon cards.
struct HeroPage {
  GameObject* page;
  std::vector<UICard> cards;
  Button* back;
};

HeroPage BuildHeroPage(Transform* root, const HeroLook& h, const std::vector<SlotWeaponType>& kinds) {
  HeroPage out{};
  out.page = Page(std::string(h.name) + "Board", root);
  Transform* p = out.page->transform();
  // Back sits in the band under the bar, across from the settings gear.
  out.back = MakeButton("BackButton", p, 40, 4, 200, 88, "Back", "ui/button_blue.svg");
  if (Text* t = out.back->gameObject()->GetComponentInChildren<Text>()) t->fontSize = 40;
  Transform* header = Board("Header", p, 40, 104, 1000, 256, palette::Panel);
  RoundRect("Accent", header, 6, 6, 24, 244, h.accent, 12);
  Picture("Portrait", header, 50, 16, 180, 224, h.portrait);
  Caption("Name", header, 260, 20, 700, 100, h.name, 76, Color::white(), TextAnchor::MiddleLeft);
  Caption("Tagline", header, 260, 120, 700, 56, h.tagline, 36, Color(1, 1, 1, 0.75f), TextAnchor::MiddleLeft);
  Caption("Hint", header, 260, 176, 700, 56, "Unlock and level up weapons", 32, palette::Gold,
          TextAnchor::MiddleLeft);
  // Cards fill two columns row by row, and kinds past the fourth are left out. Card 3 lands in the
  // second column of the second row: x = 40 + 510 = 550 and y = 380 + 580 = 960, so it ends at
  // 1510 of the page's 1530. Fewer kinds give fewer cards.
  for (size_t i = 0; i < kinds.size() && i < 4; ++i) {
    float x = 40 + static_cast<float>(i % 2) * 510;
    float y = 380 + static_cast<float>(i / 2) * 580;
    RoundRect(fmt::format("CardShadow {}", i), p, x + 6, y + 14, 490, 550, Color(0, 0, 0, 0.35f), 36);
    GameObject* card = UiRect(fmt::format("Card {}", i), p, x, y, 490, 550);
    Transform* c = card->transform();
    auto* rim = card->AddComponent<Image>();
    rim->color = palette::Ink;
    rim->cornerRadius = 36;
    rim->raycastTarget = false;
    RoundRect("Face", c, 6, 6, 478, 538, palette::Panel, 30);
    RoundRect("ArtWell", c, 40, 40, 410, 270, Color::Rgb255(30, 36, 64), 26);
    // The file name is the weapon type's name in lower case, so a new type shown here needs a
    // picture named that way.
    Picture(
        "Art", c, 105, 45, 260, 260, std::string("weapons/") + [&] {
          std::string n(SlotWeaponTypeName(kinds[i]));
          for (char& ch : n) ch = static_cast<char>(std::tolower(ch));
          return n;
        }() + ".svg");
    Caption("Name", c, 20, 320, 450, 70, std::string(SlotWeaponTypeName(kinds[i])), 48);
    // Collects the parts handed to LobbyManager: level text, lock and buy button. No click handler
    // is added here; the button is passed on through upgradeBtn.
    UICard ui;
    // Star and number on one object, so a locked card hides both.
    Image* badge = Picture("LevelBadge", c, 370, 14, 110, 110, "ui/star.svg");
    auto* level = Outlined(badge->gameObject()->AddComponent<Text>());
    level->SetText("1");
    level->fontSize = 40;
    level->bold = true;
    level->raycastTarget = false;
    ui.lvlTxt = level;
    ui.lockIcon = Picture("Lock", c, 175, 95, 140, 140, "ui/lock.svg")->gameObject();
    // The first picture child shows only on an upgrade; the price is "Text (TMP)".
    GameObject* buy = UiRect("BuyButton", c, 55, 400, 380, 130);
    buy->AddComponent<Image>()->sprite = "ui/button_green.svg";
    buy->AddComponent<Button>();
    Transform* bt = buy->transform();
    Picture("UpgradeIcon", bt, 30, 22, 64, 64, "ui/upgrade_arrow.svg");
    Caption("Text (TMP)", bt, 100, 6, 180, 92, "0", 52, Color::white(), TextAnchor::MiddleRight);
    // Added after the upgrade arrow, which has to stay the first picture among the button's
    // children.
    Picture("Coin", bt, 290, 26, 60, 60, "ui/coin_icon.svg");
    ui.upgradeBtn = buy;
    out.cards.push_back(ui);
  }
  return out;
}

// Becomes LobbyManager's messagePrefab. The label's anchors span the whole pill and its size delta
// is zero, so the text box follows the pill's size. The text is left empty.
GameObject* MessageTemplate() {
  GameObject* m = CreateTemplate("Message");
  Transform* t = m->transform();
  t->isRect = true;
  t->SetSizeDelta({820, 120});
  auto* bg = m->AddComponent<Image>();
  bg->color = Color(0.05f, 0.06f, 0.13f, 0.9f);
  bg->cornerRadius = 60;
  bg->raycastTarget = false;
  GameObject* label = CreateGameObject("Text", t);
  label->transform()->isRect = true;
  label->transform()->SetAnchors({0, 0}, {1, 1});
  label->transform()->SetSizeDelta({0, 0});
  auto* txt = label->AddComponent<Text>();
  txt->fontSize = 48;
  txt->bold = true;
  txt->raycastTarget = false;
  return m;
}

// The progress tools, shown only with --dev, on the battle tab whose match
// they change; they stop short of the settings gear.
void BuildDevStrip(Transform* arenaPage, LobbyManager* lobby) {
  // Pages start at 170, so y = -12 puts the strip at 158 on the canvas, just under the bar's edge,
  // which ends at 146. Its right end is 20 + 930 = 950, short of the gear at 972.
  Image* strip = RoundRect("DevStrip", arenaPage, 20, -12, 930, 96, Color(0.5f, 0.1f, 0.1f, 0.85f), 24);
  Transform* s = strip->transform();
  Caption("DevLabel", s, 12, 0, 110, 96, "DEV", 34, palette::Gold);
  Ref<LobbyManager> ref(lobby);
  // Pairs a button with the LobbyManager method it calls. The loop below counts to 3 and has to
  // grow with the table; the third button already ends at 904 of the strip's 930.
  struct Tool {
    const char* name;
    const char* caption;
    void (LobbyManager::*fn)();
  };
  const Tool tools[] = {{"PlayButton", "Play", &LobbyManager::OnClickPlay},
                        {"AdvanceMatchButton", "+ Match", &LobbyManager::OnClickAdvanceMatch},
                        {"ResetProgressButton", "Reset", &LobbyManager::OnClickResetProgress}};
  for (int i = 0; i < 3; ++i) {
    Button* b = MakeButton(tools[i].name, s, 130 + static_cast<float>(i) * 262, 8, 250, 80, tools[i].caption,
                           "ui/button_blue.svg");
    if (Text* t = b->gameObject()->GetComponentInChildren<Text>()) t->fontSize = 34;
    // Copied out of the table, which is local and gone by the time a button is clicked. The Ref is
    // tested on each click, so without a live manager the click does nothing.
    auto fn = tools[i].fn;
    b->onClick.AddListener([ref, fn] {
      if (ref) (ref.get()->*fn)();
    });
  }
}

}  // namespace

void BuildLobbyScene(Scene&) {
  const LobbyContent* content = LobbyContent::Shared();
  // Declared outside the if because content may point to it until the function ends. Its address
  // also serves further down as the test for whether content was loaded.
  LobbyContent fallback;
  if (!content) {
    Log::Error("[LobbyScene] Lobby content could not be loaded; the lobby runs on its defaults.");
    fallback.arenas = {{"Arena", "lobby/arena_moss.svg"}};
    fallback.namePool = LeaderboardManager::DefaultNamePool();
    content = &fallback;
  }

  GameObject* camObj = CreateGameObject("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform()->SetPosition({0, 1, -10});
  camObj->AddComponent<Camera>()->backgroundColor = palette::Navy;
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  BuildSoundManager();

  Canvas* canvas = CreateCanvas("LobbyCanvas");
  canvas->sortingOrder = 10;
  Transform* root = canvas->transform();
  Picture("Background", root, 0, 0, 1080, 1920, "lobby/background.svg")->preserveAspect = false;

  ArenaPage arena = BuildArenaPage(root, content->arenas);
  RankingPage ranking = BuildRankingPage(root, content->rankingRows);
  HeroesPage heroes = BuildHeroesPage(root);
  std::vector<HeroPage> heroPages;
  // With no card keys in the content, the default list is read from a temporary LobbyManager. The
  // result is a copy, so it outlives that object, and each hero's page is built from the same
  // list.
  const std::vector<SlotWeaponType> kinds =
      content->cardPrefKeys.empty() ? LobbyManager().cardPrefKeys : content->cardPrefKeys;
  for (const HeroLook& h : kHeroes) heroPages.push_back(BuildHeroPage(root, h, kinds));

  // The currency bar, over the pages.
  RoundRect("TopBar", root, 0, 0, 1080, 140, palette::Navy, 0);
  RoundRect("TopBarEdge", root, 0, 140, 1080, 6, Color(0, 0, 0, 0.35f), 0);
  Caption("GameTitle", root, 40, 20, 420, 100, "GRIDKEEP", 60, palette::Gold, TextAnchor::MiddleLeft);
  Text* coins = Counter("CoinsCounter", root, 520, 35, "ui/coin_icon.svg");
  coins->gameObject()->name = "CoinsText";
  Text* gems = Counter("GemsCounter", root, 800, 35, "ui/gem_icon.svg");
  gems->gameObject()->name = "GemsText";
  Tabs tabs = BuildTabBar(root);
  // The gear under the bar (where the battle keeps its pause button) opens
  // the settings over every page.
  Canvas* settingsCanvas = CreateCanvas("SettingsCanvas");
  // Higher than the lobby canvas at 10, so the settings board covers the pages and both bars.
  settingsCanvas->sortingOrder = 40;
  BuildSettingsGear(root, 972, 168, BuildSettingsBoard(settingsCanvas->transform()));

  GameObject* managers = CreateGameObject("LobbyManagers");
  // Switched off before the components are added, so they do not wake with empty fields. Whatever
  // they need on waking has to be set before the SetActive(true) at the end.
  managers->SetActive(false);
  auto* lobby = managers->AddComponent<LobbyManager>();
  auto* board = managers->AddComponent<LeaderboardManager>();
  if (LobbySceneOptions::devTools) BuildDevStrip(arena.page->transform(), lobby);

  lobby->ArenaBoard = arena.page;
  lobby->arenaBoards = arena.boards;
  lobby->rankingBoard = ranking.page;
  lobby->heroesBoard = heroes.page;
  for (HeroPage& hp : heroPages) lobby->heroSingleBoards.emplace_back(hp.page);
  lobby->coinsTxt = coins;
  lobby->gemsTxt = gems;
  lobby->areaTxt = {Ref<Text>(arena.matchText)};
  lobby->battleButtonImage = tabs.battleImg;
  lobby->rankingButtonImage = tabs.rankingImg;
  lobby->heroesButtonImage = tabs.heroesImg;
  lobby->matchesPerArena = content->matchesPerArena;
  lobby->levelOrderByGlobalMatch = content->levelOrderByGlobalMatch;
  lobby->inventorCards = heroPages[0].cards;
  lobby->wizardCards = heroPages[1].cards;
  lobby->samuraiCards = heroPages[2].cards;
  // On the fallback, the prices, the upgrade base and the card keys stay as LobbyManager sets them
  // itself, while the match and level-order settings above are taken from either source.
  if (content != &fallback) {
    lobby->inventorUnlockPrices = content->inventorUnlockPrices;
    lobby->wizardUnlockPrices = content->wizardUnlockPrices;
    lobby->samuraiUnlockPrices = content->samuraiUnlockPrices;
    lobby->upgradePriceBase = content->upgradePriceBase;
    lobby->cardPrefKeys = kinds;
  }
  lobby->messagePrefab = MessageTemplate();

  // Keeps the item list as long as the rows built on the ranking page. A negative count would turn
  // into a huge size_t, so it is raised to 0, in step with the row loop: -3 gives no rows and no
  // items.
  board->lBoardItems.resize(static_cast<size_t>(std::max(0, content->rankingRows)));
  board->content = ranking.rows;
  board->youBoard = ranking.you;
  board->updateInterval = content->rankingUpdateInterval;
  board->namePool = content->namePool;

  Ref<LobbyManager> ref(lobby);
  // Hooks a button to any callable that takes a LobbyManager. The Ref and the callable are
  // captured by value because clicks come long after this function has returned.
  auto on = [ref](Button* b, auto fn) {
    b->onClick.AddListener([ref, fn] {
      if (ref) fn(*ref.get());
    });
  };
  on(tabs.battle, [](LobbyManager& l) { l.ShowBattle(); });
  on(tabs.ranking, [](LobbyManager& l) { l.ShowRanking(); });
  on(tabs.heroes, [](LobbyManager& l) { l.ShowHeroes(); });
  on(arena.start, [](LobbyManager& l) { l.OnClickStartButton(); });
  for (size_t i = 0; i < kHeroes.size(); ++i) {
    // Index i ties together the hero, its button and its page. The name is copied into the
    // handler, and Back leads to the list of heroes, not to the battle tab.
    std::string name = kHeroes[i].name;
    on(heroes.buttons[i], [name](LobbyManager& l) { l.ShowHeroPage(name); });
    on(heroPages[i].back, [](LobbyManager& l) { l.ShowHeroes(); });
  }
  // Every page starts closed; the lobby opens the battle tab on its first frame.
  ranking.page->SetActive(false);
  heroes.page->SetActive(false);
  for (HeroPage& hp : heroPages) hp.page->SetActive(false);
  managers->SetActive(true);
}

}  // namespace gk
