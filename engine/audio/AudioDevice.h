#pragma once
// The sound output. Opens an SDL audio device (stereo, 48 kHz asked, whatever the driver
// gives) whose callback mixes the voices (AudioOutput, VoiceMixer) or, when asked for none
// (--headless) or when no device opens, runs a null back end that plays nothing but keeps
// the same voice bookkeeping and records what would have played. Sound that nobody can hear
// costs nothing: while null, no clip's samples are made on the device's account.
//
// Voices: a fixed table of kVoiceCount channels, so playing allocates nothing once a clip
// has been converted (on its first play). A voice's gain is its volume times its mixer
// group's gain; mixer changes re-apply to playing voices at once. When every voice is
// busy, the oldest non-looping voice is taken over.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Audio {

class AudioClip;
class AudioMixer;
class AudioOutput;

struct AudioDeviceOptions {
  bool null = false;        // do not open any device (headless runs, tests)
  int frequency = 48000;    // asked of the driver; 44100 is the usual other answer
  int bufferFrames = 1024;  // latency vs. underruns; ~21 ms at 48 kHz
  bool record = false;      // keep a history of plays even with a real device
  // Wait for OpenOutput() to open the output (the executable calls it once the first frame
  // is on screen, so start-up never waits for the audio driver). Until then plays wait too.
  bool openLater = false;
};

// What the device was asked to play (kept by the null back end, or when asked).
struct AudioPlayRecord {
  std::string clip;
  std::string group;    // empty: no group
  float volume = 1.0f;  // the caller's volume (source volume x one-shot scale)
  float gain = 1.0f;    // volume x group gain when it started
  bool loop = false;
  bool oneShot = false;
};

// Identifies one play on one voice; stale once that play ends and the voice is reused.
struct VoiceHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 = invalid
  bool IsValid() const { return generation != 0; }
};

class AudioDevice {
 public:
  static constexpr int kVoiceCount = 32;
  static constexpr std::size_t kHistoryCapacity = 256;
  // Clips longer than this (seconds) that are still rendering are not waited for by Play:
  // they start when ready (Update). Shorter ones (effects) are made on the spot, so they
  // sound when they are played.
  static constexpr float kLongestWait = 1.0f;

  explicit AudioDevice(const AudioDeviceOptions& options = {});
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The device sources use when they were given none: the first one made, until destroyed.
  static AudioDevice* Main();
  static void SetMain(AudioDevice* device);

  // Reads as this device until it is destroyed, then as null: lets holders that may outlive
  // the device (sources in a scene torn down after it) find out.
  std::shared_ptr<AudioDevice* const> LifeHandle() const { return _self; }

  // Plays nothing: asked to, or no output opened (an output still to open is not null).
  bool IsNull() const { return _output == nullptr && !_openPending; }
  // Opens the output of a device made with openLater (no-op otherwise); voices played until
  // now start at the next Update, or become silent null voices if no output opens.
  void OpenOutput();
  int OutputFrequency() const { return _frequency; }

  // A clip this device may play (a loaded asset): its samples are made on the audio worker
  // once an output is open (at once if it is open already), so effects are ready before
  // they are played; while the device is null, never. Holds the clip weakly.
  void Prepare(const std::shared_ptr<const AudioClip>& clip);

  // Groups are looked up by name in this mixer (null: every sound plays ungrouped at full
  // gain). The mixer must outlive its attachment; either side's destruction detaches it.
  void SetMixer(const AudioMixer* mixer);
  const AudioMixer* Mixer() const { return _mixer; }

  // Starts `clip` on a free voice. `group` names a mixer group (empty or unknown: none).
  // Returns an invalid handle for an empty clip.
  VoiceHandle Play(const AudioClip& clip, std::string_view group, float volume, bool loop,
                   bool oneShot = false);
  void Stop(VoiceHandle voice);
  void StopAll();
  bool IsPlaying(VoiceHandle voice) const;
  void SetVolume(VoiceHandle voice, float volume);
  // The voice's current linear gain (volume x group gain); 0 when not playing.
  float VoiceGain(VoiceHandle voice) const;
  int PlayingCount() const;

  // Once a frame: starts the voices that were played before they could start (a long clip
  // still rendering, an output not open yet).
  void Update();
  // Played but not started yet, for one of those reasons (it counts as playing).
  bool IsWaitingToStart(VoiceHandle voice) const;

  // Window focus lost: everything holds where it is; resumes on SetPaused(false).
  void SetPaused(bool paused);
  bool IsPaused() const { return _paused; }

  // History of plays, oldest first (at most kHistoryCapacity, oldest dropped first).
  std::vector<AudioPlayRecord> History() const;
  void ClearHistory();

 private:
  friend class AudioMixer;
  struct Voice {
    const AudioClip* waitingFor = nullptr;  // played before it could start (see Update)
    std::weak_ptr<const void> waitingLife;  // that clip's LifeToken
    std::uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    int group = -1;
    float volume = 1.0f;
    std::uint64_t clipId = 0;
    double startTime = 0.0;   // null back end: when it started, in device time
    double length = 0.0;      // seconds
    std::uint64_t order = 0;  // start order, to pick the oldest when all are busy
  };

  void OpenNow();
  void ApplyMixer();                            // the attached mixer changed
  bool Start(int slot, const AudioClip& clip);  // on the output; false (voice freed) if it cannot
  // Ready, or short enough to be made on the spot (see kLongestWait).
  static bool CanStartNow(const AudioClip& clip);
  void ApplyVoiceGain(int slot);
  float GainOf(const Voice& voice) const;
  bool VoiceAlive(int slot) const;
  int PickSlot();
  double DeviceTime() const;
  void Record(const AudioClip& clip, const Voice& voice, bool oneShot);

  std::shared_ptr<AudioDevice*> _self = std::make_shared<AudioDevice*>(this);
  std::unique_ptr<AudioOutput> _output;
  const AudioMixer* _mixer = nullptr;
  int _frequency = 0;
  bool _paused = false;
  bool _record = false;
  bool _holdsAudioSubsystem = false;
  bool _openPending = false;  // openLater, and OpenOutput not called yet
  AudioDeviceOptions _options;
  double _pausedAt = 0.0;
  double _pausedTotal = 0.0;
  std::uint64_t _playCounter = 0;
  std::array<Voice, kVoiceCount> _voices{};

  std::vector<std::weak_ptr<const AudioClip>> _toPrepare;  // until the output opens
  std::vector<AudioPlayRecord> _history;                   // ring of kHistoryCapacity
  std::size_t _historyStart = 0;
};

}  // namespace Engine::Audio
