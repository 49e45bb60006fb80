#pragma once
// One part of the composition root: fills the scene's container with the bindings of its
// area (game, gameplay, UI, and the two tuning groups). The scene context runs every
// installer on its node, in component order, before any component of the scene wakes.
namespace Engine::Di {
class Container;
}

namespace Installers {

class Installer {
 public:
  virtual ~Installer() = default;
  virtual void InstallBindings(Engine::Di::Container& container) = 0;
};

}  // namespace Installers
