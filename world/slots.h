// The life of an object slot outside the simulation: defaults, copies,
// the per-type object lists, trimming the universe back to its base
// objects, and the universe reset at start-up.
#pragma once
#include "core/types.h"
#include "world/objects.h"

constexpr i32 TYPE_LIST_ENTRIES = 225;
constexpr i32 DISTANCE_TABLE_ENTRIES = 1000;
// A tree copy may fill slots up to this one; the slot itself stops it.
constexpr i32 LAST_COPY_SLOT = 4999;

// One row per object type: the count, then the objects of that type in
// object order; entries at or beyond the count hold 2. Row 0's count is
// the star count.
struct Type_Object_Row {
  u32 Count;
  u32 Object[TYPE_LIST_ENTRIES];
};
extern Type_Object_Row Type_Object_List[NOF_OBJECT_TYPES];

extern i32 Identity_Matrix[9];
extern i32 Distance_Table[DISTANCE_TABLE_ENTRIES];

// Cursor of copy_multiple_object: the slot, first face and first
// coordinate the next copy gets.
extern i32 Copy_Next_Object;
extern i32 Copy_Next_Face;
extern i32 Copy_Next_Coord;

void init_object_defaults(i32 object);
void build_type_object_lists();
// Copies the source's properties and geometry into the destination's own
// runs. Returns the destination, or 0 (nothing changed, message logged)
// when either run would pass the end of its pool.
i32 copy_object_slot(i32 destination, i32 source);
// copy_object_slot after checking the destination's room; 0 when refused.
i32 copy_object_to(i32 destination, i32 source);
// A new instance at the end of the universe; -1 when the pools are full.
i32 duplicate_object(i32 source);
// Copies the source and its descendants at the copy cursor, depth first.
// Returns 1, or 0 with nothing copied when the tree would pass slot 4999
// or the end of the face or coordinate pool.
i32 copy_multiple_object(i16 parent, i32 source);
// The cursor at the destination's slot and runs, then
// copy_multiple_object with no parent; 1, or 0 when refused.
i32 copy_object_tree(i32 destination, i32 source);
void trim_object_world();
void clear_object_geometry(i32 object, i32 faces, i32 coordinates);
void set_face_owners(i32 object);
void compute_object_radius(i32 object);
void reset_universe();

// Identity_Matrix: 2.30 ones on the diagonal.
void build_identity_matrix();
