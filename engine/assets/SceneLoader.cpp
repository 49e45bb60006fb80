#include "engine/assets/SceneLoader.h"

namespace Engine::Assets {

void SceneLoader::Load(Scene& scene, AssetDatabase& database, ComponentRegistry& registry,
                       std::string_view path) {
  // The scene is checked against the registry it is built with when the database has none.
  if (!database.Components()) database.SetComponentRegistry(registry);
  database.Load<SceneAsset>(path)->Instantiate(scene, registry);
}

}  // namespace Engine::Assets
