#pragma once
// Handles to running tweens and sequences. A handle is an index plus a generation, like a
// Weak: once its tween has completed or been killed (or its manager is gone) the handle is
// stale, IsActive() answers false and every call on it does nothing. Keep handles in fields
// freely; never keep the records they name.
//
// Set a tween up in the same frame you create it: it starts at the next tween pass (start
// values are read then, after its delay), plays once by default with ease OutQuad, and kills
// itself when it completes.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Weak.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InplaceFunction.h"

namespace Engine {

class TweenManager;
namespace detail {
struct TweenRecord;
}

enum class LoopType : std::uint8_t {
  Restart,  // every loop plays from the start value again
  Yoyo,     // odd loops play backwards, with the same ease reversed in time
};

using TweenCallback = InplaceFunction<void()>;
using FloatGetter = InplaceFunction<float()>;
using FloatSetter = InplaceFunction<void(float)>;

// What every tween and sequence answers and accepts, whatever its kind.
class TweenHandle {
 public:
  // Still playing or waiting (not completed, not killed). A tween inside a sequence is active
  // while its sequence is.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Seconds of one loop (or of all loops); a speed-based tween knows it once it started.
  // Endless loops count as one. 0 for a stale handle.
  float Duration(bool includeLoops = true) const;
  // Seconds played since the start (after the delay), across loops.
  float Elapsed() const;

  // Stops the tween. complete = false: it stays where it is and OnComplete is not called.
  // complete = true: it jumps to its end (a sequence runs its remaining callbacks), calls
  // OnUpdate then OnComplete; endless loops have no end and are killed without completing.
  // OnKill follows in both cases. Harmless on a stale handle; refused (with a warning) for a
  // tween inside a sequence, which belongs to its sequence.
  void Kill(bool complete = false);
  void Pause();
  void Play();

  bool operator==(const TweenHandle& other) const = default;

 protected:
  friend class TweenManager;
  friend class Sequence;  // reads the handles it is given
  detail::TweenRecord* Resolve() const;
  detail::TweenRecord* ResolveForSetup(const char* what) const;

  void ApplyEase(Ease ease, float overshoot, float period) const;
  void ApplyDelay(float seconds) const;
  void ApplyLoops(int count, LoopType type) const;
  void ApplySpeedBased(bool speedBased) const;
  void ApplyIgnoreTimeScale(bool ignore) const;
  void ApplyCallback(int which, TweenCallback&& callback) const;

  TweenManager* _manager = nullptr;
  detail::LifeTable::Id _managerLife;
  std::uint32_t _index = 0;
  std::uint32_t _generation = 0;  // 0 never names a record
};

// The chainable settings; `Self` keeps the handle's own type through a chain of calls.
template <typename Self>
class TweenOptions : public TweenHandle {
 public:
  // Default OutQuad for tweens, Linear for sequences (the ease of a whole sequence timeline).
  // `overshoot`: Back's overshoot, Elastic's amplitude. `period`: Elastic's, 0 = default.
  Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f) {
    ApplyEase(ease, overshoot, period);
    return Me();
  }
  // Seconds to wait before starting (start values are read after it).
  Self& SetDelay(float seconds) {
    ApplyDelay(seconds);
    return Me();
  }
  // `count` plays (1 = once), -1 endless.
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    ApplyLoops(count, type);
    return Me();
  }
  // The duration given at creation is a speed in units (or degrees) per second instead; the
  // duration becomes distance / speed when the tween starts. Ignored inside sequences.
  Self& SetSpeedBased(bool speedBased = true) {
    ApplySpeedBased(speedBased);
    return Me();
  }
  // Advance by unscaled (real) time, ignoring Time::timeScale.
  Self& SetIgnoreTimeScale(bool ignore = true) {
    ApplyIgnoreTimeScale(ignore);
    return Me();
  }
  // After the value was written, every advance.
  Self& OnUpdate(TweenCallback callback) {
    ApplyCallback(0, std::move(callback));
    return Me();
  }
  // When the last loop ends (after that advance's OnUpdate). Never for endless loops.
  Self& OnComplete(TweenCallback callback) {
    ApplyCallback(1, std::move(callback));
    return Me();
  }
  // After every loop, the last one included.
  Self& OnStepComplete(TweenCallback callback) {
    ApplyCallback(2, std::move(callback));
    return Me();
  }
  // When the tween is killed or completes.
  Self& OnKill(TweenCallback callback) {
    ApplyCallback(3, std::move(callback));
    return Me();
  }

 private:
  Self& Me() { return static_cast<Self&>(*this); }
};

// A tween of one value: a node's position, rotation or scale, or any float.
class Tween : public TweenOptions<Tween> {
 public:
  Tween() = default;

  // Start from `value` instead of the live value, and write it at once. For rotations the
  // value is Euler angles in degrees; for one-axis moves and floats only x is used.
  Tween& From(const glm::vec3& value);
  Tween& From(float value) { return From(glm::vec3(value, 0.0f, 0.0f)); }
};

}  // namespace Engine
