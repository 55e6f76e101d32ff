// The image table and the pixel pool: fixed descriptors whose pixels and row
// tables live in one static pool, created on top of a stack and released
// back to marks.
#pragma once
#include "core/types.h"

enum {
  MAX_IMAGES = 1000,
  IMAGE_NAME_SIZE = 9,
  IMAGE_POOL_UNITS = 5500000,
  IMAGE_UNITS_PER_ROW = 2,
  IMAGE_RECORD_SIZE = 31,       // the descriptor as image archives store it
};

struct Image {
  i32 Width;
  i32 Height;
  u16 *Bmp;               // first pixel, rows without gaps
  u16 **Lines;            // Height row addresses
  u16 Average_Color;
  char Name[IMAGE_NAME_SIZE];
  u8 Nof_Copies;
  u8 Is_Copy;
  u8 Has_Alpha;
  u8 Alpha_Format;        // 0 display layout, 1 alpha 4-4-4-4, 2 alpha 1-5-5-5
};

extern Image Image_Table[MAX_IMAGES];
extern i32 Nof_Img;
extern u16 Image_Pixel_Pool[IMAGE_POOL_UNITS];
extern i32 Pixel_Pool_Used;
extern i32 Nof_Startup_Img;
extern i32 Weap_Img;

void init_images();
void end_images();
// n pool units, or null when the pool cannot give them.
u16 *alloc_image_pixels(i32 n);
// A row table of rows entries; it takes two pool units a row, as the pool's
// accounting expects, while the addresses themselves are kept beside it.
u16 **alloc_image_lines(i32 rows);
// The row table that belongs to the pool units from unit on (an archive
// lays its row tables out in its pixel block).
u16 **image_lines_at(i32 unit);
i32 create_image(i32 width, i32 height);
void clear_image_record(Image *img);
void build_image_lines(i32 n);
i32 load_bmp_image(const char *name);
i32 image_name_exists(const char *name);
void compute_average_color(i32 n);
i32 reload_image(i32 n, const char *name);
void reload_image_and_copies(i32 n);
void refresh_image_copy(i32 src, i32 dst);
void copy_image(i32 src, i32 dst);
void free_all_images();
void free_images_after(i32 n);
// The Pixel_Pool_Used that releasing every image from first on leaves.
i32 pool_used_after_release(i32 first);
void free_images_to_startup_mark();
void free_images_to_weap_mark();
void capture_screen_to_bmp();
void dump_image_table();
