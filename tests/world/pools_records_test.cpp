// The face and waypoint records as files hold them, and the empty world.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

// Pins down the byte layout of packed face and waypoint records and the starting counters of an
// empty object world. The record tests give the fields known values, pack them into a buffer one
// byte longer than the record, and read each value back low byte first at its fixed offset. They
// then unpack the bytes into a zeroed structure to show that nothing is lost on the way back. The
// world test dirties the shared counters and type lists, empties the world, and adds an object to
// see where its runs begin.
u64 le_at(const std::vector<u8> &r, i32 offset, i32 size) {
  u64 v = 0;
  for (i32 k = size - 1; k >= 0; --k) v = (v << 8) | r[offset + k];
  return v;
}

// Copies the representation rather than converting the number, so texture coordinates are compared
// bit for bit: 1.0f gives 0x3f800000, not 1.
u32 float_bits(f32 f) {
  u32 b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The size is in bytes and the value is the field's unsigned image at that width, because le_at
// never extends a sign.
struct Packed_Value {
  i32 offset, size;
  u64 value;
};

TEST(FaceRecord, EveryFieldAtItsOffset) {
  Face f{};
  // The four bytes of each corner differ, so a wrong byte order shows; corner 1 becomes
  // 0x11121314.
  for (i32 k = 0; k < 4; ++k) f.Coord[k] = 0x01020304u + 0x10101010u * k;
  for (i32 k = 0; k < 4; ++k) {
    f.UV[k][0].Value = 0.125f * (k + 1);
    f.UV[k][1].Value = -0.5f * (k + 1);
  }
  f.Nof_Sides = 0x41;
  f.Color = 0x4243;
  f.Brightness = 0x4445;
  f.Visible_Sides = 0x46;
  f.Type = 0x47;
  f.Type_In_Use = 0x48;
  f.Image = -2;
  f.Orientation = 0x49;
  f.Front_Visible = 0x4a;
  for (i32 k = 0; k < 3; ++k) f.Normal[k] = -0x40000000 + k;
  f.Plane_D = -3200;
  for (i32 k = 0; k < 3; ++k) f.Object_Normal[k] = 0x30000000 + k;
  f.Object_Plane_D = 0x12345678;
  f.Owner = -32768;
  // Signs alternate, giving 1000, -2000, 3000 and so on to -6000, so both signs and the order of
  // the six values are tested.
  for (i32 k = 0; k < 6; ++k) f.Box[k] = 1000 * (k + 1) * (k % 2 ? -1 : 1);
  f.Screen_Min_X = 0x51;
  f.Screen_Min_Y = 0x52;
  f.Min_Z = 0x53;
  f.Screen_Max_X = 0x54;
  f.Screen_Max_Y = 0x55;
  f.Max_Z = 0x56;
  f.Plane_Stamp = 0xdeadbeef;
  f.Base_Color = 0x6162;
  f.First_Image = 0x6364;
  f.Image_Kind = 2;
  f.Sequence_State = 1;
  f.Frame = 0x65;
  f.Nof_Frames = 0x66;
  f.Screen_Size = 32767;
  f.Reduced_Size = 32;

  std::vector<u8> r(FACE_RECORD_SIZE + 1, 0xAA);
  pack_face_record(&f, r.data());
  EXPECT_EQ(r[FACE_RECORD_SIZE], 0xAA);   // 159 bytes, no more

  // Negative fields appear as they look at their own width: -2 in two bytes is 0xfffe, and -32768
  // is 0x8000.
  std::vector<Packed_Value> expected = {
      {48, 1, 0x41}, {49, 2, 0x4243}, {51, 2, 0x4445}, {53, 1, 0x46}, {54, 1, 0x47},
      {55, 1, 0x48}, {56, 2, 0xfffe}, {58, 1, 0x49}, {59, 1, 0x4a}, {72, 4, (u32)-3200},
      {88, 4, 0x12345678}, {92, 2, 0x8000}, {118, 4, 0x51}, {122, 4, 0x52}, {126, 4, 0x53},
      {130, 4, 0x54}, {134, 4, 0x55}, {138, 4, 0x56}, {142, 4, 0xdeadbeef}, {146, 2, 0x6162},
      {148, 2, 0x6364}, {150, 1, 2}, {151, 1, 1}, {152, 1, 0x65}, {153, 1, 0x66},
      {154, 4, 32767}, {158, 1, 32},
  };
  for (i32 k = 0; k < 4; ++k) {
    expected.push_back({4 * k, 4, 0x01020304u + 0x10101010u * k});
    expected.push_back({16 + 8 * k, 4, float_bits(0.125f * (k + 1))});
    expected.push_back({20 + 8 * k, 4, float_bits(-0.5f * (k + 1))});
  }
  for (i32 k = 0; k < 3; ++k) {
    expected.push_back({60 + 4 * k, 4, (u32)(-0x40000000 + k)});
    expected.push_back({76 + 4 * k, 4, (u32)(0x30000000 + k)});
  }
  for (i32 k = 0; k < 6; ++k) expected.push_back({94 + 4 * k, 4, (u32)(1000 * (k + 1) * (k % 2 ? -1 : 1))});
  for (const Packed_Value &v : expected)
    EXPECT_EQ(le_at(r, v.offset, v.size), v.value) << "offset " << v.offset;

  Face back{};
  unpack_face_record(&back, r.data());
  // Uses the same fill as the first buffer so that the guard byte matches too. A field that
  // unpacking dropped would be packed as 0 here and break the comparison.
  std::vector<u8> again(FACE_RECORD_SIZE + 1, 0xAA);
  pack_face_record(&back, again.data());
  EXPECT_EQ(again, r);
  EXPECT_EQ(back.Owner, -32768);
  EXPECT_EQ(back.Image, -2);
  EXPECT_FLOAT_EQ(back.UV[3][1].Value, -2.0f);
}

TEST(WaypointRecord, EveryFieldAtItsOffset) {
  Waypoint_Record w{-1, 2, -3, 400, 5, -6, 7, 800};
  std::vector<u8> r(WAYPOINT_RECORD_SIZE + 1, 0xAA);
  pack_waypoint_record(&w, r.data());
  const i32 values[8] = {-1, 2, -3, 400, 5, -6, 7, 800};   // x, y, z, speed, turn, climb, heading, cap
  // Going through u32 to i32 brings the sign back: 0xffffffff reads as -1.
  for (i32 k = 0; k < 8; ++k) EXPECT_EQ((i32)(u32)le_at(r, 4 * k, 4), values[k]) << k;
  EXPECT_EQ(r[WAYPOINT_RECORD_SIZE], 0xAA);
  Waypoint_Record back{};
  unpack_waypoint_record(&back, r.data());
  EXPECT_EQ(back.Y, 2);
  EXPECT_EQ(back.Pitch, -6);
  EXPECT_EQ(back.Speed_Cap, 800);
}

TEST(ObjectWorld, ResetEmptiesTheCountersButNotTheWaypoints) {
  wb_reset_world();
  wb_add_object(10, 5);
  Type_Object_List[7].Count = 3;
  Type_Object_List[7].Object[0] = 2;
  // Lies inside the count of 3 but is not the filler 2, so the check of whole rows below fails if
  // only the counts are cleared.
  Type_Object_List[7].Object[1] = 99;
  Nof_Waypoint = 17;
  First_System_Object = 3;
  new_object_world();
  EXPECT_EQ(Nof_Universe_Face, 1u);
  EXPECT_EQ(Nof_Universe_Coordinate, 12u);
  EXPECT_EQ(Nof_Universe_Object, 0u);
  EXPECT_EQ(First_System_Object, 0u);
  EXPECT_EQ(Nof_Waypoint, 17u);
  for (const Type_Object_Row &row : Type_Object_List) {
    EXPECT_EQ(row.Count, 0u);
    for (u32 e : row.Object) ASSERT_EQ(e, 2u);
  }
  // The first object of an empty world starts at face 1 and coordinate 12.
  Nof_Universe_Object = 2;
  i32 o = wb_add_object(4, 3);
  EXPECT_EQ(Object_First_Face[o], 1);
  EXPECT_EQ(Object_First_Coord[o], 12);
  // The object's 3 faces are followed by one extra entry for its colour average, and the
  // coordinates likewise take 4 + 1.
  EXPECT_EQ(Nof_Universe_Face, 1u + 3 + 1);
  EXPECT_EQ(Nof_Universe_Coordinate, 12u + 4 + 1);
}

}  // namespace
