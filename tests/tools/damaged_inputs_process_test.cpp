// Damaged files and bad command lines, tried from outside: every run of
// kvtool or of the game ends (never a hang), with its reason on stderr
// naming the file or the value, and the exit code the README gives (1 a
// failed run, 2 bad arguments). Each case damages its own scratch copy of
// the built data folder (links to the data, a real copy of what it damages).
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path &p) { return read_text(p.string()); }
void write_file(const fs::path &p, const std::string &bytes) { write_text(p.string(), bytes); }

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
  // A linked folder on the way to name becomes a folder of its own that
  // links its files, so that what is put there never reaches the data.
  void open_folder(const std::string &name) {
    size_t slash = name.find('/');
    if (slash == std::string::npos) return;
    fs::path folder = dir / name.substr(0, slash);
    if (!fs::is_symlink(folder)) return;
    fs::path target = fs::read_symlink(folder);
    fs::remove(folder);
    fs::create_directory(folder);
    for (const auto &e : fs::directory_iterator(target)) fs::create_symlink(e.path(), folder / e.path().filename());
  }
  // The file's bytes, the link replaced by a copy of its own.
  std::string own(const std::string &name) {
    open_folder(name);
    fs::path p = dir / name;
    std::string bytes = read_file(p);
    fs::remove(p);
    write_file(p, bytes);
    return bytes;
  }
  void put(const std::string &name, const std::string &bytes) {
    open_folder(name);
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
  std::string said;          // what stderr must hold
  std::string not_said = "";  // what stderr must not hold
  std::string logged = "";    // what "error.out" must hold (the game logs and plays on)
  std::string absent = "";    // a file the run must not have written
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
    if (!c.not_said.empty()) {
      EXPECT_EQ(r.err.find(c.not_said), std::string::npos) << c.what << "\nstderr: " << r.err;
    }
    if (!c.logged.empty()) {
      std::string log = read_file(s.dir / "error.out");
      EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": the log does not say \"" << c.logged << "\"";
    }
    if (!c.absent.empty()) {
      EXPECT_FALSE(fs::exists(s.dir / c.absent)) << c.what << ": " << c.absent << " written";
    }
  }
}

// Alt+F4 a second in: the game's run ends.
const char Quit_Script[] = "1000 key down 18\n1010 key down 115\n1020 key up 115\n1030 key up 18\n";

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

// A wave with its bits per sample set to b (one channel: the byte at 34
// of the canonical 44-byte header).
std::function<void(Scratch &)> wave_bits(const char *name, int bits) {
  return [name, bits](Scratch &s) {
    std::string b = s.own(name);
    ASSERT_GE(b.size(), 44u);
    b[34] = (char)bits;
    b[35] = 0;
    s.put(name, b);
  };
}

TEST(DamagedInputs, NoToolCrashes) {
  run_table({
      {"a wave of 4 bits a sample", wave_bits("NOSOUND.wav", 4), "kvtool sound wav NOSOUND.wav", 1,
       "no whole byte a frame"},
      {"a wave of 0 bits a sample", wave_bits("NOSOUND.wav", 0), "kvtool sound wav NOSOUND.wav", 0, ""},
  });
}

TEST(DamagedInputs, FailuresAreFailures) {
  auto file = [](const char *name, const std::string &text) { return [name, text](Scratch &s) { s.put(name, text); }; };
  auto nul_script = [](Scratch &s) {
    std::string text;
    for (int i = 0; i < 30; i++) text += std::string(40, '\0') + "\n";
    s.put("nul.key", text);
  };
  auto too_many_events = [](Scratch &s) {
    std::string text;
    text.reserve(16u << 20);
    for (int i = 0; i <= 1000000; i++) text += "0 key up 65\n";
    s.put("many.key", text);
  };
  auto wrong_version = [](const char *name) {
    return [name](Scratch &s) {
      std::string b = s.own(name);
      size_t at = b.find_first_of("0123456789");
      ASSERT_NE(at, std::string::npos);
      b[at] = b[at] == '1' ? '2' : '1';
      s.put(name, b);
    };
  };
  run_table({
      // Scenes that did not load write nothing.
      {"a missing scene", nullptr, "kvtool world build missing.3d OUT", 1, "missing.3d", "", "", "OUT.WOR"},
      {"/dev/null as scene", nullptr, "kvtool world build /dev/null OUT", 1, "/dev/null", "", "", "OUT.WOR"},
      {"a folder as scene", nullptr, "kvtool world build . OUT", 1, "'.'", "", "", "OUT.WOR"},
      {"a picture as scene", nullptr, "kvtool world build KVSPLASH.bmp OUT", 1, "KVSPLASH.bmp", "", "", "OUT.WOR"},
      {"an empty scene", file("empty.3d", ""), "kvtool world build empty.3d OUT", 1, "empty.3d", "", "", "OUT.WOR"},
      // Outputs that cannot be written.
      {"a mix into a missing folder", nullptr, "kvtool sound mix nowhere/mix.wav --seconds 1", 1, "nowhere/mix.wav"},
      {"a sim's sound into a missing folder", nullptr, std::string(Ring) + " --sound nowhere/run.wav", 1,
       "nowhere/run.wav"},
      {"a sim's sound onto a full disk", nullptr, std::string(Ring) + " --sound /dev/full", 1, "/dev/full"},
      {"a sim's pictures under a file", file("plain", "x"), std::string(Ring) + " --shots plain/pictures", 1,
       "plain/pictures"},
      {"tables under a file", file("plain", "x"), "kvtool trig plain/tables", 1,
       "cannot make the folder 'plain/tables'"},
      {"the game's capture into a missing folder", file("quit.key", Quit_Script),
       "KORVANE_SCRIPT=quit.key KORVANE_SOUND_CAPTURE=nowhere/c.wav korvane", 0, "", "", "nowhere/c.wav"},
      // Refused inputs.
      {"a missing music", nullptr, "kvtool sound mix mix.wav --seconds 1 --music music\\\\nothere", 1, "nothere"},
      {"a refused wave played", [](Scratch &s) { s.cut("hit1.wav", 0.5); },
       "kvtool sound mix mix.wav --seconds 1 --play hit1@0.1", 1, "hit1"},
      {"a missing fleet file", nullptr, "kvtool sim RING.WOR --steps 5 --fleets NOPE", 1, "NOPE.def"},
      {"a units file of another version", wrong_version("kvgame.cfg"), Ring, 1, "Wrong version for units"},
      {"a units file of another version, compiled", wrong_version("kvgame.cfg"),
       std::string("kvtool world build ") + KV_SOURCE_DATA_DIR + "/scenes/ring.3d OUT", 1, "Wrong version for units", "",
       "", "OUT.WOR"},
      {"a fleet file of another version", wrong_version("CLASH.def"), "kvtool sim CLASH.WOR --fleets CLASH --steps 5",
       1, "Wrong version for fleet"},
      // Folders and garbage given as input.
      {"a folder as score", nullptr, "kvtool midi build . out.mid", 1, "folder", "", "", "out.mid"},
      {"a folder as message source", nullptr, "kvtool msgbin . out.BIN 75 3000", 1, "folder", "", "", "out.BIN"},
      {"a folder as sound list", nullptr, "kvtool sound synth . .", 1, "folder"},
      {"a folder as script", nullptr, std::string(Ring) + " --script .", 1, "--script"},
      {"a folder as the game's script", nullptr, "KORVANE_SCRIPT=. korvane", 2, "KORVANE_SCRIPT"},
      {"a script of NUL bytes", nul_script, std::string(Ring) + " --script nul.key", 1, "10 more bad lines"},
      {"seconds that are no number", nullptr, "kvtool sound mix mix.wav --seconds abc", 2, "abc"},
      {"seconds below 0", nullptr, "kvtool sound mix mix.wav --seconds -5", 2, "-5"},
      {"seconds of nan", nullptr, "kvtool sound mix mix.wav --seconds nan", 2, "nan"},
      {"steps that are no number", nullptr, "kvtool sim RING.WOR --steps abc", 2, "usage"},
      {"a script with more events than it holds", too_many_events, std::string(Ring) + " --script many.key", 0,
       "more than 1000000 events"},
      // Endless input.
      {"an endless score", nullptr, "kvtool midi build /dev/zero out.mid", 1, "longer than", "", "", "out.mid"},
      {"an endless message source", nullptr, "kvtool msgbin /dev/zero out.BIN 75 3000", 1, "longer than", "", "",
       "out.BIN"},
      {"a mix of more than a day", nullptr, "kvtool sound mix mix.wav --seconds 86401", 2, "86401"},
      // The game's script named but missing.
      {"a missing game script", nullptr, "KORVANE_SCRIPT=nothere.key korvane", 2, "nothere.key"},
  });
}

// The commands that write into a folder make it, and the folders above it,
// when it is missing.
TEST(DamagedInputs, OutputFoldersAreMadeWhenMissing) {
  const struct {
    const char *command, *written;
  } cases[] = {
      {"kvtool trig a/b", "a/b/cos6.bin"},
      {"kvtool exp a/b", "a/b/exp.bin"},
      {"kvtool blasts a/b", "a/b/EXPD06.BMP"},
      {"kvtool icons a/b", "a/b/cursors/ATTAC000.bmp"},
      {"kvtool hudimages a/b", "a/b/HUDTGT.bmp"},
  };
  const std::string synth = std::string("kvtool sound synth ") + KV_SOURCE_DATA_DIR + "/sounds/sounds.txt a/b";
  for (const auto &c : cases) {
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    auto r = run_in(s, c.command);
    EXPECT_EQ(r.exit, 0) << c.command << "\nstderr: " << r.err;
    EXPECT_TRUE(fs::exists(s.dir / c.written)) << c.command;
  }
  Scratch s;
  ASSERT_FALSE(s.dir.empty());
  auto r = run_in(s, synth);
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(fs::exists(s.dir / "a/b/MOTEUR1.wav"));
}

TEST(DamagedInputs, MessagesSayWhatHappened) {
  auto wave_as = [](const char *name) {
    return [name](Scratch &s) { s.put(name, read_file(s.dir / "NOSOUND.wav")); };
  };
  run_table({
      {"a wave as MIDI file", wave_as("x.mid"), "kvtool midi x.mid", 1, "not a MIDI file"},
      {"a wave rendered as MIDI", wave_as("x.mid"), "kvtool midi render x.mid out.wav", 1, "not a MIDI file"},
      {"a format that is no format", nullptr, "kvtool sound mix mix.wav --format x", 2, "--format x"},
      {"a format of zeros", nullptr, "kvtool sound mix mix.wav --format 0,0,0", 2, "0,0,0"},
      {"a play without its time", nullptr, "kvtool sound mix mix.wav --play hit1", 2, "--play hit1"},
      {"a sound not in the set", nullptr, "kvtool sound mix mix.wav --play nosuch@1", 2, "nosuch"},
      {"a picture as world", nullptr, "kvtool world KVSPLASH.bmp", 1, "not a world"},
      {"a picture rendered as world", nullptr, "kvtool render --world KVSPLASH.bmp out.bmp", 1, "not a world"},
      {"a world that is not there", [](Scratch &s) { s.put("quit.key", Quit_Script); },
       "KORVANE_SCRIPT=quit.key KORVANE_WORLD=NOPE korvane", 0, "no such world"},
      {"a missing script", nullptr, std::string(Ring) + " --script nothere.key", 1, "--script"},
      // A damaged file is named with what is wrong, without the advice
      // about missing files; the quit it asks for reads no later file as
      // empty.
      {"a star table cut short", [](Scratch &s) { s.cut("stars.3b", 0.5); }, Ring, 1, "'stars.3b': it is cut short",
       "Check that"},
      {"a system world cut short", [](Scratch &s) { s.cut("SWEAPON.WOR", 0.5); }, Ring, 1,
       "'SWEAPON.WOR': World file too short", "io_fseek"},
      {"an empty units file", [](Scratch &s) { s.put("kvgame.cfg", ""); }, "kvtool units", 1, "Wrong version", "io_fseek"},
  });
}

TEST(DamagedInputs, DamageIsSaid) {
  auto fleet_value = [](const char *from, const char *to) {
    return [from, to](Scratch &s) { s.replace("CLASH.def", from, to); };
  };
  auto mission_type = [](const char *kind) {
    return [kind](Scratch &s) { s.replace("BATTLE.B0", "MISSION_TYPE = 0", std::string("MISSION_TYPE = ") + kind); };
  };
  auto cut_text = [](const char *name) {
    return [name](Scratch &s) {
      std::string b = s.own(name);
      s.put(name, b.substr(0, b.size() - 3));   // inside its last text
    };
  };
  const std::string battle = "kvtool sim BATTLE.WOR --steps 5";
  run_table({
      {"a units file cut to 1 %", [](Scratch &s) { s.cut("kvgame.cfg", 0.01); }, "kvtool units", 1,
       "'kvgame.cfg' holds no record"},
      {"a units file cut in a record", [](Scratch &s) { s.cut("kvgame.cfg", 0.02); }, "kvtool units", 1,
       "is cut short"},
      {"a language file cut", cut_text("l0.BIN"), Ring, 1, "'l0.BIN' is cut short"},
      {"an empty language file", [](Scratch &s) { s.put("l0.BIN", ""); }, Ring, 1, "'l0.BIN' holds no message"},
      {"credits of 2^31 - 1", fleet_value("45000 1.0", "2147483647 1.0"), "kvtool sim CLASH.WOR --fleets CLASH --steps 5",
       1, "Credits = 2147483647"},
      {"a mission kind of 2^31 - 1", mission_type("2147483647"), battle, 1, "MISSION_TYPE 2147483647"},
      {"a mission kind of 9", mission_type("9"), battle, 1, "MISSION_TYPE 9"},
      {"a mission kind of -1", mission_type("-1"), battle, 1, "MISSION_TYPE -1"},
      {"a fleet file cut in a record", [](Scratch &s) { s.cut("CLASH.def", 0.5); },
       "kvtool sim CLASH.WOR --fleets CLASH --steps 5", 1, "'CLASH.def' is cut short"},
      {"a cockpit file cut short", [](Scratch &s) { s.cut("rac1cp1.def", 0.5); }, Ring, 1, "'rac1cp1.def' is cut short"},
      {"a map layout with a stray character", [](Scratch &s) { s.replace("rac1map.def", "--", "(-"); },
       "kvtool maplayout rac1map.def", 1, "Unexpected character"},
      // The game logs a refused wave and plays on; a tool run fails on it.
      {"a wave of the sound set cut short", [](Scratch &s) { s.cut("EXP01.wav", 0.3); }, Ring, 1, "'EXP01'"},
      {"a MIDI file listed cut short", [](Scratch &s) { s.cut("music/menu.mid", 0.5); }, "kvtool midi music/menu.mid",
       1, "cut short"},
      {"a wave listed cut short", [](Scratch &s) { s.cut("EXP01.wav", 0.3); }, "kvtool sound wav EXP01.wav", 1,
       "cut short"},
      // Played as far as it is whole, said in the log.
      {"a music wave cut short", [](Scratch &s) { s.cut("music/menu.wav", 0.3); },
       "kvtool sound mix mix.wav --seconds 12 --music music\\\\menu", 0, "", "", "is cut short"},
      {"a MIDI file cut short", [](Scratch &s) { s.cut("music/menu.mid", 0.5); }, "kvtool midi render music/menu.mid out.wav",
       0, "", "", "MIDI file cut short"},
  });
}

}  // namespace
