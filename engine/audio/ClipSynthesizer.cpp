#include "engine/audio/ClipSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioError.h"
#include "engine/audio/ClipDiskCache.h"
#include "engine/audio/PendingSamples.h"
#include "engine/core/JsonReader.h"

namespace Engine::Audio {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kStartRamp = 0.001f;  // s: every voice fades in at least this fast (no clicks)
constexpr float kEndRamp = 0.003f;    // s: and out over this much before it is cut

// Scrambles a number so that neighbouring seeds, such as those of layers 1 and 2, start unrelated
// noise streams.
std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Small, fast and identical everywhere (no std:: distributions, whose output varies).
class NoiseSource {
 public:
  // The low bit is forced on because a xorshift state of zero would stay zero for good.
  explicit NoiseSource(std::uint64_t seed) : _state(SplitMix(seed) | 1) {}
  float White() {
    _state ^= _state >> 12;
    _state ^= _state << 25;
    _state ^= _state >> 27;
    const std::uint64_t bits = _state * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly: 0 gives -1, and the largest value, 16777215 / 8388608 -
    // 1, stays just below 1.
    return float(bits >> 40) / float(1 << 23) - 1.0f;  // [-1, 1)
  }
  // Paul Kellet's economy filter: -3 dB/octave within 0.5 dB over the audible range.
  float Pink() {
    const float w = White();
    _b0 = 0.99765f * _b0 + w * 0.0990460f;
    _b1 = 0.96300f * _b1 + w * 0.2965164f;
    _b2 = 0.57000f * _b2 + w * 1.0526913f;
    return (_b0 + _b1 + _b2 + w * 0.1848f) * 0.25f;
  }
  // Leaky integration: -6 dB/octave, rumble and wind.
  float Brown() {
    // The division is the leak that pulls the sum back to zero. With input held at 1 the level
    // settles at 1, since (1 + 0.02) / 1.02 = 1, so the output stays within 3.5 either way.
    _brown = (_brown + 0.02f * White()) / 1.02f;
    return _brown * 3.5f;
  }

 private:
  std::uint64_t _state;
  float _b0 = 0, _b1 = 0, _b2 = 0, _brown = 0;
};

// Topology-preserving state-variable low-pass: stable at any cutoff, even while it sweeps.
class LowPass {
 public:
  void Set(float cutoff, float q, float sampleRate) {
    // The tangent runs off to infinity at half the sample rate, so the cutoff is held below it: at
    // 48000 Hz it stops at 21600. Set leaves the filter's memory alone, which lets it be called in
    // the middle of a voice.
    const float g = std::tan(kPi * std::min(cutoff, 0.45f * sampleRate) / sampleRate);
    const float k = 1.0f / q;
    _a1 = 1.0f / (1.0f + g * (g + k));
    _a2 = g * _a1;
    _a3 = g * _a2;
  }
  float Process(float x) {
    const float v3 = x - _ic2;
    const float v1 = _a1 * _ic1 + _a2 * v3;
    const float v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2.0f * v1 - _ic1;
    _ic2 = 2.0f * v2 - _ic2;
    return v2;
  }

 private:
  float _a1 = 0, _a2 = 0, _a3 = 0, _ic1 = 0, _ic2 = 0;
};

// Correction that rounds off a waveform's jump where the phase wraps, to reduce aliasing. It acts
// only within one step (dt) either side of the wrap, going up to +1 just before and starting from
// -1 just after, and is zero elsewhere.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float Oscillate(SynthWave wave, float phase, float dt) {
  switch (wave) {
    case SynthWave::Sine:
      return std::sin(2.0f * kPi * phase);
    case SynthWave::Square: {
      float s = phase < 0.5f ? 1.0f : -1.0f;
      // A square also jumps at half phase. Shifting by 0.5 moves that edge onto the wrap, so the
      // same correction serves both, with the opposite sign for the falling one.
      float shifted = phase + 0.5f;
      if (shifted >= 1.0f) shifted -= 1.0f;
      return s + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
    }
    case SynthWave::Triangle: {
      // The quarter shift makes the triangle start at zero and rise like the sine: phase 0 gives 1
      // - 4 * 0.25 = 0, phase 0.25 gives 1. It has no jumps, so it needs no correction.
      float p = phase + 0.25f;
      if (p >= 1.0f) p -= 1.0f;
      return 1.0f - 4.0f * std::fabs(p - 0.5f);
    }
    case SynthWave::Saw:
      // At phase 0 the ramp is -1 and the correction -1, giving 0, the middle of the jump.
      return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
  }
  return 0.0f;
}

// One sounding of one layer: a clip layer, or an instrument layer playing one note.
struct Voice {
  const SynthLayer* layer;
  std::size_t firstFrame;
  std::size_t frames;
  float gate;       // s, envelope gate
  float frequency;  // Hz (tones)
  float endFrequency;
  float gain;
  float pan;
  std::uint64_t seed;
};

class Renderer {
 public:
  Renderer(const SynthPatch& patch) : _rate(float(patch.sampleRate)), _channels(patch.stereo ? 2 : 1) {}

  // Adds the voice into `out` (interleaved), growing it as needed.
  void Add(const Voice& v, std::vector<float>& out) const {
    const std::size_t end = v.firstFrame + v.frames;
    // New space is zeroed and existing samples are kept, so voices can be added in any order of
    // start time.
    if (out.size() < end * _channels) out.resize(end * _channels, 0.0f);
    const SynthLayer& l = *v.layer;
    float panGain[2] = {1.0f, 1.0f};
    if (_channels == 2) {
      // Panning only turns down the far side: 0.5 gives left 0.5 and right 1, and the centre keeps
      // both at full. Values outside -1..1 would flip a channel's sign.
      panGain[0] = v.pan <= 0.0f ? 1.0f : 1.0f - v.pan;
      panGain[1] = v.pan >= 0.0f ? 1.0f : 1.0f + v.pan;
    }
    NoiseSource noise(v.seed);
    LowPass lowPass;
    const bool filtering = l.lowPass > 0.0f;
    const bool sweepingFilter = filtering && l.lowPassEnd > 0.0f;
    if (filtering) lowPass.Set(l.lowPass, l.resonance, _rate);
    // Zero doubles as "no high-pass" in the loop below.
    const float hpCoefficient = l.highPass > 0.0f ? 1.0f / (1.0f + 2.0f * kPi * l.highPass / _rate) : 0.0f;
    float hpIn = 0.0f, hpOut = 0.0f;
    double phase = 0.0;
    // At least 1, so a voice of a single frame does not divide by zero.
    const float last = float(std::max<std::size_t>(v.frames, 2) - 1);
    // Ramps against clicks at both ends of the voice.
    const std::size_t startRamp = std::size_t(kStartRamp * _rate);
    // A voice shorter than the ramp fades over its whole length. At 48000 Hz the full ramp is 144
    // frames.
    const std::size_t endRamp = std::min(std::size_t(kEndRamp * _rate), v.frames);
    // An exponential decay is a constant factor a frame: no exp() in the loop.
    const bool exponential = l.envelope.kind == SynthEnvelope::Kind::Exponential;
    const std::size_t attackFrames = exponential ? std::size_t(l.envelope.attack * _rate) : 0;
    // Multiplied in once a frame, this brings the level down to 1/e, about 0.37, after each
    // `decay` seconds.
    const float decayFactor = exponential ? std::exp(-1.0f / (l.envelope.decay * _rate)) : 1.0f;
    float decayLevel = 1.0f;

    for (std::size_t i = 0; i < v.frames; ++i) {
      const float t = float(i) / _rate;
      const float u = float(i) / last;  // 0..1 across the voice
      float sample;
      if (l.kind == SynthLayer::Kind::Tone) {
        float f = v.frequency;
        // Without an end frequency the pitch holds still. Halfway from 200 to 800 Hz, an
        // exponential sweep is at 400 (equal musical steps in equal time) and a linear one at 500.
        if (v.endFrequency > 0.0f)
          f = l.exponentialSweep ? v.frequency * std::pow(v.endFrequency / v.frequency, u)
                                 : v.frequency + (v.endFrequency - v.frequency) * u;
        // Depth is in semitones: 1 swings the frequency by a factor of up to about 1.06 each way.
        if (l.vibratoDepth > 0.0f)
          f *= std::exp2(l.vibratoDepth / 12.0f * std::sin(2.0f * kPi * l.vibratoRate * t));
        // Capped at half the sample rate. This also keeps the phase from passing more than one
        // wrap a frame, so the single subtraction below is enough to hold it under 1.
        const float dt = std::min(f / _rate, 0.5f);
        sample = Oscillate(l.wave, float(phase), dt);
        // The phase is accumulated instead of computed from t, so a changing frequency bends the
        // wave without a jump.
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
      } else {
        switch (l.noise) {
          case SynthNoise::White:
            sample = noise.White();
            break;
          case SynthNoise::Pink:
            sample = noise.Pink();
            break;
          default:
            sample = noise.Brown();
            break;
        }
      }
      if (filtering) {
        // Coefficients every 32 frames are smooth enough for a sweep and cost far less.
        if (sweepingFilter && (i & 31) == 0)
          lowPass.Set(l.lowPass * std::pow(l.lowPassEnd / l.lowPass, u), l.resonance, _rate);
        sample = lowPass.Process(sample);
      }
      if (hpCoefficient > 0.0f) {
        // One-pole high-pass: only changes of the input get through, and a constant level dies
        // away.
        hpOut = hpCoefficient * (hpOut + sample - hpIn);
        hpIn = sample;
        sample = hpOut;
      }
      float level;
      // The exponential branches follow the same curve as EnvelopeAt. An attack of zero gives no
      // attack frames, so the division by it is never reached.
      if (!exponential) {
        level = ClipSynthesizer::EnvelopeAt(l.envelope, t, v.gate);
      } else if (i < attackFrames) {
        level = t / l.envelope.attack;
      } else {
        level = decayLevel;
        decayLevel *= decayFactor;
      }
      // The +1 on both sides keeps the first frame above silence and leads evenly to full level:
      // with 48 ramp frames the factors run from 1/49 to 48/49. The end ramp mirrors this, and in
      // a very short voice both apply.
      if (i < startRamp) level *= float(i + 1) / float(startRamp + 1);
      if (i + endRamp >= v.frames) level *= float(v.frames - i) / float(endRamp + 1);
      const float s = sample * level * v.gain;
      float* frame = &out[(v.firstFrame + i) * _channels];
      for (int c = 0; c < _channels; ++c) frame[c] += s * panGain[c];
    }
  }

  int Channels() const { return _channels; }
  // Rounds to the nearest frame. Negative seconds would wrap to a huge count.
  std::size_t Frames(float seconds) const { return std::size_t(std::lround(double(seconds) * _rate)); }

 private:
  float _rate;
  int _channels;
};

}  // namespace

float ClipSynthesizer::EnvelopeAt(const SynthEnvelope& e, float t, float gate) {
  if (t < 0.0f) return 0.0f;
  // The level while the gate is open. The order of the tests also keeps a zero attack or decay
  // from being divided by.
  auto held = [&](float at) {
    if (at < e.attack) return at / e.attack;
    if (at < e.attack + e.decay) return 1.0f - (1.0f - e.sustain) * (at - e.attack) / e.decay;
    return e.sustain;
  };
  switch (e.kind) {
    case SynthEnvelope::Kind::Flat:
      return t < gate ? 1.0f : 0.0f;
    case SynthEnvelope::Kind::Adsr:
      if (t < gate) return held(t);
      if (e.release <= 0.0f) return 0.0f;
      // Release falls from whatever level the gate closed at, not from sustain. With attack 0.1,
      // gate 0.05 and release 0.2, it starts at 0.5 and is at 0.25 when t is 0.15.
      return held(gate) * std::max(0.0f, 1.0f - (t - gate) / e.release);
    case SynthEnvelope::Kind::Exponential:
      if (t < e.attack) return t / e.attack;
      return std::exp(-(t - e.attack) / e.decay);
  }
  return 0.0f;
}

float ClipSynthesizer::EnvelopeLength(const SynthEnvelope& e, float gate) {
  switch (e.kind) {
    case SynthEnvelope::Kind::Flat:
      return gate;
    case SynthEnvelope::Kind::Adsr:
      return gate + e.release;
    case SynthEnvelope::Kind::Exponential:
      // The time to fall to a thousandth (-60 dB), whatever the gate: a decay of 0.2 s rings for
      // about 1.38 s after the attack.
      return e.attack + e.decay * 6.9078f;  // ln(1000)
  }
  return gate;
}

namespace {

// The frames of a patch's clip before any loop wrapping: its length, and for loops the seam.
struct Frames {
  std::size_t clip;
  std::size_t seam;
};

Frames FramesOf(const SynthPatch& patch, const Renderer& renderer) {
  // Never zero, since later code takes frames - 1 and a remainder by the clip's size.
  const std::size_t clip = std::max<std::size_t>(renderer.Frames(patch.Length()), 1);
  // Half the clip is the longest seam: a one-second loop at 48000 Hz asking for a 0.8 s crossfade
  // gets 24000 frames.
  return {clip, patch.loop ? std::min(renderer.Frames(patch.crossfade), clip / 2) : std::size_t(0)};
}

// Every sounding of the patch, in rendering order: visit(voice, intoSeam). Render adds
// them up; SampleCount only needs where they end.
template <typename Visit>
void ForEachVoice(const SynthPatch& patch, const Renderer& renderer, Visit&& visit) {
  const float length = patch.Length();
  const auto [frames, seamFrames] = FramesOf(patch, renderer);
  for (std::size_t i = 0; i < patch.layers.size(); ++i) {
    const SynthLayer& l = patch.layers[i];
    const std::size_t first = std::min(renderer.Frames(l.start), frames - 1);
    // A negative duration means "to the end of the clip". In a loop such a layer is rendered past
    // the end by the seam's length, to give RenderSamples something to blend.
    const bool wholeLoop = patch.loop && l.duration < 0.0f;
    const float seconds = l.duration >= 0.0f ? l.duration : std::max(length - l.start, 0.0f);
    Voice v{&l,     first,       renderer.Frames(seconds) + (wholeLoop ? seamFrames : 0),
            0.0f,   l.frequency, l.endFrequency,
            l.gain, l.pan,       SplitMix(patch.seed ^ (i + 1))};
    // A flat or held envelope keeps its gate open for the whole layer; ADSR releases at its end.
    v.gate = l.envelope.kind == SynthEnvelope::Kind::Adsr ? std::max(seconds - l.envelope.release, 0.0f)
                                                          : float(v.frames) / float(patch.sampleRate);
    if (v.frames == 0) continue;
    visit(v, wholeLoop);
  }

  const float secondsPerBeat = 60.0f / patch.tempo;
  for (std::size_t ti = 0; ti < patch.tracks.size(); ++ti) {
    const SynthTrack& track = patch.tracks[ti];
    // Each track counts from beat 0, so tracks sound side by side while the notes within one
    // follow each other.
    float beat = 0.0f;
    for (std::size_t ni = 0; ni < track.notes.size(); ++ni) {
      const SynthNote& note = track.notes[ni];
      const float start = beat * secondsPerBeat;
      // Advanced even when the note has no pitches, which makes such a note a rest.
      beat += note.beats;
      // Legato changes how long a note is held, not when the next begins: one beat at tempo 120
      // with legato 0.9 is held for 0.45 s, and the next note still starts at 0.5 s.
      const float gate = note.beats * secondsPerBeat * track.legato;
      for (std::size_t pi = 0; pi < note.pitches.size(); ++pi) {
        const float base = MidiToFrequency(note.pitches[pi] + float(track.transpose));
        for (std::size_t li = 0; li < track.instrument.size(); ++li) {
          const SynthLayer& l = track.instrument[li];
          // A layer with its own frequency ignores the note's pitch; otherwise it sounds at the
          // pitch times its ratio. The seed is built from the voice's position in the patch, so
          // repeated notes get different noise but every render of the patch comes out the same.
          Voice v{&l,
                  renderer.Frames(start),
                  renderer.Frames(ClipSynthesizer::EnvelopeLength(l.envelope, gate)),
                  gate,
                  l.frequency > 0.0f ? l.frequency : base * l.ratio,
                  l.endFrequency > 0.0f ? l.endFrequency : (l.endRatio > 0.0f ? base * l.endRatio : 0.0f),
                  l.gain * note.gain * track.gain,
                  std::clamp(l.pan + track.pan, -1.0f, 1.0f),
                  SplitMix(patch.seed ^ SplitMix((ti + 1) * 1000003 + ni * 131 + pi * 17 + li))};
          if (v.frames > 0) visit(v, false);
        }
      }
    }
  }
}

}  // namespace

std::size_t ClipSynthesizer::SampleCount(const SynthPatch& patch) {
  const Renderer renderer(patch);
  const Frames frames = FramesOf(patch, renderer);
  // Tails in a loop are folded back into the clip, so they never lengthen it.
  if (patch.loop) return frames.clip * renderer.Channels();
  // A one-shot runs until its last tail ends.
  std::size_t end = frames.clip;
  ForEachVoice(patch, renderer, [&](const Voice& v, bool) { end = std::max(end, v.firstFrame + v.frames); });
  return end * renderer.Channels();
}

AudioClip ClipSynthesizer::Render(const SynthPatch& patch, std::string name) {
  AudioClip clip(std::move(name), patch.sampleRate, patch.stereo ? 2 : 1, RenderSamples(patch));
  clip.SetLoopHint(patch.loop);
  return clip;
}

std::vector<float> ClipSynthesizer::RenderSamples(const SynthPatch& patch) {
  const Renderer renderer(patch);
  const int channels = renderer.Channels();
  const auto [frames, seamFrames] = FramesOf(patch, renderer);

  std::vector<float> main(frames * channels, 0.0f);  // grows with tails past the end
  std::vector<float> seam;                           // loop layers that run the whole clip
  ForEachVoice(patch, renderer,
               [&](const Voice& v, bool intoSeam) { renderer.Add(v, intoSeam ? seam : main); });

  std::vector<float> out = std::move(main);
  if (patch.loop) {
    // Everything past the end rings on at the start of the next pass (in place: a tail
    // sample is only ever read, never written).
    for (std::size_t s = frames * channels; s < out.size(); ++s) out[s % (frames * channels)] += out[s];
    out.resize(frames * channels);
    if (!seam.empty()) {
      seam.resize((frames + seamFrames) * channels, 0.0f);
      for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          float s = seam[f * channels + c];
          if (f < seamFrames) {
            const float in = float(f) / float(seamFrames);
            s = s * in + seam[(frames + f) * channels + c] * (1.0f - in);
          }
          out[f * channels + c] += s;
        }
      }
    }
  }

  float peak = 0.0f;
  for (float& s : out) {
    s *= patch.gain;
    peak = std::max(peak, std::fabs(s));
  }
  const float target = patch.normalize > 0.0f ? patch.normalize : std::min(peak, kMaxPeak);
  if (peak > 0.0f && target != peak) {
    const float scale = target / peak;
    for (float& s : out) s *= scale;
  }

  return out;
}

namespace {

// What is needed to build a clip on a cache hit. Clips of the same description share one
// PendingSamples, so the sound is held in memory once.
struct CachedRender {
  int sampleRate;
  int channels;
  bool loop;
  std::shared_ptr<PendingSamples> samples;
};

// Bounded so a process that synthesises endless distinct descriptions does not grow forever.
constexpr std::size_t kMaxCachedRenders = 64;

// The mutex guards both the entries and the disk pointer.
struct RenderCache {
  std::mutex mutex;
  std::unordered_map<std::string, CachedRender> entries;
  std::shared_ptr<const ClipDiskCache> disk;
};

RenderCache& Cache() {
  static RenderCache cache;
  return cache;
}

// The maker of a patch's samples: from the disk cache if it has them, else rendered (and
// then stored there). Holds its own copy of everything, as it may run on the worker.
PendingSamples::Maker MakerFor(SynthPatch patch, std::string key, std::shared_ptr<const ClipDiskCache> disk,
                               std::size_t sampleCount) {
  return [patch = std::move(patch), key = std::move(key), disk = std::move(disk), sampleCount] {
    const int channels = patch.stereo ? 2 : 1;
    if (disk)
      if (auto stored = disk->Read(key, patch.sampleRate, channels, sampleCount)) return std::move(*stored);
    // The float render is scratch: only its 16-bit form outlives this call.
    std::vector<std::int16_t> samples = AudioClip::ToPcm16(ClipSynthesizer::RenderSamples(patch));
    if (disk) disk->Write(key, patch.sampleRate, channels, samples);
    return samples;
  };
}

}  // namespace

AudioClip ClipSynthesizer::FromJson(const nlohmann::json& json, std::string_view file, std::string name,
                                    SynthTiming timing) {
  if (name.empty()) name = std::filesystem::path(file).stem().string();
  // Checked every time, so a bad description is reported for every file that has it.
  SynthPatch patch = SynthPatch::FromJson(json, file);
  // The synthesiser's version is part of the key: a change to how sounds are made must not
  // bring back what an older one made.
  std::string key = "v" + std::to_string(kVersion) + ":" + json.dump();
  RenderCache& cache = Cache();
  CachedRender entry;
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) {
      entry = it->second;
    } else {
      const std::size_t count = SampleCount(patch);
      entry = CachedRender{
          patch.sampleRate, patch.stereo ? 2 : 1, patch.loop,
          std::make_shared<PendingSamples>(count, MakerFor(std::move(patch), key, cache.disk, count))};
      if (cache.entries.size() >= kMaxCachedRenders) cache.entries.clear();
      cache.entries.emplace(std::move(key), entry);
    }
  }
  if (timing == SynthTiming::Now) entry.samples->Get();
  AudioClip clip(std::move(name), entry.sampleRate, entry.channels, entry.samples);
  clip.SetLoopHint(entry.loop);
  return clip;
}

// An empty path turns the disk cache off. Entries already in memory keep the disk cache they were
// created with; only later ones use the new folder.
void ClipSynthesizer::SetDiskCache(const std::filesystem::path& folder) {
  std::lock_guard lock(Cache().mutex);
  Cache().disk = folder.empty() ? nullptr : std::make_shared<const ClipDiskCache>(folder);
}

// Forgets the in-memory entries only: files on disk stay, and so do the samples of existing clips.
void ClipSynthesizer::ClearCache() {
  std::lock_guard lock(Cache().mutex);
  Cache().entries.clear();
}

std::size_t ClipSynthesizer::CacheSize() {
  std::lock_guard lock(Cache().mutex);
  return Cache().entries.size();
}

// Throws AudioError if the file cannot be opened or is not valid JSON. The clip is named after the
// file, without its extension.
AudioClip ClipSynthesizer::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioError(path.string(), "", "cannot open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  JsonSyntaxError error;
  const std::optional<nlohmann::json> json = JsonReader::Parse(buffer.str(), error);
  if (!json) throw AudioError(path.string(), error.jsonPath, error.Describe());
  return FromJson(*json, path.string());
}

}  // namespace Engine::Audio
