#include "world/scene.h"

char Scene_Mission_Title[32];
char Scene_Fleet_Title[16][13];
