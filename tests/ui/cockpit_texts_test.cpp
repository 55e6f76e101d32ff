// The game's texts that the cockpit and the overlay show fit their cells,
// in both languages: the target labels before a value of eight, the type
// names of eight in the 15 cells of the text window, every message line,
// weapon name and overlay line in 31 cells.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/messages.h"
#include "game/neighbours.h"
#include "support/scratch_dir.h"
#include "ui/language.h"
#include "ui/services.h"

namespace {

TEST(CockpitTexts, EachFitsItsCells) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvcockpittexts"));
  for (const char *f : {"lib0.BIN", "l0.BIN", "lib1.BIN", "l1.BIN"})
    std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/" + f, f);
  struct {
    i32 first, last;
    size_t most;
  } limits[] = {{0, 3, 7}, {1158, 1176, 8}, {1108, 1157, 31}, {1548, 1572, 31}, {1605, 1611, 31}};
  for (i32 language : {0, 1}) {
    Language = language;
    Init_language();
    for (const auto &l : limits)
      for (i32 n = l.first; n <= l.last; n++)
        EXPECT_LE(strlen(Game_Message(n)), l.most) << "language " << language << " text " << n << " \"" << Game_Message(n) << "\"";
    EXPECT_STRNE(Game_Message(1176), "") << "the wing man's name, language " << language;
  }
  Language = 0;
  Init_language();
  dir.leave();
}

}  // namespace
