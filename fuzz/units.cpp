// The units-file reader over arbitrary bytes, as the system-world load
// reads it (reload 1), over a small universe of unit, shot and generator
// objects. The reader takes the file by its fixed name from the working
// directory, so each run steps into the scratch folder and back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/objtypes.h"
#include "fleet/units.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "graphics/messages.h"

static char Home[4096];

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvunitsXXXXXX", "kvgame", ".cfg");
  fuzz_world_init();
  init_definition_reader();
  register_definition_keywords();
  if (!getcwd(Home, sizeof Home)) abort();
  return 0;
}

// Units of a few types (one with a child), shots of a few kinds, one of
// them a generator, and a pool of eight lights (six templates); every
// object owns four coordinates and one face.
static void small_universe() {
  const i32 unit_type[] = {0, 1, 12, 46, 255, 255, 255, 255, 3};
  const i32 object_type[] = {151, 150, 152, 155, 55, 64, 93, 116, 10};
  const i32 object_class[] = {6, 6, 6, 6, 9, 9, 9, 9, 0};
  Nof_Universe_Object = 2 + 9 + 8;
  First_System_Object = 2;
  Type_Object_List[171].Count = 8;
  for (i32 i = 0; i < 9 + 8; i++) {
    i32 o = 2 + i;
    init_object_defaults(o);
    bool light = i >= 9;
    Object_Active[o] = light && i >= 9 + 6 ? 0 : 1;
    Object_Unit_Type[o] = light ? 255 : (u8)unit_type[i];
    Object_Type_No[o] = light ? 171 : object_type[i];
    Object_Class[o] = light ? 0 : (u8)object_class[i];
    if (light) Type_Object_List[171].Object[i - 9] = (u32)o;
    Object_First_Coord[o] = 4 * i;
    Object_Nof_Coord[o] = 4;
    Object_First_Face[o] = i;
    Object_Nof_Face[o] = 1;
    Write_Rayon[o] = 500;
    for (i32 k = 0; k < 4; k++)
      for (i32 a = 0; a < 3; a++) Local_Coordinate[4 * i + k][a] = 100 * (k + 1) * (a + 1);
  }
  Object_Generate[7] = 1;
  Generated_At_Once[7] = 4;
  Object_Child[2][0] = 10;
  Object_Nof_Child[2] = 1;
  Object_Parent[10] = 2;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  small_universe();
  reset_unit_scale_factors();
  if (change_working_folder(Scratch.dir) != 0) return 0;
  load_unit_definitions(0);
  load_unit_definitions(1);
  if (change_working_folder(Home) != 0) abort();
  return 0;
}
