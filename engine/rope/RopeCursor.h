#pragma once
// Changes a rope's rest length from one of its ends.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/rope/Rope.h"

namespace Engine::Assets {
class FieldReader;
}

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

  // Authored fields (RopeAssets.cpp). They reach the rope in Awake, once its reference is
  // resolved and its own fields are read.
  void ReadFields(Assets::FieldReader& fields);
  void Awake() override;

 private:
  Weak<Rope> _rope;
  // Authored: the rope's partial segment starts out at `end`, and `_authoredLength` (m, when
  // >= 0) replaces its rest length before it is first laid out.
  bool _authored = false;
  float _authoredLength = -1.0f;
};

}  // namespace Engine
