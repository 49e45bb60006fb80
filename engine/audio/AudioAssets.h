#pragma once
// Hooks audio into the asset database and the component registry:
//   - AudioMixer assets ("audio/mixer"): the mixer JSON; the first mixer loaded becomes the
//     device's mixer (the game has one).
//   - AudioClip assets ("audio/click"): a synthesis description (SynthPatch.h), or
//     { "wav": "audio/voice.wav" } for a WAV file under the assets folder. Loading never
//     waits for synthesis: clips render on the audio worker once the device has an output
//     (AudioDevice::Prepare); while it has none, only if something asks for their samples.
//   - the "AudioSource" component, playing through `device`, which also becomes
//     AudioDevice::Main() for sources created in code.
// Errors are AssetErrors naming the file and the JSON path.
namespace Engine::Assets {
class AssetDatabase;
class ComponentRegistry;
}  // namespace Engine::Assets

namespace Engine::Audio {

class AudioDevice;

void RegisterAudioAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components,
                         AudioDevice& device);

}  // namespace Engine::Audio
