#include "ui/hud.h"

#include "core/report.h"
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

// The cockpit model, its arrow and the HUD's fonts are not built yet: each
// call is reported with its arguments.
i32 Pointed_Unit = 0;

void set_hud_font() {
  log_placeholder_once("set_hud_font");
  report_service("set_hud_font");
}

void select_cockpit_model(i32 active, i32 frame, i32 reread) {
  log_placeholder_once("select_cockpit_model");
  report_service("select_cockpit_model", {active, frame, reread});
}

void create_direction_arrow(i32 on) {
  log_placeholder_once("create_direction_arrow");
  report_service("create_direction_arrow", {on});
}

// The cockpit instruments come with the cockpit views.
void init_hud() { log_placeholder_once("init_hud"); }

void end_hud() {}
