#pragma once
// Places the active rect children of its object in a grid of equal cells,
// starting at the upper-left corner and filling rows first. Children get
// top-left anchors and the cell size; their pivots are respected.
//
// The grid re-lays its children in LateUpdate when something it depends on
// changed (children added, removed, activated or reordered; its fields; its
// own size), on enable, and on SetLayoutHorizontal/SetLayoutVertical or
// LayoutRebuilder::ForceRebuildLayoutImmediate. A disabled grid leaves its
// children where they are.
#include <vector>

#include "platform/Object.h"
#include "platform/ui/Text.h"

namespace gk {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const RectOffset&) const = default;
};

class GridLayoutGroup final : public Behaviour<GridLayoutGroup> {
 public:
  enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  RectOffset padding;
  Constraint constraint = Constraint::FixedColumnCount;
  int constraintCount = 2;
  // Where the block of cells sits when it is smaller than the rect.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void OnEnable() override { Rebuild(); }
  void LateUpdate() override;

  void SetLayoutHorizontal() { Rebuild(); }
  void SetLayoutVertical() { Rebuild(); }
  // Positions every child now.
  void Rebuild();
  // Columns and rows the current children take.
  int columns() const;
  int rows() const;

 private:
  std::vector<Transform*> LayoutChildren() const;
  std::vector<float> Signature() const;
  std::vector<float> _lastSignature;
};

}  // namespace gk
