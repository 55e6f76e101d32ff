// The objects switched on at the start of the current simulation step.
#include "world/neighbours.h"

u32 Active_Object_List[5000];
u32 Nof_Active_Object;
