#pragma once
// The UI's scene system. In FrameStage::Input (after InputSystem, which it creates first so
// that the frame's pointer flags are ready) it lays the canvases out and routes the pointer
// to the topmost target under it, so buttons have their events before any Update. In
// FrameStage::Overlay it lays out again (game code may have moved things) and builds the
// frame's draw list, which goes to the Renderer when the scene has one; a renderer without
// a GL context (headless) draws nothing, so then the Overlay stage does nothing.
//
// Draw order is hierarchy order (a node over its parent, later siblings over earlier ones);
// the pointer goes to the topmost. A pointer target is a node with a RectTransform and
// either an enabled Graphic with raycastTarget or an enabled PointerHandler.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Weak.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class Canvas;
class Font;

class UiSystem final : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages =
      Scene::StageBit(FrameStage::Input) | Scene::StageBit(FrameStage::Overlay);

  explicit UiSystem(Scene& scene);
  void RunStage(FrameStage stage) override;

  // Pixels of the screen the UI is laid out for. With a Renderer it follows the render
  // target every frame; without one (tests, headless) it is what was set (540 x 960).
  glm::vec2 ScreenSize() const { return _screenSize; }
  void SetScreenSize(glm::vec2 size);

  // The canvases in the order they are drawn (by sortOrder, ties in registration order), as
  // of the last layout; the pointer tries them from the back.
  const std::vector<Canvas*>& Canvases() const { return _canvases; }

  // The list built by the last Overlay stage.
  const DrawList2D& DrawList() const { return _drawList; }

  // Lays out every canvas now (the stages do it; tests and tools may call it).
  void Layout();
  // Rebuilds the draw list now.
  void BuildDrawList();
  // The topmost pointer target under a screen pixel, or null.
  Node* HitTest(glm::vec2 pixel) const;
  // The node whose handlers get a press on `target`: itself or its nearest ancestor with an
  // enabled PointerHandler, below the canvas.
  static Node* HandlerNode(Node* target);
  // The node the current press went to (null when none or when it is gone).
  Node* PressedNode() const { return _pressed.Get(); }

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

 private:
  void RefreshScreenSize();
  void RoutePointer();
  void BeginPress(glm::vec2 position);
  void EndPress(glm::vec2 position);
  void TrackExit(glm::vec2 position);
  void SortCanvases();
  void Send(Node& node, void (PointerHandler::*event)(const PointerEventData&));
  const Canvas* CanvasOf(const Node& node) const;
  void EnsureFontTexture();

  Scene& _scene;
  glm::vec2 _screenSize{540.0f, 960.0f};
  std::vector<Canvas*> _canvases;  // draw order
  bool _canvasesDirty = false;
  DrawList2D _drawList;

  Weak<Node> _pressed;
  bool _pressInside = false;
  PointerEventData _event;

  const Font* _font = nullptr;  // the font whose atlas _fontTexture holds
  TextureId _fontTexture = 0;
};

}  // namespace Engine
