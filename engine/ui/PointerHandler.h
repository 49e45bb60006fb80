#pragma once
// Implemented by components that take the pointer from the UI (Button, the game's press
// buttons). The UI sends the events to every enabled handler on the node that the press
// landed on: the topmost pointer target under the pointer, or its nearest ancestor with a
// handler.
//
//   OnPointerDown   the press began over this node;
//   OnPointerExit   the pointer, still held, left the node (once per press);
//   OnPointerUp     the press ended (wherever the pointer is);
//   OnPointerClick  the press ended over the node it began on (after OnPointerUp).
#include <glm/vec2.hpp>

namespace Engine {

struct PointerEventData {
  glm::vec2 position{0.0f};       // screen pixels from the bottom-left
  glm::vec2 pressPosition{0.0f};  // where the press began
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace Engine
