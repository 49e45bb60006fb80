#pragma once
// Changes a rope's rest length from one of its ends.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/rope/Rope.h"

namespace Engine {

class RopeCursor : public Component {
 public:
  // The rope to change; when unset, the Rope on this node.
  void SetRope(Rope* rope);
  Rope* GetRope() const;
  RopeEnd end = RopeEnd::Start;  // where length is added or taken away

  // Sets the rest length in metres, at once, also for big jumps (the rope takes the new
  // length smoothly). At least 1 mm; negative, infinite or NaN values are refused.
  void ChangeLength(float length);
  float RestLength() const;

 private:
  Weak<Rope> _rope;
};

}  // namespace Engine
