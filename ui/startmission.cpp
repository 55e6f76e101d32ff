#include "ui/startmission.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/datafile.h"
#include "fleet/fleetdef.h"
#include "fleet/lights.h"
#include "fleet/production.h"
#include "fleet/neighbours.h"
#include "fleet/universe.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gamestart.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/flight.h"
#include "game/missions.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/command.h"
#include "fleet/icons.h"
#include "game/explosions.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "ui/briefing.h"
#include "ui/cockpit.h"
#include "ui/dialog.h"
#include "ui/fleetchoice.h"
#include "ui/language.h"
#include "ui/presentation.h"
#include "ui/menus.h"
#include "ui/missions.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/services.h"
#include "ui/views.h"
#include "world/trees.h"
#include "world/levels.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/worldload.h"
#include "world/flares.h"

char Chosen_World[64] = "RING";

namespace {
// When the mission set-up began (the network's stage 6).
u32 Mission_Setup_Time = 0;
// The universe came from a fleet file: the units' waypoint runs are their
// own scratch, not a route to fly.
bool Universe_From_Fleet_File = false;

u32 last_object() { return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS; }

i64 magnitude(i64 v) { return v < 0 ? -v : v; }

bool root_unit(u32 o) { return Object_Parent[o] == ROOT_PARENT && is_unit(static_cast<i32>(o)); }

void set_up_fleets() {
  bool owns[NOF_FLEETS] = {};
  for (u32 o = First_System_Object; o < last_object(); o++)
    if (root_unit(o) && Object_Fleet_No[o] < NOF_FLEETS) owns[Object_Fleet_No[o]] = true;
  i32 lowest = -1;
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    if (!owns[n]) continue;
    Fleet_Record &f = Fleet[n];
    f.Active = 1;
    f.Contr = 1;
    f.Cdt_Left = 0;
    compute_unit_costs(n);
    if (lowest < 0) lowest = n;
  }
  if (lowest >= 0 && Local_Player < static_cast<u32>(NOF_PLAYERS))
    assign_fleet_to_player(lowest, static_cast<i32>(Local_Player));
}

void arm_units() {
  for (u32 o = 2; o < last_object(); o++) {
    if (!root_unit(o)) continue;
    i32 t = Object_Unit_Type[o] < NOF_UNIT_TYPES ? Object_Unit_Type[o] : 0;
    for (i32 s = 0; s < MAX_UNIT_WEAPONS; s++) Object_Ammo[o][s] = Unit_Definition.MaxAmmo[t][s];
    select_best_weapon(static_cast<i32>(o), 0);
    load_ship_weapon(static_cast<i32>(o));
  }
}

}  // namespace

// The system part's unit templates carry fleet numbers too: the ship is
// one of the mission's own units.
u32 first_player_ship() {
  for (u32 o = First_System_Object; o < last_object(); o++)
    if (root_unit(o) && (Object_Class[o] == 6 || Object_Class[o] == 7) && Object_Fleet_No[o] == Player_Fleet &&
        Object_Max_Turn_Angle[o] > 0)
      return o;
  return 0;
}

void compute_playground_bounds() {
  i64 lo[3] = {2147483647, 2147483647, 2147483647}, hi[3] = {-2147483647, -2147483647, -2147483647};
  bool counted = false;
  for (u32 o = First_System_Object; o < last_object(); o++) {
    if (Object_Active[o] != 1 || !is_playground_object(static_cast<i32>(o))) continue;
    counted = true;
    for (i32 k = 0; k < 3; k++) {
      i64 p = Object_Position[o][k], r = Object_Rayon[o];
      if (p - r < lo[k]) lo[k] = p - r;
      if (p + r > hi[k]) hi[k] = p + r;
    }
  }
  // With nothing that counts, the box is that of one point at the origin.
  for (i32 k = 0; k < 3; k++) {
    if (!counted) lo[k] = hi[k] = 0;
    lo[k] -= 10000;
    hi[k] += 10000;
  }
  i64 reach = std::max(std::max(magnitude(lo[0]), magnitude(hi[0])), std::max(magnitude(lo[2]), magnitude(hi[2])));
  double radius_d = static_cast<double>(reach) * 1.15;
  if (radius_d > 1.0e9) radius_d = 1.0e9;   // twice it must stay a 32-bit value
  i32 radius = static_cast<i32>(radius_d);
  Playground_Min[0] = Playground_Min[2] = -2 * radius;
  Playground_Max[0] = Playground_Max[2] = 2 * radius;
  auto clamp32 = [](i64 v) { return static_cast<i32>(std::min<i64>(std::max<i64>(v, -2147483647), 2147483647)); };
  Playground_Min[1] = clamp32(lo[1]);
  Playground_Max[1] = clamp32(hi[1]);
  Playground_Radius = radius;
  Playground_Size = 2 * radius;
  i64 height = std::max(magnitude(lo[1]), hi[1]);
  if (height > 40000) {
    log_message("Playground depth %ld too high", (long)height);
    height = 40000;
  }
  Playground_Height = static_cast<i32>(height);
  const double far = static_cast<double>(Playground_Size) * 1.5;
  Distance_Table[DISTANCE_TABLE_ENTRIES - 1] = far > 2147483647.0 ? 2147483647 : static_cast<i32>(far);
}

i32 fleet_file_exists(const char *name) {
  char file_name[128];
  if (!name || snprintf(file_name, sizeof file_name, "%s.def", name) >= (int)sizeof file_name) return 0;
  FILE *f = open_data_file(file_name, "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}

// In a network game the fleet file's players' fleets all came to this
// machine: each fleet whose number is a ready player's goes to that player
// (its name stays), and this machine flies its own.
static void give_players_their_fleets() {
  for (i32 n = 0; n < NOF_FLEETS && n < NOF_PLAYERS; n++) {
    Player_Record &p = Player[n];
    if (Fleet[n].Active != 1 || Fleet[n].Contr != 0 || !p.Valid || !p.Ready) continue;
    char name[PLAYER_NAME_SIZE];
    memcpy(name, p.Name, sizeof name);
    assign_fleet_to_player(n, n);
    memcpy(p.Name, name, sizeof name);
  }
}

// The mission's fleets from its fleet file, with limited credits as at
// difficulty 0, and the universe of the race templates.
static void set_up_defined_fleets(const char *fleets) {
  // As the briefing does: the race tables from the system world's templates.
  build_race_unit_tables();
  load_fleet_definition(fleets);
  if (Network_Mode != 0) give_players_their_fleets();
  Pilot.Game_Style = 0;
  Pilot.Unlim = 0;
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    if (Fleet[n].Active != 1) continue;
    Fleet[n].Cdt_Left = Fleet[n].Cdt > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(Fleet[n].Cdt);
    compute_unit_costs(n);
  }
  set_up_universe();
  // The briefing's end hides the grid of the map.
  show_map_grid(0);
}

i32 load_chosen_world(const char *world) {
  Quit_Flag = 0;
  load_mission_world(world);
  if (World_Loaded != 1 || Nof_Universe_Object <= First_System_Object) return 0;
  Player_Object = 0;
  return 1;
}

i32 prepare_mission_world(const char *world, const char *fleets) {
  if (!load_chosen_world(world)) return 0;
  set_up_chosen_universe(world, fleets);
  return 1;
}

void set_up_chosen_universe(const char *world, const char *fleets) {
  if (!fleets && fleet_file_exists(world)) fleets = world;
  Universe_From_Fleet_File = fleets != nullptr;
  if (fleets) {
    set_up_defined_fleets(fleets);
  } else {
    set_object_defaults();
    // The system part (weapon pools, explosions, debris) waits switched off.
    remove_world_objects();
    set_up_fleets();
    // The generators' runs at the end of the pools, as the universe set-up
    // reserves them.
    reserve_temporary_objects();
    compute_playground_bounds();
    // The box the play styles' renewed bounds never shrink below.
    for (i32 a = 0; a < 3; a++) {
      Start_Playground_Min[a] = Playground_Min[a];
      Start_Playground_Max[a] = Playground_Max[a];
    }
    // The units file again, now that the units are in: every weapon slot
    // takes its kind's range, delay and speed.
    remove_all_unit_lights();
    remove_all_unit_thrusters();
    load_unit_definitions(1);
    // As the universe set-up does: the views place the arrow from it.
    read_cockpit_definition();
    count_all_fleet_units();
  }
  arm_units();
  Mission_Over = 0;
  Mission_Over_Time = 0;
  Player_Object = first_player_ship();
  log_message("start_mission: world %s, %ld objects", world, (long)Nof_Universe_Object);
  read_world_kind(world);
  for (i32 n = 0; n < NOF_FLEETS; n++)
    if (Fleet[n].Active == 1)
      log_message("start_mission: fleet %ld %s, race %ld", (long)n, Fleet[n].Contr == 0 ? "player" : "computer",
                  (long)Fleet[n].Race);
  if (Player_Object != 0)
    log_message("start_mission: the player's ship is object %ld %s", (long)Player_Object, Object_Name[Player_Object]);
  else
    log_message("start_mission: no ship for the player");
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) Player[Local_Player].Ship = Player_Object;
}

void begin_prepared_mission() {
  start_game(1);
  u32 p = Player_Object;
  if (p != 0 && p < static_cast<u32>(MAX_OBJECTS)) {
    Object_Team_Ordered[p] = 0;
    if (Object_Nof_Waypoint[p] > 0 && !Universe_From_Fleet_File) reset_player_ship();
  }
  Mission_Over = 0;
  Background_Loop_State = 27;
  resynchronize();
}

// The start menu is not built: its first call chooses our world with a
// ship for the player; later calls wait for the quit.
namespace {
// A world's name becomes a file name: only a plain name of up to eight
// letters, digits or underscores is taken.
bool plain_world_name(const char *name) {
  size_t n = strlen(name);
  bool plain = n >= 1 && n <= 8;
  for (size_t i = 0; plain && i < n; i++)
    plain = (name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z') ||
            (name[i] >= '0' && name[i] <= '9') || name[i] == '_';
  return plain;
}
}  // namespace

bool world_shortcut_requested() {
  const char *name = getenv("KORVANE_WORLD");
  return name && *name;
}

bool choose_world_from_environment() {
  const char *name = getenv("KORVANE_WORLD");
  if (!name || !*name) return false;
  if (!plain_world_name(name)) {
    log_message("KORVANE_WORLD \"%s\" is not a world's name; playing %s", name, Chosen_World);
    return false;
  }
  char file[16];
  snprintf(file, sizeof file, "%s.WOR", name);
  if (file_exists(file) != 1) {
    log_message("KORVANE_WORLD \"%s\": there is no such world (%s); playing %s", name, file, Chosen_World);
    fprintf(stderr, "KORVANE_WORLD \"%s\": there is no such world (%s); playing %s\n", name, file, Chosen_World);
    return false;
  }
  for (size_t i = 0; name[i]; i++)
    Chosen_World[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
  Chosen_World[strlen(name)] = 0;
  return true;
}

// ---------------------------------------------------------------- the mission set-up and start

bool World_Start_Chosen = false;

void choose_world_start() {
  choose_world_from_environment();
  World_Start_Chosen = true;
  Pilot.View_Logic[0] = Pilot.View_Logic[1] = 5;
  Pilot.Control_Device = Joystick_Present == 1 ? 1 : 0;
  Pilot_Control_Device.store(static_cast<i32>(Pilot.Control_Device));
  Background_Loop_State = 25;
}
i32 Last_Battle_Music = 0;

const char *choose_random_music() {
  i32 row = random_between(3, 6);
  if (row == Last_Battle_Music) {
    row += random_sign(1);
    if (row < 3) row = 6;
    if (row > 6) row = 3;
  }
  Last_Battle_Music = row;
  return Music_Table[row];
}

void prepare_mission_settings() {
  trim_object_world();
  free_images_to_weap_mark();
  Pilot.Credits = 25000;
  Pilot.Game_Option_1 = Pilot.Game_Option_2 = Pilot.Briefed = 1;
  Pilot.Nof_Laps = 3;
}

void prepare_mission_units() {
  for (Player_Record &p : Player) {
    p.Ready = 0;
    p.Fleet = 0;
  }
  Player_Fleet = 0;
  load_unit_definitions(0);
  build_race_unit_tables();
  load_pointer_and_icon_images();
  Player_Race = 0;
  show_race_units_in_viewers(0);
  MultiplayerStage = 6;
  Mission_Setup_Time = Game_Time.load();
}

void prepare_mission_choice() {
  reset_mission_map_layout();
  print_fleet_credits(2);
  setup_mission_fleets(0);
}

i32 settle_fleet_settings() {
  if (static_cast<i32>(Pilot.Nof_Fleets) <= 0) {
    status_error_message("Max Player = %ld ?", (long)static_cast<i32>(Pilot.Nof_Fleets));
    return 0;
  }
  Fleet_Choice_Page = 0;
  u32 share = Pilot.Fleet_Setting_1 / Pilot.Nof_Fleets;
  Pilot.Fleet_Setting_2 = share < 1 ? 1 : share;
  return 1;
}

void set_mission_credits(i32 difficulty) {
  if (Pilot.Game_Style > 3) {
    status_error_message("Unknown Game_Style %ld...", (long)Pilot.Game_Style);
    Pilot.Game_Style = 2;
  }
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    Fleet_Record &f = Fleet[n];
    if (Pilot.Game_Style <= 1) {
      f64 grown = static_cast<f64>(f.Cdt) + std::trunc(static_cast<f64>(f.Cdt) * difficulty * f.Cdt_Factor / 10);
      f.Cdt = grown >= 4294967295.0 ? 0xFFFFFFFFu : grown <= 0 ? 0u : static_cast<u32>(grown);
    } else {
      f.Cdt = Pilot.Credits;
    }
    f.Cdt_Left = Pilot.Unlim == 1 ? 0 : f.Cdt > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(f.Cdt);
    compute_unit_costs(n);
  }
}

void place_start_camera() {
  Scene_Camera_Pitch = 2048;
  Scene_Camera_Heading = 0;
  center_map_on_fleet();
  set_map_zoom_for_distance(Setup[SETUP_MAP_DISTANCE]);
  change_view_coord(0, 0, 0);
  clear_selection();
}

namespace {
// The briefing's OK, or a start without one: the battle music, the
// campaign's current mission, the game running.
void mission_started() {
  // The player flies the own ship: no order of the fleet's steers it.
  if (Player_Object >= 2 && Player_Object < static_cast<u32>(MAX_OBJECTS)) Object_Team_Ordered[Player_Object] = 0;
  place_start_camera();
  show_map_grid(0);
  Pilot.Campaign_Mission[current_campaign_race()] = current_mission_no();
  music_stop(0);
  clear_score_received_flags();
  music_start_with_next(0, choose_random_music, 2730);
  Background_Loop_State = 27;
  resynchronize();
  if (Network_Mode != 0 && !i_am_master() && Local_Player < static_cast<u32>(NOF_PLAYERS)) {
    char line[64];
    const char *text = Game_Message(507);
    if (message_conversions_fit(text, "S")) snprintf(line, sizeof line, text, Player[Local_Player].Name);
    else snprintf(line, sizeof line, "%s %s", text, Player[Local_Player].Name);
    prepare_system_message(line);
  }
}
// A world of our own in a network game: the mission start's network steps
// around the same world load and universe. Agree on the master and its
// mission, reserve this machine's fleet (its own number), compare the
// worlds, then start together; a step that fails leaves the game. 1 when
// the game started.
i32 start_network_world() {
  Player_Record &me = Player[Local_Player < static_cast<u32>(NOF_PLAYERS) ? Local_Player : 0];
  snprintf(me.Name, sizeof me.Name, "%s", local_player_name());
  auto leave = [] {
    MultiplayerStage = 20;
    Background_Loop_State = 5;
    return 0;
  };
  Net_Game_State = 1;
  if (!wait_for_master_confirmed()) return leave();
  const bool master = i_am_master() == 1;
  if (master)
    Net_Game_State = 2;
  else if (!wait_for_mission_info())
    return leave();
  MultiplayerStage = 6;
  me.Fleet = Local_Player;
  me.Post = 0;
  if (master)
    reserve_fleet_post(static_cast<i32>(Local_Player), static_cast<i32>(Local_Player), 0);
  else if (!wait_for_fleet_post_reservation())
    return leave();
  if (!load_chosen_world(Chosen_World)) return leave();
  note_loaded_world();
  if (master)
    prepare_mission_info();
  else if (!wait_for_mission_info_ready())
    return leave();
  wait_for_master_determination();
  if (!is_mission_info_valid()) {
    char text[128];
    snprintf(text, sizeof text, game_message_format(508), Master_Player < 16 ? Player[Master_Player].Name : "");
    log_message("%s", text);
    message_and_wait_key("%s", text);
    return leave();
  }
  set_up_chosen_universe(Chosen_World, nullptr);
  clear_score_received_flags();
  begin_prepared_mission();
  if (!master) {
    char text[128];
    snprintf(text, sizeof text, game_message_format(507), me.Name);
    prepare_system_message(text);
  }
  return 1;
}
}  // namespace

i32 start_mission_world(bool briefed) {
  if (World_Start_Chosen) {
    // The start menu's stand-in and the shortcut play a world of their own.
    World_Start_Chosen = false;
    if (Network_Mode != 0) return start_network_world();
    if (!prepare_mission_world(Chosen_World)) {
      Background_Loop_State = 5;
      return 0;
    }
    begin_prepared_mission();
    return 1;
  }
  if (current_mission_type() == 1) Pilot.Game_Style = 0;
  status_line_message("%s", Game_Message(506));
  char world[64];
  snprintf(world, sizeof world, "%s%ld", mission_path_prefix(), (long)current_mission_no());
  set_low_sound_latency(0);
  load_mission_world(world);
  set_low_sound_latency(1);
  if (Network_Mode != 0) note_loaded_world();
  bool started = false;
  bool info_valid = World_Loaded == 1 && Quit_Flag != 1;
  if (info_valid && Network_Mode != 0) {
    if (i_am_master()) prepare_mission_info();
    else wait_for_mission_info_ready();
    wait_for_master_determination();
    info_valid = is_mission_info_valid() == 1;
    if (!info_valid) {
      const u32 master = Master_Player < static_cast<u32>(NOF_PLAYERS) ? Master_Player : 0;
      const char *text = Game_Message(508);
      if (message_conversions_fit(text, "S")) show_centerd_message(text, Player[master].Name);
      else show_centerd_message("%s %s", text, Player[master].Name);
      update_screen();
      wait_any_input();
    }
  }
  if (info_valid) {
    Player_Object = 0;
    set_up_universe();
    arm_units();
    Player_Object = first_player_ship();
    if (Local_Player < static_cast<u32>(NOF_PLAYERS)) Player[Local_Player].Ship = Player_Object;
    start_game(1);
    place_start_camera();
    if (briefed) {
      char script[64];
      snprintf(script, sizeof script, "%s%ld_%ld.BRI", mission_path_prefix(), (long)current_mission_no(),
               (long)current_campaign_race());
      started = briefing_screen(script, 1) == 1;
    } else {
      reset_player_ship();
      started = true;
    }
    if (started) mission_started();
  }
  if (!started) {
    if (Network_Mode != 0) MultiplayerStage = 20;
    else Background_Loop_State = 5;
  }
  return started ? 1 : 0;
}

void start_mission() { start_mission_world(true); }

void leave_menus_for_game() {
  trim_object_world();
  free_images_to_weap_mark();
  Show_Network_Status = 0;
  init_game_fleets();
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) init_player_record(static_cast<i32>(Local_Player));
}

void mission_choice_idle() {
  menu_idle();
  draw_sector_map();
}

void fleet_choice_idle() { menu_idle(); }

i32 mission_briefing() {
  prepare_mission_settings();
  if (Network_Mode != 0) {
    Net_Game_State = 1;
    clear_screen();
    set_font(5);
    print_centered_at_row(21, Game_Message(477));
    update_screen();
    if (!wait_for_master_confirmed()) return 0;
    if (i_am_master()) {
      Net_Game_State = 2;
    } else {
      clear_screen();
      if (!wait_for_mission_info()) return 0;
    }
  }
  prepare_mission_units();
  show_system_message("%s", Game_Message(500));
  if (Network_Mode == 0 || i_am_master()) {
    i32 m = current_mission_no();
    if (!compatible_mission(m)) {
      next_compatible_mission(&m);
      Pilot.Mission_No = static_cast<u32>(m);
    }
  }
  set_dim_text_colors();
  flush_keys();
  stop_all_sounds();
  music_stop(0);
  set_music_volume(static_cast<i32>(Pilot.Music_Volume * 127 / 100));
  music_load(Music_Table[1]);
  music_start_continuous(0);
  prepare_mission_choice();
  if (!settle_fleet_settings()) return 0;
  if (Network_Mode != 0 && i_am_master()) Net_Game_State = 2;
  if (Network_Mode != 0 && !i_am_master()) {
    if (Local_Player < static_cast<u32>(NOF_PLAYERS)) Player[Local_Player].Ready = 0;
    if (!wait_for_fleet_reservation()) return 0;
    status_line_message("%s", Game_Message(502));
    delay_ms(1000);
  }
  print_fleet_credits(3);
  Fleet_Choice_Page = 0;
  if (Mission_Kind > 2) Mission_Kind = 1;
  load_mission_pictures();
  i32 choice = 0;
  bool first = true;
  do {
    build_mission_page();
    if (first) menu_transition();
    first = false;
    choice = run_dialog(mission_choice_idle);
  } while (choice != -2 && choice != -1 && Quit_Flag != 1);
  i32 result = choice == -2 && Quit_Flag != 1 ? 1 : 0;
  if (result == 1) {
    save_last_pilot();
    show_system_message("%s", "");
  }
  show_system_message("%s", "");
  if (result == 1) {
    print_fleet_credits(4);
    apply_fleet_colours();
    // No fleet choice in the campaign's style 0.
    if (Pilot.Game_Style != 0) {
      build_fleet_choice_dialog();
      menu_transition();
      result = run_dialog(fleet_choice_idle) == 1 ? 1 : 0;
      if (result == 1) {
        save_last_pilot();
        show_system_message("%s", "");
      }
    }
    // The credits follow the confirmed mission, whatever the fleet choice.
    set_mission_credits(mission_difficulty(current_mission_no()));
    apply_options(0);
  }
  print_fleet_credits(5);
  free_images_to_weap_mark();
  save_last_pilot();
  show_system_message("%s", "");
  return result;
}

i32 choose_and_start_mission() {
  set_low_sound_latency(1);
  const i32 result = mission_briefing();
  if (result == 1) Background_Loop_State = 25;
  else if (Network_Mode != 0) MultiplayerStage = 20;
  else Background_Loop_State = 5;
  return result;
}
