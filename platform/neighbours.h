// What platform, core and graphics call in the subsystems above them. The
// higher folders define these; the link closes the loop.
#pragma once
#include <atomic>
#include <cstdint>
#include "core/types.h"

// ---------------------------------------------------------------- world
// Reads count integers of the current definition file into elements of 1,
// 2 or 4 bytes.
void read_numeric_list(void *destination, i32 count, i32 element_size);
extern u32 Nof_Universe_Object;
extern u32 First_System_Object;
extern u32 Nof_Universe_Face;
extern i32 Object_Type_No[5000];          // per object, its object type
void reset_universe();
void init_clip_module();
void end_clip_module();
void init_object_file_module();
void end_object_file_module();
// Clips a line to the inner rectangle of the current window; 1 when
// something is left (the end points then hold the visible part).
i32 clip_line_to_window(u32 color, i32 *x1, i32 *y1, i32 *x2, i32 *y2);
// The 3D device's routines for the point, line and polygon slots.
struct Polygon_Frame;
void D3D_draw_point(u16 color, i32 x, i32 y);
void D3D_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void D3D_fill_polygone(Polygon_Frame *frame);
// The alpha format of the 3D device's texture surfaces; releases the
// device textures of images first..last.
i32 texture_alpha_format();
void release_texture_range(i32 first, i32 last);

// Face fields the image code reads and writes (the face pool's own type
// stays in world/); universe_face gives null outside the pool.
struct Face;
Face *universe_face(i32 n);
i32 face_sides(const Face *face);
i32 face_image(const Face *face);
i32 face_orientation(const Face *face);
i32 face_type(const Face *face);
// The four corners' (u, v) pairs, 4 bytes each: a float, or a 20.12 texel.
u8 *face_uv_bytes(Face *face);
void set_face_reduced_size(Face *face, u8 size);
u16 *face_color_field(Face *face);
u16 *face_base_color_field(Face *face);
// The per-coordinate arrays the image quads write for their corners.
extern i32 Coordinate_View_X[49000];
extern i32 Coordinate_View_Y[49000];
extern i32 Coordinate_View_Z[49000];
extern Fixed_23_9 Coordinate_Screen_X[49000];
extern Fixed_23_9 Coordinate_Screen_Y[49000];
extern u16 Coordinate_Shade[49000][4];

// ---------------------------------------------------------------- game
extern u32 Program_Is_Game;
extern u32 Redraw_All;
extern std::atomic<i32> Background_Loop_State;
extern std::atomic<i32> Fire_Counter;
extern u32 Frame_No;
enum { STATE_PLAY_MISSION = 28 };
void init_program1();
void init_program2();
void init_for_background_loop();
void background_loop();
void close_program();

// ---------------------------------------------------------------- fleet
void refresh_command_panels();

// ---------------------------------------------------------------- ui
extern i32 Joystick_Range;
// The map and menu scene camera's angles (16,384 a turn): its elevation
// (kept within 910..4096 by the camera controls), its heading and a third
// word that only turn_scene_camera moves.
extern i32 Scene_Camera_Distance;
extern i32 Scene_Camera_Heading;
extern i32 Scene_Camera_Roll;
// The pilot's control device: 1 joystick, 2 mouse.
i32 pilot_control_device();
void Init_language();
void set_normal_text_colors();
void init_dialog_system();
void end_dialog_system();
void restore_map_zoom();
// The colour pair of the dialog field that has the input focus (line editor).
void set_focus_text_colors();
extern i32 Language;   // 0 English, 1 French
void load_language_messages(const char *base, char **table, i32 nof_messages, char *buffer,
                            i32 buffer_size);
// Pumps messages until a key, a left click or the quit flag.
void wait_any_input();
// A framed box over the middle text rows with the text centred in it.
void show_centerd_message(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The dialog colour pairs, given again after a change of pixel layout.
void set_menu_colors();
// Prints text at pixel (x, y), updates the screen and waits for a key;
// the key, upper-cased.
i32 print_and_wait_key(i32 x, i32 y, const char *format, ...) __attribute__((format(printf, 3, 4)));

// ---------------------------------------------------------------- sound
extern u32 Midi_Available;
extern std::atomic<i32> Sound_On;
i32 init_direct_sound(i32 channels, i32 rate, i32 bits);
// The last sound-device failure, for library message 51.
extern u32 Sound_Error_Code;
extern char Sound_Error_Text[256];
void stop_sound_device();
void direct_sound_play();
void stop_sound_buffer();
void write_sound_buffer(void *buffer, u32 offset, const void *data, u32 length);
void sound_tick();
void ramp_sound_channels();
void init_sound();
void end_sound();
void reset_midi_output();
void sound_background_task();

// ---------------------------------------------------------------- net
extern u32 Network_Mode;   // 0 one machine
void multiplayer_frame();
void close_multiplayer();
void draw_network_status();

// ---------------------------------------------------------------- world: 3D device and lighting
// Logs "Error '<text>' : '<result name>' " through error_message.
void report_dx_error(i32 code, const char *format, ...) __attribute__((format(printf, 2, 3)));
void release_d3d_objects();
i32 create_viewport();
void init_render_state_tables();
void build_color_tables();
// Colour tables the software rasteriser reads (a pixel's component x 8;
// a component and brightness to a placed component).
extern u16 Pixel_Red8[65536];
extern u16 Pixel_Green8[65536];
extern u16 Pixel_Blue8[65536];
extern i32 Shade_Red[761];
extern i32 Shade_Green[761];
extern i32 Shade_Blue[761];

// ---------------------------------------------------------------- world: object arrays
// Read by distance_to_target.
extern i32 Object_Position_Store[5000][3];
extern i32 Object_Target[5000];

// The face pool's image sequences, stepped by the animation step.
void step_face_sequences(i32 n);
