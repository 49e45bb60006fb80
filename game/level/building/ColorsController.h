#pragma once
// Paints the building for a level: consecutive levels take consecutive building materials,
// cycling through the list (level 1 takes the first).
//
// A plain object made by the composition root; Settings comes from the container (an
// authored record, "settings/building_colors").
#include <memory>
#include <vector>

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}
namespace Engine::Di {
class Container;
}

namespace Controllers {

class ColorsController {
 public:
  struct Settings {
    std::vector<std::shared_ptr<const Engine::Material>> buildingMaterials;

    // Authored: { "buildingMaterials": ["materials/...", ...] } (may be empty: nothing is painted).
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  ColorsController() = default;
  explicit ColorsController(Settings settings) : _settings(std::move(settings)) {}

  void Inject(Engine::Di::Container& container);

  // Sets the level's material as the shared material of every renderer (null entries are
  // skipped). Nothing without materials. Level numbers below 1 wrap backwards, so every
  // number picks a material.
  void UpdateColors(const std::vector<Engine::MeshRenderer*>& renderers, int level) const;
  // The material `level` takes; null without materials.
  const std::shared_ptr<const Engine::Material>* MaterialFor(int level) const;

  const Settings& GetSettings() const { return _settings; }

 private:
  Settings _settings;
};

}  // namespace Controllers
