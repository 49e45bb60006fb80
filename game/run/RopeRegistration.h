#pragma once
// The rope's authored name: "RopeController".
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Controllers {

void RegisterRopeControllerComponents(Engine::Assets::ComponentRegistry& components);

}  // namespace Controllers
