#include "app/ShowcaseBob.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Scene.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

namespace App {

void ShowcaseBob::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("height", _height);
  fields.Read("period", _period);
  fields.Read("turn", _turn);
}

void ShowcaseBob::OnEnable() {
  Engine::Node& node = GetNode();
  // Re-enabling starts again from the first placement, not from wherever the bob stopped.
  if (!_hasStart) {
    _startY = node.LocalPosition().y;
    _startEuler = node.LocalEulerAngles();
    _hasStart = true;
  }
  glm::vec3 start = node.LocalPosition();
  start.y = _startY;
  node.SetLocalPosition(start);
  auto& tweens = GetScene().GetOrAddSystem<Engine::TweenManager>();
  _bob = tweens.LocalMoveY(node, _startY + _height, _period)
             .SetEase(Engine::Ease::InOutSine)
             .SetLoops(-1, Engine::LoopType::Yoyo);
  // A full turn through a float of our own: a rotation tween takes the shortest path.
  _yaw = 0.0f;
  const float fullTurn = _period * 360.0f / std::max(std::abs(_turn), 1.0f);
  _spin =
      tweens
          .To([this] { return _yaw; },
              [this](float yaw) {
                _yaw = yaw;
                GetNode().SetLocalEulerAngles(_startEuler + glm::vec3(0.0f, _turn >= 0 ? yaw : -yaw, 0.0f));
              },
              360.0f, fullTurn, &node)
          .SetEase(Engine::Ease::Linear)
          .SetLoops(-1, Engine::LoopType::Restart);
}

void ShowcaseBob::OnDisable() {
  _bob.Kill();
  _spin.Kill();
}

}  // namespace App
