// Polygon clipping against the near plane and the window.
#pragma once

void init_clip_module();
void end_clip_module();
