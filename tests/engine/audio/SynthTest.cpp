/*
 * Checks JSON sound descriptions from parsing to finished samples by measuring the result: peaks,
 * RMS, zero crossings and lengths, rather than stored recordings. Most tests build a clip through
 * one helper that calls FromJson, which answers repeated descriptions from a process-wide cache;
 * tests about rendering or about that cache go around it or clear it first. Pitch names and
 * envelope shapes are also checked directly as plain functions. The last tests load files from
 * disk and check that a bad description raises an AudioError carrying the file and the JSON path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioError.h"
#include "engine/audio/ClipSynthesizer.h"

using namespace Engine::Audio;

namespace {

// The path is never opened. It supplies the clip's name, "test", and the file that an AudioError
// reports.
AudioClip Synth(const char* json) {
  return ClipSynthesizer::FromJson(nlohmann::json::parse(json), "audio/test.json");
}

// Covers all channels together and gives 0 for an empty clip.
float Peak(const AudioClip& clip) {
  float peak = 0.0f;
  for (float s : clip.FloatSamples()) peak = std::max(peak, std::fabs(s));
  return peak;
}

// The squares are summed in double, because a float sum over many thousands of samples would lose
// the small terms. Both channels count towards the mean, and an empty clip gives 0 instead of
// dividing by zero.
float Rms(const AudioClip& clip) {
  double sum = 0.0;
  for (float s : clip.FloatSamples()) sum += double(s) * s;
  return clip.Samples().empty() ? 0.0f : float(std::sqrt(sum / double(clip.Samples().size())));
}

// Upward zero crossings of channel 0 between two times.
int Crossings(const AudioClip& clip, float from, float to) {
  const auto& s = clip.Samples();
  const int ch = clip.Channels();
  int count = 0;
  // Starting one frame late keeps f - 1 inside the range. A wave that begins at zero and rises has
  // no negative sample before it, so that first rise is not counted and callers allow for being
  // one or so short.
  for (std::size_t f = std::size_t(from * clip.SampleRate()) + 1;
       f < std::size_t(to * clip.SampleRate()) && f < clip.FrameCount(); ++f)
    if (s[(f - 1) * ch] < 0.0f && s[f * ch] >= 0.0f) ++count;
  return count;
}

}  // namespace

TEST(ClipSynthesizerTest, LayeredSoundHasItsDurationAndAFrequencyYouCanCount) {
  const AudioClip clip = Synth(R"({ "sampleRate": 48000, "duration": 0.5,
      "layers": [ { "type": "tone", "wave": "sine", "frequency": 440 } ] })");
  EXPECT_EQ(clip.SampleRate(), 48000);
  EXPECT_EQ(clip.Channels(), 1);
  // 0.5 s at 48000 Hz is 24000 frames, and 440 Hz over that time gives 220 rises.
  EXPECT_EQ(clip.FrameCount(), 24000u);
  EXPECT_EQ(clip.Name(), "test");
  EXPECT_NEAR(Crossings(clip, 0.0f, 0.5f), 220, 1);
  // A flat sine: RMS is peak / sqrt(2).
  EXPECT_NEAR(Rms(clip), Peak(clip) / std::sqrt(2.0f), 0.01f);
}

TEST(ClipSynthesizerTest, SweepsAndNotesLandOnTheirPitches) {
  // The pitch is 200 + 600t, so the cycles between two times are its integral, 200t + 300t². From
  // 0 to 0.1 s that is 20 + 3 = 23, and from 0.9 to 1 s it is 20 + 300 x 0.19 = 77. An exponential
  // sweep would give other counts.
  const AudioClip sweep = Synth(R"({ "duration": 1.0,
      "layers": [ { "type": "tone", "wave": "sine", "frequency": 200, "endFrequency": 800, "sweep": "linear" } ] })");
  // Linear 200 -> 800 Hz: near the start about 200 Hz, near the end about 800 Hz.
  EXPECT_NEAR(Crossings(sweep, 0.0f, 0.1f), 23, 2);
  EXPECT_NEAR(Crossings(sweep, 0.9f, 1.0f), 77, 2);

  // A4 for one beat at 60 bpm, then A5 for one beat; each note is cut at legato 1.
  const AudioClip notes = Synth(R"({ "tempo": 60,
      "tracks": [ { "legato": 1.0, "instrument": [ { "type": "tone", "wave": "sine" } ],
                    "notes": [ "A4:1", { "pitch": 81, "beats": 1 } ] } ] })");
  // At 60 bpm a beat lasts one second, so two one-beat notes make 2 s. Pitch 81 is twelve
  // semitones above A4 (69), which doubles 440 Hz to 880 Hz. The second note is given as an object
  // to cover that form beside the text one.
  EXPECT_NEAR(notes.Length(), 2.0f, 1e-3f);
  EXPECT_NEAR(Crossings(notes, 0.0f, 1.0f), 440, 2);
  EXPECT_NEAR(Crossings(notes, 1.0f, 2.0f), 880, 2);
}

TEST(ClipSynthesizerTest, PitchNames) {
  struct Case {
    const char* text;
    float midi;
  };
  // The octave number belongs to the letter, before accidentals: Cb4 is C4 (60) less one, 59, the
  // same as B3. E##2 is 40 + 2 = 42. C-1 and g9 are the two ends of the range, 0 and 127, and g9
  // also shows that case does not matter.
  const Case good[] = {{"A4", 69},  {"C4", 60}, {"C#4", 61}, {"Db4", 61}, {"B3", 59},
                       {"Cb4", 59}, {"C-1", 0}, {"g9", 127}, {"E##2", 42}};
  for (const Case& c : good) {
    // Starts at a value no good case expects, so a parse that returns true without setting the
    // result is noticed.
    float midi = -1.0f;
    EXPECT_TRUE(ParsePitchName(c.text, midi)) << c.text;
    EXPECT_EQ(midi, c.midi) << c.text;
  }
  // The octave is required ("C#", "C-") and nothing may follow it ("C4x"). "Cb-1" is well formed
  // but comes to -1, below the lowest pitch.
  for (const char* bad : {"", "A", "H4", "C#", "4", "C4x", "C-", "Cb-1"}) {
    float midi = 0.0f;
    EXPECT_FALSE(ParsePitchName(bad, midi)) << bad;
  }
  // Each semitone is a factor of 2^(1/12) from A4, so 60 gives 440 x 2^(-9/12) = 261.6256 Hz.
  EXPECT_NEAR(MidiToFrequency(69.0f), 440.0f, 1e-3f);
  EXPECT_NEAR(MidiToFrequency(60.0f), 261.6256f, 1e-3f);
}

TEST(ClipSynthesizerTest, EnvelopeShapes) {
  SynthEnvelope adsr;
  adsr.kind = SynthEnvelope::Kind::Adsr;
  adsr.attack = 0.1f;
  adsr.decay = 0.2f;
  adsr.sustain = 0.5f;
  adsr.release = 0.4f;
  // Times count from the note's start. At 0.2 s the decay is halfway from 1 to 0.5, giving 0.75.
  // At 1.2 s the release, begun at 1 s from 0.5, is half done, giving 0.25. Times before the start
  // and after the release give 0.
  struct Case {
    float t;
    float level;
  };
  // Gate closes at 1 s.
  const Case adsrCases[] = {{0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.2f, 0.75f}, {0.3f, 0.5f},
                            {0.9f, 0.5f}, {1.2f, 0.25f}, {1.4f, 0.0f}, {2.0f, 0.0f},  {-1.0f, 0.0f}};
  for (const Case& c : adsrCases)
    EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(adsr, c.t, 1.0f), c.level, 1e-5f) << c.t;
  // The gate time plus the whole release: 1 + 0.4.
  EXPECT_FLOAT_EQ(ClipSynthesizer::EnvelopeLength(adsr, 1.0f), 1.4f);
  // A gate that closes during the attack releases from where the attack got to.
  EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(adsr, 0.25f, 0.05f), 0.5f * (1.0f - 0.2f / 0.4f), 1e-5f);

  SynthEnvelope exponential;
  exponential.kind = SynthEnvelope::Kind::Exponential;
  exponential.attack = 0.01f;
  exponential.decay = 0.1f;
  // The gate is passed as 0 and the level still rises and falls in full, so this kind does not
  // depend on when the gate closes. After the attack the level is exp(-(t - attack) / decay): at
  // 0.11 s one decay time has passed, which leaves 1/e.
  EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(exponential, 0.005f, 0.0f), 0.5f, 1e-5f);
  EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(exponential, 0.01f, 0.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(exponential, 0.11f, 0.0f), std::exp(-1.0f), 1e-5f);
  // The sound counts as over at a thousandth of full level, which takes ln(1000), about 6.9, decay
  // times: 0.01 + 0.69 = 0.70 s here.
  const float end = ClipSynthesizer::EnvelopeLength(exponential, 0.0f);
  EXPECT_NEAR(ClipSynthesizer::EnvelopeAt(exponential, end, 0.0f), 0.001f, 1e-5f);  // -60 dB

  // A default envelope is full while the gate is open and 0 from the instant it closes, so the end
  // time itself is already silent.
  const SynthEnvelope flat;
  EXPECT_EQ(ClipSynthesizer::EnvelopeAt(flat, 0.5f, 1.0f), 1.0f);
  EXPECT_EQ(ClipSynthesizer::EnvelopeAt(flat, 1.0f, 1.0f), 0.0f);
}

TEST(ClipSynthesizerTest, RenderedEnvelopeFollowsTheAuthoredShape) {
  // Attack 0.1 s to full, hold, release over the last 0.2 s of the 0.5 s layer.
  const AudioClip clip = Synth(R"({ "duration": 0.5, "layers": [ { "type": "tone", "wave": "square",
      "frequency": 1000, "envelope": { "type": "adsr", "attack": 0.1, "sustain": 1, "release": 0.2 } } ] })");
  // A 1000 Hz square swings to full level each millisecond, so the peak of a window a few
  // milliseconds long reads the envelope there. Frame numbers serve directly as sample indices
  // only because this clip is mono.
  auto windowPeak = [&](float from, float to) {
    float peak = 0.0f;
    for (std::size_t f = std::size_t(from * clip.SampleRate()); f < std::size_t(to * clip.SampleRate()); ++f)
      peak = std::max(peak, std::fabs(clip.SampleAt(f)));
    return peak;
  };
  // Taken between the end of the attack at 0.1 s and the start of the release at 0.3 s. Dividing
  // by it removes whatever overall level the renderer chose.
  const float full = windowPeak(0.15f, 0.25f);
  EXPECT_GT(full, 0.5f);
  // The attack reaches half at 0.05 s, the end of this window. The release reaches half at 0.4 s,
  // and its window opens at 0.395 s where the level is 0.105 / 0.2 = 0.525, within the tolerance.
  EXPECT_NEAR(windowPeak(0.045f, 0.05f) / full, 0.5f, 0.05f);
  EXPECT_NEAR(windowPeak(0.395f, 0.4f) / full, 0.5f, 0.05f);
  EXPECT_LT(std::fabs(clip.FloatSamples().back()), 0.01f);
}

TEST(ClipSynthesizerTest, SameDescriptionSameSamplesAndTheSeedMatters) {
  // This is a printf format whose one %d takes the seed, so any other percent sign added to the
  // JSON would have to be doubled.
  const char* noise = R"({ "duration": 0.2, "seed": %d,
      "layers": [ { "type": "noise", "color": "pink", "lowPass": 2000, "lowPassEnd": 400 } ] })";
  char a[512], b[512];
  std::snprintf(a, sizeof a, noise, 7);
  std::snprintf(b, sizeof b, noise, 8);
  // Rendered twice for real (FromJson would answer the second time from its cache).
  auto render = [](const char* json) {
    return ClipSynthesizer::Render(SynthPatch::FromJson(nlohmann::json::parse(json), "audio/test.json"), "n");
  };
  const AudioClip first = render(a);
  EXPECT_EQ(first.Samples(), render(a).Samples());
  EXPECT_NE(first.Samples(), render(b).Samples());
  // Shows that the clips compared above hold real sound, not near silence.
  EXPECT_GT(Rms(first), 0.01f);
}

TEST(ClipSynthesizerTest, RepeatedLoadsShareOneRender) {
  // The cache is shared by the whole process, and clips loaded by earlier tests would upset the
  // exact sizes expected below.
  ClipSynthesizer::ClearCache();
  const char* json = R"({ "duration": 0.05, "layers": [ { "type": "tone", "frequency": 300 } ] })";
  const AudioClip a = ClipSynthesizer::FromJson(nlohmann::json::parse(json), "audio/a.json");
  const AudioClip b = ClipSynthesizer::FromJson(nlohmann::json::parse(json), "audio/b.json");
  // The description decides what is shared, not the path: both clips use one set of samples yet
  // keep separate names and ids. A change from 300 to 301 Hz is enough for a second entry.
  EXPECT_EQ(a.SharedSamples(), b.SharedSamples());
  EXPECT_EQ(b.Name(), "b");  // the same sound under each file's own name
  EXPECT_NE(a.Id(), b.Id());
  EXPECT_EQ(ClipSynthesizer::CacheSize(), 1u);
  const AudioClip c = ClipSynthesizer::FromJson(
      nlohmann::json::parse(R"({ "duration": 0.05, "layers": [ { "type": "tone", "frequency": 301 } ] })"),
      "audio/c.json");
  EXPECT_NE(c.SharedSamples(), a.SharedSamples());
  EXPECT_EQ(ClipSynthesizer::CacheSize(), 2u);
}

TEST(ClipSynthesizerTest, LoudSoundsAreScaledDownNeverClippedAndNormalizeHitsItsPeak) {
  const AudioClip loud = Synth(R"({ "duration": 0.1, "gain": 4,
      "layers": [ { "type": "tone", "wave": "square", "frequency": 300 },
                  { "type": "tone", "wave": "saw", "frequency": 450 } ] })");
  // Two full waves at gain 4 would go far beyond full scale. The tolerance of 1e-4 leaves room for
  // rounding to 16 bits, where one step is about 3e-5.
  EXPECT_NEAR(Peak(loud), ClipSynthesizer::kMaxPeak, 1e-4f);
  const AudioClip normalized = Synth(R"({ "duration": 0.1, "normalize": 0.25,
      "layers": [ { "type": "tone", "wave": "triangle", "frequency": 300 } ] })");
  EXPECT_NEAR(Peak(normalized), 0.25f, 1e-4f);
}

TEST(ClipSynthesizerTest, LoopsAreSeamless) {
  // A held tone: the step from the last sample to the first is no bigger than a step inside.
  const AudioClip tone = Synth(R"({ "duration": 0.5, "loop": true,
      "layers": [ { "type": "tone", "wave": "sine", "frequency": 333, "vibrato": { "rate": 3, "depth": 1 } } ] })");
  // In 0.5 s, 333 Hz makes 166.5 cycles, so the tone does not come round to its starting phase by
  // itself.
  EXPECT_TRUE(tone.LoopHint());
  EXPECT_EQ(tone.FrameCount(), std::size_t(0.5 * 44100));
  const std::vector<float> s = tone.FloatSamples();
  // The steps inside the clip set the scale for the seam, so the check does not depend on
  // loudness.
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), largestStep * 1.5f);
  EXPECT_GT(std::fabs(s.front()) + std::fabs(s[10]), 0.0f);  // the seam is not a gap of silence

  // A note ringing past the end of the loop rings on at its start.
  const AudioClip ring = Synth(R"({ "tempo": 120, "loop": true,
      "tracks": [ { "instrument": [ { "type": "tone", "wave": "sine",
                      "envelope": { "type": "exponential", "attack": 0.001, "decay": 0.3 } } ],
                    "notes": [ "-:1", "A4:1" ] } ] })");
  // At 120 bpm the rest and the note take 0.5 s each, which makes a 1 s loop. The first 0.05 s
  // (2205 frames) lies within the rest, so sound there can only be the tail carried over the end.
  // After its 0.5 s the note is still at about exp(-0.5 / 0.3) = 0.19 of full level.
  EXPECT_EQ(ring.FrameCount(), std::size_t(1.0 * 44100));
  float headPeak = 0.0f;
  for (std::size_t f = 0; f < 2205; ++f) headPeak = std::max(headPeak, std::fabs(ring.SampleAt(f)));
  EXPECT_GT(headPeak, 0.05f);

  // Played once, the same pattern is long enough for the tail.
  const AudioClip once = Synth(R"({ "tempo": 120,
      "tracks": [ { "instrument": [ { "type": "tone", "wave": "sine",
                      "envelope": { "type": "exponential", "attack": 0.001, "decay": 0.3 } } ],
                    "notes": [ "-:1", "A4:1" ] } ] })");
  // The tail runs about 6.9 decay times from the note's start at 0.5 s, to roughly 2.57 s, so the
  // bound of 2.3 s leaves some slack.
  EXPECT_GT(once.Length(), 0.5f + 0.3f * 6.0f);
}

TEST(ClipSynthesizerTest, PanMakesAStereoClip) {
  const AudioClip clip = Synth(R"({ "duration": 0.1,
      "layers": [ { "type": "tone", "wave": "sine", "frequency": 500, "pan": 1 } ] })");
  // An ASSERT, because the loop below steps through left and right pairs and makes no sense on a
  // mono clip.
  ASSERT_EQ(clip.Channels(), 2);
  float left = 0.0f, right = 0.0f;
  for (std::size_t f = 0; f < clip.FrameCount(); ++f) {
    left = std::max(left, std::fabs(clip.SampleAt(2 * f)));
    right = std::max(right, std::fabs(clip.SampleAt(2 * f + 1)));
  }
  // Exactly zero: panned fully right, nothing may leak into the left channel.
  EXPECT_EQ(left, 0.0f);
  EXPECT_GT(right, 0.5f);
}

TEST(ClipSynthesizerTest, ShippedSoundsAreAudibleUnclippedAndOfSensibleLength) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
    bool loop;
  };
  const Case cases[] = {
      {"click", 0.02f, 0.15f, false}, {"whoosh", 0.2f, 1.0f, false}, {"kick", 0.1f, 0.6f, false},
      {"coin", 0.15f, 0.8f, false},   {"siren", 1.0f, 6.0f, true},   {"win", 0.8f, 4.0f, false},
      {"fail", 0.8f, 4.0f, false},    {"music", 5.0f, 40.0f, true},
  };
  for (const Case& c : cases) {
    const AudioClip clip =
        ClipSynthesizer::Load(std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + c.name + ".json");
    EXPECT_EQ(clip.Name(), c.name);
    EXPECT_GE(clip.Length(), c.minSeconds) << c.name;
    EXPECT_LE(clip.Length(), c.maxSeconds) << c.name;
    EXPECT_EQ(clip.LoopHint(), c.loop) << c.name;
    EXPECT_GT(Rms(clip), 0.02f) << c.name;
    // Stored in 16 bits: the peak may round up by half a step.
    EXPECT_LE(Peak(clip), ClipSynthesizer::kMaxPeak + 0.5f / 32768.0f) << c.name;
    // The file is parsed and rendered again to look at the float samples, since the clip's 16-bit
    // ones cannot show a NaN or an infinity. The ASSERT stops at the first bad sample instead of
    // reporting thousands.
    std::ifstream file(std::string(RAPPEL_SOURCE_DIR "/assets/audio/") + c.name + ".json");
    const SynthPatch patch = SynthPatch::FromJson(nlohmann::json::parse(file), c.name);
    for (float s : ClipSynthesizer::RenderSamples(patch)) ASSERT_TRUE(std::isfinite(s)) << c.name;
  }
}

TEST(ClipSynthesizerTest, BadDescriptionsNameTheFileAndPath) {
  // A missing member is reported at the object that lacks it, so a tone without a frequency gives
  // "/layers/0". An unknown member or a bad value is reported at the member itself, and an empty
  // path means the whole document. The fragment is just a part of the message, which leaves the
  // rest of its wording free.
  struct Case {
    const char* json;
    const char* path;
    const char* fragment;
  };
  const Case cases[] = {
      {R"("beep")", "", "expected an object"},
      {R"({"duration": 1})", "", "\"layers\" or \"tracks\""},
      {R"({"layers": [{"type": "tone", "frequency": 440}]})", "", "missing \"duration\""},
      {R"({"duration": 1, "layres": []})", "/layres", "unknown member"},
      {R"({"duration": -1, "layers": []})", "/duration", "from 0.001"},
      {R"({"duration": 1, "layers": [{"type": "tone"}]})", "/layers/0", "\"frequency\""},
      {R"({"duration": 1, "layers": [{"type": "chord"}]})", "/layers/0/type", "\"tone\""},
      {R"({"duration": 1, "layers": [{"type": "tone", "frequency": 1, "wave": "sin"}]})", "/layers/0/wave",
       "\"sine\""},
      {R"({"duration": 1, "layers": [{"type": "noise", "colour": "pink"}]})", "/layers/0/colour", "unknown"},
      {R"({"duration": 1, "layers": [{"type": "noise", "envelope": {"type": "exponential"}}]})",
       "/layers/0/envelope", "\"decay\""},
      {R"({"duration": 1, "layers": [{"type": "noise", "envelope": {"type": "adsr", "sustain": 2}}]})",
       "/layers/0/envelope/sustain", "0 to 1"},
      {R"({"duration": 1, "layers": [{"type": "noise", "lowPassEnd": 300}]})", "/layers/0/lowPassEnd",
       "\"lowPass\""},
      {R"({"tracks": [{"notes": ["C4"]}]})", "/tracks/0", "\"instrument\""},
      {R"({"tracks": [{"instrument": [{"type": "tone"}], "notes": []}]})", "/tracks/0/notes", "non-empty"},
      {R"({"tracks": [{"instrument": [{"type": "tone"}], "notes": ["C4", "X4:1"]}]})", "/tracks/0/notes/1",
       "\"X4\""},
      {R"({"tracks": [{"instrument": [{"type": "tone"}], "notes": ["C4:fast"]}]})", "/tracks/0/notes/0",
       "beats"},
      {R"({"tracks": [{"instrument": [{"type": "tone"}], "notes": [{"pitch": ["C4", true]}]}]})",
       "/tracks/0/notes/0/pitch/1", "pitch"},
      {R"({"tracks": [{"instrument": [{"type": "tone", "start": 1}], "notes": ["C4"]}]})",
       "/tracks/0/instrument/0/start", "notes"},
      {R"({"tempo": 1, "tracks": [{"instrument": [{"type": "tone"}], "notes": ["C4:200"]}]})", "/tracks",
       "at most"},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE records the failure without throwing, so it cannot end up in the catch. An
    // exception of another type leaves the loop and fails the test.
    try {
      Synth(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const AudioError& e) {
      EXPECT_EQ(e.File(), "audio/test.json");
      EXPECT_EQ(e.JsonPath(), c.path) << c.json << "\n" << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(ClipSynthesizerTest, MissingAndBrokenFilesAreErrorsNamingTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / "rappel_synth_test";
  std::filesystem::create_directories(dir);
  const auto broken = dir / "broken.json";
  // The text stops after a comma, so it is not valid JSON. The temporary stream closes at the end
  // of the statement, so the file is complete before it is loaded.
  std::ofstream(broken) << R"({ "duration": 1, )";
  // An unparsable file and an absent one must both arrive as AudioError, with the path just as it
  // was passed in.
  for (const auto& path : {broken, dir / "missing.json"}) {
    try {
      ClipSynthesizer::Load(path);
      ADD_FAILURE() << "loaded " << path;
    } catch (const AudioError& e) {
      EXPECT_EQ(e.File(), path.string());
    }
  }
  std::filesystem::remove_all(dir);
}
