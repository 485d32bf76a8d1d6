/*
 * Works out a grid from the children that take part and writes it into their transforms. The child
 * count and the constraint give the columns, the columns give the rows, and both give the size of
 * the block that the alignment places in the rect. LateUpdate compares a numeric snapshot of the
 * inputs with the one stored by the last Rebuild, so children move only after a difference.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <cmath>

namespace gk {

std::vector<Transform*> GridLayoutGroup::LayoutChildren() const {
  std::vector<Transform*> out;
  for (Transform* c : transform()->children())
    if (c->isRect && c->gameObject()->activeSelf() && !c->gameObject()->isDestroyed()) out.push_back(c);
  return out;
}

int GridLayoutGroup::columns() const {
  const int n = static_cast<int>(LayoutChildren().size());
  if (n == 0) return 0;
  const int count = std::max(1, constraintCount);
  int cols = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      cols = count;
      break;
    case Constraint::FixedRowCount:
      // Rounds up, so a partly filled last column still counts: 5 children in 2 rows give (5 + 1)
      // / 2 = 3 columns.
      cols = (n + count - 1) / count;
      break;
    case Constraint::Flexible: {
      const float avail = transform()->rect().width - padding.left - padding.right;
      const float step = cellSize.x + spacing.x;
      // A row has one gap fewer than cells, so one spacing is added before dividing: 320 available
      // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps float error
      // from losing a column that fits exactly.
      cols = step > 0 ? static_cast<int>(std::floor((avail + spacing.x + 1e-3f) / step)) : n;
      break;
    }
  }
  // The early return for no children keeps n at 1 or more, which clamp needs for its bounds.
  return std::clamp(cols, 1, n);
}

int GridLayoutGroup::rows() const {
  const int n = static_cast<int>(LayoutChildren().size());
  const int cols = columns();
  return cols == 0 ? 0 : (n + cols - 1) / cols;
}

void GridLayoutGroup::Rebuild() {
  const std::vector<Transform*> kids = LayoutChildren();
  // Stored before the empty return, or a grid without children would see a difference every frame.
  _lastSignature = Signature();
  if (kids.empty()) return;
  const int cols = columns(), rowCount = rows();
  const Rect r = transform()->rect();
  const float reqW = cols * cellSize.x + (cols - 1) * spacing.x + padding.left + padding.right;
  const float reqH = rowCount * cellSize.y + (rowCount - 1) * spacing.y + padding.top + padding.bottom;
  // The anchors are numbered row by row in threes, so LowerCenter (7) gives ax 0.5 and ay 1.
  const float ax = static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f;
  const float ay = static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f;
  const float startX = padding.left + (r.width - reqW) * ax;
  const float startY = padding.top + (r.height - reqH) * ay;
  for (size_t i = 0; i < kids.size(); ++i) {
    Transform* t = kids[i];
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    const float x = startX + col * (cellSize.x + spacing.x);
    const float y = startY + row * (cellSize.y + spacing.y);
    t->SetAnchors({0, 1}, {0, 1});
    t->SetSizeDelta(cellSize);
    // The anchor is the rect's top-left corner with y up, hence the minus. With cells of 100 and a
    // centred pivot, a cell starting at 0, 0 is placed at 50, -50.
    t->SetAnchoredPosition({x + cellSize.x * t->pivot.x, -(y + cellSize.y * (1 - t->pivot.y))});
  }
}

std::vector<float> GridLayoutGroup::Signature() const {
  const Rect r = transform()->rect();
  std::vector<float> s{cellSize.x,
                       cellSize.y,
                       spacing.x,
                       spacing.y,
                       padding.left,
                       padding.right,
                       padding.top,
                       padding.bottom,
                       static_cast<float>(constraint),
                       static_cast<float>(constraintCount),
                       static_cast<float>(childAlignment),
                       r.width,
                       r.height};
  // Identity of the laid-out children, as two halves so no id bits are lost.
  for (Transform* c : LayoutChildren()) {
    const ObjectId id = c->instanceId();
    // A float holds consecutive integers exactly only up to 2^24; above that, two different ids
    // could compare equal.
    s.push_back(static_cast<float>(id.index & 0xFFFF));
    s.push_back(static_cast<float>(id.index >> 16));
    s.push_back(static_cast<float>(id.gen & 0xFFFF));
    s.push_back(static_cast<float>(id.gen >> 16));
  }
  return s;
}

void GridLayoutGroup::LateUpdate() {
  if (Signature() != _lastSignature) Rebuild();
}

}  // namespace gk
