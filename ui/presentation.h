// The look of the menus: the star-field backdrop with the menu scene and
// its lights, the hover glow, the fly-in, the rendered message box, the
// start-up screens and the closing slides; and the services every menu
// screen shares (fleet colours, menu font, chat button, overlays, idle).
#pragma once
#include "core/types.h"
#include "graphics/messages.h"   // KV_PRINTF
#include "world/menu3d.h"

// The menu object under the pointer (0 none); the light rig frames it.
inline constexpr i32 &Highlighted_Menu_Object = Menu3d_Highlight_Object;
// The image shown over the third start-up screen; -1 none.
extern i32 Startup_Title_Image;

// The flight starts again and no hover sound has played (the program's
// set-up).
void reset_menu_presentation();
// One frame of the flight through the stars with the menu scene over it.
void draw_menu_backdrop();
// Light 4 on at the nearest star in reach of the backdrop's camera (off
// when none); count above 5 is refused. The number of lights placed.
i32 place_star_lights(i32 first_light, i32 count);
// Pointer routines of menu buttons: glow and hover sound; the sound only.
void field_highlight(i32 field, i32 inside);
void field_hover_sound(i32 field, i32 inside);
// The menu scene's objects fly into place.
void menu_transition();
// A box rendered from the object with the text on it; the key that ends
// it, upper-cased (0 on a quit).
i32 message_box(const char *object, i32 face, const char *format, ...) KV_PRINTF(3, 4);
void startup_sequence();
void show_screenshots();
u16 get_object_fleet_color(i32 object);

// The backdrop's camera, for tests: position, pitch, yaw and speed.
struct Backdrop_Camera {
  i32 Position[3];
  i32 Pitch, Yaw;
  i32 Speed;
};
Backdrop_Camera backdrop_camera();
void set_backdrop_camera(const Backdrop_Camera &camera);

// ---- the services of the menu screens
void init_interface_colors();
void build_fleet_colors();
void set_menu_font();
void add_chat_button();
void chat_entry_line();
// Characters the chat line takes after a name of that length (never
// below 0).
i32 chat_entry_room(i32 name_length);
void draw_screen_overlays();
void menu_idle();
void print_fleet_credits(i32 tag);
