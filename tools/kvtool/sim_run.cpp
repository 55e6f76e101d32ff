#include "sim_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fixed.h"
#include "fleet/fleet_ai.h"
#include "fleet/neighbours.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "world/worldfile.h"
#include "ui/menus.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "ui/startmission.h"

namespace {
u32 Start_Time = 0;
bool Scripted = false;
bool Sound_Capture = false;
u64 Ticks = 0;
u32 Reports_Before = 0, Quiet_Before = 0;

// What the device plays in one tick: tick n ends at (n + 1) x rate / 91
// frames.
void consume_sound(u64 tick) {
  if (Sound_On.load() != 1 || Sound_Rate == 0) return;
  u64 frames = (tick + 1) * Sound_Rate / 91 - tick * Sound_Rate / 91;
  host_headless_consume_sound(static_cast<u32>(frames * Sound_Channels * Sound_Bytes_Per_Sample));
}

// What the map and binocular passes do with the keys after their frame.
void play_style_keys() {
  process_windows();
  for (i32 key = get_key(); key != 0; key = get_key()) handle_map_key(key);
}
}  // namespace

std::string Sim_Refusal;

namespace {
// The campaign's start of the mission for the race in game style 0: the
// set-up's settings, units, fleets and credits at the difficulty, then the
// mission's world and universe, started as the briefing's OK starts it.
bool start_campaign_mission(const Sim_Setup &s) {
  const i32 m = s.mission;
  if (Mission[m].Defined != 1 || Mission[m].Race[s.race] != 1) {
    Sim_Refusal = "mission " + std::to_string(m) + " is not open to race " + std::to_string(s.race);
    return false;
  }
  Pilot.Game_Style = 0;
  Pilot.Campaign_Race = static_cast<u32>(s.race);
  Pilot.Mission_No = static_cast<u32>(m);
  prepare_mission_settings();
  prepare_mission_units();
  prepare_mission_choice();
  if (!settle_fleet_settings()) {
    fprintf(stderr, "kvtool sim: mission %ld has no fleet\n", (long)m);
    return false;
  }
  set_mission_credits(s.difficulty);
  if (!start_mission_world(false)) {
    fprintf(stderr, "kvtool sim: mission %ld did not start\n", (long)m);
    return false;
  }
  return true;
}
}  // namespace

bool sim_start_program(const Sim_Setup &s) {
  Sim_Refusal.clear();
  // The device writes what it consumes to the capture file named here.
  if (!s.sound.empty())
    setenv("KORVANE_SOUND_CAPTURE", s.sound.c_str(), 1);
  else
    unsetenv("KORVANE_SOUND_CAPTURE");
  Sound_Capture = !s.sound.empty();
  // A replay is one machine: no link opens, whatever the environment says.
  unsetenv("KORVANE_NET");
  Ticks = 0;
  Reports_Before = Nof_Error_Reports;
  Quiet_Before = Nof_Quiet_Refusals;
  // A run started before in this process (a benchmark's, a test's) left
  // its window and host open: this start begins as a new process would.
  if (host_window_exists()) host_shutdown();
  host_select_backend(HOST_BACKEND_HEADLESS);
  empty_log_file();
  split_command_line("");
  if (!create_main_window(nullptr, 1) || start_up_program(0) != 1) {
    fprintf(stderr, "kvtool sim: the start-up failed\n");
    return false;
  }
  return true;
}

bool sim_world_loadable(const std::string &world) {
  Window_Ready = 0;
  const u32 reports = Nof_Error_Reports;
  const bool found = load_world(world.c_str(), 0) == 1;
  // A damaged head has been reported; a missing file gets the loaders'
  // message for a file that cannot be opened.
  if (!found && Nof_Error_Reports == reports) report_open_error((world + ".WOR").c_str());
  Window_Ready = 1;
  return found;
}

bool sim_start_mission(const Sim_Setup &s) {
  Sim_Refusal.clear();
  if (s.restart_clock) restart_clock();
  random_seed(s.seed);
  Fleet_Ai_Off = s.no_fleet_ai ? 1 : 0;
  Pilot.Control_Device = 0;
  Pilot_Control_Device.store(0);
  Pilot.View_Logic[0] = s.view_logic[0];
  Pilot.View_Logic[1] = s.view_logic[1];
  // No one answers a message here: while the mission is set up, a message
  // that waits for a key is logged and goes on at once.
  Window_Ready = 0;
  if (s.mission >= 0) {
    if (!start_campaign_mission(s)) return false;
  } else {
    if (!prepare_mission_world(s.world.c_str(), s.fleets.empty() ? nullptr : s.fleets.c_str())) {
      fprintf(stderr, "kvtool sim: %s did not load\n", s.world.c_str());
      return false;
    }
    if (s.mission_type_given) Mission[SHORTCUT_MISSION].Type = static_cast<u32>(s.mission_type);
    begin_prepared_mission();
  }
  Window_Ready = 1;
  background_loop();   // state 27: into play
  Scripted = s.scripted;
  if (!Scripted) leave_player_ship();
  Start_Time = Game_Time.load();
  return true;
}

void sim_end_mission() {
  // The run before has told its faults; the next counts its own from here.
  Reports_Before = Nof_Error_Reports;
  Quiet_Before = Nof_Quiet_Refusals;
  // As the player's end of a mission leaves it, then the start menu's
  // choice of the next game.
  end_mission();
  reset_game_choice();
  Quit_Flag = 0;
}

bool sim_start(const Sim_Setup &s) { return sim_start_program(s) && sim_start_mission(s); }

bool sim_failed() {
  return Nof_Error_Reports != Reports_Before || Nof_Quiet_Refusals != Quiet_Before || Unanswered_Waits > 0;
}

bool sim_step(void (*shot)()) {
  if (!sim_frame(shot, false)) return false;
  if (Current_View == 10 || Current_View == 2) play_style_keys();
  return true;
}

bool sim_frame(void (*shot)(), bool draw) {
  Pending_Steps = 0;
  for (i32 t = 0; t < 6; t++) {
    Game_Time.fetch_add(1);
    timer_tick();
    consume_sound(Ticks++);
  }
  if (Scripted) host_script_deliver_until(static_cast<u32>(static_cast<u64>(Game_Time.load() - Start_Time) * 1000 / 91));
  bool quit = false;
  for (i32 steps = game_frame_prologue(); steps > 0 && !quit; steps--) quit = !game_step(steps == 1);
  if (quit) return false;
  game_after_steps();
  Frame_Shot_Hook = shot;
  draw_game_frame(shot || draw ? 1 : 0);
  if (shot) shot();
  Frame_Shot_Hook = nullptr;
  return true;
}
