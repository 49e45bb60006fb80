#pragma once
// The game's own way to end the process (Escape in the main menu on the desktop): the frame
// driver ends the run after the frame that asked, as it does when the window is closed. In
// the browser nothing quits; the page ignores it.
namespace Engine {

class QuitRequest {
 public:
  static void Raise() { s_raised = true; }
  static bool Raised() { return s_raised; }
  static void Clear() { s_raised = false; }

 private:
  static inline bool s_raised = false;
};

}  // namespace Engine
