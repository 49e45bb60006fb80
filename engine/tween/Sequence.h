#pragma once
// A timeline of tweens and callbacks played as one tween. Add everything before its first
// advance (the frame it was created in); a tween belongs to one sequence only and is driven
// by it from then on.
//
// Each nested tween reads its start value when the playhead first reaches it, so appended
// moves of the same property chain from where the previous one ended. A nested tween's delay
// becomes an offset on the timeline, endless loops inside count as one, and the speed-based
// flag is ignored. The sequence ends when its last member ends.
#include "engine/tween/Tween.h"

namespace Engine {

class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;

  // At the current end of the timeline.
  Sequence& Append(const TweenHandle& tween);
  // At the same start time as the tween added last.
  Sequence& Join(const TweenHandle& tween);
  // At `seconds` from the start of the timeline.
  Sequence& Insert(float seconds, const TweenHandle& tween);
  Sequence& AppendCallback(TweenCallback callback);
  Sequence& InsertCallback(float seconds, TweenCallback callback);
  // Lengthens the timeline by `seconds` of nothing.
  Sequence& AppendInterval(float seconds);

  // A plain tween handle to the same sequence (for fields typed Tween).
  Tween AsTween() const;

 private:
  Sequence& Add(float at, const TweenHandle& tween, const char* how);
};

}  // namespace Engine
