/*
 * Holds the picture in one vector between two runs of sentinel pixels and lends it to the drawing
 * library, whose earlier output returns on destruction.
 */
#include "support/guarded_output.h"

#include <algorithm>

#include "graphics/library.h"
#include "platform/neighbours.h"
#include "platform/display.h"

GuardedOutput::GuardedOutput(i32 width, i32 height, i32 guard, u16 sentinel)
    : mem((size_t)(guard + width * height + guard), sentinel),
      width_(width), height_(height), guard_(guard), sentinel_(sentinel) {}

GuardedOutput::~GuardedOutput() {
  if (in_use_) set_saved_graphic_output(&saved_);
}

bool GuardedOutput::guards_intact() const {
  // With width 4, height 2 and guard 3, i = 0 compares mem[0] and mem[11], the first pixel past
  // the picture.
  for (i32 i = 0; i < guard_; ++i)
    if (mem[i] != sentinel_ || mem[guard_ + width_ * height_ + i] != sentinel_) return false;
  return true;
}

void GuardedOutput::use_as_output() {
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  build_color_tables();
  std::fill(out(), out() + width_ * height_, 0);
  // Saved on the first call only: a second would save this picture as its own predecessor.
  if (!in_use_) get_graphic_output(&saved_);
  in_use_ = true;
  set_graphic_output((u8 *)out(), width_, height_, width_ * 2);
}
