#pragma once
// One place that registers every engine module's components and asset loaders, so the
// executable, the end-to-end tests and tools see the same authored vocabulary.
namespace Engine {
namespace Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Assets
namespace Audio {
class AudioDevice;
}
class BehaviourRegistry;
}  // namespace Engine

namespace App {

// `behaviours` makes the state behaviours of animator controllers; it must outlive `database`.
void RegisterEngineModules(Engine::Assets::AssetDatabase& database,
                           Engine::Assets::ComponentRegistry& components,
                           const Engine::BehaviourRegistry& behaviours, Engine::Audio::AudioDevice& audio);

}  // namespace App
