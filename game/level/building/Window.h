#pragma once
// One window of a floor: an object shown while it is open (a lit opening for a room, an
// officer or loot) and one shown while it is closed. Obstacles are placed at its Position.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Level::Building {

class Window : public Engine::Component {
 public:
  // Authored: "opened": "@Path", "closed": "@Path" (nodes inside the floor), both required.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Shows `opened`, hides `closed`.
  void Open();
  // Shows `closed`, hides `opened`.
  void Close();
  bool IsOpen() const;

  // World position of the window's own node: where rooms and occupants are placed.
  glm::vec3 Position() const { return GetNode().Position(); }

  // For code-built windows (tests, tools).
  void SetObjects(Engine::Node* opened, Engine::Node* closed) {
    _opened = opened;
    _closed = closed;
  }

 private:
  Engine::Node* _opened = nullptr;
  Engine::Node* _closed = nullptr;
};

}  // namespace Level::Building
