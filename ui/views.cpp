// View settings of the user interface.
#include "world/neighbours.h"

i32 View_Distance = 4;
