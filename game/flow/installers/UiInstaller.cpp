/*
 * Makes the scene's panels available for injection: ReadFields resolves the authored references,
 * and InstallBindings then binds each panel object under its own type. The fields must be read
 * first, because six of the pointers are dereferenced unchecked.
 */
#include "game/flow/installers/UiInstaller.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/presentation/panels/GameOverPanel.h"
#include "game/presentation/panels/GamePanel.h"
#include "game/presentation/panels/MenuPanel.h"
#include "game/presentation/panels/PauseMenu.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/presentation/panels/TransitionFadePanel.h"

namespace Installers {

void UiInstaller::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("menuPanel", menuPanel);
  fields.Require("gamePanel", gamePanel);
  fields.Require("completePanel", completePanel);
  fields.Require("gameOverPanel", gameOverPanel);
  fields.Require("sharedPanel", sharedPanel);
  fields.Require("fadePanel", fadePanel);
  // The one panel a scene may leave out. Without the key the pointer stays null and no PauseMenu
  // is bound, so whoever asks for one must cope with its absence.
  fields.Read("pauseMenu", pauseMenu);
}

void UiInstaller::InstallBindings(Engine::Di::Container& container) {
  container.BindInstance(*menuPanel);
  container.BindInstance(*gamePanel);
  container.BindInstance(*completePanel);
  container.BindInstance(*gameOverPanel);
  container.BindInstance(*sharedPanel);
  container.BindInstance(*fadePanel);
  if (pauseMenu) container.BindInstance(*pauseMenu);
}

}  // namespace Installers
