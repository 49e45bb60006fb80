#pragma once
// The menu screen (its "HOLD TO PLAY" area carries a StartGameButton). Shown by the menu
// state on entry, hidden on exit. Authored: { "type": "MenuPanel" } (no fields).
#include "game/presentation/panels/APanel.h"

namespace Ui::Panels {

class MenuPanel : public APanel {};

}  // namespace Ui::Panels
