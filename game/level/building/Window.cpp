/*
 * Swaps a window between its opened and closed objects, with the state kept in the nodes' active
 * flags.
 */
#include "game/level/building/Window.h"

#include "engine/assets/FieldReader.h"

namespace Level::Building {

void Window::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("opened", _opened);
  fields.Require("closed", _closed);
}

void Window::Open() {
  if (_opened) _opened->SetActive(true);
  if (_closed) _closed->SetActive(false);
}

void Window::Close() {
  if (_opened) _opened->SetActive(false);
  if (_closed) _closed->SetActive(true);
}

// Without an opened object the closed one decides; with neither, the window counts as open.
bool Window::IsOpen() const { return _opened ? _opened->ActiveSelf() : !(_closed && _closed->ActiveSelf()); }

}  // namespace Level::Building
