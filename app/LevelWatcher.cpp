/*
 * Compares hashes of the level list and the open level's files with those last taken, and turns a
 * difference into a checked reload. Poll drives it: ReloadList or Reload drops the cached assets,
 * loads and checks them, and hands good data to the LevelsManager. Past their early exits both end
 * in Finish, which records the outcome, updates the message through Show and takes new hashes
 * through Collect. A good edit only sets _pending; ApplyAtMenu rebuilds the level once the menu is
 * the top state. _watched keeps the level set at the front, and Reload relies on that order.
 */
#include "app/LevelWatcher.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/flow/LevelsLoader.h"
#include "game/flow/installers/SceneContext.h"
#include "game/level/LevelsManager.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/run/EnvironmentController.h"

namespace App {

namespace {

// The level list the game's settings installer binds.
constexpr const char* kLevelList = "settings/levels";
constexpr float kFontSize = 18.0f;       // reference pixels
constexpr float kLineHeight = 22.0f;     // reference pixels
constexpr std::size_t kLineLength = 50;  // characters that fit across the portrait screen

// Binary mode keeps the file's exact bytes, which Stamp hashes. `ok` tells whether the file
// opened: an empty file gives an empty string with `ok` true, a missing one the same string with
// `ok` false.
std::string ReadBytes(const std::filesystem::path& path, bool& ok) {
  std::ifstream file(path, std::ios::binary);
  ok = static_cast<bool>(file);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text broken into lines that fit the screen, at spaces where it can.
std::string Wrap(const std::string& text, int& lines) {
  std::string out;
  std::size_t lineStart = 0;
  lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\n') {
      lineStart = out.size();
      ++lines;
      continue;
    }
    // A line is broken when it reaches 50 bytes. If its last space is at offset 44, that space
    // becomes the newline and the 5 bytes after it start the next line; with no space, a newline
    // is added behind the 50 bytes.
    if (out.size() - lineStart < kLineLength) continue;
    const std::size_t space = out.rfind(' ');
    // rfind searches all of `out`, so a space before lineStart belongs to an earlier line. One
    // exactly at lineStart is not used either, as it would leave an empty line.
    if (space != std::string::npos && space > lineStart) {
      out[space] = '\n';
      lineStart = space + 1;
    } else {
      out += '\n';
      lineStart = out.size();
    }
    ++lines;
  }
  return out;
}

// The asset paths a level set names for the level at `index` (its buildings and floor
// layouts), or for every level when `index` is negative.
void CollectReferences(const nlohmann::json& set, int index, std::vector<std::string>& paths) {
  // Values that are not strings are passed over, so a half-edited set still yields the paths that
  // can be read.
  const auto add = [&paths](const nlohmann::json& value) {
    if (value.is_string()) paths.push_back(value.get<std::string>());
  };
  if (!set.is_object()) return;
  if (set.contains("building")) add(set["building"]);
  const auto levels = set.find("levels");
  if (levels == set.end() || !levels->is_array()) return;
  for (int i = 0; i < static_cast<int>(levels->size()); ++i) {
    // Index 2 takes only the third level, -1 takes them all. The set's own building is added in
    // both cases.
    if (index >= 0 && i != index) continue;
    const nlohmann::json& level = (*levels)[static_cast<std::size_t>(i)];
    if (!level.is_object()) continue;
    if (level.contains("building")) add(level["building"]);
    const auto obstacles = level.find("obstacles");
    if (obstacles == level.end() || !obstacles->is_array()) continue;
    for (const nlohmann::json& record : *obstacles)
      if (record.is_object() && record.contains("info")) add(record["info"]);
  }
}

}  // namespace

LevelWatcher::LevelWatcher(Engine::Scene& scene, Engine::Di::Container& container,
                           Engine::Assets::AssetDatabase& database)
    : _container(container), _database(database) {
  // Without a node named UI both pointers stay null, and Show then only stores the message.
  if (Engine::Node* ui = scene.Find("UI")) {
    _panel = &scene.CreateNode("WatchProblem", ui);
    auto& rect = _panel->AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = {0.0f, 100.0f};
    auto& background = _panel->AddComponent<Engine::Image>();
    background.color = {0.45f, 0.05f, 0.05f, 0.88f};
    background.raycastTarget = false;
    Engine::Node& label = scene.CreateNode("Text", _panel);
    auto& labelRect = label.AddComponent<Engine::RectTransform>();
    labelRect.Stretch();
    // Show adds the same 16 to the height of the text lines, so the two numbers must change
    // together.
    labelRect.sizeDelta = {-20.0f, -16.0f};
    _text = &label.AddComponent<Engine::Text>();
    _text->fontSize = kFontSize;
    _text->alignX = Engine::TextAlignX::Left;
    _text->alignY = Engine::TextAlignY::Top;
    _panel->SetActive(false);
  }
  // Takes the first hashes, so the files as they are at start-up do not count as an edit.
  Collect();
}

// Gives an empty string for an index out of range, an entry that is not a string or a list that
// throws while being read. Collect then keeps the paths it already has.
std::string LevelWatcher::SetPath(int setIndex) const {
  try {
    const nlohmann::json& list = _database.LoadJson(kLevelList);
    const nlohmann::json& sets = list.at("sets");
    if (setIndex >= 0 && setIndex < static_cast<int>(sets.size()) && sets[setIndex].is_string())
      return Engine::Assets::AssetDatabase::Normalize(sets[setIndex].get<std::string>());
  } catch (const std::exception&) {
  }
  return {};
}

// Hashes the contents rather than the file time, so saving a file unchanged triggers no reload.
std::uint64_t LevelWatcher::Stamp(const std::string& path) const {
  bool ok = false;
  const std::string bytes = ReadBytes(_database.FilePath(path), ok);
  if (!ok) return 0;
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash | 1;  // never 0, which stands for a file that cannot be read
}

void LevelWatcher::Collect() {
  // Hashed before the early returns below, so a list edit already dealt with is not seen again
  // when no set path is found.
  _list = {Engine::Assets::AssetDatabase::Normalize(kLevelList), Stamp(kLevelList)};
  const auto* levels = _container.TryResolve<Level::LevelsManager>();
  if (!levels) return;
  const std::string setPath = SetPath(levels->SetIndex());
  if (setPath.empty()) return;
  std::vector<std::string> paths{setPath};
  bool ok = false;
  const std::string bytes = ReadBytes(_database.FilePath(setPath), ok);
  // A file that cannot be opened arrives here as an empty string, which is discarded just like
  // broken JSON.
  const nlohmann::json set = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (set.is_discarded()) {
    // A set file that does not parse: keep watching what the level used before.
    for (const Watched& watched : _watched) paths.push_back(watched.path);
  } else {
    CollectReferences(set, levels->LevelIndex(), paths);
  }
  // Cleared only now, because the branch for a broken set still reads the old entries.
  _watched.clear();
  for (const std::string& path : paths) {
    const std::string key = Engine::Assets::AssetDatabase::Normalize(path);
    bool seen = false;
    // A layout used by three obstacles is named three times but watched once.
    for (const Watched& watched : _watched) seen |= watched.path == key;
    if (!seen) _watched.push_back({key, Stamp(key)});
  }
}

std::vector<std::string> LevelWatcher::WatchedPaths() const {
  std::vector<std::string> paths{_list.path};
  for (const Watched& watched : _watched) paths.push_back(watched.path);
  return paths;
}

// A deleted file counts as changed too, since its stamp drops to 0.
bool LevelWatcher::Changed() const {
  if (Stamp(_list.path) != _list.stamp) return true;
  for (const Watched& watched : _watched)
    if (Stamp(watched.path) != watched.stamp) return true;
  return false;
}

void LevelWatcher::Poll() {
  // With 15 frames per look, a game at 60 frames a second looks four times a second.
  if (++_frames >= kFramesPerLook) {
    _frames = 0;
    // The list goes first: ReloadList also rereads the sets it names and the watched files, so one
    // pass covers edits to both.
    if (Stamp(_list.path) != _list.stamp)
      ReloadList();
    else if (Changed())
      Reload();
  }
  // Runs every frame, not just on a look, so a waiting edit is applied on the first frame that
  // finds the menu on top.
  ApplyAtMenu();
}

void LevelWatcher::Reload() {
  auto* levels = _container.TryResolve<Level::LevelsManager>();
  if (!levels || _watched.empty()) return;
  const int setIndex = levels->SetIndex();
  const std::string setPath = _watched.front().path;
  // Everything the edited set names is read afresh (a layout it names may have been edited
  // while another level was open); the prefabs behind them stay.
  std::vector<std::string> stale{setPath};
  bool ok = false;
  // Parsed only to find the paths to forget. If that fails, the old watched paths are still
  // forgotten and the load below meets the broken file itself.
  const nlohmann::json raw =
      nlohmann::json::parse(ReadBytes(_database.FilePath(setPath), ok), nullptr, /*allow_exceptions=*/false);
  CollectReferences(raw, -1, stale);
  for (const Watched& watched : _watched) stale.push_back(watched.path);
  // Must come before the load, which would otherwise be free to return the cached copy.
  for (const std::string& path : stale) _database.Forget(path);
  try {
    std::shared_ptr<const Level::LevelsSet> set = _database.Load<Level::LevelsSet>(setPath);
    // The new set is tried in a copy of the settings. If the check throws, ReplaceSet is never
    // reached and the manager keeps its old set.
    Level::LevelsManager::Settings edited = levels->GetSettings();
    edited.sets[static_cast<std::size_t>(setIndex)] = set;
    Installers::SceneContext::CheckLevels(edited, _container.Resolve<Level::ObstaclesController::Settings>());
    levels->ReplaceSet(setIndex, std::move(set));
  } catch (const Engine::Assets::AssetError& error) {
    return Finish(error.what(), setPath);
  }
  Finish("", setPath);
}

void LevelWatcher::ReloadList() {
  auto* levels = _container.TryResolve<Level::LevelsManager>();
  if (!levels) return;
  // The list and every set it names are read afresh (a set may have been added, or edited
  // with it), and what the open level used.
  std::vector<std::string> stale{_list.path};
  bool ok = false;
  const nlohmann::json raw = nlohmann::json::parse(ReadBytes(_database.FilePath(_list.path), ok), nullptr,
                                                   /*allow_exceptions=*/false);
  if (raw.is_object() && raw.contains("sets") && raw["sets"].is_array())
    for (const nlohmann::json& set : raw["sets"])
      if (set.is_string()) stale.push_back(set.get<std::string>());
  for (const Watched& watched : _watched) stale.push_back(watched.path);
  for (const std::string& path : stale) _database.Forget(path);
  try {
    std::shared_ptr<const Level::LevelsManager::Settings> list =
        _database.Load<Level::LevelsManager::Settings>(_list.path);
    // Checked before ReplaceSettings, so a list that fails leaves the manager as it was.
    Installers::SceneContext::CheckLevels(*list, _container.Resolve<Level::ObstaclesController::Settings>());
    levels->ReplaceSettings(*list);
  } catch (const Engine::Assets::AssetError& error) {
    return Finish(error.what(), _list.path);
  }
  Finish("", _list.path);
}

// A failed edit leaves _pending alone, so an earlier good one still waits for the menu.
void LevelWatcher::Finish(const std::string& problem, const std::string& what) {
  if (problem.empty()) {
    _pending = true;
    Engine::Log::Info("reloaded " + Engine::Assets::AssetDatabase::FileName(what));
  } else {
    Engine::Log::Error("level not reloaded, the previous one stays in play: " + problem);
  }
  Show(problem);
  // Needed after a failure as well: with the broken file's hash stored, the next look does not try
  // the same bytes again, and the next save does.
  Collect();
}

void LevelWatcher::ApplyAtMenu() {
  if (!_pending) return;
  const Managers::GameStatesManager* manager = Managers::GameStatesManager::Instance();
  const States::AState* top = manager ? manager->TopState() : nullptr;
  if (!top || top->Name() != States::State::Menu) return;
  auto* loader = _container.TryResolve<Managers::LevelsLoader>();
  auto* environment = _container.TryResolve<Controllers::EnvironmentController>();
  // _pending is still set here, so the rebuild is tried again next frame.
  if (!loader || !environment) return;
  // The start-up path of a level: built, reset, and put back on the roof for the menu.
  loader->LoadLevel();
  environment->Reset();
  environment->MenuReset();
  _pending = false;
  // Several good edits made before the menu shows are applied together and count as one reload.
  ++_reloads;
}

void LevelWatcher::Show(const std::string& message) {
  _problem = message;
  if (!_panel || !_text) return;
  if (message.empty()) {
    _panel->SetActive(false);
    return;
  }
  int lines = 1;
  _text->SetText(Wrap(message + "\n(the level as it was stays in play)", lines));
  // Wrap has set `lines` by now. A message shorter than 50 bytes makes two lines with the note
  // below it, so the panel is 2 * 22 + 16 = 60 high.
  _panel->Get<Engine::RectTransform>()->sizeDelta = {0.0f, static_cast<float>(lines) * kLineHeight + 16.0f};
  _panel->SetActive(true);
}

}  // namespace App
