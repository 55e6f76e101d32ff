// kvtool obj over every object file of the data directory and the early
// fixtures: each loads, and the printed counts are the ones its header gives.
#include <gtest/gtest.h>

#include "command_lines.h"

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tests run the built tool on object files and look for facts in its printed lines. For the
// data directory the expected counts are read from each file's own header, so a new object is
// covered without a change here; the early fixtures have their counts written out. Output and
// error text are merged into one list, which lets a failed run show its last line as the reason.
struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

ToolRun run_kvtool(const std::string &args) {
  ToolRun r{-1, {}};
  r.status = read_command_lines(std::string(KV_KVTOOL) + " " + args + " 2>&1", &r.lines);
  return r;
}

// The header numbers of a file: version, then the counts as the version
// lays them out, read word by word past "--" comments.
std::vector<long> header_numbers(const std::string &path, size_t n) {
  // A file that cannot be opened gives an empty result, which the caller's size check catches.
  std::ifstream in(path);
  std::vector<long> numbers;
  std::string line;
  while (numbers.size() < n && std::getline(in, line)) {
    // The comment is cut before the words are read, so numbers inside it do not count: "9805 --
    // 12" yields only 9805.
    size_t comment = line.find("--");
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    long v;
    while (numbers.size() < n && words >> v) numbers.push_back(v);
  }
  return numbers;
}

// Takes the first line that starts with the key and a space, and gives -1 when there is none, a
// value no real count can have.
long value_of(const ToolRun &r, const std::string &key) {
  for (const std::string &l : r.lines)
    if (l.rfind(key + " ", 0) == 0) return std::stol(l.substr(key.size() + 1));
  return -1;
}

int face_lines(const ToolRun &r) {
  int n = 0;
  // The space after "face" keeps the total line, such as "faces 3", out of the count.
  for (const std::string &l : r.lines) n += l.rfind("face ", 0) == 0;
  return n;
}

TEST(KvtoolObj, EveryDataObjectLoadsWithItsOwnCounts) {
  std::string dir = KV_BUILD_DATA_DIR;
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      // The length test comes first because n.size() - 4 would wrap around for a shorter name.
      if (n.size() > 4 && n.substr(n.size() - 4) == ".3do") files.push_back(n);
    }
    closedir(d);
  }
  // A folder that did not open or holds too few objects stops here, so the loop below cannot pass
  // by checking nothing.
  ASSERT_GE(files.size(), 4u);
  for (const std::string &f : files) {
    ToolRun r = run_kvtool("obj " + dir + "/" + f);
    ASSERT_EQ(r.status, 0) << f << ": " << (r.lines.empty() ? "" : r.lines.back());
    std::vector<long> h = header_numbers(dir + "/" + f, 3);
    ASSERT_EQ(h.size(), 3u) << f;
    // The version is pinned because the next two header numbers are taken as coordinates and faces
    // in that order.
    EXPECT_EQ(h[0], 9805) << f;
    EXPECT_EQ(value_of(r, "version"), h[0]) << f;
    EXPECT_EQ(value_of(r, "coordinates"), h[1]) << f;
    EXPECT_EQ(value_of(r, "faces"), h[2]) << f;
    EXPECT_EQ(face_lines(r), h[2]) << f;
    EXPECT_GT(value_of(r, "radius"), 0) << f;
  }
}

TEST(KvtoolObj, TheSpriteShowsItsFirstFrameAndThePanelItsPicture) {
  ToolRun glow = run_kvtool(std::string("obj ") + KV_BUILD_DATA_DIR + "/glow.3do");
  ASSERT_EQ(glow.status, 0);
  bool found = false;
  // The image name may be printed in lower or upper case; either line will do.
  for (const std::string &l : glow.lines)
    found = found || l == "face 0 sides 4 type TRANSPARENT_IMAGE_SEQUENCE image glow01" ||
            l == "face 0 sides 4 type TRANSPARENT_IMAGE_SEQUENCE image GLOW01";
  EXPECT_TRUE(found);
  ToolRun panel = run_kvtool(std::string("obj ") + KV_BUILD_DATA_DIR + "/panel.3do");
  ASSERT_EQ(panel.status, 0);
  bool box = false;
  for (const std::string &l : panel.lines) box = box || l == "box -64 -64 0 64 64 0";
  EXPECT_TRUE(box);
}

TEST(KvtoolObj, EarlyFixturesAndARefusedFile) {
  struct Case {
    const char *file;
    long coordinates, faces;
  };
  for (Case c : {Case{"v3000.3do", 8, 3}, Case{"v4000.3do", 4, 3}, Case{"v9404.3do", 3, 2}}) {
    ToolRun r = run_kvtool(std::string("obj ") + KV_TEST_DATA_DIR + "/world/" + c.file);
    ASSERT_EQ(r.status, 0) << c.file;
    EXPECT_EQ(value_of(r, "coordinates"), c.coordinates) << c.file;
    EXPECT_EQ(value_of(r, "faces"), c.faces) << c.file;
  }
  // A text file that is no object must be refused; only a nonzero status is asked for, not a
  // certain message.
  ToolRun bad = run_kvtool(std::string("obj ") + KV_TEST_DATA_DIR + "/core/tokens_sample.def");
  EXPECT_NE(bad.status, 0);
}

}  // namespace
