#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// LINE is the line of the reading position after the token (an identifier
// reads on over the white space after it); KIND the token kind; TEXT the
// value, the keyword or the characters.
TEST(TokensTool, ListsEveryTokenOfAFile) {
  std::string out = run(std::string(KV_KVTOOL) + " tokens " KV_TEST_DATA_DIR "/core/tokens_sample.def");
  EXPECT_EQ(out,
            "2 146 OBJECT\n"
            "2 0 =\n"
            "2 7 ship one\n"
            "2 151 SCALE\n"
            "2 5 1.5\n"
            "3 154 TYPE\n"
            "3 286 FIGHTER\n"
            "4 6 COUNT\n"
            "4 4 12\n"
            "4 4 -7\n"
            "6 6 name.3do\n"
            "6 3 EOF\n");
}

TEST(TokensTool, AMissingFileFails) {
  std::string command = std::string(KV_KVTOOL) + " tokens " KV_TEST_DATA_DIR "/core/no_such_file.def 2>/dev/null";
  EXPECT_EQ(run(command), "");
  EXPECT_NE(system(command.c_str()), 0);
}

}  // namespace
