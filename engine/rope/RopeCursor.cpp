#include "engine/rope/RopeCursor.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace Engine {

void RopeCursor::SetRope(Rope* rope) { _rope = Weak<Rope>(rope); }

Rope* RopeCursor::GetRope() const {
  Rope* rope = _rope.Get();
  return rope ? rope : GetNode().Get<Rope>();
}

void RopeCursor::ChangeLength(float length) {
  Rope* rope = GetRope();
  if (!rope) return;
  if (!std::isfinite(length) || length < 0.0f) return;  // not a length: keep the rope as it is
  rope->SetRestLength(length, end);
}

void RopeCursor::Awake() {
  if (!_authored) return;
  Rope* rope = GetRope();
  if (!rope) return;
  // Before the rope's first layout this only records the length and which end carries the
  // partial segment, so the first ChangeLength does not move that segment to the other end.
  rope->SetRestLength(_authoredLength >= 0.0f ? _authoredLength : rope->RestLength(), end);
}

float RopeCursor::RestLength() const {
  const Rope* rope = GetRope();
  return rope ? rope->RestLength() : 0.0f;
}

}  // namespace Engine
