// Idea: the thought bubble a client shows once it stands at the counter. Init(row) puts the level
// table's outfit of that row in `Icon` (the magenta placeholder when the table lacks it) and grows
// the bubble from its template's size (zero) to full size in 0.3 s.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class SpriteRenderer;
}

class Idea final : public eng::Component {
 public:
  static constexpr float kGrowSeconds = 0.3f;

  eng::Ref<eng::SpriteRenderer> Icon;

  void Init(int rIndex);
};
