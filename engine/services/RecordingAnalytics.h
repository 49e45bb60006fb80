/*
 * Wins and losses go into one shared list, so their relative order is kept and tests can compare
 * whole reports by value.
 */
#pragma once
// Keeps every report in order, for tests.
#include <vector>

#include "engine/services/Analytics.h"

namespace Engine::Services {

class RecordingAnalytics final : public Analytics {
 public:
  enum class Kind { Completed, Failed };
  struct Report {
    Kind kind;
    int level;
    int score;
    bool operator==(const Report&) const = default;
  };

  void LevelCompleted(int level, int score) override { _reports.push_back({Kind::Completed, level, score}); }
  void LevelFailed(int level, int score) override { _reports.push_back({Kind::Failed, level, score}); }

  // A live view: later reports show up in it, and Clear empties it.
  const std::vector<Report>& Reports() const { return _reports; }
  void Clear() { _reports.clear(); }

 private:
  std::vector<Report> _reports;
};

}  // namespace Engine::Services
