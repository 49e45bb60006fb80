#pragma once
// Hooks the rope into authored data: the components "Rope", "RopeCursor", "RopeAttachment"
// and "RopeCollider" with their authored fields, and the authored names of RopeEnd.
//
// Authored fields (all optional; metres and seconds):
//   Rope            restLength (> 0), spacing (> 0), gravity [x, y, z] (m/s²), damping (1/s,
//                   >= 0), iterations (1..256), maxSubstep (s, > 0), maxSubsteps (1..64),
//                   radius (>= 0), maxSpeed (m/s, > 0), compressionStiffness (0..1)
//   RopeCursor      rope ("@Path:Rope", else the Rope on its node), end ("start"|"end"),
//                   length (initial rest length, > 0; replaces the Rope's restLength)
//   RopeAttachment  enabled, rope ("@Path:Rope", else the Rope on its node), target ("@Path",
//                   else its own node), particle ("first"|"last" or an index from 0)
//   RopeCollider    enabled, center [x, y, z], size [x, y, z] (each > 0)
// Errors are AssetErrors naming the file and the JSON path.
#include "engine/assets/EnumNames.h"
#include "engine/rope/Rope.h"

namespace Engine::Assets {
class ComponentRegistry;
}

template <>
struct Engine::Assets::EnumNames<Engine::RopeEnd> {
  static constexpr EnumName<RopeEnd> kTable[] = {{"start", RopeEnd::Start}, {"end", RopeEnd::End}};
};

namespace Engine {

void RegisterRopeComponents(Assets::ComponentRegistry& registry);

}  // namespace Engine
