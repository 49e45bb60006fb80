#pragma once
// A problem with audio data: the file, the JSON path inside it ("/layers/2/frequency", empty
// for the whole file) and what was wrong. what() reads "file at /path: message".
#include <stdexcept>
#include <string>

namespace Engine::Audio {

class AudioError : public std::runtime_error {
 public:
  AudioError(std::string file, std::string jsonPath, std::string message);

  const std::string& File() const { return _file; }
  const std::string& JsonPath() const { return _jsonPath; }
  const std::string& Message() const { return _message; }

 private:
  std::string _file;
  std::string _jsonPath;
  std::string _message;
};

}  // namespace Engine::Audio
