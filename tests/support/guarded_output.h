// A 16-bit picture with guard pixels on both sides, so a test sees any
// write that lands outside it.
#pragma once
#include <vector>

#include "core/types.h"
#include "graphics/library.h"

class GuardedOutput {
 public:
  GuardedOutput(i32 width, i32 height, i32 guard, u16 sentinel);
  // The output before use_as_output() is put back: later drawing must not
  // land in this freed picture.
  ~GuardedOutput();
  GuardedOutput(const GuardedOutput &) = delete;
  GuardedOutput &operator=(const GuardedOutput &) = delete;
  u16 *out() { return mem.data() + guard_; }
  u16 at(i32 x, i32 y) { return out()[y * width_ + x]; }
  bool guards_intact() const;
  // The 5-5-5 layout and its colour tables, the picture cleared to black
  // and made the drawing output (until this picture goes).
  void use_as_output();

  std::vector<u16> mem;

 private:
  i32 width_, height_, guard_;
  u16 sentinel_;
  Graphic_Output saved_{};
  bool in_use_ = false;
};
