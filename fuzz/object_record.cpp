// Object, face and waypoint records as a world file holds them: the checked
// unpack of an object record, then the tree walks and copies over what it
// let in, and the face and waypoint records after it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"
#include "world/walks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    reset_object_world();
    for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
    ready = true;
  }
  if (size < (size_t)OBJECT_RECORD_SIZE) return 0;
  Nof_Universe_Object = MAX_OBJECTS;
  i32 object = 2 + data[0] % 8;
  if (unpack_checked_object_record(object, data)) {
    u8 packed[OBJECT_RECORD_SIZE];
    pack_object_record(object, packed);
    count_subtree_objects(object);
    count_subtree_faces(object);
    clear_descendant_transforms(object);
    activate_object_tree(object);
    copy_object_to(100, object);
    compute_object_radius(object);
    set_face_owners(object);
    compute_face_boxes(object);
    init_object_defaults(object);
  }
  data += OBJECT_RECORD_SIZE;
  size -= OBJECT_RECORD_SIZE;
  if (size >= (size_t)FACE_RECORD_SIZE) {
    Face face;
    unpack_face_record(&face, data);
    u8 packed[FACE_RECORD_SIZE];
    pack_face_record(&face, packed);
    data += FACE_RECORD_SIZE;
    size -= FACE_RECORD_SIZE;
  }
  if (size >= (size_t)WAYPOINT_RECORD_SIZE) {
    Waypoint_Record w;
    unpack_waypoint_record(&w, data);
  }
  return 0;
}
