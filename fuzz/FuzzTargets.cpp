#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/EngineModules.h"
#include "app/ShowcaseComponents.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipSynthesizer.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Material.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Font.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/TextLayout.h"
#include "game/GameComponents.h"
#include "game/foundation/DataSaver.h"
#include "game/level/BuildingInfo.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelsManager.h"
#include "game/level/LevelsSet.h"
#include "game/presentation/AudioController.h"

#ifndef RAPPEL_SOURCE_ASSETS
#define RAPPEL_SOURCE_ASSETS "assets"
#endif

namespace Fuzz {

namespace {

std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

bool IsUtf8(std::string_view text) {
  try {
    nlohmann::json(std::string(text)).dump();  // the strict writer refuses anything else
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// A broken promise the sanitizers cannot see: stop here so the fuzzer keeps the input.
void Check(bool holds) {
  if (!holds) std::abort();
}

// The input as the asset `fuzz/input` of type T, in a database over the shipped assets (so
// that it may name real prefabs, materials and clips) with everything the game registers.
// Loading must succeed or throw AssetError; nothing else may escape.
template <typename T>
void LoadAsset(const std::uint8_t* data, std::size_t size) {
  Engine::LogCapture quiet;  // loaders log; a fuzzer has no use for it
  Engine::JsonSyntaxError syntax;
  std::optional<nlohmann::json> json = Engine::JsonReader::Parse(Text(data, size), syntax);
  if (!json) return;

  Engine::Audio::AudioDeviceOptions audioOptions;
  audioOptions.null = true;
  Engine::Audio::AudioDevice audio(audioOptions);
  {
    Engine::Assets::ComponentRegistry components;
    Engine::BehaviourRegistry behaviours;
    Engine::Assets::AssetDatabase database(RAPPEL_SOURCE_ASSETS, &components);
    App::RegisterEngineModules(database, components, behaviours, audio);
    App::RegisterShowcaseComponents(components);
    Game::RegisterGameComponents(components);
    Game::RegisterGameBehaviours(behaviours);
    Game::RegisterGameAssetLoaders(database);
    database.SetJson("fuzz/input", std::move(*json));
    try {
      database.Load<T>("fuzz/input");
    } catch (const Engine::Assets::AssetError&) {
    }
  }
  Engine::Audio::AudioDevice::SetMain(nullptr);
  // Synthesised clips are cached for the process (the game asks for each a few times); a
  // fuzzer asks for millions of different ones.
  Engine::Audio::ClipSynthesizer::ClearCache();
}

// The stored values of the saved-data store: hex text under "LevelKey" and "Info".
void StoredHex(const std::uint8_t* data, std::size_t size) {
  static Engine::KeyValueStore store("/nonexistent/rappel-fuzz/save.json");  // never saved
  const std::string_view text = Text(data, size);
  Others::DataSaver::SetStore(&store);
  store.SetString("LevelKey", std::string(text));
  store.SetString("Info", std::string(text));
  Others::DataSaver::GetIntProperty("LevelKey", 1);
  Others::DataSaver::Get<Controllers::AudioController::Info>();
  Others::DataSaver::SetStore(nullptr);

  // Decoding what was encoded gives the text back: all of it when it is UTF-8, and what
  // decoded once decodes the same again.
  if (const std::optional<std::string> decoded = Others::DataSaver::Decrypt(text))
    Check(Others::DataSaver::Decrypt(Others::DataSaver::Encrypt(*decoded)) == decoded);
  if (!text.empty() && IsUtf8(text))
    Check(Others::DataSaver::Decrypt(Others::DataSaver::Encrypt(text)) == text);
}

// The save file: what parses writes back as the same entries.
void SaveFile(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<Engine::KeyValueStore::Entries> entries =
      Engine::KeyValueStore::Parse(Text(data, size), reason);
  if (!entries) {
    Check(!reason.empty());
    return;
  }
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : *entries) json[key] = value;
  const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::optional<Engine::KeyValueStore::Entries> again = Engine::KeyValueStore::Parse(text, reason);
  Check(again.has_value() && again->size() == entries->size());
}

void Script(const std::uint8_t* data, std::size_t size) {
  Engine::ScriptedInput script;
  if (!script.LoadFromString(Text(data, size), "fuzz.json")) {
    Check(!script.Error().empty());
    return;
  }
  for (long frame = 1; frame <= 4; ++frame) script.QueueFrame(frame);
  script.QueueFrame(script.LastFrame());
  Engine::Input::Reset();
}

void Replay(const std::uint8_t* data, std::size_t size) {
  Engine::InputReplayer replayer;
  if (!replayer.LoadFromString(Text(data, size), "fuzz.rec")) {
    Check(!replayer.Error().empty());
    return;
  }
  float delta = 0.0f;
  for (int frame = 0; frame < 64 && replayer.NextFrame(delta); ++frame) Check(delta >= 0.0f);
  Engine::Input::Reset();
}

// A language file, as the string table reads it: it loads or throws AssetError, and what
// loads can be looked up and filled in.
void Strings(const std::uint8_t* data, std::size_t size) {
  Engine::LogCapture quiet;
  Engine::JsonSyntaxError syntax;
  std::optional<nlohmann::json> json = Engine::JsonReader::Parse(Text(data, size), syntax);
  if (!json) return;
  Engine::StringTable table;
  table.AddLanguage(
      "en", nlohmann::json::parse(R"({"name": "English", "strings": {"hud.level": "LEVEL {level}"}})"),
      "strings/en.json");
  try {
    table.AddLanguage("xx", *json, "strings/xx.json");
  } catch (const Engine::Assets::AssetError&) {
    return;
  }
  Check(table.SetLanguage("xx"));
  table.Check();
  for (const std::string& key : table.Keys()) table.Format(key, {{"level", "12"}}, 3);
  for (const auto& [key, texts] : table.FindLanguage("xx")->strings) {
    Check(!texts.empty());
    Check(table.Get(key, texts.size() + 1) == texts[1 % texts.size()]);
  }
}

// Any bytes as a text in a few boxes: the lines it is laid out in are in order, within the
// text, and no wider than the box (or than the ellipsis alone, in a box narrower than it).
void TextInABox(const std::uint8_t* data, std::size_t size) {
  static const Engine::Font* font = [] {
    Engine::Font::SetFontPath(RAPPEL_SOURCE_ASSETS "/fonts/DejaVuSans-Bold.ttf");
    return Engine::Font::Default();
  }();
  if (!font) return;
  const std::string_view text = Text(data, size);
  const float ellipsis = font->Find(Engine::TextLayout::kEllipsis)->advance / font->PixelSize();
  Engine::TextLayout layout;
  for (const glm::vec2 box : {glm::vec2(300.0f, 56.0f), glm::vec2(5.0f, 5.0f), glm::vec2(356.0f, 0.0f)})
    for (const bool wrap : {false, true}) {
      Engine::TextLayout::Request request;
      request.fontSize = 28.0f;
      request.box = box;
      request.wrap = wrap;
      request.maxLines = 2;
      request.minScale = 0.6f;
      layout.Lay(*font, text, request);
      Check(layout.FontSize() >= 28.0f * 0.6f - 1e-3f && layout.FontSize() <= 28.0f);
      Check(!layout.Lines().empty() && layout.Lines().size() <= 2);
      std::size_t previous = 0;
      for (const Engine::TextLayout::Line& line : layout.Lines()) {
        Check(line.begin >= previous && line.begin <= line.end && line.end <= text.size());
        Check(line.width <= std::max(box.x, ellipsis * layout.FontSize()) + 0.01f);
        previous = line.end;
      }
    }
}

constexpr std::array kTargets{
    Target{"hex", &StoredHex},
    Target{"save", &SaveFile},
    Target{"level_list", &LoadAsset<Level::LevelsManager::Settings>},
    Target{"level_set", &LoadAsset<Level::LevelsSet>},
    Target{"building", &LoadAsset<Level::Building::BuildingInfo>},
    Target{"floor", &LoadAsset<Level::FloorAdditionInfo>},
    Target{"prefab", &LoadAsset<Engine::Assets::Prefab>},
    Target{"scene", &LoadAsset<Engine::Assets::SceneAsset>},
    Target{"animator", &LoadAsset<Engine::AnimatorController>},
    Target{"clip", &LoadAsset<Engine::AnimationClip>},
    Target{"mixer", &LoadAsset<Engine::Audio::AudioMixer>},
    Target{"sound", &LoadAsset<Engine::Audio::AudioClip>},
    Target{"audio_settings", &LoadAsset<Controllers::AudioController::Settings>},
    Target{"material", &LoadAsset<Engine::Material>},
    Target{"script", &Script},
    Target{"replay", &Replay},
    Target{"strings", &Strings},
    Target{"text", &TextInABox},
};

}  // namespace

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& target : kTargets)
    if (target.name == name) return &target;
  return nullptr;
}

}  // namespace Fuzz
