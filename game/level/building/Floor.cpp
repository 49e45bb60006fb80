/*
 * Reads a floor's windows and renderers from its authored record, then opens, closes and locates
 * windows by index and tests positions against the wall's box. Index lookups go through WindowAt,
 * which turns a bad index into null, so each caller decides what a missing window means.
 */
#include "game/level/building/Floor.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/building/Window.h"

namespace Level::Building {

void Floor::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("windows", _windows);
  if (_windows.size() < kLayoutWindows)
    fields.Fail("windows", "a floor needs at least 3 windows (left, middle, right), found " +
                               std::to_string(_windows.size()));
  fields.Require("renderers", _renderers);
  if (_renderers.size() < kPaintedRenderers)
    fields.Fail("renderers",
                "a floor needs at least 2 renderers (the first is its wall, whose box is the floor's "
                "extent), found " +
                    std::to_string(_renderers.size()));
}

Window* Floor::WindowAt(int index) const {
  // The sign is tested before the cast, since a negative index cast to size_t would become a huge
  // one.
  if (index < 0 || index >= static_cast<int>(_windows.size())) return nullptr;
  return _windows[static_cast<std::size_t>(index)];
}

void Floor::OpenWindow(int index) {
  if (Window* window = WindowAt(index)) {
    window->Open();
    return;
  }
  // A null entry in the list ends up here too, just like an index out of range.
  Engine::Log::Error("floor '" + Group() + "' has no window " + std::to_string(index));
}

glm::vec3 Floor::GetWindowPosition(int index) const {
  if (Window* window = WindowAt(index)) return window->Position();
  return Position();
}

void Floor::Reset() {
  for (Window* window : _windows)
    if (window) window->Close();
}

bool Floor::InBounds(const glm::vec3& position) const {
  if (_renderers.empty() || !_renderers.front()) return false;
  const Engine::Bounds box = _renderers.front()->WorldBounds();
  // Taking the box's own z lets a position in front of or behind the wall still count.
  const glm::vec3 flat(position.x, position.y, box.Center().z);
  return box.Contains(flat);
}

}  // namespace Level::Building
