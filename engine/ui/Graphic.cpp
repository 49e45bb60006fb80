/*
 * Finds the node's RectTransform on demand and caches it, retrying while null.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::Rect() const {
  if (!_rect) _rect = GetNode().Get<RectTransform>();
  return _rect;
}

}  // namespace Engine
