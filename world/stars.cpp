// The star field: the sky's point stars, their kinds and colours, and the
// three drawing passes that plot them straight into the output.
#include "world/stars.h"

#include <cstdint>
#include <cstdio>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/fixed.h"
#include "core/lefile.h"
#include "graphics/colors.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/pixfmt.h"
#include "platform/display.h"
#include "platform/video.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

// World positions. The first 2000 entries are the scattered stars, and the cluster stars follow.
i32 Star_Position[MAX_STARS][3];
u8 Star_Kind[MAX_STARS];
// Three shades of one colour: the first for the centre pixel, the other two for the pixels around
// it.
u16 Star_Color[MAX_STARS][3];
// An alias of row 0's count, not a separate counter: whatever writes that count changes how many
// stars are drawn.
u32 &Nof_Stars = Type_Object_List[0].Count;
u16 Star_Color_Table[NOF_STAR_BASE_COLORS][NOF_STAR_LEVELS][3];

namespace {

constexpr i32 STAR_CLUSTER_TYPE = 170;
constexpr i32 SCATTERED_STARS = 2000;
constexpr i32 LAST_STAR_SLOT = MAX_STARS - 1;   // a cluster star is accepted below it
constexpr i32 CLUSTER_MERGE_OPERATION = 12;

// Red, green and blue in 5 bits each, 0 to 31.
constexpr u8 Base_Star_Color[NOF_STAR_BASE_COLORS][3] = {
    {0, 0, 31},   {13, 0, 13},  {31, 0, 0},   {31, 15, 7},  {28, 18, 3},  {24, 22, 10},
    {18, 25, 10}, {0, 25, 0},   {0, 25, 10},  {0, 0, 31},   {8, 8, 24},   {10, 10, 16},
};

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Out-of-range components are clamped, so callers may add brightness without checking. The shifts
// follow the current pixel format, which means packed colours are only good for the format they
// were made in.
u16 pack_rgb(i32 r, i32 g, i32 b) {
  return (u16)(((u32)clamp_i32(r, 0, 31) << Red_Shift) | ((u32)clamp_i32(g, 0, 31) << Green_Shift) |
               ((u32)clamp_i32(b, 0, 31) << Blue_Shift));
}

// The jittered base colours and their ten brightness levels.
void build_star_color_table() {
  for (i32 b = 0; b < NOF_STAR_BASE_COLORS; b++) {
    i32 c[3];
    // Every component ends between 15 and 31, so the low entries of the base colours are lifted
    // and the hues become pale.
    for (i32 k = 0; k < 3; k++) c[k] = clamp_i32(Base_Star_Color[b][k] + random_between(-5, 5), 15, 31);
    if (c[0] >= 26 && c[1] >= 26 && c[2] >= 26) {
      for (i32 k = 0; k < 3; k++)
        if (random_between(0, 1) == 0) c[k] -= 5;
    }
    for (i32 level = 0; level < NOF_STAR_LEVELS; level++) {
      // Brightness runs from 0.2 at level 0 to 1.1 at level 9. Above 0.6 the colour is also pushed
      // towards white: level 9 adds 27, which takes even a component of 15 past 31, where pack_rgb
      // holds it. Its three shades are then scaled by 110, 99 and 66.
      f64 f = (level + 2) / 10.0;
      i32 boost = f > 0.6 ? (i32)((f - 0.6) * 1.8 * 31) : 0;
      u16 boosted = pack_rgb(c[0] + boost, c[1] + boost, c[2] + boost);
      Star_Color_Table[b][level][0] = scale_color(boosted, (i32)(100 * f));
      Star_Color_Table[b][level][1] = scale_color(boosted, (i32)(90 * f));
      Star_Color_Table[b][level][2] = scale_color(boosted, (i32)(60 * f));
    }
  }
}

// Neither index is checked here; callers clamp both to the table.
void set_star_color(i32 star, i32 base, i32 level) {
  for (i32 k = 0; k < 3; k++) Star_Color[star][k] = Star_Color_Table[base][level][k];
}

// The image of the first face of the n-th STAR CLUSTER object, -1 when the
// row, the object or the face is missing. The stars are made again while a
// new world's pictures load, before its type lists are built: the lists may
// still name the objects and images of the world before it, which are gone
// or belong to another object now.
i32 cluster_image(u32 n) {
  const Type_Object_Row &row = Type_Object_List[STAR_CLUSTER_TYPE];
  // The count must be tested first, because unused entries of a row hold 2, which would pass for
  // an object number.
  if (row.Count <= n) return -1;
  u32 object = row.Object[n];
  if (object < 2 || object >= Nof_Universe_Object || object >= (u32)MAX_OBJECTS) return -1;
  if (Object_Type_No[object] != STAR_CLUSTER_TYPE) return -1;
  i32 face = Object_First_Face[object];
  if (face < 0 || face >= MAX_FACES || Object_Nof_Face[object] < 1) return -1;
  i32 image = Universe_Face[face].Image;
  return image >= 0 && image < Nof_Img ? image : -1;
}

i32 saturate_i32(i64 v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (i32)v; }

i32 in_star_range(i64 v) { return v >= -1000000000 && v <= 1000000000; }

// One spiral cluster, appended at next; returns the new next.
i32 grow_cluster(i32 next, i32 *matrix, i32 c0) {
  // The caller passes the same matrix for every cluster, so each turn starts from the orientation
  // the previous cluster left.
  i32 pitch = random_between(0, 16383);
  i32 yaw = random_between(0, 16383);
  i32 roll = random_between(0, 16383);
  rotate_matrix(matrix, pitch, yaw, roll);

  i32 centre[3];
  // Two axes keep a distance of at least 500000000 and only one may come as near as 200000000, so
  // no cluster centre lies close to the origin.
  for (i32 k = 0; k < 3; k++) centre[k] = random_sign(random_between(500000000, 600000000));
  i32 axis = random_between(0, 2);
  centre[axis] = random_sign(random_between(200000000, 600000000));

  i32 radius = random_between(0, 1) == 0 ? random_between(100000000, 200000000)
                                         : random_between(200000000, 400000000);
  i32 arms = random_between(1, 5);

  // A cluster takes at most 250 stars, and none is started with 50 places or fewer left. This also
  // keeps the divisions below away from zero: 50 stars over 5 arms still give 10 per arm.
  i32 budget = MAX_STARS - next;
  if (budget > 250) budget = 250;
  if (budget <= 50) return next;
  i32 per_arm = random_between(50, budget) / arms;
  // A full turn is 16384. With 5 arms, 230 stars and a twist of 1.5, each arm has 46 stars, the
  // arms start 3276 apart and each star turns 534 further, about one and a half turns in all.
  i32 arm_spacing = 16384 / arms;
  f64 twist = random_between(50, 250) / 100.0;
  i32 angle_step = (i32)(16384 * twist / per_arm);
  i32 radial_step = radius / per_arm;

  i32 c1 = c0;
  // One time in three the cluster tries a neighbouring base colour and keeps c0 if that would
  // leave the table.
  if (random_between(0, 2) == 0) {
    i32 c = c0 + random_sign(1);
    if (c >= 0 && c < NOF_STAR_BASE_COLORS) c1 = c;
  }
  // Some clusters with several arms get a second colour on every other arm. It is given up when
  // the next base colour does not exist.
  i32 alt = (arms > 1 && random_between(0, 7) == 0) ? 1 : 0;
  if (c1 + alt >= NOF_STAR_BASE_COLORS) alt = 0;

  for (i32 a = 0; a < arms; a++) {
    i32 arm_color = (a % 2 == 0) ? c1 + alt : c1;
    i32 r = 2000000;
    i32 angle = a * arm_spacing;
    for (i32 j = 0; j < per_arm; j++) {
      r += radial_step;
      // The scatter grows with the distance from the centre and shrinks with the number of arms:
      // at radius 30000000 with 4 arms it is 5000000 either way.
      i32 spread = r / (arms + 2);
      Work_Vector[0] = r + random_between(-spread, spread);
      Work_Vector[1] = random_between(-radius / 10, radius / 10);
      Work_Vector[2] = 0;
      angle = (angle + angle_step) % 16384;
      i32 turn[9];
      build_rotation_matrix(turn, 0, angle, 0);
      // The order matters: the star is first turned within the flat spiral, then the whole disc is
      // tilted by the cluster's matrix. Both calls work on Work_Vector in place.
      rotate_vector(turn);
      rotate_vector(matrix);
      i64 p[3];
      for (i32 k = 0; k < 3; k++)
        p[k] = (i64)centre[k] + Work_Vector[k] + random_between(-radial_step / 4, radial_step / 4);

      i32 kind, level;
      // About one star in eleven is drawn from the lower three kinds with its level leaning
      // towards bright; the others have an even spread of levels.
      if (random_between(0, 10) == 0) {
        kind = random_between(0, 2);
        level = random_between(random_between(0, 9), 9);
      } else {
        // In the first three quarters of an arm, three stars in four may take the highest kind.
        // Farther out the choice stops one kind lower.
        if (j < per_arm - per_arm / 4 && random_between(0, 3) != 0)
          kind = random_between(random_between(0, 3), 3);
        else
          kind = random_between(random_between(0, 2), 2);
        level = random_between(0, 9);
      }
      if (kind == STAR_CROSS_DIAGONALS) kind = STAR_PIXEL;
      if (kind == STAR_CROSS && random_between(0, 1) == 0) kind = STAR_PIXEL;
      // Scripted or odd generators may leave the ranges: keep the tables safe.
      kind = clamp_i32(kind, 0, 3);
      level = clamp_i32(level, 0, NOF_STAR_LEVELS - 1);

      for (i32 k = 0; k < 3; k++) Star_Position[next][k] = saturate_i32(p[k]);
      Star_Kind[next] = (u8)kind;
      set_star_color(next, clamp_i32(arm_color, 0, NOF_STAR_BASE_COLORS - 1), level);
      // The star is already written at next but counts only if it lies in range. Otherwise next
      // stays and the following star overwrites it. The second limit keeps next a valid index for
      // that write.
      if (in_star_range(p[0]) && in_star_range(p[1]) && in_star_range(p[2]) && next < LAST_STAR_SLOT) next++;
    }
  }
  return next;
}

}  // namespace

// Fills the positions only; kinds and colours are set by create_stars. When the file cannot be
// opened or is refused, Nof_Stars keeps its value, so the caller must clear it first.
void read_stars() {
  FILE *file = open_data_file("stars.3b", "rb");
  if (!file) {
    report_load_error("stars.3b");
    return;
  }
  u32 magic = 0;
  i32 n = 0;
  if (read_le_u32(file, &magic) != 0 || magic != STARS_FILE_MAGIC || read_le_i32(file, &n) != 0 || n < 0) {
    report_damaged_file("stars.3b", "it is not a star table");
    fclose(file);
    return;
  }
  if (n > MAX_STARS) n = MAX_STARS;
  // A short file keeps the stars it holds.
  i32 read = 0;
  while (read < n) {
    // A star is read whole before it is stored, so a file ending inside a star leaves no half-read
    // position behind.
    i32 p[3];
    if (read_le_i32(file, &p[0]) != 0 || read_le_i32(file, &p[1]) != 0 || read_le_i32(file, &p[2]) != 0) break;
    for (i32 k = 0; k < 3; k++) Star_Position[read][k] = p[k];
    read++;
  }
  Nof_Stars = (u32)read;
  fclose(file);
  if (read < n) {
    char what[64];
    snprintf(what, sizeof what, "it is cut short: %ld of its %ld stars", (long)read, (long)n);
    report_damaged_file("stars.3b", what);
  }
}

// Builds the complete field in a fixed order: the colour table, which everything after it uses,
// then positions, the tinted sprite image, kinds and colours, and finally the clusters. Nof_Stars
// gets its final value only at the end.
void create_stars() {
  build_star_color_table();

  for (i32 i = 0; i < SCATTERED_STARS; i++) Star_Position[i][0] = Star_Position[i][1] = Star_Position[i][2] = 0;
  // The field is rebuilt whole: without a file every scattered star is random.
  Nof_Stars = 0;
  read_stars();
  // Random positions fill up what the file did not supply: with 1500 stars read, the last 500 are
  // random. Stars beyond the 2000th in the file are not kept, because the clusters start there.
  for (i32 i = (i32)Nof_Stars; i < SCATTERED_STARS; i++)
    for (i32 k = 0; k < 3; k++) Star_Position[i][k] = random_sign(random_between(300000000, 1000000000));

  i32 c0 = clamp_i32(random_between(0, 11), 0, NOF_STAR_BASE_COLORS - 1);
  if (Type_Object_List[STAR_CLUSTER_TYPE].Count > 1) {
    // The second object of the row supplies the image draw_stars uses for sprite stars, so it is
    // the one recoloured, with the field's common base colour.
    i32 sprite = cluster_image(1), source = cluster_image(0);
    if (sprite >= 0 && source >= 0)
      change_image_color(sprite, source, Star_Color_Table[c0][6][0], CLUSTER_MERGE_OPERATION);
  }

  for (i32 i = 0; i < SCATTERED_STARS; i++) {
    // Nesting the draws leans the result towards 0: kind 1 comes up one time in eight, kind 0
    // otherwise. The level on the next line leans towards dim in the same way.
    i32 kind = random_between(0, random_between(0, random_between(0, 1)));
    i32 level = clamp_i32(random_between(0, random_between(0, 9)), 0, NOF_STAR_LEVELS - 1);
    // Dim stars share one base colour; only levels 8 and 9 choose their own.
    i32 base = level < 8 ? c0 : clamp_i32(random_between(0, 11), 0, NOF_STAR_BASE_COLORS - 1);
    Star_Kind[i] = (u8)clamp_i32(kind, 0, 3);
    set_star_color(i, base, level);
  }

  i32 next = SCATTERED_STARS;
  i32 matrix[9];
  for (i32 k = 0; k < 9; k++) matrix[k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
  i32 clusters = random_between(5, 9);
  for (i32 c = 0; c < clusters; c++) next = grow_cluster(next, matrix, c0);
  Nof_Stars = (u32)next;
}

namespace {

// All four edges belong to the rectangle.
struct Star_Clip {
  i32 Left, Right, Top, Bottom;
  bool contains(i32 x, i32 y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
};

// Writes one 16-bit pixel directly into the buffer. The rectangle is its only bounds check, so it
// must lie within the output.
inline void plot(const Star_Clip &clip, i32 x, i32 y, u16 color) {
  if (!clip.contains(x, y)) return;
  *(u16 *)(Graphic_Buffer + Row_Offset[y] + 2 * (size_t)x) = color;
}

// Each kind belongs to one pass, and a pass number not listed, such as 2, draws nothing.
bool star_in_pass(u8 kind, i32 pass) {
  switch (pass) {
    case 0: return kind == STAR_PIXEL;
    case 1: return kind == STAR_CROSS || kind == STAR_CROSS_DIAGONALS;
    case 3: return kind == STAR_SPRITE;
    default: return false;
  }
}

}  // namespace

void draw_stars(i32 pass) {
  if (!Graphic_Buffer || Graphic_Width <= 0 || Graphic_Height <= 0) return;
  // The window's rectangle, never beyond the output.
  Star_Clip clip{Selected_Window.Left, Selected_Window.Right, Selected_Window.Top, Selected_Window.Bottom};
  // A window may reach beyond the screen, and plot depends on this cut to stay inside the buffer.
  if (clip.Left < 0) clip.Left = 0;
  if (clip.Top < 0) clip.Top = 0;
  if (clip.Right > Graphic_Max_X) clip.Right = Graphic_Max_X;
  if (clip.Bottom > Graphic_Max_Y) clip.Bottom = Graphic_Max_Y;
  if (clip.Left > clip.Right || clip.Top > clip.Bottom) return;

  const bool wide = Video_Mode_No == 1 || Video_Mode_No == 2;
  const bool device = Current_Rendering_Library == 1;
  // Looked up once per pass. With no image available, the sprite stars are left out.
  const i32 sprite = pass == 3 ? cluster_image(1) : -1;
  u32 count = Nof_Stars;
  if (count > (u32)MAX_STARS) count = MAX_STARS;

  for (u32 s = 0; s < count; s++) {
    u8 kind = Star_Kind[s];
    if (!star_in_pass(kind, pass)) continue;
    // Saturating subtraction, because a star at 1000000000 seen from a camera at -2000000000 would
    // be 3000000000 away, more than an i32 holds.
    Work_Vector[0] = sat_sub(Star_Position[s][0], Camera_X);
    Work_Vector[1] = sat_sub(Star_Position[s][1], Camera_Y);
    Work_Vector[2] = sat_sub(Star_Position[s][2], Camera_Z);
    rotate_vector(Camera_Matrix);
    i32 z = Work_Vector[2];
    // Stars behind the camera or almost level with it are dropped before the perspective
    // projection.
    if (z < 10) continue;
    i32 x = Work_Vector[0];
    // Widens x by a fraction of itself: shift 2 turns 400 into 500. Shifts outside 0..31 are
    // undefined in C++ and leave x as it is.
    if (Horizontal_Stretch_Shift >= 0 && Horizontal_Stretch_Shift < 32) x = sat_add(x, x >> Horizontal_Stretch_Shift);
    i32 y = Work_Vector[1];
    i32 sx = sat_add(Selected_Window.Center_X, project_coordinate(x, z));
    // View y points up while rows count downwards, hence the subtraction.
    i32 sy = sat_sub(Selected_Window.Center_Y, project_coordinate(y, z));
    if (!clip.contains(sx, sy)) continue;

    const u16 *color = Star_Color[s];
    if (kind == STAR_SPRITE) {
      // The sprite covers 17 by 17 pixels and is drawn only when it fits completely, so it
      // disappears at the edges instead of being cut.
      if (wide && sprite >= 0 && sx - 8 >= clip.Left && sx + 8 <= clip.Right && sy - 8 >= clip.Top &&
          sy + 8 <= clip.Bottom)
        draw_area_with_transparent_image(sprite, sx - 8, sy - 8, sx + 8, sy + 8);
      continue;
    }
    // The centre has passed the clip test already and may go through the device's pixel function.
    // The surrounding pixels are clipped one by one and written to the buffer by plot in either
    // case.
    if (device && Graphic_Function.Put_Pixel)
      Graphic_Function.Put_Pixel(color[0], sx, sy);
    else
      plot(clip, sx, sy, color[0]);
    if (kind == STAR_PIXEL) continue;
    // A plain cross in the wide modes takes the third shade for its arms. With diagonals, the arms
    // take the second shade and the corners the third, so the star fades outwards.
    u16 cross = (kind == STAR_CROSS && wide) ? color[2] : color[1];
    plot(clip, sx - 1, sy, cross);
    plot(clip, sx + 1, sy, cross);
    plot(clip, sx, sy - 1, cross);
    plot(clip, sx, sy + 1, cross);
    if (kind == STAR_CROSS_DIAGONALS) {
      plot(clip, sx - 1, sy - 1, color[2]);
      plot(clip, sx + 1, sy - 1, color[2]);
      plot(clip, sx - 1, sy + 1, color[2]);
      plot(clip, sx + 1, sy + 1, color[2]);
    }
  }
}
