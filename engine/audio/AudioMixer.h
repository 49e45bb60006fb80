#pragma once
// The mixer asset: a tree of groups, each with a volume in decibels, and named exposed
// parameters that set a group's volume ("SoundVolume" -> Sound, "MusicVolume" -> Music).
// A group's linear gain is 10^(dB/20) times its parent's; kSilenceDb or lower is exact
// silence. Changing a volume reaches sounds already playing on the attached device at once.
//
// The volumes are the live state of a shared asset: everyone holding the mixer (usually as
// std::shared_ptr<const AudioMixer> from the asset database) sees and sets the same values,
// so the setters work through const references. The tree itself never changes after load.
//
// Authored JSON:
//   { "groups": [ { "name": "Master" },
//                 { "name": "Sound", "parent": "Master" },
//                 { "name": "Music", "parent": "Master", "volume": -3 } ],
//     "exposedParameters": [ { "name": "SoundVolume", "group": "Sound" },
//                            { "name": "MusicVolume", "group": "Music" } ] }
// A parent is declared before its children (so there are no cycles).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine::Audio {

class AudioDevice;

class AudioMixer {
 public:
  static constexpr float kSilenceDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  static constexpr int kNoGroup = -1;

  AudioMixer() = default;
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Throws AudioError naming `file` and the JSON path of the problem.
  static AudioMixer FromJson(const nlohmann::json& json, std::string_view file);
  static AudioMixer Load(const std::string& path);
  AudioMixer(AudioMixer&& other) noexcept;
  AudioMixer& operator=(AudioMixer&& other) noexcept;

  // Builders for code-made mixers (tests). A parent must already exist; returns the index.
  int AddGroup(std::string name, std::string_view parent = {}, float decibels = 0.0f);
  bool ExposeParameter(std::string name, std::string_view group);

  // Exposed parameters, in decibels. SetFloat clamps to [kSilenceDb, kMaxDb]; false for an
  // unknown name (or a NaN value, which is ignored).
  bool SetFloat(std::string_view name, float decibels) const;
  bool GetFloat(std::string_view name, float& decibels) const;

  int GroupCount() const { return int(_groups.size()); }
  // kNoGroup when absent.
  int FindGroup(std::string_view name) const;
  const std::string& GroupName(int group) const { return _groups[group].name; }
  int GroupParent(int group) const { return _groups[group].parent; }
  float GroupVolumeDb(int group) const { return _groups[group].decibels; }
  void SetGroupVolumeDb(int group, float decibels) const;
  // Linear gain including every ancestor's; 1 for kNoGroup or an index out of range.
  float GroupGain(int group) const;
  float GroupGain(std::string_view name) const { return GroupGain(FindGroup(name)); }

  // Linear amplitude of a level in dB: 0 at kSilenceDb or below.
  static float DecibelsToGain(float decibels);

 private:
  friend class AudioDevice;
  struct Group {
    std::string name;
    int parent = kNoGroup;
    mutable float decibels = 0.0f;  // live state, see the top of this file
  };
  struct Parameter {
    std::string name;
    int group = kNoGroup;
  };
  const Parameter* FindParameter(std::string_view name) const;
  void NotifyDevice() const;

  std::vector<Group> _groups;
  std::vector<Parameter> _parameters;
  mutable AudioDevice* _device = nullptr;  // the device that plays through this mixer, if any
};

}  // namespace Engine::Audio
