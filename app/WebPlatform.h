#pragma once
// What the browser build does differently from the desktop, in one place (built only by
// Emscripten; the page's side of it is app/web/pre.js):
// - the browser owns the frame loop: it calls back once per display frame, so nothing here
//   blocks, sleeps or caps the frame rate;
// - saves live in a folder kept in IndexedDB, read back before main() and written back
//   after every save;
// - the page hears about each frame (its loading screen waits for the first one);
// - phones vibrate through the browser's Vibration API.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"

namespace App {
class Session;
}

namespace App::Web {

// The IndexedDB-backed save folder that app/web/pre.js mounts.
inline constexpr const char* kSaveFolder = "/save";

// Hands the open session to the browser's frame callback and returns at once. The
// callback steps the session each display frame; once the run is over it ends the run and
// lets the session go.
void HostRun(std::unique_ptr<Session> session);

// Starts writing the save folder back to IndexedDB. Writing is asynchronous; a save made
// while a write is under way is carried by one more write once it ends, so the last save
// always lands.
void PersistSaves();

// Analytics that write into the save folder, carried to IndexedDB after each report as saves
// are (a report often comes just after the level's save).
std::unique_ptr<Engine::Services::Analytics> PersistAfterEachReport(
    std::unique_ptr<Engine::Services::Analytics> analytics);

// Haptics for the page: a vibration pattern through navigator.vibrate (phones; browsers
// without it ignore it), and the same moment as a rumble of a connected gamepad.
std::unique_ptr<Engine::Services::Haptics> MakeHaptics();

// navigator.languages (else navigator.language), most wanted first; empty when the browser
// tells none.
std::vector<std::string> PreferredLanguages();

}  // namespace App::Web
