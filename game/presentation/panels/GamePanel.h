#pragma once
// The in-run screen. Bound and initialized like the other panels, but no state shows or hides
// it: it keeps the visibility the authored scene gives it. Authored: { "type": "GamePanel" }.
#include "game/presentation/panels/APanel.h"

namespace Ui::Panels {

class GamePanel : public APanel {};

}  // namespace Ui::Panels
