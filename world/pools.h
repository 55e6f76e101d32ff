// The geometry pools every object refers to: faces, coordinates and
// waypoints. Static tables filled from the front at their counters and
// emptied only as a whole; an object owns one contiguous run in each.
#pragma once
#include "core/types.h"

constexpr i32 MAX_FACES = 41000;
constexpr i32 MAX_COORDINATES = 49000;
constexpr i32 MAX_WAYPOINTS = 672;
constexpr i32 FIRST_OBJECT_FACE = 1;          // face 0 is the 2D helpers' scratch face
constexpr i32 FIRST_OBJECT_COORDINATE = 12;   // coordinates 0..11 are scratch slots
constexpr i32 FACE_RECORD_SIZE = 159;
constexpr i32 WAYPOINT_RECORD_SIZE = 32;

// Face types, in keyword order.
enum {
  FACE_STANDARD, FACE_GLASS, FACE_FILTER, FACE_ENHANCER, FACE_IMAGE, FACE_GLASS_IMAGE,
  FACE_TRANSPARENT_IMAGE, FACE_GRADIENT, FACE_GLASS_GRADIENT, FACE_TRANSPARENT_GRADIENT,
  FACE_IMAGE_SEQUENCE, FACE_GLASS_IMAGE_SEQUENCE, FACE_TRANSPARENT_IMAGE_SEQUENCE,
};

// A texture coordinate: 0.0..1.0 as loaded, turned in place into a 20.12
// texel coordinate for faces that show an image.
union Face_UV {
  f32 Value;
  i32 Texel;
};

// One face in memory; files hold it as the packed 159-byte record
// (pack_face_record / unpack_face_record).
struct Face {
  u32 Coord[4];           // absolute coordinate numbers of the corners
  Face_UV UV[4][2];       // u, v of each corner
  u8 Nof_Sides;           // 1 point, 2 line, 3 triangle, 4 quadrilateral
  u16 Color;              // screen pixel
  u16 Brightness;         // 8.8, 256 = 1.0
  u8 Visible_Sides;       // 0 one-sided, 1 two-sided
  u8 Type;                // as loaded
  u8 Type_In_Use;         // as drawn
  i16 Image;
  u8 Orientation;         // texture corner code 0..11
  u8 Front_Visible;
  i32 Normal[3];          // 2.30
  i32 Plane_D;            // -(Normal . corner 1) * 32
  i32 Object_Normal[3];   // the plane kept from set-up
  i32 Object_Plane_D;
  i16 Owner;
  i32 Box[6];             // world box: min x, y, z, max x, y, z
  i32 Screen_Min_X;       // per frame, 23.9 and view depths
  i32 Screen_Min_Y;
  i32 Min_Z;
  i32 Screen_Max_X;
  i32 Screen_Max_Y;
  i32 Max_Z;
  u32 Plane_Stamp;        // Frame_No of the last view plane; 0 = since set-up
  u16 Base_Color;
  i16 First_Image;
  u8 Image_Kind;
  u8 Sequence_State;
  u8 Frame;
  u8 Nof_Frames;
  u32 Screen_Size;        // per frame; 0 = not drawn
  u8 Reduced_Size;
};

struct Waypoint_Record {
  i32 X, Y, Z;
  i32 Speed;      // speed to fly at this waypoint
  i32 Turn;       // larger of the heading and climb changes to the next leg
  i32 Pitch;      // climb of the leg to the next waypoint
  i32 Yaw;        // heading of the leg to the next waypoint
  i32 Speed_Cap;
};

extern Face Universe_Face[MAX_FACES];
extern u32 Nof_Universe_Face;

extern i32 Universe_Coordinate[MAX_COORDINATES][3];
extern i32 Local_Coordinate[MAX_COORDINATES][3];
extern u16 Coordinate_Light[MAX_COORDINATES][3];
extern u16 Coordinate_Lit_Color[MAX_COORDINATES][3];
extern u16 Coordinate_Shade[MAX_COORDINATES][4];
extern i32 Child_Coordinate[MAX_COORDINATES][3];
// Per-frame view and screen positions of the same coordinates (screen in
// 23.9; view x already widened).
extern i32 Coordinate_View_X[MAX_COORDINATES];
extern i32 Coordinate_View_Y[MAX_COORDINATES];
extern i32 Coordinate_View_Z[MAX_COORDINATES];
extern Fixed_23_9 Coordinate_Screen_X[MAX_COORDINATES];
extern Fixed_23_9 Coordinate_Screen_Y[MAX_COORDINATES];
extern u32 Nof_Universe_Coordinate;

extern Waypoint_Record Waypoint[MAX_WAYPOINTS];
extern u32 Nof_Waypoint;

// The world counter only the multiplayer mission description carries.
extern u32 World_Extra_Counter;

void pack_face_record(const Face *face, u8 *record);
void unpack_face_record(Face *face, const u8 *record);
void pack_waypoint_record(const Waypoint_Record *waypoint, u8 *record);
void unpack_waypoint_record(Waypoint_Record *waypoint, const u8 *record);

// Empties the counters for a new world (Nof_Waypoint stays) and the
// per-type object lists.
void reset_object_world();
void new_object_world();
