#pragma once
// Anything that says lines in speech bubbles: the robber, the officers, the roof officer and
// the getaway car. The dialogue system anchors a speaker's bubbles above its dialogue point
// and follows that node on screen for as long as the bubble stays.
namespace Engine {
class Node;
}

namespace Gameplay {

class ISpeakable {
 public:
  // The node above which this speaker's bubbles are anchored; null when the speaker has none
  // (its lines are then skipped).
  virtual Engine::Node* DialoguePoint() const = 0;

 protected:
  ~ISpeakable() = default;
};

}  // namespace Gameplay
