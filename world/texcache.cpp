// The texture cache is not built yet: no texture exists, so there is
// nothing to release, and textures keep the display layout.
#include "world/texcache.h"

#include "graphics/messages.h"

i32 texture_alpha_format() {
  log_placeholder_once("texture_alpha_format");
  return 0;
}

void release_texture_range(i32, i32) { log_placeholder_once("release_texture_range"); }
