#pragma once
// The executable's own components: the showcase's glue between engine modules.
namespace Engine::Assets {
class ComponentRegistry;
}

namespace App {

// "ShowcaseAudioButtons", "ShowcaseTapEffects", "ShowcaseBob", "RopeLine".
void RegisterShowcaseComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace App
