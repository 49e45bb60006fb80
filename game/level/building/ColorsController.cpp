/*
 * Picks a building material by level number and puts it on a building's renderers. The settings
 * come from the container in Inject, and UpdateColors gets its material from MaterialFor, whose
 * null result for an empty list leaves the renderers as they were.
 */
#include "game/level/building/ColorsController.h"

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/IndexNormalizer.h"

namespace Controllers {

void ColorsController::Settings::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("buildingMaterials", buildingMaterials);
}

void ColorsController::Inject(Engine::Di::Container& container) {
  // Settings given to the constructor stay in force when the container has none.
  if (const Settings* settings = container.TryResolve<Settings>()) _settings = *settings;
}

const std::shared_ptr<const Engine::Material>* ColorsController::MaterialFor(int level) const {
  const int count = static_cast<int>(_settings.buildingMaterials.size());
  if (count == 0) return nullptr;
  int index = Extensions::IndexNormalizer::GetLoop(level - 1, count);
  // GetLoop passes negative indices through; a level below 1 must not read before the list.
  if (index < 0) index = (index % count + count) % count;
  // The pointer reaches into _settings, so it holds only until the settings are replaced. With 3
  // materials, level 0 gives index -1, which wraps to 2, the last one.
  return &_settings.buildingMaterials[static_cast<std::size_t>(index)];
}

void ColorsController::UpdateColors(const std::vector<Engine::MeshRenderer*>& renderers, int level) const {
  const std::shared_ptr<const Engine::Material>* material = MaterialFor(level);
  if (!material) return;
  for (Engine::MeshRenderer* renderer : renderers)
    if (renderer) renderer->SetSharedMaterial(*material);
}

}  // namespace Controllers
