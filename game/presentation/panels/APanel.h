#pragma once
// Base of the game's screens: a panel is a node of the authored UI that the game states show
// and hide. The container initializes every bound panel once, which remembers its node.
#include "engine/core/Component.h"

namespace Engine {
class Node;
}

namespace Ui::Panels {

class APanel : public Engine::Component {
 public:
  // Remembers the panel's own node.
  virtual void Initialize();
  // Activates / deactivates the panel's node (its own node also before Initialize).
  virtual void Show();
  virtual void Hide();

  bool IsShown() const;

 protected:
  Engine::Node& Transform();

 private:
  Engine::Node* _transform = nullptr;
};

}  // namespace Ui::Panels
