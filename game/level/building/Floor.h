#pragma once
// One storey of the facade, a pooled piece the building builder stacks. Its windows are
// addressed by index: 0 left, 1 middle, 2 right (the slots of a floor layout). Its first
// renderer's world box is the floor's extent (GetFloorNumber); its first two renderers are
// the painted facade (ColorsController).
//
// The template's origin lies at its bottom face; its root BoxCollider's height is the storey
// height.
#include <vector>

#include <glm/vec3.hpp>

#include "game/foundation/PoolObject.h"

namespace Engine {
class MeshRenderer;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Level::Building {

class Window;

class Floor : public Pool::PoolObject {
 public:
  // Windows a layout addresses (left, middle, right); a floor has at least these.
  static constexpr int kLayoutWindows = 3;
  static constexpr int kPaintedRenderers = 2;

  // Authored: "windows": ["@Path:Window", ...] (at least 3, left to right),
  // "renderers": ["@Path:MeshRenderer", ...] (at least 2; the first is the wall).
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Opens windows[index]; an index the floor does not have is logged and ignored.
  void OpenWindow(int index);
  // World position of windows[index]; the floor's own position for an index it lacks.
  glm::vec3 GetWindowPosition(int index) const;
  // Every window closed: the floor as the pool hands it out again.
  void Reset() override;
  // Whether `position` lies in the world box of the first renderer, judged by x and y only
  // (its z is replaced by the box centre's). Points on a face count as inside.
  bool InBounds(const glm::vec3& position) const;

  const std::vector<Engine::MeshRenderer*>& Renderers() const { return _renderers; }
  const std::vector<Window*>& Windows() const { return _windows; }

  // For code-built floors (tests, tools).
  void SetWindows(std::vector<Window*> windows) { _windows = std::move(windows); }
  void SetRenderers(std::vector<Engine::MeshRenderer*> renderers) { _renderers = std::move(renderers); }

 private:
  Window* WindowAt(int index) const;

  std::vector<Window*> _windows;
  std::vector<Engine::MeshRenderer*> _renderers;
};

}  // namespace Level::Building
