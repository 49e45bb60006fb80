// Clips whose samples come later: made once by whoever asks first, by the worker in the
// order short-first, or read back from the disk cache.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipDiskCache.h"
#include "engine/audio/ClipRenderQueue.h"
#include "engine/audio/ClipSynthesizer.h"
#include "engine/audio/PendingSamples.h"
#include "engine/audio/SynthPatch.h"

using namespace Engine::Audio;
namespace fs = std::filesystem;

namespace {

// The path joins the process id and the running test's name, so neither another test nor another
// process of this binary shares it. It must be built inside a test body, because outside one
// current_test_info() is null. The constructor only deletes leftovers and does not create the
// folder, so a test that needs it to exist makes it itself.
struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("rappel-synth-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { fs::remove_all(path); }
  ~TempFolder() { fs::remove_all(path); }
};

SynthPatch Patch(const char* json) {
  return SynthPatch::FromJson(nlohmann::json::parse(json), "audio/test.json");
}

}  // namespace

// The maker is held open on a future so that the pending state can be observed for as long as the
// test needs. The release has to come before first.join(), since that thread sits inside the maker
// until then.
TEST(PendingSamplesTest, MadeOnceByTheFirstToAskAndTheRestWait) {
  std::atomic<int> makes{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto pending = std::make_shared<PendingSamples>(4, [&] {
    ++makes;
    released.wait();
    return AudioClip::Samples16{1, 2, 3, 4};
  });
  const AudioClip clip("late", 8000, 2, pending);
  EXPECT_FALSE(clip.IsReady());
  // Four samples over two channels make two frames.
  EXPECT_EQ(clip.FrameCount(), 2u) << "known before the samples are";
  EXPECT_FALSE(clip.IsEmpty());

  // One thread enters the maker and stays there. The spin below ends once makes is 1, so the
  // second request is sure to arrive after the making has begun.
  std::thread first([&] { pending->MakeIfNobodyHas(); });
  while (makes == 0) std::this_thread::yield();
  // This asks through the clip while the first thread asked through the PendingSamples itself.
  // Whether it runs before or after the release, it must get the first maker's samples and leave
  // makes at 1.
  std::future<AudioClip::Samples16> second = std::async(std::launch::async, [&] { return clip.Samples(); });
  release.set_value();
  first.join();
  EXPECT_EQ(second.get(), (AudioClip::Samples16{1, 2, 3, 4}));
  EXPECT_EQ(makes, 1);
  EXPECT_TRUE(clip.IsReady());
  // A copy made now shares the samples without asking again.
  const AudioClip copy = clip;
  EXPECT_EQ(copy.SharedSamples(), clip.SharedSamples());
}

TEST(PendingSamplesTest, AMakerThatMissesTheCountIsCutOrPaddedToIt) {
  // A short result is filled with zeros at the end and a long one loses its end, so a clip's frame
  // count, given out before the making, stays true.
  PendingSamples shorter(4, [] { return AudioClip::Samples16{1, 2}; });
  EXPECT_EQ(*shorter.Get(), (AudioClip::Samples16{1, 2, 0, 0}));
  PendingSamples longer(2, [] { return AudioClip::Samples16{1, 2, 3}; });
  EXPECT_EQ(*longer.Get(), (AudioClip::Samples16{1, 2}));
}

TEST(ClipRenderQueueTest, ShortestJobsGoFirstOnceTheWorkerIsFree) {
  std::mutex mutex;
  std::vector<std::string> order;
  // The name and gate are copied into the maker because these parameters are gone by the time the
  // worker runs it, while mutex and order outlive the jobs and are taken by reference. A default
  // shared_future has no state to wait on, hence the valid() test in the maker.
  auto job = [&](std::string name, std::shared_future<void> gate = {}) {
    return std::make_shared<PendingSamples>(1, [&, name, gate] {
      if (gate.valid()) gate.wait();
      std::lock_guard lock(mutex);
      order.push_back(name);
      return AudioClip::Samples16{0};
    });
  };
  std::promise<void> open;
  auto gate = job("gate", open.get_future().share());
  // Size 0 is the smallest here, so the gate sorts ahead of the other jobs as well as being
  // submitted first.
  ClipRenderQueue::Submit(gate, 0);
  // The worker is held by the gate while the others queue up.
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(mutex);
    if (order.empty() && !gate->IsReady()) break;
  }
  // Gives the worker time to take up the gate, so that the four jobs below are all waiting
  // together when it opens.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The longest goes in first, so plain submission order would fail. Click and coin tie at 2000
  // and are expected in the order they were submitted.
  ClipRenderQueue::Submit(job("music"), 441000);
  ClipRenderQueue::Submit(job("click"), 2000);
  ClipRenderQueue::Submit(job("coin"), 2000);
  ClipRenderQueue::Submit(job("whoosh"), 9000);
  // The gate must open before the wait, because the worker cannot finish while its maker is
  // blocked. Waiting for idle also means no maker is still writing to order when it is compared.
  open.set_value();
  ClipRenderQueue::WaitUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"gate", "click", "coin", "whoosh", "music"}));
}

TEST(ClipDiskCacheTest, ReadsBackWhatItWroteAndAnythingElseIsAMiss) {
  TempFolder folder;
  // Nothing has created this subfolder, so the first successful Write also shows that the cache
  // makes its own directories.
  const ClipDiskCache cache(folder.path / "audio");
  const AudioClip::Samples16 samples = {16384, -8192, 32767, -32768};
  EXPECT_FALSE(cache.Read("v1:click", 44100, 2, 4)) << "nothing written yet";
  ASSERT_TRUE(cache.Write("v1:click", 44100, 2, samples));
  EXPECT_EQ(cache.Read("v1:click", 44100, 2, 4), samples);

  struct Case {
    const char* what;
    const char* key;
    int rate, channels;
    std::size_t count;
  };
  // Each row differs from the stored entry in one field only, so a miss can be put down to that
  // field.
  const Case misses[] = {{"another description", "v1:clack", 44100, 2, 4},
                         {"another version", "v2:click", 44100, 2, 4},
                         {"another rate", "v1:click", 48000, 2, 4},
                         {"another channel count", "v1:click", 44100, 1, 4},
                         {"another length", "v1:click", 44100, 2, 6}};
  for (const Case& c : misses) EXPECT_FALSE(cache.Read(c.key, c.rate, c.channels, c.count)) << c.what;

  // Cut short (a crash while writing, a full disk) or grown: not what it says it is.
  const fs::path file = cache.FileFor("v1:click");
  // Two bytes is the size of one 16-bit sample, the smallest loss that still leaves whole samples.
  fs::resize_file(file, fs::file_size(file) - 2);
  EXPECT_FALSE(cache.Read("v1:click", 44100, 2, 4)) << "truncated";
  // The entry is written whole again first, so the appended bytes are the only thing wrong with
  // it. The temporary stream below closes at the end of its statement, which puts the junk on disk
  // before the read.
  ASSERT_TRUE(cache.Write("v1:click", 44100, 2, samples));
  std::ofstream(file, std::ios::binary | std::ios::app) << "junk";
  EXPECT_FALSE(cache.Read("v1:click", 44100, 2, 4)) << "longer than it says";
}

TEST(ClipDiskCacheTest, AFolderThatCannotBeMadeIsAFailedWriteNotACrash) {
  TempFolder folder;
  fs::create_directories(folder.path);
  // A regular file stands where a parent directory is needed, so creating the cache folder has to
  // fail.
  std::ofstream(folder.path / "file") << "in the way";
  const ClipDiskCache cache(folder.path / "file" / "audio");
  EXPECT_FALSE(cache.Write("v1:click", 44100, 1, {0}));
  EXPECT_FALSE(cache.Read("v1:click", 44100, 1, 1));
}

TEST(ClipSynthesizerTest, SampleCountIsWhatRenderMakes) {
  const char* patches[] = {
      // a one-shot whose release rings past its duration
      R"({ "duration": 0.1, "layers": [ { "type": "tone", "frequency": 440,
           "envelope": { "type": "adsr", "attack": 0.01, "decay": 0.02, "sustain": 0.5, "release": 0.3 } } ] })",
      // a layer starting late with its own duration, stereo through its pan
      R"({ "duration": 0.2, "layers": [ { "type": "noise", "start": 0.15, "duration": 0.2, "pan": 0.5 } ] })",
      // notes with exponential tails
      R"({ "tempo": 240, "tracks": [ { "instrument": [ { "type": "tone", "wave": "square",
           "envelope": { "type": "exponential", "attack": 0.005, "decay": 0.1 } } ],
           "notes": [ "C5:1", "E5:1", "G5:2" ] } ] })",
      // a loop: tails wrap onto its start, the length stays
      R"({ "duration": 0.5, "loop": true, "layers": [ { "type": "tone", "frequency": 220,
           "envelope": { "type": "adsr", "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.4 } } ] })",
  };
  // The count must be right without rendering. PendingSamples cuts or pads to the count it is
  // given, so a wrong one used there would lose a tail or add silence without any error.
  for (const char* json : patches) {
    const SynthPatch patch = Patch(json);
    EXPECT_EQ(ClipSynthesizer::SampleCount(patch), ClipSynthesizer::RenderSamples(patch).size()) << json;
  }
}

TEST(ClipSynthesizerTest, TimingDecidesWhenTheSamplesAreMadeNotWhatTheyAre) {
  const char* json = R"({ "duration": 0.05, "seed": %d, "layers": [ { "type": "noise" } ] })";
  // The seed is part of the description that loads are cached by, so three different seeds keep
  // one load from being answered by another's samples.
  auto load = [&](int seed, SynthTiming timing) {
    char text[256];
    std::snprintf(text, sizeof text, json, seed);
    return ClipSynthesizer::FromJson(nlohmann::json::parse(text), "audio/noise.json", {}, timing);
  };
  // Renders directly, past FromJson and its cache, and converts to 16 bits as the clips hold them.
  auto reference = [&](int seed) {
    char text[256];
    std::snprintf(text, sizeof text, json, seed);
    return AudioClip::ToPcm16(ClipSynthesizer::RenderSamples(Patch(text)));
  };
  ClipSynthesizer::ClearCache();
  const AudioClip now = load(101, SynthTiming::Now);
  EXPECT_TRUE(now.IsReady());
  const AudioClip later = load(102, SynthTiming::WhenNeeded);
  EXPECT_FALSE(later.IsReady());
  EXPECT_EQ(later.FrameCount(), now.FrameCount());
  const AudioClip background = load(103, SynthTiming::WhenNeeded);
  background.MakeInBackground();
  ClipRenderQueue::WaitUntilIdle();
  EXPECT_TRUE(background.IsReady());
  EXPECT_FALSE(later.IsReady()) << "nobody asked for it yet";

  // Reading Samples() is itself a request that makes the samples, so these comparisons have to
  // follow the IsReady() checks.
  EXPECT_EQ(now.Samples(), reference(101));
  EXPECT_EQ(later.Samples(), reference(102));
  EXPECT_EQ(background.Samples(), reference(103));
}

TEST(ClipSynthesizerTest, TheDiskCacheAnswersALaterRunAndAWrongFileIsRenderedAgain) {
  TempFolder folder;
  const char* text = R"({ "duration": 0.05, "layers": [ { "type": "tone", "frequency": 660 } ] })";
  const nlohmann::json json = nlohmann::json::parse(text);
  const AudioClip::Samples16 rendered = AudioClip::ToPcm16(ClipSynthesizer::RenderSamples(Patch(text)));
  // Spells out the key the synthesizer stores under: its version, then the dumped JSON. The direct
  // disk reads and writes below miss if either part is formed differently.
  const std::string key = "v" + std::to_string(ClipSynthesizer::kVersion) + ":" + json.dump();
  const ClipDiskCache disk(folder.path);

  ClipSynthesizer::SetDiskCache(folder.path);
  // A clip left in the process cache would answer before the disk is looked at, so it is emptied
  // before each load that has to reach the file.
  ClipSynthesizer::ClearCache();
  EXPECT_EQ(ClipSynthesizer::FromJson(json, "audio/a.json").Samples(), rendered);
  EXPECT_EQ(disk.Read(key, 44100, 1, rendered.size()), rendered) << "stored for the next run";

  // The next run (a fresh process cache) reads the file: here, a stand-in with other samples.
  const AudioClip::Samples16 stored(rendered.size(), 4096);
  // A constant 4096 is nothing this tone could render to, so getting it back proves the file was
  // read. The length must equal the rendered one, or the read would be a miss.
  ASSERT_TRUE(disk.Write(key, 44100, 1, stored));
  ClipSynthesizer::ClearCache();
  EXPECT_EQ(ClipSynthesizer::FromJson(json, "audio/a.json").Samples(), stored);

  // A damaged file is a miss: the clip is rendered again, and stored again.
  fs::resize_file(disk.FileFor(key), 100);
  // At 100 bytes the file has room for at most 50 samples, against about 2205 for 0.05 s at 44100
  // Hz.
  ClipSynthesizer::ClearCache();
  EXPECT_EQ(ClipSynthesizer::FromJson(json, "audio/a.json").Samples(), rendered);
  EXPECT_EQ(disk.Read(key, 44100, 1, rendered.size()), rendered);

  // The disk cache and process cache are static and outlive this test, so both are reset before
  // TempFolder deletes the directory.
  ClipSynthesizer::SetDiskCache({});
  ClipSynthesizer::ClearCache();
}
