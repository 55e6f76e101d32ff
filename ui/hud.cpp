#include "ui/hud.h"

#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "world/neighbours.h"

i32 Aim_Image = 0;
i32 Alternate_Aim_Image = 0;
i32 Race_Map_Image = 0;

void load_hud_images() {
  Aim_Image = load_bmp_image("aim640f");
  Race_Map_Image = load_bmp_image("race1map");
  Alternate_Aim_Image = 0;
  if (Aim_Image < 0) Aim_Image = 0;
  if (Race_Map_Image < 0) Race_Map_Image = 0;
}

// The cockpit instruments come with the cockpit views.
void init_hud() { log_placeholder_once("init_hud"); }

void end_hud() {}
