/*
 * Shows and hides a panel through its node's active flag and reads the state back from there,
 * keeping no copy.
 */
#include "game/presentation/panels/APanel.h"

#include "engine/core/Node.h"

namespace Ui::Panels {

void APanel::Initialize() { _transform = &GetNode(); }

void APanel::Show() { Transform().SetActive(true); }

void APanel::Hide() { Transform().SetActive(false); }

bool APanel::IsShown() const { return GetNode().ActiveSelf(); }

Engine::Node& APanel::Transform() { return _transform ? *_transform : GetNode(); }

}  // namespace Ui::Panels
