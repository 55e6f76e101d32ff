// Depth sorting: the faces of a frame in drawing order.
#pragma once
#include "core/types.h"
#include "world/pools.h"

extern Face *Face_Draw_List[MAX_FACES];
extern i32 Face_Draw_Depth[MAX_FACES];      // sort key per entry: largest view z
extern i32 Nof_Face_Draw;
