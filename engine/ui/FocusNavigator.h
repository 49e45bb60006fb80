#pragma once
// The keyboard's and a controller's way over the UI's buttons (see FocusScope). UiSystem
// owns one: Update in the Input stage (after the pointer is routed) reads the frame's keys,
// moves the focus or presses the focused button with the same pointer events a tap sends
// (down, up, click, at the button's centre), so press animations and handlers run as for a
// finger. Refresh at the end of the frame finds the open scope again (a card may have opened
// during the frame) and Draw outlines the focused button.
//
// The ring is shown once a key has moved or pressed the focus and hidden again by a pointer
// press: a touch player never sees it, a keyboard player always does. Enter or Space on a
// card whose ring is hidden presses its first button (CONTINUE, TRY AGAIN, RESUME).
//
// KeysTaken says whether the keys belonged to a scope at the end of the last frame: the
// keyboard pointer (Space held = finger down) stands aside then, so Space presses a button
// instead of the screen behind it.
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Weak.h"

namespace Engine {

class Button;
class Canvas;
class FocusScope;
class Node;
struct PointerEventData;
class PointerHandler;

namespace detail {
class UiPainter;
}

class FocusNavigator {
 public:
  // The ring's colour and its gap around the button, pixels of the screen.
  glm::vec4 ringColor{1.0f, 0.86f, 0.3f, 1.0f};
  float ringGap = 6.0f;
  float ringWidth = 5.0f;

  FocusNavigator();

  // `canvases` in draw order. Presses go through `send` (the UiSystem's event dispatch).
  using Send = void (*)(void* context, Node& node, void (PointerHandler::*event)(const PointerEventData&),
                        const PointerEventData& data);
  void Update(const std::vector<Canvas*>& canvases, Send send, void* context);
  // Scopes enabled on active nodes (FocusScope's OnEnable / OnDisable): finding the open one
  // looks at these few instead of walking every node of the UI twice a frame.
  void Register(FocusScope& scope);
  void Unregister(FocusScope& scope);
  void Refresh(const std::vector<Canvas*>& canvases);
  void Draw(detail::UiPainter& painter) const;

  // The focused button's node while a scope is open (the ring may be hidden), or null.
  Node* Focused() const { return _focused.Get(); }
  bool RingVisible() const { return _ringVisible && _focused.Get(); }
  FocusScope* OpenScope() const { return _scope.Get(); }

  static bool KeysTaken() { return s_keysTaken; }
  // Tests start from a clean slate.
  static void ResetKeysTaken() { s_keysTaken = false; }

 private:
  void FindScope(const std::vector<Canvas*>& canvases);
  void CollectButtons();
  int FocusedIndex() const;

  Weak<FocusScope> _scope;
  Weak<Node> _focused;
  bool _keysOwned = false;
  bool _ringVisible = false;
  std::vector<Button*> _buttons;     // of the open scope, rebuilt when keys arrive
  std::vector<FocusScope*> _scopes;  // registered, in no particular order

  static bool s_keysTaken;
};

}  // namespace Engine
