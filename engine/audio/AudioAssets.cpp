/*
 * Connects an audio device to asset loading by registering a mixer loader and a clip loader that
 * both hold the device's pointer. A clip's JSON leads either to a WAV file on disk or to the
 * synthesizer, and the finished clip is passed to the device before it is returned. AudioErrors
 * raised on the way are rethrown through the load context.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioError.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynthesizer.h"

namespace Engine::Audio {

namespace {

// AudioErrors carry the JSON path already; the database's message format is the same.
[[noreturn]] void Rethrow(const AudioError& error, const Assets::LoadContext& context) {
  context.Fail(error.JsonPath(), error.Message());
}

std::shared_ptr<AudioClip> LoadClip(const nlohmann::json& json, Assets::LoadContext& context) {
  const std::string name = std::filesystem::path(context.AssetPath()).filename().string();
  try {
    if (json.is_object() && json.contains("wav")) {
      // Member names are unique and "wav" is present, so any other size means an extra member;
      // Fail throws at the first one found.
      if (json.size() != 1) {
        for (const auto& [key, value] : json.items())
          if (key != "wav")
            context.Fail("/" + key, "a WAV clip has only \"wav\"; unknown member \"" + key + "\"");
      }
      const nlohmann::json& wav = json["wav"];
      if (!wav.is_string()) context.Fail("/wav", "expected the path of a WAV file in the assets folder");
      const std::string path = wav.get<std::string>();
      if (std::string problem = Assets::AssetDatabase::CheckPath(path); !problem.empty())
        context.Fail("/wav", problem);
      const std::filesystem::path file = context.Database().Root() / path;
      if (!std::filesystem::exists(file))
        context.Fail("/wav", "no file \"" + path + "\" in the assets folder");
      AudioClip clip;
      try {
        clip = AudioClip::LoadWav(file);
      } catch (const AudioError& error) {
        // Caught here because LoadWav throws with an empty JSON path, which the outer handler
        // would report at the root instead of "/wav".
        context.Fail("/wav", error.Message());
      }
      // LoadWav names the clip after the WAV file; with this, asset "audio/click" playing
      // voice.wav is called "click".
      clip.SetName(name);
      return std::make_shared<AudioClip>(std::move(clip));
    }
    return std::make_shared<AudioClip>(
        ClipSynthesizer::FromJson(json, context.File(), name, SynthTiming::WhenNeeded));
  } catch (const AudioError& error) {
    Rethrow(error, context);
  }
}

}  // namespace

// The loaders keep a plain pointer to `device`, so it must outlive any loading through `database`.
void RegisterAudioAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components,
                         AudioDevice& device) {
  AudioDevice::SetMain(&device);
  AudioDevice* output = &device;
  database.RegisterLoader<AudioMixer>(
      [output](const nlohmann::json& json, Assets::LoadContext& context) -> std::shared_ptr<AudioMixer> {
        try {
          auto mixer = std::make_shared<AudioMixer>(AudioMixer::FromJson(json, context.File()));
          // Ownership leaves with the returned shared_ptr; the device only gets a plain pointer.
          if (!output->Mixer()) output->SetMixer(mixer.get());
          return mixer;
        } catch (const AudioError& error) {
          Rethrow(error, context);
        }
      });
  // Loading never waits for synthesis, and does not ask for it: the device has the samples
  // made once it has an output to play them on (AudioDevice::Prepare).
  database.RegisterLoader<AudioClip>([output](const nlohmann::json& json, Assets::LoadContext& context) {
    std::shared_ptr<AudioClip> clip = LoadClip(json, context);
    output->Prepare(clip);
    return clip;
  });
  components.Register<AudioSource>("AudioSource");
}

}  // namespace Engine::Audio
