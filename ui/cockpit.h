// The cockpit: each race's definition file (model placement and lighting,
// the windows that show images, the HUD instruments' images and places),
// the cockpit model and the direction arrow in camera space, and the hand-
// over of redrawn instrument images to the texture cache.
#pragma once
#include "core/types.h"

constexpr i32 COCKPIT_FILE_VERSION = 9806;
constexpr i32 NOF_COCKPIT_FRAMES = 3;
constexpr i32 MAX_COCKPIT_RESOLUTIONS = 6;
constexpr i32 MAX_COCKPIT_WINDOWS = 20;
constexpr i32 NOF_INSTRUMENTS = 20;
// The resolution set every instrument and window reads.
constexpr i32 Cockpit_Resolution = 3;

// Instruments by role.
enum {
  INSTRUMENT_TARGET_VIEW = 0,
  INSTRUMENT_RADAR = 1,
  INSTRUMENT_SPEED_BAR = 2,
  INSTRUMENT_TARGET_NAME = 3,
  INSTRUMENT_TARGET_DISTANCE = 4,
  INSTRUMENT_TARGET_DAMAGE = 5,
  INSTRUMENT_TARGET_SPEED = 6,
  INSTRUMENT_CLOCK = 7,
  INSTRUMENT_SPEED_TEXT = 9,
  INSTRUMENT_ENERGY_BAR = 10,
  INSTRUMENT_WEAPON_NAME = 12,
  INSTRUMENT_AMMUNITION = 13,
  INSTRUMENT_WEAPON_ICON = 14,
  INSTRUMENT_MESSAGE = 15,
  INSTRUMENT_ENERGY_LIGHT = 16,
};

// The definition, as read. Colours and light limits are 8.8 (256 = 1.0),
// used as their low 16 bits.
extern i32 Cockpit_Model_Position[NOF_COCKPIT_FRAMES][3];
extern i32 Cockpit_Light_Min[NOF_COCKPIT_FRAMES][3];
extern i32 Cockpit_Model_Color[NOF_COCKPIT_FRAMES][3];
extern i32 Cockpit_Light_Max[NOF_COCKPIT_FRAMES][3];
extern i32 Arrow_Position[3];
extern i32 Arrow_Color[3];
extern i32 Nof_Cockpit_Resolution;   // 1..6, 0 after a failed read
extern i32 Resolution_Definition[MAX_COCKPIT_RESOLUTIONS][4];
extern i32 Nof_Cockpit_Window;       // 1..20, 0 after a failed read
extern i32 Window_Image[MAX_COCKPIT_WINDOWS];   // -1 none
extern i32 Window_Orientation[MAX_COCKPIT_WINDOWS];
extern i32 Window_Size[MAX_COCKPIT_WINDOWS][MAX_COCKPIT_RESOLUTIONS][2];
extern i32 Window_Face[MAX_COCKPIT_WINDOWS];    // 0 none
extern i32 Instrument_Image[NOF_INSTRUMENTS];   // -1 none
// x1, y1, x2, y2, or x, y for the instruments placed at a point.
extern i32 Instrument_Rect[MAX_COCKPIT_RESOLUTIONS][NOF_INSTRUMENTS][4];

// 1 for the instruments that take a rectangle (four numbers a set).
i32 is_rectangle_instrument(i32 instrument);
// The file of the player's race "rac%ldcp%ld.def" into the tables above,
// then each window's face. A mission's first read waits for a key on a bad
// version or resolution count; later reads (view changes) only log them.
void read_cockpit_definition();
// The same from a named file.
void read_cockpit_definition_file(const char *name);
// The next read is a mission's first.
void reset_cockpit_definition_reads();
// Every table back to its value before any file was read.
void clear_cockpit_definition();

// The instrument's image when it has one, else -1.
i32 instrument_image(i32 instrument);
// The instrument's rectangle of the set in use held inside its image
// (x1 <= x2, y1 <= y2); 0 without an image.
i32 instrument_rect(i32 instrument, i32 *x1, i32 *y1, i32 *x2, i32 *y2);
// The instrument's point of the set in use held inside its image.
i32 instrument_point(i32 instrument, i32 *x, i32 *y);
// A window's width and height of the set in use: a size below 1 or beyond
// its image counts as the image's.
void window_size(i32 window, i32 *width, i32 *height);

// The direction arrow, 0 = none.
extern i32 Arrow_Object;
// Shows the player's race's model for the frame (and hides the others);
// reread 1 reads the definition again and maps the windows.
void select_cockpit_model(i32 active, i32 frame, i32 reread);
void create_direction_arrow(i32 active);
void update_direction_arrow();
void clamp_cockpit_lighting();
void map_cockpit_window_textures();
void restore_cockpit_window_faces();
void refresh_instrument_textures();
// The cockpit's objects forgotten (a new world).
void reset_cockpit_objects();
