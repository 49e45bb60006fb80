/*
 * Supplies the component types, the custom asset and the enum that the asset tests author in JSON.
 * A component with data lists its keys in ReadFields, and the registry links a type name to its
 * struct. Both register functions must run before anything using these types is loaded, which
 * AssetsFixture does in its constructor.
 */
#pragma once
// Components and an asset type the asset tests author data for.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EnumNames.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"

namespace AssetTest {

using Engine::Component;
using Engine::Node;
using Engine::Weak;
using Engine::Assets::FieldReader;

enum class Mood { Calm, Angry };

// A custom asset: counts how often its loader ran.
struct Blob {
  // One counter for the whole test program, shared by every file that includes this header, so a
  // test must start from a reset value.
  static inline int loads = 0;
  int value = 0;
  std::string note;
};

// Not a component but a plain record: having ReadFields is enough for it to be read as a field or
// as a list element.
struct Waypoint {
  glm::vec3 at{0.0f};
  float wait = 0.0f;
  Node* look = nullptr;
  void ReadFields(FieldReader& fields) {
    fields.Require("at", at);
    fields.Read("wait", wait);
    fields.Read("look", look);
  }
};

struct Marker : Component {
  int id = 0;
  void ReadFields(FieldReader& fields) { fields.Read("id", id); }
};

// Has no ReadFields of its own, and Register must accept that.
struct Plain : Component {};

// Reads one field of every kind.
struct Sample : Component {
  bool flag = false;
  int count = 0;
  unsigned char small = 0;
  float speed = 1.0f;
  double precise = 0.0;
  std::string label = "default";
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 tint{1.0f};
  glm::vec4 hexTint{1.0f};
  // glm takes w first, so this is the identity rotation.
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<bool> switches;
  std::vector<std::string> words;
  std::vector<Waypoint> path;
  Waypoint home;
  Node* target = nullptr;
  Weak<Node> weakTarget;
  Node* self = nullptr;
  Marker* marker = nullptr;
  Weak<Marker> weakMarker;
  Marker* rootMarker = nullptr;
  Marker* anyMarker = nullptr;
  std::shared_ptr<const Engine::Assets::Prefab> spawn;
  std::shared_ptr<const Blob> blob;

  // What Awake saw: fields and pose are set before components wake.
  int awakeCount = 0;
  float speedAtAwake = 0.0f;
  Node* targetAtAwake = nullptr;
  glm::vec3 positionAtAwake{0.0f};

  // Uses Read throughout, so a key that is absent keeps its default and a test can author just the
  // fields it needs, such as speed alone.
  void ReadFields(FieldReader& fields) {
    fields.Read("flag", flag);
    fields.Read("count", count);
    fields.Read("small", small);
    fields.Read("speed", speed);
    fields.Read("precise", precise);
    fields.Read("label", label);
    fields.Read("size", size);
    fields.Read("offset", offset);
    fields.Read("tint", tint);
    fields.Read("hexTint", hexTint);
    fields.Read("turn", turn);
    fields.Read("mood", mood);
    fields.Read("numbers", numbers);
    fields.Read("switches", switches);
    fields.Read("words", words);
    fields.Read("path", path);
    fields.Read("home", home);
    fields.Read("target", target);
    fields.Read("weakTarget", weakTarget);
    fields.Read("self", self);
    fields.Read("marker", marker);
    fields.Read("weakMarker", weakMarker);
    fields.Read("rootMarker", rootMarker);
    fields.Read("anyMarker", anyMarker);
    fields.Read("spawn", spawn);
    fields.Read("blob", blob);
  }
  void Awake() override {
    // A count instead of a flag, so that waking twice would show.
    ++awakeCount;
    speedAtAwake = speed;
    targetAtAwake = target;
    // The world position, which also depends on the parent being attached before Awake.
    positionAtAwake = GetNode().Position();
  }
};

// A required reference.
struct Needy : Component {
  Node* target = nullptr;
  void ReadFields(FieldReader& fields) { fields.Require("target", target); }
};

inline void RegisterTestComponents(Engine::Assets::ComponentRegistry& registry) {
  registry.Register<Sample>("Sample");
  registry.Register<Marker>("Marker");
  registry.Register<Plain>("Plain");
  registry.Register<Needy>("Needy");
}

inline void RegisterBlobLoader(Engine::Assets::AssetDatabase& database) {
  database.RegisterLoader<Blob>([](const nlohmann::json& json, Engine::Assets::LoadContext& context) {
    // Counted before any field is read, so a load that then fails is counted too.
    ++Blob::loads;
    auto blob = std::make_shared<Blob>();
    const Engine::Assets::JsonPath root;
    FieldReader fields(json, context, root);
    fields.Require("value", blob->value);
    fields.Read("note", blob->note);
    // Has to follow the reads, because they are what makes a key known.
    fields.CheckUnknownKeys();
    return blob;
  });
}

}  // namespace AssetTest

// Stands outside AssetTest because a template can be specialized only from a namespace that
// encloses it. An enumerator added to Mood needs an entry in the table to be usable by name.
template <>
struct Engine::Assets::EnumNames<AssetTest::Mood> {
  static constexpr EnumName<AssetTest::Mood> kTable[] = {{"Calm", AssetTest::Mood::Calm},
                                                         {"Angry", AssetTest::Mood::Angry}};
};
