#include "engine/ui/FocusNavigator.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

bool FocusNavigator::s_keysTaken = false;

namespace {

// The last active scope in draw order: the topmost card.
// The draw index of the last canvas in `canvases` above `node` (a walk of the canvases in
// draw order meets it last under that one), or -1 when no drawn canvas holds it.
int DrawnCanvasIndex(const Node& node, const std::vector<Canvas*>& canvases) {
  int index = -1;
  for (const Node* n = &node; n; n = n->Parent()) {
    const Canvas* canvas = n->Get<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) continue;
    const auto at = std::find(canvases.begin(), canvases.end(), canvas);
    if (at != canvases.end()) index = std::max(index, static_cast<int>(at - canvases.begin()));
  }
  return index;
}

int Depth(const Node& node) {
  int depth = 0;
  for (const Node* n = node.Parent(); n; n = n->Parent()) ++depth;
  return depth;
}

// Whether a walk of the hierarchy (a node before its children, siblings in order) meets `a`
// after `b`.
bool ComesAfter(const Node& a, const Node& b) {
  if (&a == &b) return false;
  if (a.IsChildOf(b)) return true;
  if (b.IsChildOf(a)) return false;
  const Node* x = &a;
  const Node* y = &b;
  for (int d = Depth(a) - Depth(b); d > 0; --d) x = x->Parent();
  for (int d = Depth(b) - Depth(a); d > 0; --d) y = y->Parent();
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  return x->SiblingIndex() > y->SiblingIndex();
}

void CollectFocusable(Node& node, std::vector<Button*>& out) {
  if (!node.ActiveInHierarchy()) return;
  if (auto* button = node.Get<Button>();
      button && button->IsEnabled() && button->interactable && button->focusable && node.Get<RectTransform>())
    out.push_back(button);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectFocusable(*node.Child(i), out);
}

}  // namespace

FocusNavigator::FocusNavigator() {
  _buttons.reserve(32);
  _scopes.reserve(16);
}

void FocusNavigator::Register(FocusScope& scope) {
  if (std::find(_scopes.begin(), _scopes.end(), &scope) == _scopes.end()) _scopes.push_back(&scope);
}

void FocusNavigator::Unregister(FocusScope& scope) { std::erase(_scopes, &scope); }

void FocusNavigator::FindScope(const std::vector<Canvas*>& canvases) {
  // The topmost open scope: under the canvas drawn last, and last in its hierarchy.
  FocusScope* top = nullptr;
  int topCanvas = -1;
  for (FocusScope* scope : _scopes) {
    const int canvas = DrawnCanvasIndex(scope->GetNode(), canvases);
    if (canvas < 0 || canvas < topCanvas) continue;
    if (canvas > topCanvas || ComesAfter(scope->GetNode(), top->GetNode())) {
      top = scope;
      topCanvas = canvas;
    }
  }
  if (_scope.Get() != top) {
    // Another card: its first button is the one Enter presses; a ring that was showing
    // moves with the player onto it.
    _scope = Weak<FocusScope>(top);
    _focused.Reset();
    _keysOwned = top && top->modal;
  }
  s_keysTaken = top && _keysOwned;
}

void FocusNavigator::CollectButtons() {
  _buttons.clear();
  if (FocusScope* scope = _scope.Get()) CollectFocusable(scope->GetNode(), _buttons);
}

int FocusNavigator::FocusedIndex() const {
  const Node* focused = _focused.Get();
  for (std::size_t i = 0; i < _buttons.size(); ++i)
    if (&_buttons[i]->GetNode() == focused) return static_cast<int>(i);
  return -1;
}

void FocusNavigator::Update(const std::vector<Canvas*>& canvases, Send send, void* context) {
  FindScope(canvases);
  if (!_scope.Get()) return;
  FocusScope& scope = *_scope.Get();
  if (Input::PointerWentDown()) {
    _ringVisible = false;
    // A touch in the main menu gives the keys back to the hold.
    if (!scope.modal) _keysOwned = false;
  }
  const bool tab = Input::KeyWentDown(Key::Tab);
  if (!_keysOwned) {
    if (!tab) return;
    _keysOwned = true;
    s_keysTaken = true;
  }
  const bool next = tab || Input::KeyWentDown(Key::Down) || Input::KeyWentDown(Key::Right);
  const bool previous = Input::KeyWentDown(Key::Up) || Input::KeyWentDown(Key::Left);
  const bool press = Input::KeyWentDown(Key::Enter) || Input::KeyWentDown(Key::Space);
  if (!next && !previous && !press) return;

  CollectButtons();
  if (_buttons.empty()) return;
  int index = FocusedIndex();
  const int count = static_cast<int>(_buttons.size());
  if (index < 0) {
    index = 0;  // the first key shows where the focus is before it moves it
  } else if (_ringVisible && next != previous) {
    index = (index + (next ? 1 : count - 1)) % count;
  }
  _focused = Weak<Node>(&_buttons[index]->GetNode());
  _ringVisible = true;
  if (!press || next || previous) return;

  Node& node = _buttons[index]->GetNode();
  PointerEventData data;
  if (auto* rect = node.Get<RectTransform>()) {
    glm::vec2 corners[4];
    rect->ScreenCorners(corners);
    data.position = data.pressPosition = (corners[0] + corners[2]) * 0.5f;
  }
  send(context, node, &PointerHandler::OnPointerDown, data);
  send(context, node, &PointerHandler::OnPointerUp, data);
  send(context, node, &PointerHandler::OnPointerClick, data);
  // Outside a card the press was the whole errand (the run started, the settings opened):
  // Space and the arrows steer again.
  if (!scope.modal) {
    _keysOwned = false;
    _ringVisible = false;
    s_keysTaken = false;
  }
}

void FocusNavigator::Refresh(const std::vector<Canvas*>& canvases) {
  FindScope(canvases);
  // A focused button that went away (hidden, locked) gives the focus back to the first.
  if (Node* focused = _focused.Get()) {
    const Button* button = focused->Get<Button>();
    if (!focused->ActiveInHierarchy() || !button || !button->interactable) _focused.Reset();
  }
}

void FocusNavigator::Draw(detail::UiPainter& painter) const {
  if (!RingVisible()) return;
  const auto* rect = _focused.Get()->Get<RectTransform>();
  if (!rect) return;
  glm::vec2 c[4];
  rect->ScreenCorners(c);
  // The ring sits outside the button's box, in screen pixels, whatever its rotation.
  glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])) - glm::vec2(ringGap);
  glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3])) + glm::vec2(ringGap);
  const std::uint32_t color = detail::PackColor(ringColor);
  const detail::Affine2D screen;
  const float h = ringWidth * 0.5f;
  painter.Bar(screen, {lo.x - h, lo.y}, {hi.x + h, lo.y}, ringWidth, color);
  painter.Bar(screen, {lo.x - h, hi.y}, {hi.x + h, hi.y}, ringWidth, color);
  painter.Bar(screen, {lo.x, lo.y}, {lo.x, hi.y}, ringWidth, color);
  painter.Bar(screen, {hi.x, lo.y}, {hi.x, hi.y}, ringWidth, color);
}

}  // namespace Engine
