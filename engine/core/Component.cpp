/*
 * Passes a component's requests on to its node and the node's scene: enabling goes through the
 * node, and routines go to the scene's scheduler with the component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Engine {

Scene& Component::GetScene() const { return _node->GetScene(); }

bool Component::IsActiveAndEnabled() const { return _enabled && _node && _node->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  // Stored before the node is told; while the node is inactive, only this flag changes.
  _enabled = enabled;
  if (!_node || !_node->ActiveInHierarchy()) return;
  if (enabled)
    _node->EnableComponent(*this);
  else
    _node->DisableComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!_node->ActiveInHierarchy() || _destroyed) {
    Log::Warning("routine not started: node '" + _node->Name() + "' is inactive");
    return {};
  }
  return GetScene().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetScene().Routines().Stop(handle); }

void Component::StopAllRoutines() { GetScene().Routines().StopAllOf(*this); }

}  // namespace Engine
