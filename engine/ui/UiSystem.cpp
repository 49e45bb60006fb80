/*
 * Lays out the canvases, turns them into one draw list and sends pointer events to nodes. Layout,
 * drawing and hit testing all walk the same node tree from each canvas: layout and drawing go
 * parent first, hit testing goes backwards so that the last thing drawn is found first. In the
 * Input stage RunStage lays out and then routes the pointer, since hit tests read the rectangles
 * that layout has just placed. A press is remembered in _pressed, _pressInside and _event from
 * BeginPress until EndPress, and TrackExit updates it in between.
 */
#include "engine/ui/UiSystem.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

namespace {

constexpr float kFeatherPixels = 1.0f;

// Places a subtree top down: a rectangle is resolved against its parent's size and pivot first,
// and then its own size and pivot become the frame for its children. A child without a
// RectTransform hands the parent's frame through unchanged, so grouping nodes don't disturb
// layout. An inactive child is skipped with its whole subtree, whose rectangles stay as they were.
void LayoutChildren(Node& node, glm::vec2 size, glm::vec2 pivot) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (!child.ActiveSelf()) continue;
    if (auto* rect = child.Get<RectTransform>()) {
      rect->ApplyLayout(size, pivot);
      LayoutChildren(child, rect->SizeIn(size), rect->pivot);
    } else {
      LayoutChildren(child, size, pivot);
    }
  }
}

void BuildNode(const Node& node, UiBuildContext& context) {
  if (!node.ActiveInHierarchy()) return;
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (const auto* graphic = dynamic_cast<const Graphic*>(&node.ComponentAt(i));
        graphic && graphic->IsEnabled())
      graphic->Build(context);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) BuildNode(*node.Child(i), context);
}

// The RectTransform is noted before the enabled check, so a disabled one still counts, while a
// Graphic or PointerHandler must be enabled to make the node a target.
bool IsPointerTarget(const Node& node) {
  const RectTransform* rect = nullptr;
  bool takesPointer = false;
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    Component& component = node.ComponentAt(i);
    if (auto* r = dynamic_cast<RectTransform*>(&component)) rect = r;
    if (!component.IsEnabled()) continue;
    if (const auto* graphic = dynamic_cast<const Graphic*>(&component); graphic && graphic->raycastTarget)
      takesPointer = true;
    if (dynamic_cast<const PointerHandler*>(&component)) takesPointer = true;
  }
  return takesPointer && rect;
}

// Exact reverse of BuildNode's order: children from last to first, then the node itself. Children
// are tried even when the pixel lies outside the parent's rectangle, so content that overflows its
// parent can still be hit.
Node* HitNode(Node& node, glm::vec2 pixel) {
  if (!node.ActiveInHierarchy()) return nullptr;
  for (std::size_t i = node.ChildCount(); i-- > 0;)
    if (Node* hit = HitNode(*node.Child(i), pixel)) return hit;
  if (IsPointerTarget(node) && node.Get<RectTransform>()->ContainsScreenPoint(pixel)) return &node;
  return nullptr;
}

bool HasEnabledHandler(const Node& node) {
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    const Component& component = node.ComponentAt(i);
    if (component.IsEnabled() && dynamic_cast<const PointerHandler*>(&component)) return true;
  }
  return false;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : _scene(scene) {
  // Before this system in the Input stage: the pointer flags must be built before routing.
  scene.GetOrAddSystem<InputSystem>();
}

void UiSystem::SetScreenSize(glm::vec2 size) {
  // A zero or negative side keeps the last usable size, so layout never runs against an empty
  // screen.
  if (size.x > 0.0f && size.y > 0.0f) _screenSize = size;
}

void UiSystem::RefreshScreenSize() {
  if (const Renderer* renderer = _scene.FindSystem<Renderer>())
    SetScreenSize(glm::vec2(renderer->TargetSize()));
}

void UiSystem::Register(Canvas& canvas) {
  for (Canvas* c : _canvases)
    if (c == &canvas) return;
  _canvases.push_back(&canvas);
  _canvasesDirty = true;
}

void UiSystem::Unregister(Canvas& canvas) {
  for (std::size_t i = 0; i < _canvases.size(); ++i)
    if (_canvases[i] == &canvas) {
      // Erasing keeps the order of the remaining canvases, so no new sort is needed.
      _canvases.erase(_canvases.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void UiSystem::SortCanvases() {
  if (!_canvasesDirty) return;
  _canvasesDirty = false;
  // Insertion sort: stable, in place, and there are only a few canvases.
  for (std::size_t i = 1; i < _canvases.size(); ++i) {
    Canvas* canvas = _canvases[i];
    std::size_t j = i;
    // The strict comparison leaves equal canvases in registration order: sort orders 2, 0, 2
    // become 0, first 2, second 2.
    for (; j > 0 && _canvases[j - 1]->sortOrder > canvas->sortOrder; --j) _canvases[j] = _canvases[j - 1];
    _canvases[j] = canvas;
  }
}

void UiSystem::Layout() {
  SortCanvases();
  for (Canvas* canvas : _canvases) {
    canvas->ApplyScreen();
    LayoutChildren(canvas->GetNode(), canvas->Size(), Canvas::kPivot);
  }
}

void UiSystem::EnsureFontTexture() {
  Renderer* renderer = _scene.FindSystem<Renderer>();
  if (!renderer) return;
  const Font* font = Font::Default();
  // The atlas is uploaded again only when the default font is a different object from the one the
  // texture was made from; otherwise each rebuild of the list reuses it.
  if (!font || font == _font) return;
  _font = font;
  _fontTexture = renderer->CreateTexture(font->AtlasSize().x, font->AtlasSize().y, font->AtlasCoverage(),
                                         TextureFormat::Coverage8);
}

void UiSystem::BuildDrawList() {
  EnsureFontTexture();
  _drawList.Clear();
  detail::UiPainter painter(_drawList, kFeatherPixels);
  UiBuildContext context{painter, _fontTexture};
  for (const Canvas* canvas : _canvases)
    if (canvas->IsActiveAndEnabled()) BuildNode(canvas->GetNode(), context);
}

Node* UiSystem::HitTest(glm::vec2 pixel) const {
  for (std::size_t i = _canvases.size(); i-- > 0;)
    if (Node* hit = HitNode(_canvases[i]->GetNode(), pixel)) return hit;
  return nullptr;
}

// Climbs from the hit node, so a press on a label inside a button reaches the button. The walk
// ends at the canvas node without testing its handlers, and a null target gives null.
Node* UiSystem::HandlerNode(Node* target) {
  for (Node* node = target; node && !node->Get<Canvas>(); node = node->Parent())
    if (HasEnabledHandler(*node)) return node;
  return nullptr;
}

void UiSystem::Send(Node& node, void (PointerHandler::*event)(const PointerEventData&)) {
  // By index: a handler may add components to its node.
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    Component& component = node.ComponentAt(i);
    if (!component.IsActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<PointerHandler*>(&component)) (handler->*event)(_event);
  }
}

void UiSystem::BeginPress(glm::vec2 position) {
  // Cleared first, so a press that lands on nothing leaves no earlier node to receive the exit or
  // release.
  _pressed.Reset();
  Node* node = HandlerNode(HitTest(position));
  if (!node) return;
  _pressed = Weak<Node>(node);
  _pressInside = true;
  // Both positions start at the press point; later events overwrite only `position`, so the other
  // keeps where the press began.
  _event = {position, position};
  Send(*node, &PointerHandler::OnPointerDown);
}

void UiSystem::TrackExit(glm::vec2 position) {
  Node* node = _pressed.Get();
  if (!node || !_pressInside) return;
  // Compares handler nodes rather than hit nodes, so moving between children that share the
  // pressed handler is no exit.
  if (HandlerNode(HitTest(position)) == node) return;
  // Not set again until the next press, so a press sends one exit at most, even if the pointer
  // returns and leaves again.
  _pressInside = false;
  _event.position = position;
  Send(*node, &PointerHandler::OnPointerExit);
}

void UiSystem::EndPress(glm::vec2 position) {
  Node* node = _pressed.Get();
  // Forgotten before any handler runs, so PressedNode() is already null inside OnPointerUp and
  // OnPointerClick.
  _pressed.Reset();
  if (!node) return;
  _event.position = position;
  // Tested before OnPointerUp, whose handlers may move or hide things. An earlier exit doesn't
  // matter: releasing back over the node still clicks.
  const bool over = HandlerNode(HitTest(position)) == node;
  Send(*node, &PointerHandler::OnPointerUp);
  if (over) Send(*node, &PointerHandler::OnPointerClick);
}

void UiSystem::RoutePointer() {
  const glm::vec2 position = Input::PointerPosition();
  const bool down = Input::PointerWentDown();
  const bool up = Input::PointerWentUp();
  const bool held = Input::PointerHeld();
  // Down and up alone don't tell the order; `held` does. Still held means the old press ended
  // before a new one began, while not held falls through to BeginPress and then EndPress, a full
  // tap in one frame.
  if (down && up && held) {  // released, then pressed again, within the frame
    EndPress(position);
    BeginPress(position);
    return;
  }
  if (down) BeginPress(position);
  if (held && !down) TrackExit(position);
  if (up) EndPress(position);  // with `down`: pressed and released within the frame
}

void UiSystem::RunStage(FrameStage stage) {
  RefreshScreenSize();
  if (stage == FrameStage::Input) {
    Layout();
    RoutePointer();
    return;
  }
  if (stage != FrameStage::Overlay) return;
  Renderer* renderer = _scene.FindSystem<Renderer>();
  // A renderer without a GL context (headless) draws nothing: neither the second layout (the
  // next Input stage lays out before game code reads a rectangle) nor the list is needed.
  // With no renderer at all the list is built for whoever reads it (tools, tests).
  if (renderer && renderer->IsHeadless()) return;
  Layout();
  BuildDrawList();
  if (renderer) renderer->SubmitOverlay(_drawList);
}

}  // namespace Engine
