/*
 * Defines the shared instance pointer and answers running queries from the scene's own routines.
 */
#include "game/flow/CoroutineRunner.h"

#include "engine/core/Scene.h"

namespace Others {

CoroutineRunner* CoroutineRunner::s_instance = nullptr;

bool CoroutineRunner::IsRunning(Engine::RoutineHandle handle) const {
  return GetScene().Routines().IsRunning(handle);
}

}  // namespace Others
