/*
 * Keeps a tree of volume groups and turns their decibel levels into linear gains for the device.
 * Groups sit in a flat list and refer to parents and, from parameters, to groups by index; this
 * works because groups are only appended one by one. A volume change goes from SetFloat through
 * SetGroupVolumeDb to NotifyDevice, which makes the attached device recompute its voices' gains.
 * Loading parses the text, then checks and builds groups in file order before the parameters that
 * name them.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioError.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace Engine::Audio {

// Detaching here, while the groups still exist, lets the device read their names as it regroups
// its voices.
AudioMixer::~AudioMixer() {
  if (_device) _device->SetMixer(nullptr);
}

AudioMixer::AudioMixer(AudioMixer&& other) noexcept
    : _groups(std::move(other._groups)), _parameters(std::move(other._parameters)) {
  // A moved mixer is a new object to the device: the device keeps pointing at `other` no
  // longer, and this one starts detached.
  if (other._device) other._device->SetMixer(nullptr);
}

// The source loses its device, while the target keeps its own, which then gets the new levels.
AudioMixer& AudioMixer::operator=(AudioMixer&& other) noexcept {
  if (this == &other) return *this;
  if (other._device) other._device->SetMixer(nullptr);
  _groups = std::move(other._groups);
  _parameters = std::move(other._parameters);
  NotifyDevice();
  return *this;
}

// Every 20 dB is a factor of ten: 0 gives 1, -6 about 0.5 and 20 gives 10. The negated comparison
// is what catches NaN.
float AudioMixer::DecibelsToGain(float decibels) {
  if (!(decibels > kSilenceDb)) return 0.0f;  // NaN counts as silence too
  return std::pow(10.0f, decibels / 20.0f);
}

int AudioMixer::FindGroup(std::string_view name) const {
  if (name.empty()) return kNoGroup;
  for (std::size_t i = 0; i < _groups.size(); ++i)
    if (_groups[i].name == name) return int(i);
  return kNoGroup;
}

// The parent is looked up before the group is added, so its index is smaller than the new one;
// GroupGain depends on that. An unknown parent or a name already taken adds nothing and returns
// kNoGroup.
int AudioMixer::AddGroup(std::string name, std::string_view parent, float decibels) {
  int parentIndex = kNoGroup;
  if (!parent.empty()) {
    parentIndex = FindGroup(parent);
    if (parentIndex == kNoGroup) return kNoGroup;
  }
  if (FindGroup(name) != kNoGroup) return kNoGroup;
  _groups.push_back({std::move(name), parentIndex, decibels});
  NotifyDevice();
  return int(_groups.size() - 1);
}

bool AudioMixer::ExposeParameter(std::string name, std::string_view group) {
  const int index = FindGroup(group);
  if (index == kNoGroup || FindParameter(name)) return false;
  // Stores the index, not the name, so setting a parameter needs no group search.
  _parameters.push_back({std::move(name), index});
  return true;
}

// The pointer leads into `_parameters` and may dangle after another parameter is exposed.
const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
  for (const Parameter& p : _parameters)
    if (p.name == name) return &p;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) const {
  const Parameter* parameter = FindParameter(name);
  if (!parameter) return false;
  if (std::isnan(decibels)) {
    Log::Warning("AudioMixer: ignored NaN for parameter '" + std::string(name) + "'");
    return false;
  }
  SetGroupVolumeDb(parameter->group, decibels);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  const Parameter* parameter = FindParameter(name);
  if (!parameter) return false;
  // Reads the group's stored level, so after setting 50 this gives 20, the clamped value.
  decibels = _groups[parameter->group].decibels;
  return true;
}

void AudioMixer::SetGroupVolumeDb(int group, float decibels) const {
  if (group < 0 || group >= GroupCount() || std::isnan(decibels)) return;
  // Keeps the level within range: -100 becomes -80, which DecibelsToGain turns into exact silence.
  _groups[group].decibels = std::clamp(decibels, kSilenceDb, kMaxDb);
  NotifyDevice();
}

float AudioMixer::GroupGain(int group) const {
  float gain = 1.0f;
  // Parents come before children, so the walk always ends.
  for (int g = group; g >= 0 && g < GroupCount(); g = _groups[g].parent)
    gain *= DecibelsToGain(_groups[g].decibels);
  return gain;
}

void AudioMixer::NotifyDevice() const {
  if (_device) _device->ApplyMixer();
}

// --- loading ------------------------------------------------------------------------------

AudioMixer AudioMixer::FromJson(const nlohmann::json& json, std::string_view fileView) {
  const std::string file(fileView);
  // Always throws, so the code after each failed check can rely on the check having passed.
  auto fail = [&](const std::string& path, const std::string& message) -> void {
    throw AudioError(file, path, message);
  };
  // An absent optional key reads as an empty string, which for "parent" means a root group; a
  // value of another type fails even when optional.
  auto text = [&](const nlohmann::json& object, const char* key, const std::string& path,
                  bool required) -> std::string {
    const auto it = object.find(key);
    if (it == object.end()) {
      if (required) fail(path, std::string("missing \"") + key + "\" (expected a string)");
      return {};
    }
    if (!it->is_string()) fail(path + "/" + key, "expected a string");
    return it->get<std::string>();
  };

  // Typos in authored data must not pass silently.
  auto onlyKeys = [&](const nlohmann::json& object, const std::string& path,
                      std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) fail(path + "/" + key, "unknown member \"" + key + "\"");
    }
  };

  if (!json.is_object()) fail("", "expected an object with \"groups\"");
  onlyKeys(json, "", {"groups", "exposedParameters"});
  AudioMixer mixer;
  const auto groups = json.find("groups");
  if (groups == json.end()) fail("", "missing \"groups\" (expected an array)");
  if (!groups->is_array() || groups->empty()) fail("/groups", "expected a non-empty array of groups");
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const nlohmann::json& g = (*groups)[i];
    const std::string path = "/groups/" + std::to_string(i);
    if (!g.is_object()) fail(path, "expected an object");
    onlyKeys(g, path, {"name", "parent", "volume"});
    std::string name = text(g, "name", path, true);
    if (name.empty()) fail(path + "/name", "a group needs a name");
    // Checked here because AddGroup would refuse a duplicate without saying where it is; the
    // parent check below has the same reason.
    if (mixer.FindGroup(name) != kNoGroup) fail(path + "/name", "duplicate group '" + name + "'");
    const std::string parent = text(g, "parent", path, false);
    if (!parent.empty() && mixer.FindGroup(parent) == kNoGroup)
      fail(path + "/parent", "'" + parent + "' is not a group declared before this one");
    // Without a "volume" the group stays at 0 dB, a gain of 1.
    float decibels = 0.0f;
    if (const auto v = g.find("volume"); v != g.end()) {
      if (!JsonReader::ToFloat(*v, decibels)) fail(path + "/volume", "expected a number (decibels)");
    }
    mixer.AddGroup(std::move(name), parent, std::clamp(decibels, kSilenceDb, kMaxDb));
  }
  // Read after all groups, so a parameter may name any of them.
  if (const auto params = json.find("exposedParameters"); params != json.end()) {
    if (!params->is_array()) fail("/exposedParameters", "expected an array");
    for (std::size_t i = 0; i < params->size(); ++i) {
      const nlohmann::json& p = (*params)[i];
      const std::string path = "/exposedParameters/" + std::to_string(i);
      if (!p.is_object()) fail(path, "expected an object");
      onlyKeys(p, path, {"name", "group"});
      std::string name = text(p, "name", path, true);
      const std::string group = text(p, "group", path, true);
      if (mixer.FindGroup(group) == kNoGroup) fail(path + "/group", "unknown group '" + group + "'");
      if (mixer.FindParameter(name)) fail(path + "/name", "duplicate parameter '" + name + "'");
      mixer.ExposeParameter(std::move(name), group);
    }
  }
  return mixer;
}

AudioMixer AudioMixer::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioError(path, "", "cannot open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  JsonSyntaxError error;
  const std::optional<nlohmann::json> json = JsonReader::Parse(buffer.str(), error);
  // A syntax error is rethrown as AudioError, so callers handle unreadable, malformed and invalid
  // files alike.
  if (!json) throw AudioError(path, error.jsonPath, error.Describe());
  return FromJson(*json, path);
}

}  // namespace Engine::Audio
