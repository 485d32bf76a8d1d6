#include "bot/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/Script.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gk {

namespace {

using Spot = AutoPlayer::Spot;

// Seconds to let the game answer a gesture before looking again.
constexpr double kAfterGesture = 0.3;
// A board or panel counts as still once it has not moved for this long.
constexpr double kStillFor = 0.4;
constexpr int kDragFrames = 10;
constexpr int kMaxRerollsPerPhase = 3;

GameObject* Child(GameObject* g, std::string_view name) {
  if (!g) return nullptr;
  for (Transform* c : g->transform()->children())
    if (c->gameObject()->name == name && c->gameObject()->activeInHierarchy()) return c->gameObject();
  return nullptr;
}

std::string TextOf(GameObject* g) {
  if (!g) return {};
  const Text* t = g->GetComponent<Text>();
  return t ? t->text() : std::string();
}

int NumberIn(const std::string& s, int fallback) {
  const char* p = s.c_str();
  while (*p && (*p < '0' || *p > '9') && *p != '-') ++p;
  if (!*p) return fallback;
  return static_cast<int>(std::strtol(p, nullptr, 10));
}

// Width on screen of a UI object, in output pixels.
float ScreenWidthOf(GameObject* g) {
  Transform* t = g->transform();
  Canvas* c = t->isRect ? Canvas::Of(g) : nullptr;
  if (!c) return 0;
  const Rect r = t->rect();
  const Vec2 a = c->WorldToScreen(t->TransformPoint(Vec3{r.min()}));
  const Vec2 b = c->WorldToScreen(t->TransformPoint(Vec3{Vec2{r.max().x, r.min().y}}));
  return std::abs(b.x - a.x);
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// First text under g (depth first) that says something.
std::string CaptionIn(GameObject* g) {
  std::string t = TextOf(g);
  if (!t.empty()) return t;
  for (Transform* c : g->transform()->children()) {
    if (!c->gameObject()->activeInHierarchy()) continue;
    std::string s = CaptionIn(c->gameObject());
    if (!s.empty()) return s;
  }
  return {};
}

// The cards on a roguelike board ("Option 0"...) and the heroes still to be
// picked ("Hero Wizard"...: buttons that can be pressed).
void CollectPicks(GameObject* g, std::vector<GameObject*>& options, std::vector<GameObject*>& heroes) {
  for (Transform* c : g->transform()->children()) {
    GameObject* o = c->gameObject();
    if (!o->activeInHierarchy()) continue;
    const std::string_view n = o->name;
    if (n.starts_with("Option ")) {
      options.push_back(o);
    } else if (n.starts_with("Hero ")) {
      const Button* b = o->GetComponent<Button>();
      if (b && b->IsInteractable()) heroes.push_back(o);
    } else {
      CollectPicks(o, options, heroes);
    }
  }
}

void CollectButtons(GameObject* g, std::vector<GameObject*>& out) {
  for (Transform* c : g->transform()->children()) {
    GameObject* o = c->gameObject();
    if (!o->activeInHierarchy()) continue;
    if (o->GetComponent<Button>())
      out.push_back(o);
    else
      CollectButtons(o, out);
  }
}

bool ReadPiece(GameObject* g, AutoPlayer::Piece& out) {
  std::vector<GameObject*> blocks;
  for (Transform* c : g->transform()->children())
    if (c->gameObject()->name == "Block" && c->gameObject()->activeInHierarchy())
      blocks.push_back(c->gameObject());
  if (blocks.empty()) return false;
  // The piece hangs from its origin block: the block drawn where the piece is.
  const Vec2 centre = ScreenCentreOf(*g);
  GameObject* origin = *std::min_element(blocks.begin(), blocks.end(), [&](GameObject* a, GameObject* b) {
    return Distance(ScreenCentreOf(*a), centre) < Distance(ScreenCentreOf(*b), centre);
  });
  const float pitch = ScreenWidthOf(origin);
  if (pitch <= 0) return false;
  out.press = ScreenCentreOf(*origin);
  out.shape.clear();
  for (GameObject* b : blocks) {
    const Vec2 p = ScreenCentreOf(*b);
    out.shape.push_back({static_cast<int>(std::lround((p.x - out.press.x) / pitch)),
                         static_cast<int>(std::lround((out.press.y - p.y) / pitch))});
  }
  std::sort(out.shape.begin(), out.shape.end(),
            [](Spot a, Spot b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  const Image* im = origin->GetComponent<Image>();
  out.look = im ? im->sprite : std::string();
  out.level = TextOf(Child(Child(origin, "LevelBadge"), "Level"));
  return true;
}

// The battle weapons piece `p` newly covers with its first cell at `at`, or
// nothing where it does not fit. The cells marked in `own` (the piece's own,
// when it moves) count as free, and the weapons under them as covered already.
std::optional<int> CoverAt(const AutoPlayer::Board& b, const AutoPlayer::Piece& p, AutoPlayer::Spot at,
                           const std::vector<bool>& own) {
  int covers = 0;
  for (AutoPlayer::Spot off : p.shape) {
    const AutoPlayer::Spot c{at.x + off.x, at.y + off.y};
    if (!b.Has(c)) return std::nullopt;
    const auto i = static_cast<size_t>(b.Index(c));
    const bool mine = !own.empty() && own[i];
    if (b.occupied[i] && !mine) return std::nullopt;
    covers += b.weapon[i] && !mine ? 1 : 0;
  }
  return covers;
}

}  // namespace

AutoPlayer::AutoPlayer(uint64_t seed, double skill, int levels)
    : _rng(seed ^ 0x9e3779b97f4a7c15ull), _skill(std::clamp(skill, 0.0, 1.0)), _levels(std::max(1, levels)) {
  // A player has a favourite hero; which one is the seed's, from a stream of
  // its own so the rest of the bot's choices stay as they were.
  std::mt19937_64 taste(seed ^ 0x5851f42d4c957f2dull);
  _favouriteHero = std::uniform_int_distribution<size_t>(0, kHeroCount - 1)(taste);
}

bool AutoPlayer::Careful() {
  // Even a weak player gets some choices right.
  const double p = 0.35 + 0.65 * _skill;
  return std::uniform_real_distribution<double>(0, 1)(_rng) < p;
}

void AutoPlayer::Click(Vec2 at) {
  _gesture = {{Step::Kind::Down, at}, {Step::Kind::Up, at}};
  _gestureAt = 0;
}

void AutoPlayer::Drag(Vec2 from, Vec2 to) {
  _gesture = {{Step::Kind::Down, from}};
  for (int i = 1; i <= kDragFrames; ++i)
    _gesture.push_back({Step::Kind::Move, Vec2::Lerp(from, to, static_cast<float>(i) / kDragFrames)});
  _gesture.push_back({Step::Kind::Move, to});  // the last move lands before the release
  _gesture.push_back({Step::Kind::Up, to});
  _gestureAt = 0;
}

void AutoPlayer::Fail(const std::string& fault) {
  _state = State::Failed;
  _error = "autoplay: " + fault;
}

void AutoPlayer::Observe(const TraceEvent& e) {
  const std::string ev = e.value("ev", "");
  if (ev == "scene") {
    // A new battle: nothing tried in it yet.
    _tried.clear();
    _rerolls = 0;
    _endPressedAt.reset();
    _endPresses = 0;
    _settlingPath.clear();
    _levelStart.reset();
    _fightRefusedOn.clear();
  }
}

InputSource::State AutoPlayer::Advance(double now) {
  if (_state != State::Running) return _state;
  if (!_levelStart) _levelStart = now;
  if (now - *_levelStart > kLevelSeconds) {
    Fail("the level has not ended after " + std::to_string(static_cast<int>(kLevelSeconds)) + " s");
    return _state;
  }
  if (_gestureAt < _gesture.size()) {
    const Step& s = _gesture[_gestureAt++];
    if (s.kind == Step::Kind::Down)
      Input::PointerDown(s.at.x, s.at.y);
    else if (s.kind == Step::Kind::Move)
      Input::PointerMove(s.at.x, s.at.y);
    else
      Input::PointerUp(s.at.x, s.at.y);
    if (_gestureAt == _gesture.size()) _waitUntil = now + kAfterGesture;
    _lastProgress = now;
    return _state;
  }
  if (now - _lastProgress > kStuckSeconds) {
    Fail("nothing to do for " + std::to_string(static_cast<int>(kStuckSeconds)) +
         " s: no weapon phase, roguelike board or end board came up");
    return _state;
  }
  if (now + 1e-9 < _waitUntil) return _state;
  Decide(now);
  if (_gestureAt < _gesture.size()) return Advance(now);  // the first step goes in this frame
  return _state;
}

bool AutoPlayer::Settled(GameObject* g, double now) {
  const std::string path = ObjectPath(*g);
  const Vec2 at = ScreenCentreOf(*g);
  if (path != _settlingPath || Distance(at, _settlingAt) > 0.5f) {
    _settlingPath = path;
    _settlingAt = at;
    _settlingSince = now;
    return false;
  }
  return now - _settlingSince + 1e-9 >= kStillFor;
}

void AutoPlayer::Decide(double now) {
  if (GameObject* win = FindObjectByPath("HUD/WinBoard")) {
    PlayBoardEnd(win, true, now);
    return;
  }
  if (GameObject* lose = FindObjectByPath("HUD/LoseBoard")) {
    PlayBoardEnd(lose, false, now);
    return;
  }
  // The board went (without a scene load): the next one is a new board.
  _endPressedAt.reset();
  _endPresses = 0;
  if (GameObject* rogue = FindObjectByPath("HUD/RoguelikeBoard")) {
    PlayRoguelike(rogue, now);
    return;
  }
  // A tutorial hint waits for its button, as a new player would press it.
  for (int i = 0; i < 10; ++i)
    if (GameObject* hint = FindObjectByPath("HintButton " + std::to_string(i))) {
      const Button* b = hint->GetComponent<Button>();
      if (!b || !b->IsInteractable()) continue;
      // The hint's hand bobs, so it never stands still: press it where it is.
      _lastProgress = now;
      Click(ScreenCentreOf(*hint));
      _waitUntil = now + 0.5;
      return;
    }
  PlayWeaponPhase(now);
}

bool AutoPlayer::PlayBoardEnd(GameObject* board, bool won, double now) {
  // A press that did nothing (it landed while something covered the button)
  // is tried again; a board that never answers fails the run instead of
  // holding it.
  if (_endPressedAt && now - *_endPressedAt + 1e-9 < kEndRetrySeconds) return false;
  if (_endPresses >= kEndPresses) {
    Fail("the " + std::string(won ? "win" : "lose") + " board's button did nothing after " +
         std::to_string(kEndPresses) + " presses");
    return false;
  }
  GameObject* button = nullptr;
  std::vector<GameObject*> buttons;
  CollectButtons(board, buttons);
  for (GameObject* b : buttons) {
    const std::string label = CaptionIn(b);
    if (label == (won ? "Next" : "Retry")) button = b;
  }
  if (!button) button = Child(board, "RestartButton");
  if (!button || !Settled(button, now)) return false;
  if (!_endPressedAt) {
    _lastProgress = now;
    if (++_boardsSeen >= _levels) {
      _state = State::Finished;
      return true;
    }
  }
  _endPressedAt = now;
  ++_endPresses;
  Click(ScreenCentreOf(*button));
  return true;
}

bool AutoPlayer::PlayRoguelike(GameObject* board, double now) {
  std::vector<GameObject*> picks, heroes;
  CollectPicks(board, picks, heroes);
  if (picks.empty()) CollectButtons(board, picks);
  if (picks.empty() || !Settled(picks.front(), now)) return false;
  // A hero comes first: the board offers one only until one fights. The
  // careful pick is the favourite (the heroes are not compared), so over
  // many seeds every hero gets played.
  if (!heroes.empty()) {
    GameObject* hero = Careful() ? heroes[_favouriteHero % heroes.size()]
                                 : heroes[std::uniform_int_distribution<size_t>(0, heroes.size() - 1)(_rng)];
    _lastProgress = now;
    Click(ScreenCentreOf(*hero));
    return true;
  }
  const int health = NumberIn(TextOf(FindObjectByPath("HealthPill/HealthText")), 100);
  // The value rule: stronger weapons first, then faster ones, a new kind,
  // and health only when the fortress is low.
  const auto value = [&](GameObject* g) {
    const std::string c = CaptionIn(g);
    if (c.find("Health") != std::string::npos) return health < 40 ? 5.0 : 1.0;
    if (c.find("->") != std::string::npos) return 3.0;
    if (c.find("CD") != std::string::npos || c.find("ooldown") != std::string::npos) return 2.5;
    return 2.0;
  };
  GameObject* choice = picks.front();
  if (Careful()) {
    double best = -1;
    for (GameObject* g : picks)
      if (double v = value(g); v > best) {
        best = v;
        choice = g;
      }
  } else {
    choice = picks[std::uniform_int_distribution<size_t>(0, picks.size() - 1)(_rng)];
  }
  _lastProgress = now;
  _settlingPath.clear();
  Click(ScreenCentreOf(*choice));
  return true;
}

bool AutoPlayer::ReadBoard(Board& b) {
  b = Board{};
  GameObject* grid = FindObjectByPath("WeaponPanel/Board/Grid");
  GameObject* fight = FindObjectByPath("WeaponPanel/FightButton");
  if (!grid || !fight) return false;
  b.fight = ScreenCentreOf(*fight);
  if (b.fight.y < 0 || b.fight.y > static_cast<float>(Screen::height)) return false;  // slid away: battle
  struct CellSeen {
    Spot at;
    GameObject* g;
  };
  std::vector<CellSeen> cells;
  for (Transform* c : grid->transform()->children()) {
    GameObject* g = c->gameObject();
    int x = 0, y = 0;
    if (!g->activeInHierarchy() || std::sscanf(g->name.c_str(), "Cell %d %d", &x, &y) != 2) continue;
    if (x < 0 || y < 0 || x > 64 || y > 64) continue;
    cells.push_back({{x, y}, g});
    b.width = std::max(b.width, x + 1);
    b.height = std::max(b.height, y + 1);
  }
  if (cells.empty()) return false;
  const size_t n = static_cast<size_t>(b.width * b.height);
  b.cellCentre.assign(n, Vec2{-1e6f, -1e6f});
  b.lockPrice.assign(n, -1);
  b.lockButton.assign(n, Vec2{});
  b.occupied.assign(n, true);  // a cell the board does not show cannot be used
  b.weapon.assign(n, false);
  float pitch = 0;
  for (const CellSeen& c : cells) {
    const size_t i = static_cast<size_t>(b.Index(c.at));
    b.cellCentre[i] = ScreenCentreOf(*c.g);
    b.occupied[i] = false;
    if (GameObject* lock = Child(c.g, "UnlockButton")) {
      b.lockPrice[i] = NumberIn(TextOf(Child(lock, "Price")), 0);
      b.lockButton[i] = ScreenCentreOf(*lock);
      b.occupied[i] = true;
    }
  }
  if (b.width > 1) pitch = Distance(b.cellCentre[0], b.cellCentre[1]);
  if (pitch <= 0 && b.height > 1)
    pitch = Distance(b.cellCentre[0], b.cellCentre[static_cast<size_t>(b.width)]);
  if (pitch <= 0) pitch = ScreenWidthOf(cells.front().g);
  const auto cellAt = [&](Vec2 p) -> std::optional<Spot> {
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (Distance(b.cellCentre[static_cast<size_t>(b.Index({x, y}))], p) < pitch * 0.5f) return Spot{x, y};
    return std::nullopt;
  };
  if (GameObject* weapons = FindObjectByPath("WeaponPanel/Board/BattleWeapons"))
    for (Transform* c : weapons->transform()->children())
      if (c->gameObject()->activeInHierarchy())
        if (auto at = cellAt(ScreenCentreOf(*c->gameObject())))
          b.weapon[static_cast<size_t>(b.Index(*at))] = true;
  if (GameObject* placed = FindObjectByPath("WeaponPanel/Board/PlacedWeapons"))
    for (Transform* c : placed->transform()->children()) {
      Piece p;
      if (!c->gameObject()->activeInHierarchy() || !ReadPiece(c->gameObject(), p)) continue;
      p.cell = cellAt(p.press);
      if (!p.cell) continue;
      for (Spot off : p.shape) {
        const Spot at{p.cell->x + off.x, p.cell->y + off.y};
        if (b.Has(at)) b.occupied[static_cast<size_t>(b.Index(at))] = true;
      }
      b.pieces.push_back(std::move(p));
    }
  for (int i = 0; i < 8; ++i)
    if (GameObject* spawn =
            FindObjectByPath("SpawnRow/Tray " + std::to_string(i) + "/Spawn " + std::to_string(i)))
      for (Transform* c : spawn->transform()->children()) {
        Piece p;
        if (c->gameObject()->activeInHierarchy() && ReadPiece(c->gameObject(), p))
          b.pieces.push_back(std::move(p));
      }
  b.gold = NumberIn(TextOf(FindObjectByPath("CoinsCounter/CoinsText")), 0);
  if (GameObject* buy = FindObjectByPath("WeaponPanel/BuyButton")) {
    b.buy = ScreenCentreOf(*buy);
    b.buyPrice = NumberIn(TextOf(Child(buy, "Price")), -1);
  }
  if (GameObject* reroll = FindObjectByPath("WeaponPanel/RerollButton")) {
    b.reroll = ScreenCentreOf(*reroll);
    b.rerollPrice = NumberIn(TextOf(Child(reroll, "Price")), -1);
  }
  return true;
}

bool AutoPlayer::PlayWeaponPhase(double now) {
  GameObject* fight = FindObjectByPath("WeaponPanel/FightButton");
  if (!fight || !Settled(fight, now)) return false;
  Board b;
  if (!ReadBoard(b)) return false;
  // Each decision is made once per state of the board: a move tried (or
  // declined) is not tried again until the board shows something new, so a
  // move the game refuses cannot loop.
  std::string state =
      std::to_string(b.gold) + "/" + std::to_string(b.buyPrice) + "/" + std::to_string(b.rerollPrice) + "/";
  for (size_t i = 0; i < b.occupied.size(); ++i)
    state += static_cast<char>('a' + (b.occupied[i] ? 1 : 0) + (b.weapon[i] ? 2 : 0) +
                               (b.lockPrice[i] >= 0 ? 4 : 0));
  for (const Piece& p : b.pieces)
    state +=
        "|" + p.look + p.level + (p.cell ? std::to_string(p.cell->x) + "," + std::to_string(p.cell->y) : "-");
  const auto once = [&](const std::string& key) { return _tried.insert(state + "#" + key).second; };
  const auto key = [](const char* what, Vec2 a, Vec2 c) {
    return std::string(what) + ":" + std::to_string(std::lround(a.x)) + "," +
           std::to_string(std::lround(a.y)) + ">" + std::to_string(std::lround(c.x)) + "," +
           std::to_string(std::lround(c.y));
  };
  const auto centre = [&](Spot c) { return b.cellCentre[static_cast<size_t>(b.Index(c))]; };

  // 1. Merge two equal pieces: drop one exactly onto the other.
  for (const Piece& p : b.pieces)
    for (const Piece& q : b.pieces) {
      if (&p == &q || !q.cell || p.look != q.look || p.level != q.level || p.shape != q.shape) continue;
      const Vec2 to = centre(*q.cell);
      if (!once(key("merge", p.press, to))) continue;
      if (!Careful()) continue;
      Drag(p.press, to);
      return true;
    }

  // 2. Put spawn pieces on free cells, covering the battle weapons no piece
  // covers yet. While FIGHT is held back until the spawn row is empty, every
  // piece goes down somewhere.
  const Button* fightButton = fight->GetComponent<Button>();
  // (Or FIGHT was pressed on this very board and nothing happened.)
  const bool placeAll = (fightButton && !fightButton->IsInteractable()) || state == _fightRefusedOn;
  int bestAnywhere = 0;
  bool unplaceable = false;
  for (const Piece& p : b.pieces) {
    if (p.cell) continue;
    std::vector<std::pair<int, Spot>> spots;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (const auto covers = CoverAt(b, p, {x, y}, {})) spots.push_back({*covers, {x, y}});
    if (spots.empty()) {
      unplaceable = true;
      continue;
    }
    const auto best = std::max_element(spots.begin(), spots.end(),
                                       [](const auto& a, const auto& c) { return a.first < c.first; });
    bestAnywhere = std::max(bestAnywhere, best->first);
    if (!once(key("place", p.press, p.press))) continue;
    if (Careful()) {
      if (best->first == 0 && !placeAll) continue;  // nothing to cover: keep it for later
      Drag(p.press, centre(best->second));
    } else {
      // A careless player drops it somewhere, or leaves it.
      if (!placeAll && std::uniform_int_distribution<int>(0, 1)(_rng) == 0) continue;
      const auto& spot = spots[std::uniform_int_distribution<size_t>(0, spots.size() - 1)(_rng)];
      Drag(p.press, centre(spot.second));
    }
    return true;
  }

  // 3. Move a board piece to where it covers more battle weapons (bought
  // weapons land on random free cells, often away from the pieces).
  for (const Piece& p : b.pieces) {
    if (!p.cell) continue;
    std::vector<bool> mine(b.occupied.size(), false);
    int now_covers = 0;
    for (Spot off : p.shape) {
      const Spot at{p.cell->x + off.x, p.cell->y + off.y};
      if (!b.Has(at)) continue;
      mine[static_cast<size_t>(b.Index(at))] = true;
      now_covers += b.weapon[static_cast<size_t>(b.Index(at))] ? 1 : 0;
    }
    int best = now_covers;
    std::optional<Spot> where;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const auto covers = CoverAt(b, p, {x, y}, mine);
        if (!covers) continue;
        // Moving off its own weapons uncovers them: only a net gain counts.
        int kept = 0;
        for (Spot off : p.shape) {
          const Spot at{x + off.x, y + off.y};
          if (b.Has(at) && mine[static_cast<size_t>(b.Index(at))] &&
              b.weapon[static_cast<size_t>(b.Index(at))])
            ++kept;
        }
        if (*covers + kept > best) {
          best = *covers + kept;
          where = Spot{x, y};
        }
      }
    if (!where || !once(key("move", p.press, centre(*where)))) continue;
    if (!Careful()) continue;
    Drag(p.press, centre(*where));
    return true;
  }

  // 3. Buy more battle weapons while the gold lasts.
  if (b.buyPrice >= 0 && b.gold >= b.buyPrice && once("buy") && Careful()) {
    Click(b.buy);
    return true;
  }

  // 4. Unlock a cell when the gold is there and it opens room.
  int cheapest = -1;
  for (size_t i = 0; i < b.lockPrice.size(); ++i)
    if (b.lockPrice[i] >= 0 && (cheapest < 0 || b.lockPrice[i] < b.lockPrice[static_cast<size_t>(cheapest)]))
      cheapest = static_cast<int>(i);
  if (cheapest >= 0 && b.gold >= b.lockPrice[static_cast<size_t>(cheapest)] &&
      once("unlock:" + std::to_string(cheapest)) && Careful()) {
    Click(b.lockButton[static_cast<size_t>(cheapest)]);
    return true;
  }

  // 5. Reroll when weapons stand uncovered and nothing offered fits them.
  bool uncovered = false;
  for (size_t i = 0; i < b.weapon.size(); ++i) uncovered |= b.weapon[i] && !b.occupied[i];
  if (((uncovered && bestAnywhere == 0) || (placeAll && unplaceable)) && b.rerollPrice >= 0 &&
      b.gold >= b.rerollPrice && _rerolls < kMaxRerollsPerPhase && once("reroll") && Careful()) {
    ++_rerolls;
    Click(b.reroll);
    return true;
  }

  // 6. Fight.
  _fightRefusedOn = state;
  _tried.clear();
  _rerolls = 0;
  _settlingPath.clear();
  _lastProgress = now;
  Click(b.fight);
  _waitUntil = now + 1.0;
  return true;
}

}  // namespace gk
