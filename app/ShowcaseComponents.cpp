/*
 * Ties each showcase class to the type name it is registered under, which has to match the scene
 * data and be known before the scene loads.
 */
#include "app/ShowcaseComponents.h"

#include "app/RopeLine.h"
#include "app/ShowcaseAudioButtons.h"
#include "app/ShowcaseBob.h"
#include "app/ShowcaseTapEffects.h"
#include "engine/assets/ComponentRegistry.h"

namespace App {

void RegisterShowcaseComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<ShowcaseAudioButtons>("ShowcaseAudioButtons");
  components.Register<ShowcaseTapEffects>("ShowcaseTapEffects");
  components.Register<ShowcaseBob>("ShowcaseBob");
  components.Register<RopeLine>("RopeLine");
}

}  // namespace App
