/*
 * Checks that a mixer turns group volumes in decibels into linear gains and that it accepts only
 * well-formed descriptions. A description lists groups, each with an optional parent and volume,
 * and exposes some of their volumes under parameter names. Callers set a parameter, and the gain
 * of a group then comes out as its own gain times those of its ancestors. Errors in a description
 * carry the file, the place inside it and a message, which the last tests compare piece by piece.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioError.h"
#include "engine/audio/AudioMixer.h"

using namespace Engine::Audio;

namespace {

// Master -> Sound, Master -> Music, the shape of the game's mixer.
AudioMixer GameMixer() {
  // Master has to stand first, because a parent must be declared before the groups that name it.
  // Music starts at -6 dB so that a default other than 0 is covered.
  return AudioMixer::FromJson(nlohmann::json::parse(R"({
    "groups": [ { "name": "Master" },
                { "name": "Sound", "parent": "Master" },
                { "name": "Music", "parent": "Master", "volume": -6 } ],
    "exposedParameters": [ { "name": "SoundVolume", "group": "Sound" },
                           { "name": "MusicVolume", "group": "Music" },
                           { "name": "MasterVolume", "group": "Master" } ] })"),
                              "mixer.json");
}

}  // namespace

// The gain is 10^(dB/20), so -20 dB gives 0.1 and 6 dB about 1.995. At -80 dB and below it is cut
// to zero, where the formula would still give 0.0001, while -79.9 dB still follows the formula.
TEST(AudioMixerTest, DecibelsMapToLinearGain) {
  struct Case {
    float decibels;
    float gain;
  };
  const Case cases[] = {
      {0.0f, 1.0f},         {-6.0f, 0.501187f}, {-20.0f, 0.1f},  {6.0f, 1.995262f},
      {-79.9f, 1.0116e-4f}, {-80.0f, 0.0f},     {-200.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The tolerance shrinks with the gain, to about 1e-7 for the -79.9 dB row; a fixed 1e-4 could
    // not tell that gain from silence. The small constant keeps the tolerance above zero when the
    // gain is zero.
    EXPECT_NEAR(AudioMixer::DecibelsToGain(c.decibels), c.gain, c.gain * 1e-3f + 1e-9f) << c.decibels;
  }
  EXPECT_EQ(AudioMixer::DecibelsToGain(-80.0f), 0.0f);  // exact silence, not merely quiet
}

TEST(AudioMixerTest, ExposedParametersSetAndReadTheirGroupsVolume) {
  AudioMixer mixer = GameMixer();
  // Starts at a value the mixer does not hold, so the read below has to overwrite it.
  float db = 1.0f;
  ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
  EXPECT_EQ(db, -6.0f);  // the authored default

  EXPECT_TRUE(mixer.SetFloat("SoundVolume", -80.0f));
  EXPECT_EQ(mixer.GroupGain("Sound"), 0.0f);
  EXPECT_TRUE(mixer.SetFloat("SoundVolume", 0.0f));
  EXPECT_EQ(mixer.GroupGain("Sound"), 1.0f);

  // Out of range values are clamped; a NaN changes nothing.
  EXPECT_TRUE(mixer.SetFloat("SoundVolume", -300.0f));
  ASSERT_TRUE(mixer.GetFloat("SoundVolume", db));
  // Clamping still counts as success: -300 was accepted and stored as the lowest level.
  EXPECT_EQ(db, AudioMixer::kSilenceDb);
  EXPECT_FALSE(mixer.SetFloat("SoundVolume", std::nanf("")));
  ASSERT_TRUE(mixer.GetFloat("SoundVolume", db));
  EXPECT_EQ(db, AudioMixer::kSilenceDb);
}

TEST(AudioMixerTest, UnknownParameterIsRefusedAndLeavesTheOutputAlone) {
  AudioMixer mixer = GameMixer();
  // 42 marks the variable, so a failed read that wrote to it would show.
  float db = 42.0f;
  EXPECT_FALSE(mixer.SetFloat("Volume", -80.0f));
  EXPECT_FALSE(mixer.SetFloat("Sound", -80.0f));  // a group name is not a parameter
  EXPECT_FALSE(mixer.GetFloat("Volume", db));
  EXPECT_EQ(db, 42.0f);
  EXPECT_EQ(mixer.GroupGain("Sound"), 1.0f);
}

TEST(AudioMixerTest, ParentGroupsMultiply) {
  AudioMixer mixer = GameMixer();
  mixer.SetFloat("MasterVolume", -6.0f);
  mixer.SetFloat("SoundVolume", -6.0f);
  // Two steps of -6 dB multiply to about 0.2512. Music gets the same from its authored -6 and the
  // master's -6, without being set here.
  EXPECT_NEAR(mixer.GroupGain("Sound"), 0.501187f * 0.501187f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain("Music"), 0.501187f * 0.501187f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain("Master"), 0.501187f, 1e-4f);

  mixer.SetFloat("MasterVolume", -80.0f);  // a silent parent silences every child
  EXPECT_EQ(mixer.GroupGain("Sound"), 0.0f);
  EXPECT_EQ(mixer.GroupGain("Music"), 0.0f);
  // No group (or an unknown one): unity, untouched by the mixer.
  EXPECT_EQ(mixer.GroupGain(""), 1.0f);
  EXPECT_EQ(mixer.GroupGain("Voices"), 1.0f);
}

TEST(AudioMixerTest, ShippedMixerHasTheGamesParameters) {
  // The macro joins onto the literal to form one path, so the test does not depend on the working
  // directory.
  AudioMixer mixer = AudioMixer::Load(RAPPEL_SOURCE_DIR "/assets/audio/mixer.json");
  float db = 1.0f;
  EXPECT_TRUE(mixer.GetFloat("SoundVolume", db));
  EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
  EXPECT_EQ(mixer.GroupParent(mixer.FindGroup("Sound")), mixer.FindGroup("Master"));
  EXPECT_EQ(mixer.GroupParent(mixer.FindGroup("Music")), mixer.FindGroup("Master"));
}

TEST(AudioMixerTest, BadDescriptionsNameTheFileAndPath) {
  struct Case {
    const char* json;
    const char* path;
    const char* fragment;
  };
  // Each row holds a description, the place its error must name and a part of the message. An
  // empty place means the document as a whole. The group that names itself as parent is caught by
  // the declared-before rule, which also rules out longer cycles.
  const Case cases[] = {
      {R"([1])", "", "expected an object"},
      {R"({})", "", "missing \"groups\""},
      {R"({"groups": []})", "/groups", "non-empty"},
      {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}]})", "/groups/1/parent", "'C'"},
      {R"({"groups": [{"name": "B", "parent": "B"}]})", "/groups/0/parent", "declared before"},
      {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "/groups/1/name", "duplicate"},
      {R"({"groups": [{"name": "A", "volume": "loud"}]})", "/groups/0/volume", "decibels"},
      {R"({"groups": [{"name": 3}]})", "/groups/0/name", "string"},
      {R"({"groups": [{"name": "A", "volumme": 3}]})", "/groups/0/volumme", "unknown member"},
      {R"({"groups": [{"name": "A"}], "parameters": []})", "/parameters", "unknown member"},
      {R"({"groups": [{"name": "A"}], "exposedParameters": [{"name": "V", "group": "B"}]})",
       "/exposedParameters/0/group", "unknown group"},
      {R"({"groups": [{"name": "A"}], "exposedParameters": [{"group": "A"}]})", "/exposedParameters/0",
       "missing \"name\""},
  };
  for (const Case& c : cases) {
    try {
      AudioMixer::FromJson(nlohmann::json::parse(c.json), "audio/mixer.json");
      // Reached only when the description was accepted. It records the failure without throwing,
      // so the remaining rows still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const AudioError& e) {
      EXPECT_EQ(e.File(), "audio/mixer.json");
      EXPECT_EQ(e.JsonPath(), c.path) << c.json;
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(AudioMixerTest, MissingOrBrokenFilesAreErrorsNamingTheFile) {
  EXPECT_THROW(
      {
        try {
          AudioMixer::Load("/nonexistent/mixer.json");
        } catch (const AudioError& e) {
          EXPECT_EQ(e.File(), "/nonexistent/mixer.json");
          // Thrown on so that EXPECT_THROW sees it. Without this the handler would swallow the
          // error and the outer check would fail.
          throw;
        }
      },
      AudioError);
}
