// The temporary menu scene: objects of the menus appended to the end of the
// pools, lit by five menu lights, and dropped all at once when it closes.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MENU_LIGHTS = 5;
constexpr i32 MENU_FIELD_OF_VIEW = 1000;   // the setter clamps it to 832

extern u32 Menu3d_Active;
extern i32 Menu3d_First_Object;
extern i32 Menu3d_First_Light;
extern i32 Menu3d_Last_Object;
extern i32 Menu3d_Highlight_Object;
extern i32 Menu3d_Saved_Nof_Object;
extern i32 Menu3d_Saved_Nof_Coordinate;
extern i32 Menu3d_Saved_Nof_Face;
extern i32 Menu3d_Saved_Nof_Img;
extern u32 Menu3d_Saved_Library;
extern u32 Menu3d_Saved_Lighting;
extern u32 Menu3d_Saved_Textures;

// Loads the object file, or copies an object already loaded from it, as a
// new object at the end of the universe. 1 when it was added (it is then
// Menu3d_Last_Object); 0 with no name, or after the message when it could
// not be loaded (Menu3d_Last_Object is left as it was).
i32 load_menu3d_object(const char *name);
void set_menu3d_zoom();
// Opening saves the pool and image counts and the render settings; closing
// cuts everything back to them. Opening an open scene or closing a closed
// one does nothing.
void begin_menu3d();
void end_menu3d();
// No scene open and nothing saved: a program start-up after a run that
// ended with the menu scene open must not cut the new world back to it.
void reset_menu3d();
