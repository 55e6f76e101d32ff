#include "game/placeholders.h"
