/*
 * Joins file, path and message into the exception's text and keeps the three parts for separate
 * reading.
 */
#include "engine/audio/AudioError.h"

namespace Engine::Audio {

namespace {
std::string Compose(const std::string& file, const std::string& path, const std::string& message) {
  return file + " at " + (path.empty() ? std::string("/") : path) + ": " + message;
}
}  // namespace

// The base class is initialized first, so Compose reads the strings before they are moved out.
AudioError::AudioError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(Compose(file, jsonPath, message)),
      _file(std::move(file)),
      _jsonPath(std::move(jsonPath)),
      _message(std::move(message)) {}

}  // namespace Engine::Audio
