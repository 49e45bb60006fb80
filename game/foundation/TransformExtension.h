#pragma once
// One-component setters of a node's pose: each reads the vector, replaces one component and
// writes it back, so the other two stay as they were.
namespace Engine {
class Node;
}

namespace Extensions {

struct TransformExtension {
  // World position.
  static void SetX(Engine::Node& node, float value);
  static void SetY(Engine::Node& node, float value);
  static void SetZ(Engine::Node& node, float value);
  // Position relative to the parent.
  static void SetLocalX(Engine::Node& node, float value);
  static void SetLocalY(Engine::Node& node, float value);
  static void SetLocalZ(Engine::Node& node, float value);
  static void SetLocalScaleX(Engine::Node& node, float value);
  static void SetLocalScaleY(Engine::Node& node, float value);
  static void SetLocalScaleZ(Engine::Node& node, float value);
};

}  // namespace Extensions
