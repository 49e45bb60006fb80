#pragma once
// Chooses the render scale (Renderer::SetRenderScale) from how long presented frames took,
// so a device that cannot draw the scene at the window's resolution within the display's
// frame still shows 60 frames a second, a little softer, instead of stuttering.
//
// It lowers the scale one step when several frames of the last second were late (a single
// spike is not enough), and raises it one step when the frames show clear room: the
// slowest frame of the window, grown by the pixels the next step adds, still fits the
// budget with a margin. Where a frame's time cannot show room (a swap that waits for the
// display, a browser's frame callback), it tries a step up after a long calm instead; a
// step up that is late again at once goes back, and the next try waits twice as long, so
// the scale settles rather than flickers. A step down must pay: where drawing the smaller
// scene and stretching it costs as much as it saves (a software rasteriser, for which the
// stretch is a pass over every pixel), frames do not get faster, so it goes back up and
// does not lower again for a while, twice as long each time. Frames just after a change are
// not judged: the new target's first frames pay for being new.
//
// Fixed, it holds one scale whatever frames take: runs that must draw the same picture
// every time (fixed frame times, scripts, screenshots) and a scale forced by an option.
// Nothing here allocates.
#include <array>
#include <cstddef>

namespace Engine {

// The smallest render scale: below it the scene turns visibly soft at phone size.
inline constexpr float kMinRenderScale = 0.75f;

class RenderScaleController {
 public:
  // The scales it moves between, largest first; it never goes below the last.
  static constexpr std::array<float, 3> kSteps{1.0f, 0.875f, kMinRenderScale};
  // Frames each decision looks back over (a second at 60 Hz).
  static constexpr int kWindow = 60;
  // Late frames within the window that lower the scale a step: more than a hitch or two.
  static constexpr int kLateToLower = 4;
  // Frames after a change (or a restart) that are not judged.
  static constexpr int kSettleFrames = 10;
  // Frames of measured room before a step up (after the settling ones).
  static constexpr int kRoomFrames = 120;
  // The slowest frame of the window, times the next step's pixels over this step's, must
  // stay within this share of the budget to count as room.
  static constexpr float kRoomShare = 0.85f;
  // Frames in a row with at most one late frame in the window (a hitch) before a step up is
  // tried without measured room; doubled after every try that failed, up to the last.
  static constexpr int kFirstTryFrames = 300;
  static constexpr int kLastTryFrames = 4800;
  // A step up lowered again within this many frames failed.
  static constexpr int kTrialFrames = 120;
  // A step down paid when the median frame of the first full window after it is below this
  // share of the window's that lowered the scale.
  static constexpr float kPayShare = 0.95f;

  // Adapting from scale 1, at 60 Hz.
  RenderScaleController() = default;

  // `budget`: seconds a frame may take (the display's frame at the target rate); a frame is
  // late when it took longer than `lateAfter` seconds (at least the budget: a measure held
  // to the display by its swap jitters around the budget itself). Non-positive values keep
  // the current ones.
  void SetBudget(float budget, float lateAfter);
  float Budget() const { return _budget; }

  // Holds `scale` (clamped to the steps' range) from now on; frames are ignored.
  void Fix(float scale);
  // Decides from the frames again, starting from the step at or below the current scale.
  void Adapt();
  bool Adapts() const { return _adapts; }

  // One presented frame took `seconds`. True when the scale changed. Ignored when fixed,
  // and for times that are not a positive finite number.
  bool AddFrame(float seconds);
  // What came before says nothing about the frames from now on (the window was resized,
  // the game came back from the background): they start a fresh window.
  void Restart();

  float Scale() const { return _adapts ? kSteps[_step] : _fixed; }

 private:
  void ChangeStep(std::size_t step);
  bool HasRoom() const;
  float MedianFrame() const;
  // Ends a step down's trial once a full window was judged after it; true when it went back.
  bool JudgeStepDown();
  bool IsLate(float seconds) const { return seconds > _lateAfter; }

  float _budget = 1.0f / 60.0f;
  float _lateAfter = 1.0f / 60.0f;
  bool _adapts = true;
  float _fixed = 1.0f;
  std::size_t _step = 0;
  // The last kWindow judged frames (a ring), and how many of them were late.
  std::array<float, kWindow> _recent{};
  int _recentCount = 0;
  int _next = 0;
  int _late = 0;
  int _framesAtStep = 0;  // judged or not, since the last change or restart
  int _calmFrames = 0;    // judged frames since the last late one
  int _tryFrames = kFirstTryFrames;
  bool _tryFailed = false;           // the last step up went back at once: no raise on measured room
  int _sinceRaise = -1;              // frames since the last step up while it is on trial; -1: none
  bool _lowerOnTrial = false;        // the last step down has not shown yet that it paid
  float _medianBeforeLower = 0;      // of the window that lowered the scale
  int _lowerWait = kFirstTryFrames;  // frames without lowering after a step down that did not pay
  int _lowerBlocked = 0;             // frames left of that wait
};

}  // namespace Engine
