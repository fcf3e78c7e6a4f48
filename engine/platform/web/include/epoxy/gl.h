#pragma once
// The GL entry points of the web build: OpenGL ES 3.0 (WebGL2) from emscripten, under the header
// name the desktop build includes (libepoxy's), so that the renderer's sources stay the same on
// both platforms. The web build puts this folder on the include path in place of libepoxy; the
// desktop build never sees it.
//
// The renderer keeps to what GL 3.3 core and GLES 3.0 share; what only desktop GL has is not
// declared here, so a use of it fails the web build's compile instead of failing in the browser.
#ifndef __EMSCRIPTEN__
#error "engine/platform/web/include is for the web build only"
#endif
#include <GLES3/gl3.h>

// What libepoxy answers about the context: GLES 3.0, not desktop GL.
inline int epoxy_gl_version() { return 30; }
inline int epoxy_is_desktop_gl() { return 0; }
