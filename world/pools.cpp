/*
 * Holds the storage of the geometry pools and turns face and waypoint records into packed
 * little-endian bytes and back. Packing goes field by field through a moving cursor, so the layout
 * does not depend on how the compiler pads the structs. Each pack function and its unpack partner
 * must name the same fields in the same order and width. A new world is started by setting the
 * counters back, not by clearing the tables.
 */
#include "world/pools.h"
#include "core/lefile.h"
#include "world/objects.h"
#include "world/slots.h"

Face Universe_Face[MAX_FACES];
// The counters are the next free index, so they start just past the scratch entries.
u32 Nof_Universe_Face = FIRST_OBJECT_FACE;

i32 Universe_Coordinate[MAX_COORDINATES][3];
i32 Local_Coordinate[MAX_COORDINATES][3];
u16 Coordinate_Light[MAX_COORDINATES][3];
u16 Coordinate_Lit_Color[MAX_COORDINATES][3];
u16 Coordinate_Shade[MAX_COORDINATES][4];
i32 Child_Coordinate[MAX_COORDINATES][3];
i32 Coordinate_View_X[MAX_COORDINATES];
i32 Coordinate_View_Y[MAX_COORDINATES];
i32 Coordinate_View_Z[MAX_COORDINATES];
Fixed_23_9 Coordinate_Screen_X[MAX_COORDINATES];
Fixed_23_9 Coordinate_Screen_Y[MAX_COORDINATES];
u32 Nof_Universe_Coordinate = FIRST_OBJECT_COORDINATE;

Waypoint_Record Waypoint[MAX_WAYPOINTS];
u32 Nof_Waypoint;

u32 World_Extra_Counter;

namespace {

// A cursor over a packed record: each call writes or reads one field and
// moves on, so the order below is the record's.
struct Writer {
  // The cursor does not know the end of the buffer; the caller must supply room for the whole
  // record.
  u8 *p;
  void u8v(u8 v) { *p++ = v; }
  void u16v(u16 v) {
    put_le_u16(p, v);
    p += 2;
  }
  void i16v(i16 v) { u16v(static_cast<u16>(v)); }
  void u32v(u32 v) {
    put_le_u32(p, v);
    p += 4;
  }
  void i32v(i32 v) { u32v(static_cast<u32>(v)); }
};

struct Reader {
  const u8 *p;
  u8 u8v() { return *p++; }
  u16 u16v() {
    u16 v = get_le_u16(p);
    p += 2;
    return v;
  }
  // The cast restores the sign from the same 16 bits: -1 is stored as 0xFFFF and read back as -1.
  i16 i16v() { return static_cast<i16>(u16v()); }
  u32 u32v() {
    u32 v = get_le_u32(p);
    p += 4;
    return v;
  }
  i32 i32v() { return static_cast<i32>(u32v()); }
};

}  // namespace

// The widths add up to FACE_RECORD_SIZE: corners and texture coordinates take 48 bytes, the fields
// up to Front_Visible end at 60, both planes at 92, Owner at 94, the box at 118, the screen limits
// at 142, and the rest at 159. Any change of a field's width moves everything after it.
void pack_face_record(const Face *f, u8 *record) {
  Writer w{record};
  for (u32 c : f->Coord) w.u32v(c);
  for (const auto &corner : f->UV)
    for (const Face_UV &uv : corner) w.i32v(uv.Texel);   // the stored bits, float or texel
  w.u8v(f->Nof_Sides);
  w.u16v(f->Color);
  w.u16v(f->Brightness);
  w.u8v(f->Visible_Sides);
  w.u8v(f->Type);
  w.u8v(f->Type_In_Use);
  w.i16v(f->Image);
  w.u8v(f->Orientation);
  w.u8v(f->Front_Visible);
  for (i32 v : f->Normal) w.i32v(v);
  w.i32v(f->Plane_D);
  for (i32 v : f->Object_Normal) w.i32v(v);
  w.i32v(f->Object_Plane_D);
  w.i16v(f->Owner);
  for (i32 v : f->Box) w.i32v(v);
  w.i32v(f->Screen_Min_X);
  w.i32v(f->Screen_Min_Y);
  w.i32v(f->Min_Z);
  w.i32v(f->Screen_Max_X);
  w.i32v(f->Screen_Max_Y);
  w.i32v(f->Max_Z);
  w.u32v(f->Plane_Stamp);
  w.u16v(f->Base_Color);
  w.i16v(f->First_Image);
  w.u8v(f->Image_Kind);
  w.u8v(f->Sequence_State);
  w.u8v(f->Frame);
  w.u8v(f->Nof_Frames);
  w.u32v(f->Screen_Size);
  w.u8v(f->Reduced_Size);
}

// Overwrites every field of the face. Values are taken as stored, so code that indexes by Coord or
// Nof_Sides applies its own limits, as the plane functions do.
void unpack_face_record(Face *f, const u8 *record) {
  Reader r{record};
  for (u32 &c : f->Coord) c = r.u32v();
  for (auto &corner : f->UV)
    for (Face_UV &uv : corner) uv.Texel = r.i32v();
  f->Nof_Sides = r.u8v();
  f->Color = r.u16v();
  f->Brightness = r.u16v();
  f->Visible_Sides = r.u8v();
  f->Type = r.u8v();
  f->Type_In_Use = r.u8v();
  f->Image = r.i16v();
  f->Orientation = r.u8v();
  f->Front_Visible = r.u8v();
  for (i32 &v : f->Normal) v = r.i32v();
  f->Plane_D = r.i32v();
  for (i32 &v : f->Object_Normal) v = r.i32v();
  f->Object_Plane_D = r.i32v();
  f->Owner = r.i16v();
  for (i32 &v : f->Box) v = r.i32v();
  f->Screen_Min_X = r.i32v();
  f->Screen_Min_Y = r.i32v();
  f->Min_Z = r.i32v();
  f->Screen_Max_X = r.i32v();
  f->Screen_Max_Y = r.i32v();
  f->Max_Z = r.i32v();
  f->Plane_Stamp = r.u32v();
  f->Base_Color = r.u16v();
  f->First_Image = r.i16v();
  f->Image_Kind = r.u8v();
  f->Sequence_State = r.u8v();
  f->Frame = r.u8v();
  f->Nof_Frames = r.u8v();
  f->Screen_Size = r.u32v();
  f->Reduced_Size = r.u8v();
}

// Eight fields of 4 bytes make the 32 bytes of WAYPOINT_RECORD_SIZE.
void pack_waypoint_record(const Waypoint_Record *w, u8 *record) {
  Writer out{record};
  out.i32v(w->X);
  out.i32v(w->Y);
  out.i32v(w->Z);
  out.i32v(w->Speed);
  out.i32v(w->Turn);
  out.i32v(w->Pitch);
  out.i32v(w->Yaw);
  out.i32v(w->Speed_Cap);
}

void unpack_waypoint_record(Waypoint_Record *w, const u8 *record) {
  Reader in{record};
  w->X = in.i32v();
  w->Y = in.i32v();
  w->Z = in.i32v();
  w->Speed = in.i32v();
  w->Turn = in.i32v();
  w->Pitch = in.i32v();
  w->Yaw = in.i32v();
  w->Speed_Cap = in.i32v();
}

// Old faces and coordinates stay in memory but count as free, and new objects overwrite them from
// the front. Object numbers held from the previous world mean nothing afterwards.
void reset_object_world() {
  Nof_Universe_Coordinate = FIRST_OBJECT_COORDINATE;
  Nof_Universe_Face = FIRST_OBJECT_FACE;
  Nof_Universe_Object = 0;
  First_System_Object = 0;
  World_Extra_Counter = 0;
  for (Type_Object_Row &row : Type_Object_List) {
    row.Count = 0;
    // The whole row is refilled, not just the part that Count covered.
    for (u32 &entry : row.Object) entry = 2;
  }
}

void new_object_world() { reset_object_world(); }
