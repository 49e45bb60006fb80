#pragma once
// Gives each level set its own sky: when the current set changes (a level of another set is
// loaded), the scene's RenderSettings take that set's sky gradient, fog and ambient colours,
// so downtown, the business district and the old town each have their hour of the day.
//
// A scene component beside (or pointing at) the scene's RenderSettings. Authored: "skies", one
// record a set in play order ({ "skyTopColor", "skyBottomColor", "fogColor", "ambientColor",
// "lightColor" }, each optional: a colour left out keeps the scene's), cycling when there are
// more sets than skies; "settings" ("@Environment:RenderSettings", default: the one on this
// node); "set" (the set shown without a LevelsManager, for preview scenes; default 0). The
// LevelsManager comes from the container.
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine {
class RenderSettings;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class LevelsManager;
}

namespace Presentation {

class SkyBySet : public Engine::Component {
 public:
  struct Sky {
    std::optional<glm::vec3> skyTopColor, skyBottomColor, fogColor, ambientColor, lightColor;
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  void Start() override;
  // Checks the current set each frame: an integer compare, nothing allocated.
  void Update() override;

  void SetLevels(const Level::LevelsManager* levels) { _levels = levels; }
  void SetSettings(Engine::RenderSettings* settings) { _settings = settings; }
  void SetSkies(std::vector<Sky> skies) { _skies = std::move(skies); }
  // The set whose sky shows now; -1 before the first.
  int ShownSet() const { return _shown; }
  // Applies set `index`'s sky (index modulo the number of skies).
  void Apply(int index);

 private:
  int CurrentSet() const;

  std::vector<Sky> _skies;
  Engine::RenderSettings* _settings = nullptr;
  const Level::LevelsManager* _levels = nullptr;
  int _previewSet = 0;
  int _shown = -1;
};

}  // namespace Presentation
