#pragma once
// Loads a scene file into a scene (see SceneAsset).
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Scene.h"

namespace Engine::Assets {

class SceneLoader {
 public:
  // Instantiates every node of the scene file `path` ("scenes/main"). Every Awake/OnEnable runs
  // after every node's fields are set. Throws AssetError for bad data, leaving the scene as
  // it was.
  // `beforeWake` runs on the staged nodes before any of them wakes (SceneAsset::BeforeWake).
  static void Load(Scene& scene, AssetDatabase& database, ComponentRegistry& registry, std::string_view path,
                   const SceneAsset::BeforeWake& beforeWake = {});
};

}  // namespace Engine::Assets
