// kvtool sim WORLD.WOR [WORLD2.WOR ...] [--steps N] [--seed S] [--script FILE] [--every K]
//                      [--shots DIR] [--mission-type T] [--view-logic A B]
//                      [--fleets NAME] [--no-fleet-ai]
//                      [--sound FILE.wav] [--centre-on OBJECT] [--camera]
//                      [--mission M [--race R] [--difficulty D]] [--results]
//
// Runs a mission headlessly in the data directory (the working directory):
// the program's own start-up without its timer thread, the mission start of
// the start menu's choice for WORLD, then simulation steps of six ticks
// each, with the game frame's stages in their order. With --fleets (or
// when "WORLD.def" exists) the fleets come from "NAME.def" and the whole
// universe of gates, reserved runs and start units is set up. With
// --no-fleet-ai the fleets do not play by the computer strategy (no tasks,
// no standing production, no idle units sent at the enemy), so a scripted
// scene plays as written. Every K-th step it
// prints one line per switched-on object:
//   STEP INDEX NAME TYPE FLEET X Y Z ENERGY STRATEGY TARGET
// and at the end "END STEPS MISSION_STAGE RESULT". The same world, seed and
// script give the same bytes. After each tick the sound device consumes
// what it would play in a 91st of a second, so sounds end in simulated time
// as they do in the game (a shot's sound depends on whether the last one
// still plays); --sound FILE.wav records it, the printed lines staying the
// same. With --centre-on each picture's map view looks down on OBJECT
// (while it is switched on) as the map's centring key shows it, drawn in
// a copy of the run, so the lines stay the same. With --camera each block
// of lines ends with the map camera's:
//   CAMERA STEP VIEW PITCH HEADING ZOOM RANGE TX TY TZ X Y Z OVERVIEW
// With --mission M the world must be mission M's ("MAPS/MIS<m>.WOR") and
// the run starts as the campaign starts the mission for race R (default 0)
// in game style 0, its fleets' credits grown at difficulty D (1..10,
// default 2); without it the world is played as mission 29, which no
// campaign mission uses. More worlds are played one after another in the
// one process, each started as the next mission starts after the one before
// has ended, with the same options; each prints its lines and END line as
// alone (its pictures then named NAME_stepNNNNNN.bmp). A world that is not
// there stops the run before any is played. The game clock runs on from one
// mission to the next, as in the game; --restart-clock starts it at 0 for
// each world, so a world's lines can be compared with its run alone.
// With --results the END line is followed by the
// results of the mission's end as the game computes them (the score file
// "SCORES.DAT" of the working directory written; no pilot file) and
//   RESULT WON PLACE LEVEL
// (the mission's result, the local player's place or -1, the level
// credited); with --shots the fleet page is also drawn to DIR/results.bmp
// (NAME_results.bmp for several worlds).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/bmp.h"
#include "core/fixed.h"
#include "fleet/command.h"
#include "fleet/groups.h"
#include "platform/mouse.h"
#include "fleet/neighbours.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "kvtool.h"
#include "sim_run.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/results.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "ui/views.h"
#include "world/objects.h"

namespace {

const char Usage[] =
    "WORLD.WOR [WORLD.WOR ...] [--steps N] [--seed S] [--script FILE] [--every K] [--shots DIR] [--mission-type T] "
    "[--view-logic A B] [--fleets NAME] [--no-fleet-ai] [--sound FILE.wav] [--centre-on OBJECT] [--camera] "
    "[--restart-clock] [--mission M [--race R] [--difficulty D]] [--play-styles] [--results]";

struct Options {
  std::vector<std::string> worlds;
  long steps = 910;
  unsigned long seed = 1;
  std::string script;
  long every = 15;
  std::string shots;
  // The kind from the world's map file unless given.
  long mission_type = -1;
  bool mission_type_given = false;
  long view_logic[2] = {5, 5};
  std::string fleets;
  bool no_fleet_ai = false;
  std::string sound;
  long centre_on = -1;
  bool camera = false;
  bool restart_clock = false;
  bool results = false;
  // A campaign mission, its race and difficulty (given or not).
  long mission = -1, race = 0, difficulty = 2;
  bool race_given = false, difficulty_given = false;
  bool play_styles = false;
  bool steps_given = false;
};

// A refusal of the campaign options: its message, and the usage's exit 2.
struct Refusal {
  std::string text;
};

bool number(const char *text, long min, long max, long *out) {
  if (!*text) return false;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

// The world file names mission m's world, "MAPS\MIS<m>" (".WOR" added),
// whatever the case and the kind of slash.
bool is_world_of_mission(const std::string &world, long m) {
  std::string w = world;
  for (char &c : w) c = c == '\\' ? '/' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (w.size() > 4 && w.compare(w.size() - 4, 4, ".WOR") == 0) w.resize(w.size() - 4);
  while (w.compare(0, 2, "./") == 0) w.erase(0, 2);
  char own[64];
  snprintf(own, sizeof own, "%s%ld", Mission_Path_Prefix[1], m);
  std::string want = own;
  for (char &c : want) c = c == '\\' ? '/' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return w == want;
}

bool parse(int argc, char **argv, Options *o, Refusal *refusal) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    long v = 0;
    if (a == "--steps" && more) {
      if (!number(argv[++i], 0, 0x7FFFFFFF, &o->steps)) return false;
      o->steps_given = true;
    } else if (a == "--play-styles") {
      o->play_styles = true;
    } else if (a == "--seed" && more) {
      if (!number(argv[++i], 0, 0xFFFFFFFFL, &v)) return false;
      o->seed = static_cast<unsigned long>(v);
    } else if (a == "--script" && more) {
      o->script = argv[++i];
    } else if (a == "--every" && more) {
      if (!number(argv[++i], 1, 0x7FFFFFFF, &o->every)) return false;
    } else if (a == "--fleets" && more) {
      o->fleets = argv[++i];
    } else if (a == "--no-fleet-ai") {
      o->no_fleet_ai = true;
    } else if (a == "--camera") {
      o->camera = true;
    } else if (a == "--restart-clock") {
      o->restart_clock = true;
    } else if (a == "--results") {
      o->results = true;
    } else if (a == "--shots" && more) {
      o->shots = argv[++i];
    } else if (a == "--centre-on" && more) {
      if (!number(argv[++i], 2, MAX_OBJECTS - 1, &o->centre_on)) return false;
    } else if (a == "--sound" && more) {
      o->sound = argv[++i];
    } else if (a == "--mission-type" && more) {
      if (!number(argv[++i], -0x7FFFFFFF, 0x7FFFFFFF, &o->mission_type)) return false;
      o->mission_type_given = true;
    } else if (a == "--mission" && more) {
      if (!number(argv[++i], -0x7FFFFFFF, 0x7FFFFFFF, &o->mission)) return false;
      if (o->mission < 0 || o->mission >= NOF_MISSIONS) refusal->text = "mission " + std::string(argv[i]) + " is not 0..29";
    } else if (a == "--race" && more) {
      if (!number(argv[++i], -0x7FFFFFFF, 0x7FFFFFFF, &o->race)) return false;
      o->race_given = true;
      if (o->race < 0 || o->race > 3) refusal->text = "race " + std::string(argv[i]) + " is not 0..3";
    } else if (a == "--difficulty" && more) {
      if (!number(argv[++i], -0x7FFFFFFF, 0x7FFFFFFF, &o->difficulty)) return false;
      o->difficulty_given = true;
      if (o->difficulty < 1 || o->difficulty > 10) refusal->text = "difficulty " + std::string(argv[i]) + " is not 1..10";
    } else if (a == "--view-logic" && i + 2 < argc) {
      if (!number(argv[i + 1], 0, 0x7FFFFFFF, &o->view_logic[0]) ||
          !number(argv[i + 2], 0, 0x7FFFFFFF, &o->view_logic[1]))
        return false;
      i += 2;
    } else if (a.size() > 1 && a[0] == '-') {
      return false;
    } else {
      o->worlds.push_back(a);
    }
  }
  // The copies that draw centred pictures would play into the same capture.
  if (o->centre_on >= 0 && !o->sound.empty()) return false;
  // The play styles' own dialogs draw what is shown: no centred copies.
  if (o->play_styles && o->centre_on >= 0) return false;
  // The play styles run until the mission is decided, up to 3,000 steps
  // unless told.
  if (o->play_styles && !o->steps_given) o->steps = 3000;
  if (o->worlds.empty()) return false;
  if (refusal->text.empty() && o->mission < 0 && (o->race_given || o->difficulty_given))
    refusal->text = "--race and --difficulty go with --mission";
  if (refusal->text.empty() && o->mission >= 0 && o->mission_type_given)
    refusal->text = "--mission takes the mission's own kind: no --mission-type";
  if (refusal->text.empty() && (o->mission >= 0 || o->play_styles) && o->worlds.size() > 1)
    refusal->text = o->mission >= 0 ? "--mission takes one world" : "--play-styles takes one world";
  if (refusal->text.empty() && o->mission >= 0 && !is_world_of_mission(o->worlds[0], o->mission))
    refusal->text = o->worlds[0] + " is not the world of mission " + std::to_string(o->mission) + " (MAPS/MIS" +
                    std::to_string(o->mission) + ".WOR)";
  return true;
}

// An object's name as one word of printable characters.
std::string word_of(const char *name) {
  std::string w;
  for (size_t k = 0; k < OBJECT_NAME_SIZE && name[k]; k++) {
    unsigned char c = static_cast<unsigned char>(name[k]);
    w += c >= '!' && c <= '~' ? static_cast<char>(c) : '_';
  }
  return w.empty() ? "-" : w;
}

void print_objects(long step) {
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++) {
    if (Object_Active[o] != 1) continue;
    printf("%ld %lu %s %ld %ld %ld %ld %ld %ld %ld %ld\n", step, (unsigned long)o, word_of(Object_Name[o]).c_str(),
           (long)Object_Type_No[o], (long)Object_Fleet_No[o], (long)Object_Position[o][0],
           (long)Object_Position[o][1], (long)Object_Position[o][2], (long)Object_Energy[o],
           (long)Object_Strategy[o], (long)Object_Target[o]);
  }
}

// One block: the objects' lines, and with the camera asked for its line.
void print_block(long step, bool camera) {
  print_objects(step);
  if (!camera) return;
  const i32 *t = Scene_Camera_Target, *p = Scene_Camera_Position;
  printf("CAMERA %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %lu\n", step, (long)Current_View,
         (long)Scene_Camera_Pitch, (long)Scene_Camera_Heading, (long)Map_Zoom_Index, (long)Scene_Camera_Range,
         (long)t[0], (long)t[1], (long)t[2], (long)p[0], (long)p[1], (long)p[2], (unsigned long)Overview_Camera_On);
}

std::string Shot_Dir, Data_Dir, Shot_Name;
bool Shot_Written = false;
bool Shot_Failed = false;

// The picture as it stands before it is presented.
void write_shot() {
  if (Shot_Written || Shot_Name.empty()) return;
  Shot_Written = true;
  set_graphic_output_to_screen();
  if (!Graphic_Buffer || Graphic_Width < 1 || Graphic_Height < 1) return;
  std::string pixels(static_cast<size_t>(Graphic_Width) * Graphic_Height * 2, '\0');
  u16 *out = reinterpret_cast<u16 *>(pixels.data());
  for (i32 y = 0; y < Graphic_Height; y++)
    memcpy(out + static_cast<size_t>(y) * Graphic_Width, Graphic_Buffer + static_cast<size_t>(Row_Offset[y]),
           static_cast<size_t>(Graphic_Width) * 2);
  // The game writes its pictures in the working folder.
  bool written = change_working_folder(Shot_Dir.c_str()) == 0 &&
                 write_bmp_file(Shot_Name.c_str(), Graphic_Width, Graphic_Height, out) == 1;
  if (change_working_folder(Data_Dir.c_str()) != 0 || !written) {
    fprintf(stderr, "cannot write %s/%s\n", Shot_Dir.c_str(), Shot_Name.c_str());
    Shot_Failed = true;
  }
}

// A picture centred on the object: the camera-relative dust follows the
// camera, so the frame is drawn in a copy of the run (a child process, its
// log in the pictures' folder) and the run itself goes on untouched,
// printing what it prints without pictures. False when no copy could be
// made.
bool centred_picture(i32 object) {
  fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    Data_Dir = Shot_Dir;
    // The copy's lines go to a log of its own, the run's pending count
    // staying the run's.
    forget_log_file();
    if (change_working_folder(Shot_Dir.c_str()) != 0) _exit(1);
    // Looking down at 45 degrees (the pitch of the map's start camera), as
    // the map's centring key shows the object.
    Scene_Camera_Pitch = 2048;
    centre_map_on_object(object);
    sim_step(write_shot);
    _exit(Shot_Written ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "cannot write %s/%s\n", Shot_Dir.c_str(), Shot_Name.c_str());
    Shot_Failed = true;
  }
  return true;
}

// ---------------------------------------------------------------- the play styles run as the game runs them

// With --play-styles the state machine plays state 28 itself: in views 10
// and 2 the play styles' dialogs run, and each game frame their pointer
// frame asks for is one simulated step (Command_Frame_Step); in the other
// views the loop below runs the steps.
struct Style_Run {
  long steps = 0, every = 1, step = 0;
  bool camera = false, shots = false, stopped = false;
  long end_stage = 0, end_result = 0;
  std::string pending;   // a picture to take at the next present
};
Style_Run Run;

// The screen as the display presented it, after the dialog's own update.
void write_presented_shot() {
  if (Run.pending.empty()) return;
  const std::string name = Run.pending;
  Run.pending.clear();
  int w = 0, h = 0, pitch = 0;
  const uint16_t *front = host_headless_front(&w, &h, &pitch);
  bool written = false;
  if (front && w > 0 && h > 0 && pitch >= w) {
    std::string pixels(static_cast<size_t>(w) * h * 2, '\0');
    u16 *out = reinterpret_cast<u16 *>(pixels.data());
    for (int y = 0; y < h; y++)
      memcpy(out + static_cast<size_t>(y) * w, front + static_cast<size_t>(y) * pitch, static_cast<size_t>(w) * 2);
    written = change_working_folder(Shot_Dir.c_str()) == 0 && write_bmp_file(name.c_str(), w, h, out) == 1;
  }
  if (change_working_folder(Data_Dir.c_str()) != 0 || !written) fprintf(stderr, "cannot write %s/%s\n", Shot_Dir.c_str(), name.c_str());
}

// In views 10 and 2 the frame is presented by the dialog after the panels
// are drawn: the picture waits for that present.
void style_shot() {
  if (Current_View == 10 || Current_View == 2) {
    if (Shot_Written) return;
    Shot_Written = true;
    Run.pending = Shot_Name;
    return;
  }
  write_shot();
}

// The player's side of the command screen: credits, per slot the queued
// units and the standing production, upgrade 2's level, the panel page,
// the order mode, the selection and its sliders' values.
void print_command_line(long step) {
  const Fleet_Record &f = Fleet[Player_Fleet < static_cast<u32>(NOF_FLEETS) ? Player_Fleet : 0];
  printf("COMMAND %ld %ld", step, static_cast<long>(f.Cdt_Left));
  for (i32 k = 0; k < NOF_FLEET_SLOTS; k++) printf(" %lu", static_cast<unsigned long>(f.Production_Count[k]));
  for (i32 k = 0; k < NOF_FLEET_SLOTS; k++) printf(" %lu", static_cast<unsigned long>(f.Production_Max[k]));
  printf(" %lu %ld %ld %ld %ld %ld\n", static_cast<unsigned long>(f.Upgrade_Done[2][0]), static_cast<long>(Command_Panel_Page),
         static_cast<long>(Command_Mode), static_cast<long>(Nof_Selected_Unit), static_cast<long>(Order_Combat_Mode),
         static_cast<long>(Order_Acceptable_Damage));
}

void stop_style_run() {
  Run.stopped = true;
  Run.end_stage = MisLogicStg;
  Run.end_result = Mission_Result;
  // Every loop of the dialogs ends on the quit flag.
  Quit_Flag = 1;
}

void style_step() {
  if (Run.stopped) return;
  Run.step++;
  const bool shot = Run.shots && Run.step % Run.every == 0;
  if (shot) {
    char name[32];
    snprintf(name, sizeof name, "step%06ld.bmp", Run.step);
    Shot_Name = name;
    Shot_Written = false;
  }
  const bool alive = sim_frame(shot ? style_shot : nullptr, true);
  if (Run.step % Run.every == 0) {
    print_block(Run.step, Run.camera);
    print_command_line(Run.step);
  }
  if (!alive || MisLogicStg >= 8 || Run.step >= Run.steps) stop_style_run();
}

void run_play_styles(const Options &opt) {
  Run = Style_Run{};
  Run.steps = opt.steps;
  Run.every = opt.every;
  Run.camera = opt.camera;
  Run.shots = !opt.shots.empty();
  Command_Frame_Step = style_step;
  host_headless_set_present_hook(write_presented_shot);
  // The pointer starts at the screen's centre, as the game's start puts it.
  set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
  // One machine: the election the timer's network frame settles at once
  // in the game (the simulated steps do not run that frame).
  Master_Determination_State = 5;
  if (Run.steps == 0) stop_style_run();
  while (!Run.stopped && Quit_Flag != 1) {
    const long before = Run.step;
    if (Background_Loop_State.load() == 28 && (Current_View == 10 || Current_View == 2)) background_loop();
    if (Run.step == before) style_step();
    if (Background_Loop_State.load() != 28 && !Run.stopped) stop_style_run();
  }
  if (!Run.stopped) stop_style_run();
  write_presented_shot();
  Command_Frame_Step = nullptr;
  host_headless_set_present_hook(nullptr);
}

}  // namespace

int sim_main(int argc, char **argv) {
  Options opt;
  Refusal refusal;
  if (!parse(argc, argv, &opt, &refusal)) {
    fprintf(stderr, "usage: kvtool sim %s\n", Usage);
    return 2;
  }
  if (!refusal.text.empty()) {
    fprintf(stderr, "kvtool sim: %s\n", refusal.text.c_str());
    return 2;
  }
  std::vector<std::string> worlds;
  for (std::string world : opt.worlds) {
    if (world.size() > 4 && strcasecmp(world.c_str() + world.size() - 4, ".WOR") == 0) world.resize(world.size() - 4);
    worlds.push_back(world);
  }
  if (!opt.shots.empty() && mkdir(opt.shots.c_str(), 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "kvtool sim: cannot make --shots %s: %s\n", opt.shots.c_str(), strerror(errno));
    return 1;
  }
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  Data_Dir = cwd;
  if (!opt.shots.empty()) {
    char dir[PATH_MAX];
    struct stat st;
    if (!realpath(opt.shots.c_str(), dir) || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || access(dir, W_OK) != 0) {
      fprintf(stderr, "kvtool sim: --shots %s is not a folder that can be written\n", opt.shots.c_str());
      return 1;
    }
    Shot_Dir = dir;
  }
  if (!opt.script.empty() && !host_script_open(opt.script.c_str())) return 1;
  // Bad lines are skipped and the run goes on, but it has failed.
  const bool bad_script = !opt.script.empty() && host_script_bad_lines() > 0;

  // Every message the loaders show goes to stderr too.
  Error_Reports_To_Stderr = 1;
  Sim_Setup setup;
  setup.world = worlds[0];
  setup.restart_clock = opt.restart_clock;
  setup.fleets = opt.fleets;
  setup.seed = static_cast<u32>(opt.seed);
  setup.mission_type_given = opt.mission_type_given;
  setup.mission_type = static_cast<i32>(opt.mission_type);
  setup.view_logic[0] = static_cast<u32>(opt.view_logic[0]);
  setup.view_logic[1] = static_cast<u32>(opt.view_logic[1]);
  setup.no_fleet_ai = opt.no_fleet_ai;
  setup.scripted = !opt.script.empty();
  setup.sound = opt.sound;
  setup.mission = static_cast<i32>(opt.mission);
  setup.race = static_cast<i32>(opt.race);
  setup.difficulty = static_cast<i32>(opt.difficulty);
  if (!sim_start_program(setup)) return 1;
  if (worlds.size() > 1)
    for (const std::string &world : worlds)
      if (!sim_world_loadable(world)) {
        fprintf(stderr, "kvtool sim: %s did not load\n", world.c_str());
        return 1;
      }
  for (size_t w = 0; w < worlds.size(); w++) {
    const std::string &world = worlds[w];
    setup.world = world;
    if (w > 0) sim_end_mission();
    if (!sim_start_mission(setup)) {
      if (Sim_Refusal.empty()) return 1;
      fprintf(stderr, "kvtool sim: %s\n", Sim_Refusal.c_str());
      return 2;
    }
    if (w == 0 && !opt.sound.empty() && !host_sound_capture_ok()) {
      fprintf(stderr, "kvtool sim: cannot write --sound %s\n", opt.sound.c_str());
      return 1;
    }
    if (sim_failed()) {
      // A damaged file: the start-up went on as the game would, but the run
      // has failed already; nothing is played.
      fprintf(stderr, "kvtool sim: %s not played: the start-up reported a fault (above)\n", world.c_str());
      return 1;
    }

    if (opt.play_styles) {
      run_play_styles(opt);
      printf("END %ld %ld %ld\n", Run.step, Run.end_stage, Run.end_result);
      fflush(stdout);
      if (!opt.sound.empty()) stop_sound_device();
      return sim_failed() ? 1 : 0;
    }
    const std::string shot_prefix = worlds.size() > 1 ? world + "_" : "";
    long step = 0;
    while (step < opt.steps && Quit_Flag != 1) {
      step++;
      bool shot = !opt.shots.empty() && step % opt.every == 0;
      if (shot) {
        char name[32];
        snprintf(name, sizeof name, "step%06ld.bmp", step);
        Shot_Name = shot_prefix + name;
        Shot_Written = false;
      }
      const bool centred = shot && opt.centre_on >= 0 && static_cast<u32>(opt.centre_on) < Nof_Universe_Object &&
                           Object_Active[opt.centre_on] == 1;
      if (centred && centred_picture(static_cast<i32>(opt.centre_on)))
        sim_step(nullptr);
      else
        sim_step(shot ? write_shot : nullptr);
      if (step % opt.every == 0) print_block(step, opt.camera);
      if (MisLogicStg >= 8) break;
    }
    printf("END %ld %ld %ld\n", step, (long)MisLogicStg, (long)Mission_Result);
    if (opt.results) {
      freeze_race_time();
      compute_mission_results();
      const long place = Local_Player < static_cast<u32>(NOF_PLAYERS) ? Player[Local_Player].Place : -1;
      printf("RESULT %ld %ld %ld\n", (long)Mission_Result, place, (long)Result_Level);
      if (!opt.shots.empty()) {
        // The fleet page as state 31 shows it first.
        show_fleet_results();
        menu_idle();
        Shot_Name = shot_prefix + "results.bmp";
        Shot_Written = false;
        write_shot();
      }
    }
    fflush(stdout);
    if (sim_failed()) break;
  }
  // Closing the device ends the capture file.
  bool written = !Shot_Failed;
  if (!opt.sound.empty()) {
    stop_sound_device();
    if (!host_sound_capture_ok()) {
      fprintf(stderr, "kvtool sim: cannot write --sound %s\n", opt.sound.c_str());
      written = false;
    }
  }
  return sim_failed() || !written || bad_script ? 1 : 0;
}

static KvtoolCommand cmd("sim", Usage, sim_main);
