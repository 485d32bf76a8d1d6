#pragma once

#include "platform/Backend.h"

namespace gk {

// Hands a frame's draw list to a backend in order. Items under a clip that
// came out empty are skipped, and an item whose index points past its list
// is logged once and skipped. `Painter` supplies Culled() (the top clip is
// empty), Sprite, Rect, Text, PushClip, PopClip and LogOnce.
template <class Painter>
void WalkDrawList(const DrawList& list, Painter& p) {
  for (const DrawItem& item : list.order) {
    const bool culled = p.Culled();
    switch (item.kind) {
      case DrawItem::Kind::Sprite:
        if (item.index >= list.sprites.size()) break;
        if (!culled) p.Sprite(list.sprites[item.index]);
        continue;
      case DrawItem::Kind::Rect:
        if (item.index >= list.rects.size()) break;
        if (!culled) p.Rect(list.rects[item.index]);
        continue;
      case DrawItem::Kind::Text: {
        if (item.index >= list.texts.size()) break;
        const DrawText& t = list.texts[item.index];
        if (culled) continue;
        if (t.clip) p.PushClip(t.x, t.y, t.w, t.h);
        if (!p.Culled()) p.Text(t);
        if (t.clip) p.PopClip();
        continue;
      }
      case DrawItem::Kind::Clip: {
        if (item.index >= list.clips.size()) break;
        const DrawClip& c = list.clips[item.index];
        if (c.w > 0)
          p.PushClip(c.x, c.y, c.w, c.h);
        else
          p.PopClip();
        continue;
      }
    }
    p.LogOnce("[Backend] Draw list item points past its list; skipped.");
  }
}

}  // namespace gk
