/*
 * Gathers input events in a static queue and, once a frame, plays them in arrival order into the
 * edge flags and held states. Edge flags are cleared before each replay, while held states carry
 * over between frames, so a repeated down or a stray up changes nothing. The consumed events then
 * become the frame's event list and the queue starts empty.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace Engine {

std::vector<InputEvent> Input::s_queue;
std::vector<InputEvent> Input::s_frameEvents;
bool Input::s_pointerWentDown = false;
bool Input::s_pointerHeld = false;
bool Input::s_pointerWentUp = false;
glm::vec2 Input::s_pointerPosition{0.0f};
bool Input::s_keyWentDown[Input::kKeyCount] = {};
bool Input::s_keyHeld[Input::kKeyCount] = {};
bool Input::s_keyWentUp[Input::kKeyCount] = {};

namespace {
constexpr std::size_t kInitialQueueCapacity = 256;
}

void Input::Queue(const InputEvent& event) {
  if (s_queue.capacity() == 0) s_queue.reserve(kInitialQueueCapacity);
  s_queue.push_back(event);
}

void Input::Apply(const InputEvent& event) {
  using Type = InputEvent::Type;
  switch (event.type) {
    case Type::PointerDown:
      s_pointerPosition = event.position;
      // A second down without an up (two devices) is not a new press.
      if (!s_pointerHeld) {
        s_pointerWentDown = true;
        s_pointerHeld = true;
      }
      break;
    case Type::PointerUp:
      s_pointerPosition = event.position;
      if (s_pointerHeld) {
        s_pointerWentUp = true;
        s_pointerHeld = false;
      }
      break;
    case Type::PointerMove:
      s_pointerPosition = event.position;
      break;
    case Type::KeyDown:
    case Type::KeyUp: {
      const int index = static_cast<int>(event.key);
      // Index 0 is Key::Unknown and has no state; a value at or past kKeyCount would write outside
      // the arrays.
      if (index <= 0 || index >= kKeyCount) break;
      // Only a change of the held state sets an edge: down, down, up within one frame gives
      // WentDown and WentUp, Held false.
      if (event.type == Type::KeyDown && !s_keyHeld[index]) {
        s_keyWentDown[index] = true;
        s_keyHeld[index] = true;
      } else if (event.type == Type::KeyUp && s_keyHeld[index]) {
        s_keyWentUp[index] = true;
        s_keyHeld[index] = false;
      }
      break;
    }
  }
}

void Input::BeginFrame() {
  s_pointerWentDown = false;
  s_pointerWentUp = false;
  std::fill(std::begin(s_keyWentDown), std::end(s_keyWentDown), false);
  std::fill(std::begin(s_keyWentUp), std::end(s_keyWentUp), false);
  for (const InputEvent& event : s_queue) Apply(event);
  // Swap keeps both buffers' capacity: no allocation once both have grown.
  s_frameEvents.swap(s_queue);
  // After the swap s_queue holds the previous frame's events, which are dropped here.
  s_queue.clear();
  // The first swap hands over a buffer that never had storage, so it gets its room here.
  if (s_queue.capacity() == 0) s_queue.reserve(kInitialQueueCapacity);
}

void Input::Reset() {
  s_queue.clear();
  s_frameEvents.clear();
  s_pointerWentDown = s_pointerHeld = s_pointerWentUp = false;
  s_pointerPosition = glm::vec2(0.0f);
  std::fill(std::begin(s_keyWentDown), std::end(s_keyWentDown), false);
  std::fill(std::begin(s_keyHeld), std::end(s_keyHeld), false);
  std::fill(std::begin(s_keyWentUp), std::end(s_keyWentUp), false);
}

}  // namespace Engine
