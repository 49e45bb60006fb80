#pragma once
// Renders a SynthPatch into an AudioClip, deterministically: the same patch (and seed) gives
// the same samples on every machine. Oscillators are band-limited where it is cheap
// (PolyBLEP square and saw); filters are a state-variable low-pass and a one-pole high-pass.
//
// Loops are seamless: sound that rings past the end of a looping clip (note tails, layers
// with their own duration) is wrapped onto its start, and layers that run the whole clip
// are crossfaded across the seam. A one-shot clip is long enough for its last tail.
// The result never clips: a peak above kMaxPeak is scaled down (or to `normalize` if set).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthPatch.h"

namespace Engine::Audio {

// When FromJson's clip gets its samples.
enum class SynthTiming {
  Now,         // before FromJson returns
  WhenNeeded,  // when first asked for, or on the audio worker (AudioClip::MakeInBackground)
};

class ClipSynthesizer {
 public:
  static constexpr float kMaxPeak = 0.98f;
  // Part of every cache key: raise it whenever a description would render differently.
  static constexpr int kVersion = 1;

  static AudioClip Render(const SynthPatch& patch, std::string name);
  // What Render puts in the clip: interleaved, `patch.stereo` ? 2 : 1 channels.
  static std::vector<float> RenderSamples(const SynthPatch& patch);
  // Interleaved samples Render makes of `patch`, without rendering.
  static std::size_t SampleCount(const SynthPatch& patch);
  // Parses (at once) and renders (at `timing`); throws AudioError naming `file` and the JSON
  // path. The clip is named after the file's stem unless `name` is given. Renders are
  // remembered for the process by description (the samples are shared, immutable), so a
  // scene loaded again — every test of an end-to-end suite — does not render its music again,
  // and across runs by the disk cache, if one is set.
  static AudioClip FromJson(const nlohmann::json& json, std::string_view file, std::string name = {},
                            SynthTiming timing = SynthTiming::Now);
  // Rendered clips are kept in `folder` between runs (ClipDiskCache); empty: not kept.
  // Applies to descriptions first seen after the call.
  static void SetDiskCache(const std::filesystem::path& folder);
  // Reads a description file (broken JSON and missing files are AudioErrors too).
  static AudioClip Load(const std::filesystem::path& path);

  static void ClearCache();
  static std::size_t CacheSize();

  // Level (0..1) of an envelope `t` seconds after its start, for a gate that closes at
  // `gate` seconds (when an ADSR's release begins; a flat envelope ends there).
  static float EnvelopeAt(const SynthEnvelope& envelope, float t, float gate);
  // How long it sounds: gate (+ release), or until an exponential decay is 60 dB down.
  static float EnvelopeLength(const SynthEnvelope& envelope, float gate);
};

}  // namespace Engine::Audio
