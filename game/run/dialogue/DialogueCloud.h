#pragma once
// One speech bubble: a pooled UI object under the dialogue system's container that follows
// its speaker's dialogue point on screen. Its animator enters its show state whenever the
// bubble is switched on and has the state "HideDialogue", played to make it disappear.
//
// Off (in the pool) -> Showing (Show) -> Shown (show animation done) -> Hiding (Hide) -> Off.
// The timed sequences hold a weak handle to the bubble, not `this`: they run on someone else's
// runner and end quietly if the bubble goes away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Hash.h"
#include "engine/core/Weak.h"
#include "engine/loop/Routine.h"
#include "game/foundation/PoolObject.h"

namespace Engine {
class Animator;
class Camera;
class RectTransform;
class Text;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay {

class DialogueCloud : public Pool::PoolObject {
 public:
  // Characters a bubble keeps room for; longer lines still show (and allocate).
  static constexpr std::size_t kLineCapacity = 96;
  // The name this component is registered under (templates are checked for it).
  static constexpr const char* kTypeName = "DialogueCloud";

  // Authored, required: "text": "@Path:Text" (the label), "animator": "@Path:Animator" (show
  // and hide animations). Optional: "background": "@Path:RectTransform", the bubble's body,
  // which grows to fit its line with "padding" (reference pixels, [x, y], default [40, 24])
  // around the text, never below its authored size, and slides sideways to stay at least
  // "screenMargin" (reference pixels, default 12) inside the screen; "tail":
  // "@Path:RectTransform", a child of the body that slides back so it still points at the
  // speaker, no nearer the body's sides than "tailInset" (reference pixels, default 48);
  // "maxWidth" (reference pixels, 0: none), the widest the body grows: a longer line wraps
  // (a label with "wrap") and shrinks or is cut to the label's lines.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Follows `target` from now on, shows `value` and switches the bubble on (its animator
  // starts over in the show state).
  void Show(Engine::Node& target, std::string_view value);
  // Show, then one frame (the animator has switched on), then the length of the state the
  // animator's first layer is in: the show animation.
  Engine::Routine ShowWaiter(Engine::Node& target, std::string_view value);
  // Show and ShowWaiter with the string table's `key`, alternative `alternative`: the line
  // follows a change of language while it shows.
  void ShowKey(Engine::Node& target, std::string_view key, std::size_t alternative);
  Engine::Routine ShowKeyWaiter(Engine::Node& target, std::string_view key, std::size_t alternative);
  // "HideDialogue" from its beginning, one frame, its length, then back to the pool. A bubble
  // shown again meanwhile (a new visit) is left alone.
  Engine::Routine Hide();
  // Back to the pool at once, without the hide animation.
  void HideInstant();

  Engine::Node* Target() const { return target.Get(); }
  Engine::Text* Label() const { return text; }
  // The widest the body grows (reference pixels; 0: no limit) and the room around the text.
  float MaxWidth() const { return maxWidth; }
  glm::vec2 Padding() const { return padding; }
  Engine::Animator* GetAnimator() const { return animator; }
  // Counts the times the bubble was taken from the pool: a sequence that captured an older
  // visit must not hide the bubble of a newer one.
  std::uint32_t Visit() const { return _visit; }

  // For code-built bubbles (tests, tools).
  void SetLabel(Engine::Text* label) { text = label; }
  void SetAnimator(Engine::Animator* value) { animator = value; }

  void Awake() override;
  void OnPop() override;
  // Keeps the bubble over the screen point of its target (and fitted to its line when the
  // language changes).
  void Update() override;

 private:
  static Engine::Routine ShowWaiter(Engine::Weak<DialogueCloud> self);
  static Engine::Routine HideWaiter(Engine::Weak<DialogueCloud> self, std::uint32_t visit);
  // The main camera, looked up again while there is none (a scene may create it later).
  Engine::Camera* SceneCamera();
  void Follow();
  void Appear(Engine::Node& target);
  void FitBackground();
  void KeepOnScreen(float screenWidth);

  Engine::Text* text = nullptr;
  Engine::Animator* animator = nullptr;
  Engine::RectTransform* background = nullptr;
  Engine::RectTransform* tail = nullptr;
  glm::vec2 padding{40.0f, 24.0f};
  float screenMargin = 12.0f;
  float tailInset = 48.0f;
  float maxWidth = 0.0f;
  Engine::Weak<Engine::Node> target;
  glm::vec2 _minSize{0.0f};  // the background's authored size
  // Where the body and the tail sit when the bubble is wholly on screen (authored).
  glm::vec2 _bodyPosition{0.0f};
  glm::vec2 _tailPosition{0.0f};
  Engine::Weak<Engine::Camera> _camera;
  const std::int32_t _hideHash = Engine::StringToHash("HideDialogue");
  std::uint32_t _visit = 0;
  std::size_t _fittedRevision = 0;  // the string table's revision the body was fitted at
};

}  // namespace Gameplay
