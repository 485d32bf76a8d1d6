#pragma once
// The autoplay bot: plays the battle the way a player does, by pointer
// presses, drags and releases on what the screen shows. It reads the screen
// (object names, texts, where things are drawn) to decide, and never calls
// into the game to act.
//
// Skill runs from 0 (a careless player) to 1 (a careful one): each choice is
// the careful one with a chance that grows with the skill, otherwise a random
// one among those a player might make.
#include <compare>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/InputSource.h"
#include "platform/Math.h"

namespace gk {

class GameObject;

class AutoPlayer : public InputSource {
 public:
  // levels: how many boards (won or lost) it plays through; after the last
  // it is finished. Next after a win, Retry after a loss.
  AutoPlayer(uint64_t seed, double skill, int levels);

  State Advance(double now) override;
  void Observe(const TraceEvent& event) override;
  State state() const override { return _state; }
  const std::string& error() const override { return _error; }

  // How long without progress (no board, no phase change) before it gives up.
  static constexpr double kStuckSeconds = 600;
  // No level lasts this long; one that does is a game that never ends.
  static constexpr double kLevelSeconds = 1200;
  // An end board still up this long after its button was pressed is pressed
  // again, up to kEndPresses times in all.
  static constexpr double kEndRetrySeconds = 3;
  static constexpr int kEndPresses = 5;

  // A board cell (x to the right, y rows down), or an offset between two.
  struct Spot {
    int x = 0, y = 0;
    auto operator<=>(const Spot&) const = default;
  };
  // What the weapon board shows, read off the screen.
  struct Piece {
    std::string look;          // block sprite: the kind
    std::string level;         // the level badge text
    std::vector<Spot> shape;   // block offsets from the origin block, rows down
    Vec2 press;                // screen point of the origin block
    std::optional<Spot> cell;  // origin cell when on the board
  };
  struct Board {
    int width = 0, height = 0;
    std::vector<Vec2> cellCentre;  // by y * width + x
    std::vector<int> lockPrice;    // -1: open
    std::vector<Vec2> lockButton;
    std::vector<bool> occupied;
    std::vector<bool> weapon;   // a battle weapon stands there
    std::vector<Piece> pieces;  // board pieces first, then the spawn row
    int gold = 0, buyPrice = -1, rerollPrice = -1;
    Vec2 buy, reroll, fight;
    bool Has(Spot c) const { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; }
    int Index(Spot c) const { return c.y * width + c.x; }
  };
  // Reads the open weapon phase; false when it is not on screen.
  static bool ReadBoard(Board& out);

 private:
  struct Step {
    enum class Kind { Down, Move, Up } kind;
    Vec2 at;
  };
  bool Careful();
  void Click(Vec2 at);
  void Drag(Vec2 from, Vec2 to);
  void Decide(double now);
  bool PlayBoardEnd(GameObject* board, bool won, double now);
  bool PlayRoguelike(GameObject* board, double now);
  bool PlayWeaponPhase(double now);
  bool Settled(GameObject* g, double now);
  void Fail(const std::string& fault);

  static constexpr size_t kHeroCount = 3;  // the roguelike board's heroes

  std::mt19937_64 _rng;
  size_t _favouriteHero = 0;  // by place on the board, left to right
  double _skill;
  int _levels;
  int _boardsSeen = 0;
  State _state = State::Running;
  std::string _error;

  std::vector<Step> _gesture;  // what the pointer does in the coming frames
  size_t _gestureAt = 0;
  double _waitUntil = 0;  // settle time after a gesture
  double _lastProgress = 0;
  // Where a watched object was last seen, to wait until its animation ends.
  std::string _settlingPath;
  Vec2 _settlingAt;
  double _settlingSince = 0;
  // Moves already tried in this weapon phase (a move that changed nothing is
  // not tried again).
  std::set<std::string> _tried;
  int _rerolls = 0;
  std::optional<double> _endPressedAt;  // the end board's last press, while it shows
  int _endPresses = 0;
  std::string _fightRefusedOn;        // the board FIGHT was last pressed on
  std::optional<double> _levelStart;  // empty until the first frame of a level
};

}  // namespace gk
