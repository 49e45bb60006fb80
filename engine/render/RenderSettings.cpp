/*
 * Puts a settings component on its scene's Renderer while it is enabled, and parses fog mode
 * names.
 */
#include "engine/render/RenderSettings.h"

#include <cstring>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace Engine {

void RenderSettings::OnEnable() { GetScene().GetOrAddSystem<Renderer>().Register(*this); }
void RenderSettings::OnDisable() { GetScene().GetOrAddSystem<Renderer>().Unregister(*this); }

// The match is case-sensitive, `text` must not be null, and an unknown name leaves `out`
// untouched.
bool ParseFogMode(const char* text, FogMode& out) {
  if (std::strcmp(text, "none") == 0)
    out = FogMode::None;
  else if (std::strcmp(text, "linear") == 0)
    out = FogMode::Linear;
  else if (std::strcmp(text, "exponential") == 0)
    out = FogMode::Exponential;
  else
    return false;
  return true;
}

}  // namespace Engine
