#include "graphics/images.h"

#include <cstring>

#include "graphics/messages.h"
#include "platform/timer.h"

Image Image_Table[MAX_IMAGES];
i32 Nof_Img = 0;
u16 Image_Pixel_Pool[IMAGE_POOL_UNITS];
i32 Pixel_Pool_Used = 0;
i32 Nof_Startup_Img = 0;
i32 Weap_Img = 0;

// Row addresses are wider than the two pool units a row accounts for; slot
// s belongs to the pool units 2s - 1 and 2s, so the tables of different
// allocations never overlap and a cut of the pool frees them too.
static u16 *Image_Row_Table[IMAGE_POOL_UNITS / IMAGE_UNITS_PER_ROW + 1];

void clear_image_record(Image *img) {
  memset(img, 0, sizeof *img);
  img->Nof_Copies = 1;
}

void init_images() {
  for (i32 i = 0; i < MAX_IMAGES; i++) {
    memset(&Image_Table[i], 0, sizeof Image_Table[i]);
    Image_Table[i].Bmp = nullptr;
    Image_Table[i].Lines = nullptr;
    Image_Table[i].Name[0] = 0;
  }
  Nof_Startup_Img = 0;
  Weap_Img = 0;
  Face_Sequence_Steps = 0;
  Color_Cycle_Steps = 0;
  free_all_images();
  // The exp.bin table, the polar tables and the colour tables come later.
  log_placeholder_once("init_images");
}

void end_images() {}

u16 *alloc_image_pixels(i32 n) {
  if (n < 1) return nullptr;
  if ((i64)Pixel_Pool_Used + n >= IMAGE_POOL_UNITS - 1) return nullptr;
  u16 *p = &Image_Pixel_Pool[Pixel_Pool_Used];
  Pixel_Pool_Used += n;
  return p;
}

u16 **alloc_image_lines(i32 rows) {
  if (rows < 1 || rows > (IMAGE_POOL_UNITS / IMAGE_UNITS_PER_ROW)) return nullptr;
  i32 first = Pixel_Pool_Used;
  if (!alloc_image_pixels(rows * IMAGE_UNITS_PER_ROW)) return nullptr;
  return &Image_Row_Table[(first + 1) / IMAGE_UNITS_PER_ROW];
}

void build_image_lines(i32 n) {
  if (n < 0 || n >= Nof_Img) return;
  Image *img = &Image_Table[n];
  if (!img->Lines || !img->Bmp) return;
  for (i32 r = 0; r < img->Height; r++) img->Lines[r] = img->Bmp + (i64)r * img->Width;
}

void free_all_images() {
  // Texture release of the images comes with the texture cache.
  Nof_Img = 0;
  Nof_Startup_Img = 0;
  Pixel_Pool_Used = 0;
}
