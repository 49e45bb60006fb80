/*
 * Compares the current set index with the last one shown on each Update and, on a change, copies
 * that set's authored colours into the scene's render environment. Inject and Awake fill only
 * references that are still null, so ones given earlier stay. The shown index begins at -1, so
 * Start already applies the sky of set 0 or above.
 */
#include "game/presentation/sky/SkyBySet.h"

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/render/RenderSettings.h"
#include "game/level/LevelsManager.h"

namespace Presentation {

namespace {

// [r, g, b] or, as RenderSettings writes its colours, [r, g, b, a] (a unused).
void ReadColor(Engine::Assets::FieldReader& fields, const char* key, std::optional<glm::vec3>& out) {
  const nlohmann::json& json = fields.Json();
  // The contains test comes first because operator[] on a const json object must not be given a
  // missing key. Four numbers are read as a vec4 and lose the last; other shapes go to the vec3
  // read.
  const bool withAlpha = json.contains(key) && json[key].is_array() && json[key].size() == 4;
  if (withAlpha) {
    glm::vec4 color;
    if (fields.Read(key, color)) out = glm::vec3(color);
  } else {
    glm::vec3 color;
    if (fields.Read(key, color)) out = color;
  }
}

}  // namespace

void SkyBySet::Sky::ReadFields(Engine::Assets::FieldReader& fields) {
  ReadColor(fields, "skyTopColor", skyTopColor);
  ReadColor(fields, "skyBottomColor", skyBottomColor);
  ReadColor(fields, "fogColor", fogColor);
  ReadColor(fields, "ambientColor", ambientColor);
  ReadColor(fields, "lightColor", lightColor);
}

void SkyBySet::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("skies", _skies);
  if (_skies.empty()) fields.Fail("skies", "expected a sky for at least one set");
  fields.Read("settings", _settings);
  if (fields.Read("set", _previewSet) && _previewSet < 0)
    fields.Fail("set", "expected a set index, 0 or more");
}

void SkyBySet::Inject(Engine::Di::Container& container) {
  if (!_levels) _levels = container.TryResolve<Level::LevelsManager>();
}

void SkyBySet::Awake() {
  if (!_settings) _settings = GetNode().Get<Engine::RenderSettings>();
}

void SkyBySet::Start() { Update(); }

void SkyBySet::Update() {
  const int set = CurrentSet();
  if (set != _shown) Apply(set);
}

int SkyBySet::CurrentSet() const { return _levels ? _levels->SetIndex() : _previewSet; }

void SkyBySet::Apply(int index) {
  // Recorded even when there is nothing to apply, so Update does not try again each frame; skies
  // or settings supplied later need a set change or a direct Apply.
  _shown = index;
  if (!_settings || _skies.empty()) return;
  const int count = static_cast<int>(_skies.size());
  // The second modulo keeps negative indices in range: with 3 skies, 4 gives 1, and -1 gives -1 +
  // 3 = 2.
  const Sky& sky = _skies[static_cast<std::size_t>(((index % count) + count) % count)];
  Engine::RenderEnvironment& e = _settings->environment;
  if (sky.skyTopColor) e.skyTopColor = *sky.skyTopColor;
  if (sky.skyBottomColor) e.skyBottomColor = *sky.skyBottomColor;
  if (sky.fogColor) e.fogColor = *sky.fogColor;
  if (sky.ambientColor) e.ambientColor = *sky.ambientColor;
  if (sky.lightColor) e.lightColor = *sky.lightColor;
}

}  // namespace Presentation
