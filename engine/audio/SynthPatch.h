#pragma once
// The authored description of a synthesised clip (assets/audio/*.json), parsed and checked.
// Every unknown member is an error, so a typo in a sound never goes unnoticed.
//
//   { "duration": 0.4, "gain": 0.8, "seed": 7, "loop": false, "normalize": 0.9,
//     "layers": [ { "type": "tone", "wave": "sine", "frequency": 880, "endFrequency": 440,
//                   "sweep": "exponential", "vibrato": { "rate": 6, "depth": 0.3 },
//                   "lowPass": 3000, "gain": 0.5, "start": 0, "duration": 0.3,
//                   "envelope": { "type": "adsr", "attack": 0.01, "decay": 0.1,
//                                 "sustain": 0.6, "release": 0.1 } },
//                 { "type": "noise", "color": "pink", "lowPass": 1200, "lowPassEnd": 4000,
//                   "envelope": { "type": "exponential", "attack": 0.005, "decay": 0.08 } } ],
//     "tempo": 120,
//     "tracks": [ { "gain": 0.5, "legato": 0.9,
//                   "instrument": [ { "type": "tone", "wave": "triangle", "ratio": 1 } ],
//                   "notes": [ "C5:0.5", "E5:0.5", "G5+C6:1", "-:1",
//                              { "pitch": "A4", "beats": 2, "gain": 0.7 } ] } ] }
//
// Units: seconds, hertz, semitones (vibrato depth), beats per minute. A note's pitch is a
// name ("C4" = middle C, "F#5", "Bb3"), a MIDI number, a chord ("C4+E4+G4") or "-" for rest.
// Instrument layers play the note's frequency x `ratio` (an absolute `frequency` pins them,
// for drums). A clip with tracks lasts as long as its longest track unless `duration` says.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine::Audio {

enum class SynthWave { Sine, Square, Triangle, Saw };
enum class SynthNoise { White, Pink, Brown };

struct SynthEnvelope {
  enum class Kind { Flat, Adsr, Exponential };
  Kind kind = Kind::Flat;
  float attack = 0.0f;   // s
  float decay = 0.0f;    // s; for Exponential the time constant (amplitude 1/e after it)
  float sustain = 1.0f;  // 0..1, Adsr only
  float release = 0.0f;  // s, Adsr only: after the gate closes
};

struct SynthLayer {
  enum class Kind { Tone, Noise };
  Kind kind = Kind::Tone;
  SynthWave wave = SynthWave::Sine;
  SynthNoise noise = SynthNoise::White;
  float frequency = 0.0f;     // Hz; 0 in an instrument: the note's frequency x ratio
  float endFrequency = 0.0f;  // Hz; 0: no sweep
  float ratio = 1.0f;         // instruments: multiple of the note frequency
  float endRatio = 0.0f;      // instruments: sweep to note x endRatio; 0: none
  bool exponentialSweep = true;
  float vibratoRate = 0.0f;   // Hz
  float vibratoDepth = 0.0f;  // semitones, peak
  float lowPass = 0.0f;       // Hz; 0: off
  float lowPassEnd = 0.0f;    // Hz; sweeps the cutoff over the layer; 0: fixed
  float resonance = 0.707f;   // low-pass Q
  float highPass = 0.0f;      // Hz; 0: off
  float gain = 1.0f;
  float pan = 0.0f;        // -1 left .. 1 right (makes the clip stereo)
  float start = 0.0f;      // s, clip layers only
  float duration = -1.0f;  // s, clip layers only; < 0: to the end of the clip
  SynthEnvelope envelope;
};

struct SynthNote {
  std::vector<float> pitches;  // MIDI numbers (fractions allowed); empty: a rest
  float beats = 1.0f;
  float gain = 1.0f;
};

struct SynthTrack {
  std::vector<SynthLayer> instrument;
  std::vector<SynthNote> notes;
  float gain = 1.0f;
  float pan = 0.0f;
  float legato = 0.9f;  // share of a note's length before its release starts
  int transpose = 0;    // semitones
};

struct SynthPatch {
  int sampleRate = 44100;
  float duration = -1.0f;  // s; < 0: from the tracks
  float gain = 1.0f;
  float normalize = 0.0f;  // > 0: scale so the peak is exactly this
  std::uint64_t seed = 1;
  bool loop = false;
  bool stereo = false;      // forced on by any pan
  float crossfade = 0.03f;  // s, loop seam of layers that run the whole clip
  float tempo = 120.0f;     // beats per minute
  std::vector<SynthLayer> layers;
  std::vector<SynthTrack> tracks;

  // Throws AudioError naming `file` and the JSON path of the first problem.
  static SynthPatch FromJson(const nlohmann::json& json, std::string_view file);

  // Seconds of the whole clip (before any loop seam).
  float Length() const;
};

// MIDI number of a pitch name ("A4" = 69, "C4" = 60, "F#5", "Bb3", "C-1" = 0); false if the
// text is not one.
bool ParsePitchName(std::string_view text, float& midi);
float MidiToFrequency(float midi);

}  // namespace Engine::Audio
