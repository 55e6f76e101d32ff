#include "world/frame.h"

i32 Visible_Object_List[MAX_OBJECTS];
i32 Nof_Visible_Object = 0;
