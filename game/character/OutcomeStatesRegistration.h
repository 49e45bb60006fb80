#pragma once
// The logic machine's roof jump, boost, pick, caught, lose and victory behaviours by the
// names the robber's logic animator authors: "RoofJumpState", "BoostState",
// "PickBonusState", "CaughtState", "LoseState", "VictoryState".
namespace Engine {
class BehaviourRegistry;
}

namespace Gameplay::Character {

void RegisterOutcomeStateBehaviours(Engine::BehaviourRegistry& behaviours);

}  // namespace Gameplay::Character
