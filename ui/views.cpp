// View settings of the user interface.
#include "ui/views.h"
#include "world/neighbours.h"

i32 View_Distance = 4;
