// What the tests that run the game binary share: a scratch folder that
// links the build's data, reading a file whole, and the 24-bit pictures the
// script's shots write.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace game_run {

inline std::string read_file(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A fresh folder under the temporary one whose entries link to the build's
// data (its log and build files left out); empty when it cannot be made.
inline std::filesystem::path linked_data_folder(const char *prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  std::filesystem::path dir = pattern;
  for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR)) {
    const std::string n = e.path().filename().string();
    if (n != "error.out" && n != "CMakeFiles") std::filesystem::create_symlink(e.path(), dir / n);
  }
  return dir;
}

// The game binary in dir, headless, replaying script (written to
// run.script) with env's assignments; its output in stdout.txt and
// stderr.txt. The exit code, or -1000 when it did not exit.
inline int run_game(const std::filesystem::path &dir, const std::string &script, const std::string &env = "") {
  std::ofstream(dir / "run.script") << script;
  std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                        " KORVANE_SCRIPT=run.script '" + std::string(KV_GAME) + "' > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  if (!WIFEXITED(status)) return -1000;
  return (int)(signed char)WEXITSTATUS(status);
}

// A 24-bit picture as a shot writes it, bottom row first.
struct Picture {
  int width = 0, height = 0;
  std::string bytes;
  size_t offset = 0;
  bool load(const std::filesystem::path &p) {
    bytes = read_file(p);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    auto u32 = [this](size_t at) {
      return (unsigned)(unsigned char)bytes[at] | (unsigned)(unsigned char)bytes[at + 1] << 8 |
             (unsigned)(unsigned char)bytes[at + 2] << 16 | (unsigned)(unsigned char)bytes[at + 3] << 24;
    };
    width = (int)u32(18);
    height = (int)u32(22);
    offset = u32(10);
    return bytes[28] == 24 && bytes.size() >= offset + (size_t)stride() * height;
  }
  int stride() const { return (width * 3 + 3) & ~3; }
  void rgb(int x, int y, int *r, int *g, int *b) const {
    size_t at = offset + (size_t)(height - 1 - y) * stride() + (size_t)x * 3;
    *b = (unsigned char)bytes[at];
    *g = (unsigned char)bytes[at + 1];
    *r = (unsigned char)bytes[at + 2];
  }
  // Red, green and blue added: 0 is black.
  int level(int x, int y) const {
    int r, g, b;
    rgb(x, y, &r, &g, &b);
    return r + g + b;
  }
  // Pixels of the rectangle for which test(r, g, b) holds.
  template <typename F>
  int count(int x1, int y1, int x2, int y2, F test) const {
    int n = 0;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++) {
        int r, g, b;
        rgb(x, y, &r, &g, &b);
        n += test(r, g, b) ? 1 : 0;
      }
    return n;
  }
  // Pixels not black in the rectangle.
  int lit(int x1, int y1, int x2, int y2) const {
    return count(x1, y1, x2, y2, [](int r, int g, int b) { return r + g + b > 0; });
  }
};

}  // namespace game_run
