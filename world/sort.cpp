#include "world/sort.h"

Face *Face_Draw_List[MAX_FACES];
i32 Face_Draw_Depth[MAX_FACES];
i32 Nof_Face_Draw = 0;
