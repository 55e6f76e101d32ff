// A 16-bit picture with guard pixels on both sides, so a test sees any
// write that lands outside it.
#pragma once
#include <vector>

#include "core/types.h"

class GuardedOutput {
 public:
  GuardedOutput(i32 width, i32 height, i32 guard, u16 sentinel);
  u16 *out() { return mem.data() + guard_; }
  u16 at(i32 x, i32 y) { return out()[y * width_ + x]; }
  bool guards_intact() const;
  // The 5-5-5 layout and its colour tables, the picture cleared to black
  // and made the drawing output.
  void use_as_output();

  std::vector<u16> mem;

 private:
  i32 width_, height_, guard_;
  u16 sentinel_;
};
