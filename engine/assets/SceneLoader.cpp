#include "engine/assets/SceneLoader.h"

namespace Engine::Assets {

void SceneLoader::Load(Scene& scene, AssetDatabase& database, ComponentRegistry& registry,
                       std::string_view path, const SceneAsset::BeforeWake& beforeWake) {
  // The scene is checked against the registry it is built with when the database has none.
  if (!database.Components()) database.SetComponentRegistry(registry);
  database.Load<SceneAsset>(path)->Instantiate(scene, registry, beforeWake);
}

}  // namespace Engine::Assets
