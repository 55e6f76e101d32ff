// Damaged files and bad command lines, tried from outside: every run of
// kvtool or of the game ends (never a hang), with its reason on stderr
// naming the file or the value, and the exit code the README gives (1 a
// failed run, 2 bad arguments). Each case damages its own scratch copy of
// the built data folder (links to the data, a real copy of what it damages).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path &p, const std::string &bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A scratch data folder: every entry of the built data folder linked, the
// damaged files copied.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "kvdamaged-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR)) {
      std::string n = e.path().filename().string();
      if (n == "error.out" || n == "CMakeFiles") continue;
      fs::create_symlink(e.path(), dir / n);
    }
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  // The file's bytes, the link replaced by a copy of its own.
  std::string own(const std::string &name) {
    fs::path p = dir / name;
    std::string bytes = read_file(p);
    fs::remove(p);
    write_file(p, bytes);
    return bytes;
  }
  void put(const std::string &name, const std::string &bytes) {
    fs::remove(dir / name);
    write_file(dir / name, bytes);
  }
  void cut(const std::string &name, double kept) {
    std::string b = own(name);
    put(name, b.substr(0, static_cast<size_t>(b.size() * kept)));
  }
  // The first `from` of the file becomes `to`.
  void replace(const std::string &name, const std::string &from, const std::string &to) {
    std::string b = own(name);
    size_t at = b.find(from);
    ASSERT_NE(at, std::string::npos) << name << ": " << from;
    put(name, b.replace(at, from.size(), to));
  }
};

struct Run {
  int exit = -1;
  bool killed = false;
  std::string out, err;
};

// Runs the command in the scratch folder; "kvtool" and "korvane" at the
// start name the built programs. A run still going after a minute is
// killed: a hang.
Run run_in(const Scratch &s, const std::string &command) {
  std::string line = command;
  if (line.rfind("kvtool", 0) == 0) line = std::string(KV_KVTOOL) + line.substr(6);
  size_t game = line.find("korvane");
  if (game != std::string::npos && (game == 0 || line[game - 1] == ' '))
    line = line.substr(0, game) + "'" + KV_GAME + "'" + line.substr(game + 7);
  std::string full = "cd '" + s.dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 60 " +
                     "sh -c '" + line + "' > run.out 2> run.err < /dev/null";
  Run r;
  int status = system(full.c_str());
  if (status != -1 && WIFEXITED(status)) r.exit = WEXITSTATUS(status);
  r.killed = r.exit == 137 || (status != -1 && WIFSIGNALED(status));
  r.out = read_file(s.dir / "run.out");
  r.err = read_file(s.dir / "run.err");
  return r;
}

struct Case {
  const char *what;
  std::function<void(Scratch &)> damage;
  std::string command;
  int exit;
  std::string said;   // what stderr must hold
};

void run_table(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    if (c.damage) {
      c.damage(s);
      if (testing::Test::HasFatalFailure()) return;
    }
    Run r = run_in(s, c.command);
    EXPECT_FALSE(r.killed) << c.what << ": still running after a minute";
    EXPECT_EQ(r.exit, c.exit) << c.what << "\nstderr: " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": stderr does not say \"" << c.said
                                                     << "\"\nstderr: " << r.err;
  }
}

const char Ring[] = "kvtool sim RING.WOR --steps 50";

// A start-up file that shows a message waits for a key: no key can come in
// kvtool, so the wait ends, the message goes to stderr and the run fails.
TEST(DamagedInputs, AStartUpMessageEndsTheSimRun) {
  auto word_in_setup = [](Scratch &s) { s.replace("SETUP.CFG", "2000        -- 3", "\"abc        -- 3"); };
  auto cut_table = [](Scratch &s) { s.cut("cos6.bin", 0.5); };
  // One bit of a weapon keyword flipped (N to O).
  auto flipped_keyword = [](Scratch &s) { s.replace("kvgame.cfg", "PL_WEAPON", "PL_WEAPOO"); };
  auto huge_count = [](Scratch &s) {
    std::string b = s.own("l0.BIN");
    for (int i = 0; i < 3000; i++) b += std::string("x") + '\0';
    s.put("l0.BIN", b);
  };
  auto with_script = [](Scratch &s) {
    s.cut("cos6.bin", 0.5);
    s.put("run.key", "1000 key down 18\n1010 key up 18\n");
  };
  run_table({
      {"a word in SETUP.CFG", word_in_setup, Ring, 1, "String too long"},
      {"SETUP.CFG cut", [](Scratch &s) { s.cut("SETUP.CFG", 0.5); }, Ring, 1, "'SETUP.CFG' holds"},
      {"cos6.bin cut in half", cut_table, Ring, 1, "cos6.bin"},
      {"a flipped keyword byte in kvgame.cfg", flipped_keyword, Ring, 1, "weapon invalid"},
      {"l0.BIN with a huge entry count", huge_count, Ring, 1, "Too many Messages"},
      {"cos6.bin cut, with a script", with_script, std::string(Ring) + " --script run.key", 1, "cos6.bin"},
  });
}

}  // namespace
