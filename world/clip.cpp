#include "world/clip.h"

void init_clip_module() {}
void end_clip_module() {}
