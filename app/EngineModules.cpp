/*
 * Fans one call out to the registration functions of the engine modules. Render, audio and
 * animation receive the asset database along with the component registry, while UI, physics and
 * rope receive the component registry alone.
 */
#include "app/EngineModules.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioAssets.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "engine/ui/UiComponents.h"

namespace App {

void RegisterEngineModules(Engine::Assets::AssetDatabase& database,
                           Engine::Assets::ComponentRegistry& components,
                           const Engine::BehaviourRegistry& behaviours, Engine::Audio::AudioDevice& audio) {
  Engine::RegisterRenderAssets(database, components);
  Engine::RegisterUiComponents(components);
  Engine::RegisterPhysicsComponents(components);
  Engine::RegisterRopeComponents(components);
  // The device is passed by reference, so it must be created before registration starts.
  Engine::Audio::RegisterAudioAssets(database, components, audio);
  Engine::RegisterAnimationAssets(database, components, behaviours);
}

}  // namespace App
