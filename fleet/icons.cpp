/*
 * Loads the pointer frames and the icons into tables of image numbers, building each image name
 * with one small function per kind of picture. load_pointer_and_icon_images fills the tables in
 * one pass, pointers first, because the order icons are taken from frame 0 of the first eight
 * pointers. A missing pointer frame is kept as -1, while a missing icon becomes image 0, so an
 * absent icon can't be told from image 0 afterwards.
 */
#include "fleet/icons.h"

#include <cstdio>

#include "fleet/units.h"
#include "game/gameloop.h"
#include "graphics/images.h"

i32 Pointer_Image[NOF_POINTERS][NOF_POINTER_FRAMES];
i32 Order_Icon[NOF_ORDER_ICONS];
i32 Unit_Icon[NOF_ICON_RACES][10];
i32 Upgrade_Icon[21][8];
i32 Weapon_Icon[NOF_ICON_RACES][25];
i32 Effect_Icon[NOF_EFFECT_ICONS];

const char *const Pointer_Name[NOF_POINTERS] = {
    "ATTAC0", "STOP0", "DRIVE0", "PROTE0", "FOLLO0", "PATRO0", "REPAI0", "SELL0", "GOTHE0",
    "WAYPO0", "HELP0", "ZOOM0",  "NO0",    "SCROU0", "SCROD0", "SCROL0", "SCROR0", "ARROW",
};

void pointer_image_name(i32 pointer, i32 frame, char *out) {
  snprintf(out, ICON_NAME_SIZE, "cursors\\%s%02ld", Pointer_Name[pointer], (long)frame);
}

void unit_icon_name(i32 race, i32 slot, char *out) {
  snprintf(out, ICON_NAME_SIZE, "icons\\r%ldicon%ld", (long)race + 1, (long)slot);
}

void upgrade_icon_name(i32 race, i32 upgrade, i32 level, char *out) {
  if (upgrade == 0)
    snprintf(out, ICON_NAME_SIZE, "icons\\r%ldicon%ld", (long)race + 1, (long)level + 3);
  else
    snprintf(out, ICON_NAME_SIZE, "icons\\uico%02ld%02ld", (long)upgrade, (long)level - 1);
}

void weapon_icon_name(i32 race, i32 kind, char *out) {
  snprintf(out, ICON_NAME_SIZE, "icons\\r%ldwico%ld", (long)race, (long)kind);
}

void effect_icon_name(i32 slot, char *out) { snprintf(out, ICON_NAME_SIZE, "icons\\eicon%ld", (long)slot); }

// A missing icon shows image 0.
static i32 load_icon(const char *name) {
  i32 n = load_bmp_image(name);
  return n < 0 ? 0 : n;
}

// The weapon kinds a race's fleets may carry: those its template fleet has.
static bool race_has_weapon(i32 race, i32 kind) { return Fleet_Template[race].Weapon_Available[kind] == 1; }

void load_pointer_and_icon_images() {
  char name[ICON_NAME_SIZE];
  for (i32 p = 0; p < NOF_POINTERS; p++)
    for (i32 f = 0; f < NOF_POINTER_FRAMES; f++) {
      pointer_image_name(p, f, name);
      Pointer_Image[p][f] = load_bmp_image(name);
      if (Pointer_Image[p][f] < 0) Pointer_Image[p][f] = -1;
    }
  for (i32 i = 0; i < NOF_ORDER_ICONS; i++) Order_Icon[i] = Pointer_Image[i][0] < 0 ? 0 : Pointer_Image[i][0];
  for (i32 r = 0; r < NOF_ICON_RACES; r++)
    for (i32 s = 0; s < 10; s++) {
      unit_icon_name(r, s, name);
      Unit_Icon[r][s] = load_icon(name);
    }
  for (i32 u = 0; u < 21; u++) {
    i32 first = Upgrade_Definition.Upgrade_Prereq[u] == 1 ? 1 : 0;
    // The count is capped at 7, so a count of 5 ends at level 4 and a count of 0 gives -1 and
    // loads nothing.
    i32 last = (i32)(Upgrade_Definition.Nof_Upgrade[u] > 7 ? 7 : Upgrade_Definition.Nof_Upgrade[u]) - 1;
    for (i32 l = first; l <= last; l++) {
      upgrade_icon_name(Player_Race < (u32)NOF_ICON_RACES ? (i32)Player_Race : 0, u, l, name);
      Upgrade_Icon[u][l] = load_icon(name);
    }
  }
  for (i32 r = 0; r < NOF_ICON_RACES; r++)
    for (i32 k = 1; k < 25; k++) {
      // Skipped kinds keep what the table held before, which is 0 on the first load.
      if (!race_has_weapon(r, k)) continue;
      weapon_icon_name(r, k, name);
      Weapon_Icon[r][k] = load_icon(name);
    }
  for (i32 s = 0; s < NOF_EFFECT_ICONS; s++) {
    effect_icon_name(s, name);
    Effect_Icon[s] = load_icon(name);
  }
}
