#pragma once
// Decides each frame's delta and input: the wall clock and the window's events, a fixed
// frame time for headless runs, a script's events, or a recording played back. Records the
// run when asked, and times presented frames for the render scale. Keeps the Runner free of
// the many small branches this takes.
#include <chrono>
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/KeyboardPointer.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInputTranslator.h"
#include "engine/render/RenderScaleController.h"

namespace Engine {
class Window;
}

namespace App {

// Plays instead of a person (the level bot): asked for each frame's input just before the
// frame runs, where scripted input is queued, so a recording keeps what it played.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Queues this frame's events (Engine::Input::Queue); `delta` is the frame's time step.
  virtual void QueueFrame(float delta) = 0;
};

class FrameDriver {
 public:
  // False with `error` set when a script or recording cannot be read or written.
  bool Open(const Options& options, std::string& error);

  enum class Next {
    Step,    // step the loop with `delta`
    Paused,  // the window is in the background: do not step; game time stands still
    End,     // the window was closed, or the recording played to its end
  };
  // Gathers the next frame's input and delta.
  Next NextFrame(Engine::Window* window, float& delta);
  // Finishes the recording, if any. False with `error` when it could not be written.
  bool Close(std::string& error);

  bool IsReplaying() const { return _replaying; }
  // Notes in the recording being made (if any) what the run was started on.
  void DescribeRun(std::string_view name, std::string_view value) { _recorder.Describe(name, value); }
  // Null: nobody plays but the devices, the script or the replay.
  void SetInputSource(InputSource* source) { _source = source; }

  // The window showed the frame NextFrame began (its swap returned): its time goes to the
  // render scale, which the caller applies before the next frame.
  void FramePresented();
  // Adapting (Options::AdaptsRenderScale), else fixed at --render-scale or 1.
  Engine::RenderScaleController& RenderScale() { return _renderScale; }

 private:
  float MeasureClock();

  Options _options;
  Engine::ScriptedInput _script;
  Engine::InputReplayer _replayer;
  Engine::InputRecorder _recorder;
  Engine::SdlInputTranslator _translator;
  Engine::KeyboardPointer _keyboardPointer;  // Space and the arrows play the pointer
  InputSource* _source = nullptr;
  bool _hasScript = false;
  bool _replaying = false;
  long _frame = 0;
  std::chrono::steady_clock::time_point _lastTick;
  bool _clockStarted = false;
  Engine::RenderScaleController _renderScale;
  std::chrono::steady_clock::time_point _frameStart;      // of the frame being made
  std::chrono::steady_clock::time_point _lastFrameStart;  // of the last one presented (the page's)
  bool _frameTimed = false;                               // NextFrame stepped since the last present
  bool _fullscreenToggleRequested = false;
};

}  // namespace App
