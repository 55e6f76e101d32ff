// The brackets round the player's target in the cockpit views, with its
// energy bar and the blinking inner brackets while it is within range.
#include "core/fixed.h"
#include "game/bounds.h"
#include "game/frame_jobs.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/palette.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/frame.h"
#include "world/objects.h"

u32 Bracket_Blink_Time = 0;
u16 Bracket_Blink_Color = 0;

namespace {

u16 rgb(u32 r, u32 g, u32 b) { return static_cast<u16>((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift)); }

// Four corner strokes: horizontal ones from the corner (w, h) toward the
// centre to w2, then vertical ones to h2, corner by corner.
void corners(u16 color, i32 x, i32 y, i32 w, i32 h, i32 w2, i32 h2) {
  static const i32 sign[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (const auto &s : sign) draw_clipped_line(color, x + s[0] * w, y + s[1] * h, x + s[0] * w2, y + s[1] * h);
  for (const auto &s : sign) draw_clipped_line(color, x + s[0] * w, y + s[1] * h, x + s[0] * w, y + s[1] * h2);
}

// The gauge's rectangles cut to the current window; the bar's length is
// taken from the whole rectangle first.
void clipped_gauge(u16 background, u16 bar, i32 fraction, i32 x1, i32 y1, i32 x2, i32 y2) {
  const Window *w = Current_Window;
  const i32 end = x1 + mul_2_30(x2 - x1, fraction);
  auto box = [w](u16 color, i32 a1, i32 b1, i32 a2, i32 b2) {
    if (w) {
      if (a1 < w->Left) a1 = w->Left;
      if (a2 > w->Right) a2 = w->Right;
      if (b1 < w->Top) b1 = w->Top;
      if (b2 > w->Bottom) b2 = w->Bottom;
    }
    if (a1 <= a2 && b1 <= b2) fill_box(color, a1, b1, a2, b2);
  };
  box(background, x1, y1, x2, y2);
  if (fraction != 0) box(bar, x1, y1, end, y2);
}

}  // namespace

void draw_target_brackets() {
  const u32 p = Player_Object;
  if (p >= static_cast<u32>(MAX_OBJECTS)) return;
  const i32 t = Object_Target[p];
  if (t <= 0 || t >= MAX_OBJECTS || Object_Radar_Visible[t] != 1) return;
  if (Target_Screen_X <= -1000 || Target_Screen_X >= 1000 || Target_Screen_Y <= -1000 || Target_Screen_Y >= 1000) return;
  const i32 d = position_gap(static_cast<i32>(t), static_cast<i32>(p));
  if (d <= (Object_Rayon[t] >> 1)) return;

  const bool wide = Video_Mode_No == 1 || Video_Mode_No == 2;
  const i32 step = wide ? 5 : 3, least = wide ? 20 : 10;
  const i32 shift = Horizontal_Stretch_Shift < 0 ? 0 : Horizontal_Stretch_Shift > 31 ? 31 : Horizontal_Stretch_Shift;
  Target_Half_Width = saturate_i32(static_cast<i64>(Target_Half_Width) + (Target_Half_Width >> shift));
  const i32 w = Target_Half_Width > least ? Target_Half_Width : least;
  const i32 h = Target_Half_Height > least ? Target_Half_Height : least;
  const i32 x = Target_Screen_X, y = Target_Screen_Y;
  corners(get_object_fleet_color(t), x, y, w, h, w - step, h - step);

  if (d <= Object_Range[p]) {
    const u32 now = Game_Time.load(std::memory_order_relaxed);
    if (Bracket_Blink_Color == Palette_Pixel[50]) {
      if (now - Bracket_Blink_Time > 36) {
        Bracket_Blink_Color = rgb(5, 0, 0);
        Bracket_Blink_Time = now;
      }
    } else if (now - Bracket_Blink_Time > 18) {
      Bracket_Blink_Color = Palette_Pixel[50];
      Bracket_Blink_Time = now;
    }
    corners(Bracket_Blink_Color, x, y, w - step, h - step, w - 2 * step, h - 2 * step);
  }
  clipped_gauge(rgb(8, 8, 8), Palette_Pixel[162], ratio_2_30(Object_Energy[t], Object_Max_Energy[t]), x - w, y - h - 4,
                x + w, y - h - 3);
}
