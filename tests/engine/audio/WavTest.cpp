/*
 * Checks that WAV files load into clips with the right samples, that bad files raise a named
 * error, and that clips copy, move and quantise as agreed. The loader tests write a real file into
 * a temporary folder and read it back, so the writer here and the loader must agree on the header
 * layout. The other tests build clips straight from memory and touch no files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioError.h"

using namespace Engine::Audio;

namespace {

// A canonical PCM RIFF file: 44-byte header, then the samples as given.
void WriteWav(const std::filesystem::path& path, int rate, int channels, int bits,
              const std::vector<std::uint8_t>& data) {
  // The stream closes when the function returns, so the bytes have left its buffer before a test
  // loads the file.
  std::ofstream out(path, std::ios::binary);
  // Integers go out in the host's own byte order, and RIFF stores them little-endian, so this
  // relies on a little-endian host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples. Ten sample
  // bytes give 46.
  u32(36 + std::uint32_t(data.size()));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(std::uint16_t(channels));
  u32(std::uint32_t(rate));
  // Bytes per second, then bytes per frame: 8000 Hz mono 16-bit gives 16000 and 2.
  u32(std::uint32_t(rate * channels * bits / 8));
  u16(std::uint16_t(channels * bits / 8));
  u16(std::uint16_t(bits));
  out.write("data", 4);
  u32(std::uint32_t(data.size()));
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

struct WavTest : testing::Test {
  // One folder per test: ctest runs the tests of this file as parallel processes.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (std::string("rappel_wav_test_") + testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  // Runs after a failed assertion too, so no folder is left for the next run.
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST_F(WavTest, SixteenBitMonoLoadsAsItIs) {
  const std::int16_t samples[] = {0, 16384, -16384, 32767, -32768};
  std::vector<std::uint8_t> bytes(sizeof samples);
  std::memcpy(bytes.data(), samples, sizeof samples);
  WriteWav(dir / "blip.wav", 8000, 1, 16, bytes);

  const AudioClip clip = AudioClip::LoadWav(dir / "blip.wav");
  EXPECT_EQ(clip.Name(), "blip");
  EXPECT_EQ(clip.SampleRate(), 8000);
  EXPECT_EQ(clip.Channels(), 1);
  ASSERT_EQ(clip.FrameCount(), 5u);
  EXPECT_EQ(clip.Samples(), AudioClip::Samples16(std::begin(samples), std::end(samples)));
  // Each stored step is 1/32768, a power of two, so these quotients are exact in float and can be
  // compared without a tolerance.
  const float expected[] = {0.0f, 0.5f, -0.5f, 32767.0f / 32768.0f, -1.0f};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(clip.SampleAt(i), expected[i]) << i;
}

TEST_F(WavTest, EightBitStereoKeepsItsChannels) {
  // Unsigned 8-bit: 128 is silence. Frames (L, R): (255, 128), (0, 128).
  WriteWav(dir / "pan.wav", 11025, 2, 8, {255, 128, 0, 128});
  const AudioClip clip = AudioClip::LoadWav(dir / "pan.wav");
  EXPECT_EQ(clip.Channels(), 2);
  ASSERT_EQ(clip.FrameCount(), 2u);
  // With 128 as zero and 128 steps to full scale, 255 gives 127/128 = 0.992, hence the tolerance.
  EXPECT_NEAR(clip.SampleAt(0), 1.0f, 0.01f);
  EXPECT_NEAR(clip.SampleAt(1), 0.0f, 0.01f);
  EXPECT_NEAR(clip.SampleAt(2), -1.0f, 0.01f);
  // Length counts frames, not samples: four bytes in stereo are two frames.
  EXPECT_NEAR(clip.Length(), 2.0f / 11025.0f, 1e-7f);
}

TEST_F(WavTest, FilesThatAreNotWavAreErrorsNamingTheFile) {
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // it is loaded.
  std::ofstream(dir / "text.wav") << "this is not a sound";
  for (const auto& path : {dir / "text.wav", dir / "missing.wav"}) {
    try {
      AudioClip::LoadWav(path);
      // A non-fatal failure, so the loop still goes on to the second path.
      ADD_FAILURE() << "loaded " << path;
    } catch (const AudioError& e) {
      EXPECT_EQ(e.File(), path.string());
      EXPECT_NE(std::string(e.what()).find("WAV"), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClipTest, CopiesAreNewClipsAndMovesKeepTheIdentity) {
  AudioClip a("a", 8000, 1, std::vector<float>{0.1f, 0.2f});
  const auto id = a.Id();
  AudioClip copy = a;
  EXPECT_NE(copy.Id(), id);
  EXPECT_EQ(copy.Samples(), a.Samples());
  AudioClip moved = std::move(a);
  EXPECT_EQ(moved.Id(), id);
  EXPECT_NE(a.Id(), id);  // NOLINT: the moved-from clip is a different (empty) clip now
  const std::int16_t pcm[] = {0, 16384, -32768, 32767};
  // The last argument counts samples over both channels, so 4 samples make 2 frames.
  const AudioClip fromPcm = AudioClip::FromPcm16("pcm", 22050, 2, pcm, 4);
  EXPECT_EQ(fromPcm.FrameCount(), 2u);
  EXPECT_EQ(fromPcm.Samples(), (AudioClip::Samples16{0, 16384, -32768, 32767}));
  // Odd sample counts for stereo drop the half frame.
  const AudioClip odd("odd", 8000, 2, std::vector<float>{0.1f, 0.2f, 0.3f});
  EXPECT_EQ(odd.FrameCount(), 1u);
  EXPECT_EQ(odd.Samples().size(), 2u);
}

TEST(AudioClipTest, FloatSamplesAreStoredAsTheNearestSixteenBitStepClippedToFullScale) {
  struct Case {
    float in;
    std::int16_t stored;
  };
  const Case cases[] = {{0.0f, 0},         {0.5f, 16384},   {-0.5f, -16384},      {-1.0f, -32768},
                        {1.0f, 32767},  // +1 is one step past the largest sample
                        {3.0f, 32767},     {-3.0f, -32768}, {0.7f / 32768.0f, 1}, {-0.3f / 32768.0f, 0},
                        {std::nanf(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(AudioClip::ToPcm16(c.in), c.stored) << c.in;

  // Within half a step of what was made, whatever the value.
  std::vector<float> ramp;
  // The ramp stays within 0.98 of full scale, so clipping never adds to the rounding error checked
  // below.
  for (int i = -1000; i <= 1000; ++i) ramp.push_back(0.98f * float(i) / 1000.0f);
  const AudioClip clip("ramp", 44100, 1, ramp);
  ASSERT_EQ(clip.FloatSamples().size(), ramp.size());
  for (std::size_t i = 0; i < ramp.size(); ++i) EXPECT_NEAR(clip.SampleAt(i), ramp[i], 0.5f / 32768.0f) << i;
}
