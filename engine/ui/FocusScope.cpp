/*
 * Enabling a scope enters it in the scene's FocusNavigator; disabling removes it.
 */
#include "engine/ui/FocusScope.h"

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

void FocusScope::OnEnable() { GetScene().GetOrAddSystem<UiSystem>().Focus().Register(*this); }

void FocusScope::OnDisable() {
  // Looks up without creating: no UiSystem, no registration to undo.
  if (auto* system = GetScene().FindSystem<UiSystem>()) system->Focus().Unregister(*this);
}

}  // namespace Engine
