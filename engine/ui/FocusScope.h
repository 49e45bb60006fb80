#pragma once
// Marks a card or menu whose buttons the keyboard and a controller can reach: while its node
// is active, Tab and the arrows move a visible focus over the focusable Buttons below it, in
// hierarchy order, and Enter or Space presses the focused one (FocusNavigator). When several
// scopes are open, the one drawn last (the topmost) has the keys.
//
// A modal scope takes the keys as soon as it opens (a result card, the pause card, the
// settings). A scope that is not modal (the main menu, where Space is the hold that starts a
// run) takes them only once Tab is pressed, and gives them back when it closes, when a
// button is pressed through it, or when the pointer goes down.
//
// Authored: { "type": "FocusScope" } or { "type": "FocusScope", "modal": false }.
#include "engine/core/Component.h"

namespace Engine {
namespace Assets {
class FieldReader;
}

class FocusScope : public Component {
 public:
  bool modal = true;

  void ReadFields(Assets::FieldReader& fields);
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
