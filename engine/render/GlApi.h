#pragma once
// The GL entry points of the renderer (internal to engine/render). The desktop loads them
// through libepoxy, which also answers which GL the context speaks; the browser build
// calls WebGL 2 through Emscripten's GLES 3.0 headers, and its context is always ES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Engine::detail::gl {

inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// Major * 10 + minor, as libepoxy counts (33 for 3.3, 30 for ES 3.0).
inline int GlVersion() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace Engine::detail::gl
