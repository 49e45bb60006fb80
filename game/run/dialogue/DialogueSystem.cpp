#include "game/run/dialogue/DialogueSystem.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/StringTable.h"
#include "game/foundation/PoolManager.h"
#include "game/level/LevelsManager.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/ISpeakable.h"

namespace Gameplay {

namespace {

// Whether the template's root node (following nested prefab roots) carries a DialogueCloud.
bool RootHasCloud(const Engine::Assets::Prefab& prefab) {
  // Checks the outer root's own components first, then steps into the prefab that root is an
  // instance of, until a root has none.
  for (const Engine::Assets::detail::NodeDescription* root = &prefab.Description(); root;
       root = root->prefab ? &root->prefab->Description() : nullptr) {
    for (const auto& component : root->components)
      if (component.typeName == DialogueCloud::kTypeName) return true;
  }
  return false;
}

void ReadSeconds(Engine::Assets::FieldReader& fields, std::string_view key, float& value) {
  // The negated comparison also rejects NaN, which `value < 0.0f` would let through.
  if (fields.Read(key, value) && !(value >= 0.0f)) fields.Fail(key, "expected seconds, 0 or more");
}

}  // namespace

void DialogueSystem::Phrase::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("speaker", speaker);
  fields.Require("key", key);
  const Engine::StringTable& strings = Engine::StringTable::Global();
  if (strings.Has(Engine::StringTable::kReference) && !strings.HasKey(key))
    fields.Fail("key", "no lines \"" + key + "\" in strings/" + std::string(Engine::StringTable::kReference) +
                           ".json");
}

std::size_t DialogueSystem::Phrase::Alternative(int level) const {
  const int count =
      static_cast<int>(std::max<std::size_t>(1, Engine::StringTable::Global().AlternativeCount(key)));
  return static_cast<std::size_t>(((level - 1) % count + count) % count);  // levels below 1 wrap backwards
}

const std::string& DialogueSystem::Phrase::Text(int level) const {
  return Engine::StringTable::Global().Get(key, Alternative(level));
}

const std::vector<std::string>& DialogueSystem::Phrase::Lines() const {
  return Engine::StringTable::Global().Alternatives(key);
}

void DialogueSystem::Inject(Engine::Di::Container& container) {
  // The manager is optional. Its raw pointer is kept, so it must outlive this system.
  if (const auto* levels = container.TryResolve<Level::LevelsManager>()) _levels = levels;
}

int DialogueSystem::CurrentLevel() const {
  if (_level > 0) return _level;
  return _levels ? _levels->Level() : 1;
}

void DialogueSystem::ReadFields(Engine::Assets::FieldReader& fields) {
  ReadSeconds(fields, "showDelay", showDelay);
  ReadSeconds(fields, "showDuration", showDuration);
  fields.Read("caught", caught);
  fields.Read("roof", roof);
  fields.Read("win", win);
  fields.Require("container", container);
  fields.Require("template", templ);
  if (!RootHasCloud(*templ))
    fields.Fail("template",
                "expected a speech bubble template (a prefab whose root has a DialogueCloud), found \"" +
                    templ->File() + "\" without one");
}

void DialogueSystem::Awake() {
  _transform = &GetNode();
  _camera = Engine::Weak<Engine::Camera>(Engine::Camera::Main());
  if (container && !container->GetInParent<Engine::Canvas>())
    Engine::Log::Warning("DialogueSystem on \"" + GetNode().Name() + "\": container \"" + container->Name() +
                         "\" is not inside a Canvas; its bubbles will not be seen");
}

void DialogueSystem::OnDisable() {
  // Only a deactivation stops this component's routines; a disabled component keeps them.
  Engine::Node& node = GetNode();
  // While the node is still active the routines go on and hide their bubbles themselves. Without a
  // PoolManager there is nowhere to hand bubbles back to.
  if (node.ActiveInHierarchy() || node.IsDestroyPending() || !container || !Pool::PoolManager::Instance())
    return;
  for (std::size_t i = 0; i < container->ChildCount(); ++i)
    if (DialogueCloud* cloud = container->Child(i)->Get<DialogueCloud>(); cloud && !cloud->IsInPool())
      cloud->HideInstant();
}

Engine::Routine DialogueSystem::SayRoof(const ISpeakable& speaker, int index, bool finish) {
  return Say(speaker, List::Roof, index, finish);
}

Engine::Routine DialogueSystem::SayCaught(const ISpeakable& speaker, int index, bool finish) {
  return Say(speaker, List::Caught, index, finish);
}

Engine::Routine DialogueSystem::SayComplete(const ISpeakable& speaker, int index, bool finish) {
  return Say(speaker, List::Win, index, finish);
}

// The speaker's point is taken now, as a weak handle: the sequence may start later and the
// speaker object need not outlive it.
Engine::Routine DialogueSystem::Say(const ISpeakable& speaker, List list, int index, bool finish) {
  return Say(Engine::Weak<DialogueSystem>(this), Engine::Weak<Engine::Node>(speaker.DialoguePoint()), list,
             index, finish);
}

Engine::Routine DialogueSystem::Say(Engine::Weak<DialogueSystem> self, Engine::Weak<Engine::Node> point,
                                    List list, int index, bool finish) {
  if (!self) co_return;
  const std::vector<Phrase>& phrases = self->Phrases(list);
  // Lists may be shorter than the sequences ask for: a missing line costs no time.
  if (index < 0 || index >= static_cast<int>(phrases.size())) co_return;
  Engine::Node* anchor = point.Get();
  if (!anchor) {
    Engine::Log::Error("DialogueSystem: a speaker without a dialogue point; the line \"" +
                       phrases[index].Text(self->CurrentLevel()) + "\" is skipped");
    co_return;
  }
  DialogueCloud* cloud = self->Spawn(*anchor);
  if (!cloud) co_return;
  const Engine::Weak<DialogueCloud> shown(cloud);
  const std::uint32_t visit = cloud->Visit();
  // The bubble takes its own copy of the line at once (into room it keeps), so the phrase
  // lists may change while it shows; it follows a change of language.
  const Phrase& phrase = phrases[index];
  co_await cloud->ShowKeyWaiter(*anchor, phrase.key, phrase.Alternative(self->CurrentLevel()));
  if (!self || !shown) co_return;
  if (!finish && self->showDelay > 0.0f) {
    co_await Engine::Seconds{self->showDelay};
    if (!self || !shown) co_return;
  }
  self->ScheduleHide(*shown, visit);
}

Engine::Routine DialogueSystem::HideWaiter(Engine::Weak<DialogueSystem> self,
                                           Engine::Weak<DialogueCloud> cloud, std::uint32_t visit) {
  if (!self) co_return;
  if (self->showDuration > 0.0f) co_await Engine::Seconds{self->showDuration};
  // From here on only the bubble is used, so the system is not checked again after the wait.
  DialogueCloud* shown = cloud.Get();
  // Returned early and taken by a newer line: that line schedules its own hide.
  if (!shown || shown->IsInPool() || shown->Visit() != visit) co_return;
  // Hide() captures the visit number at the moment it is called, so the check above has to come
  // first: on a reused bubble it would capture the newer visit and end that line.
  co_await shown->Hide();
}

const std::vector<DialogueSystem::Phrase>& DialogueSystem::Phrases(List list) const {
  switch (list) {
    case List::Caught:
      return caught;
    case List::Roof:
      return roof;
    case List::Win:
      break;
  }
  return win;
}

DialogueCloud* DialogueSystem::Spawn(const Engine::Node& point) {
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  if (!pool || !templ) {
    Engine::Log::Error("DialogueSystem on \"" + GetNode().Name() +
                       "\": " + (pool ? "no bubble template" : "no PoolManager in the scene") +
                       "; the line is skipped");
    return nullptr;
  }
  // Without a camera the bubble starts at the container, or at the origin if there is none, and
  // the line is still said.
  glm::vec3 screen = container ? container->Position() : glm::vec3(0.0f);
  if (Engine::Camera* camera = SceneCamera())
    screen = camera->WorldToScreenPoint(point.Position());
  else
    Engine::Log::Error("DialogueSystem on \"" + GetNode().Name() +
                       "\": no camera; the bubble is not over its speaker");
  // glm's quaternion constructor takes w first, so this is the identity: no rotation.
  return pool->PopOrCreate<DialogueCloud>(*templ, screen, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), container);
}

void DialogueSystem::ScheduleHide(DialogueCloud& cloud, std::uint32_t visit) {
  // Handed back meanwhile (HideInstant, or the system switched off), perhaps already taken by
  // another line: nothing of this line's left to hide.
  if (cloud.IsInPool() || cloud.Visit() != visit) return;
  // Switched off, the system cannot run the hide: the bubble goes at once rather than never.
  if (!GetNode().ActiveInHierarchy()) {
    cloud.HideInstant();
    return;
  }
  // The visit travels along because the bubble can change hands during showDuration, after the
  // check above has passed.
  StartRoutine(HideWaiter(Engine::Weak<DialogueSystem>(this), Engine::Weak<DialogueCloud>(&cloud), visit));
}

Engine::Camera* DialogueSystem::SceneCamera() {
  // An empty handle means no camera was found yet or the earlier one is gone; either way the main
  // camera is looked up again.
  if (!_camera) _camera = Engine::Weak<Engine::Camera>(Engine::Camera::Main());
  return _camera.Get();
}

}  // namespace Gameplay
