/*
 * Sets up fleet slots, either from a definition file or with one default fleet per race, gives
 * them their race's unit templates, and charges them for the units they queue. A slot is first
 * claimed as an active computer fleet; the file's fields then fill it and may hand it to the local
 * player. The templates come from the objects of the loaded world and are copied to active fleets
 * by the race each fleet holds. The copy therefore has to follow both the template build and the
 * step that sets the races. Buying relies on the copied template objects to find a slot's unit
 * type and price.
 */
#include "fleet/fleetdef.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "fleet/neighbours.h"
#include "fleet/production.h"
#include "fleet/units.h"
#include "game/bonuses.h"
#include "game/gameloop.h"
#include "game/gamestart.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/objfile.h"

u32 Race_Unit_Type_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
u32 Race_Unit_Slot_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
u16 Fleet_Color_Table[NOF_FLEET_COLORS];

static bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }
static bool valid_slot(i32 slot) { return slot >= 0 && slot < NOF_FLEET_SLOTS; }

// ---------------------------------------------------------------- fleet slots

void assign_fleet_color(i32 fleet) {
  // The fleet itself is left out of the search, so a second call may give it its own colour again.
  // When other active fleets hold every colour, it keeps the one it had.
  if (!valid_fleet(fleet)) return;
  for (i32 c = 0; c < NOF_FLEET_COLORS; c++) {
    bool held = false;
    for (i32 f = 0; f < NOF_FLEETS && !held; f++)
      held = f != fleet && Fleet[f].Active == 1 && Fleet[f].Color_No == c;
    if (held) continue;
    Fleet[fleet].Color_No = c;
    Fleet[fleet].Color = Fleet_Color_Table[c];
    return;
  }
}

void clear_fleet_upgrades(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  for (i32 u = 0; u < NOF_UPGRADES; u++) {
    // An upgrade whose Upgrade_Prereq is 1 has only its step 0 reset; the others have all steps
    // reset.
    i32 steps = Upgrade_Definition.Upgrade_Prereq[u] == 1 ? 1 : NOF_UPGRADE_STEPS;
    for (i32 s = 0; s < steps; s++) f.Upgrade_Done[u][s] = f.Upgrade_Ordered[u][s] = f.Upgrade_Time[u][s] = 0;
  }
}

// Only the fields set here and the upgrades are reset, so the caller has to fill in race, allies
// and limits. The slot is marked active at once, so the next call moves on to another one.
i32 allocate_fleet() {
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    if (Fleet[n].Active != 0) continue;
    Fleet[n].Active = 1;
    Fleet[n].Contr = 1;
    Fleet[n].Slot_State = 1;
    assign_fleet_color(n);
    clear_fleet_upgrades(n);
    return n;
  }
  return -1;
}

// Links both records to each other and turns the computer fleet into a player's. Race must be set
// before the call, because the local player's race is taken from it here.
void assign_fleet_to_player(i32 fleet, i32 player) {
  if (!valid_fleet(fleet) || player < 0 || player >= NOF_PLAYERS) return;
  Player_Record &p = Player[player];
  Fleet_Record &f = Fleet[fleet];
  p.Ready = 1;
  p.Fleet = (u32)fleet;
  if ((u32)player == Local_Player) {
    Player_Fleet = (u32)fleet;
    Player_Race = f.Race < (u32)NOF_RACES ? f.Race : 0;
  }
  p.Post = 0;
  p.Ship = 0;
  f.Active = 1;
  f.Player_No = (u32)player;
  f.Contr = 0;
  f.Slot_State = 3;
  // The player's number is printed as it is and the fleet's counts from 1: player 0 in fleet 2
  // gives "Player0" and "Human #3".
  snprintf(p.Name, sizeof p.Name, "Player%ld", (long)player);
  snprintf(f.Name, sizeof f.Name, "Human #%ld", (long)fleet + 1);
}

// ---------------------------------------------------------------- buying

i32 unit_slot_available(i32 fleet, i32 slot) {
  if (!valid_fleet(fleet) || !valid_slot(slot)) return 0;
  u32 limit = Fleet[fleet].Build_Limit[slot];
  // The test against 0 is needed because a pilot of level 0 would otherwise pass 0 >= 0 and get a
  // closed slot. A limit of 3 opens the slot from level 3 on.
  return limit != 0 && Pilot_Level >= limit ? 1 : 0;
}

u32 slot_unit_cost(i32 fleet, i32 slot) {
  if (!valid_fleet(fleet) || !valid_slot(slot)) return 0;
  // The price is found in three steps: the slot names a template object, the object gives the unit
  // type, and the type indexes the fleet's own price list.
  u32 o = Fleet[fleet].Unit_Object_No[slot];
  if (o >= (u32)MAX_OBJECTS) return 0;
  u8 t = Object_Unit_Type[o];
  return t < NOF_UNIT_TYPES ? Fleet[fleet].Unit_Cost[t] : 0;
}

void buy_unit(i32 fleet, i32 slot) {
  if (!unit_slot_available(fleet, slot)) return;
  Fleet_Record &f = Fleet[fleet];
  // A full queue takes nothing, so it is paid nothing.
  if (f.Production_Count[slot] >= 9) return;
  i64 cost = slot_unit_cost(fleet, slot);
  bool unlimited = Pilot_Unlim == 1;
  // The fleet must hold more than the price: with 500 credits a unit costing 500 is refused, while
  // 501 buys it and leaves 1.
  if (!unlimited && (i64)f.Cdt_Left <= cost) return;
  i64 left = (i64)f.Cdt_Left - cost;
  // Unlimited credits skip the test above but are still charged, so the balance can fall below
  // zero; it stops at INT32_MIN instead of wrapping round.
  f.Cdt_Left = left < INT32_MIN ? INT32_MIN : (i32)left;
  queue_unit(fleet, slot);
}

void buy_unit_by_key(i32 slot) {
  i32 fleet = static_cast<i32>(Player_Fleet);
  if (!unit_slot_available(fleet, slot)) {
    screen_message("%s", Game_Message(1580));
    return;
  }
  // This has to stay the same comparison as in buy_unit, or the player would get the wrong message
  // for a purchase that is refused or made.
  if (Pilot_Unlim != 1 && static_cast<i64>(Fleet[fleet].Cdt_Left) <= static_cast<i64>(slot_unit_cost(fleet, slot))) {
    screen_message("%s", Game_Message(1573));
    return;
  }
  buy_unit(fleet, slot);
  if (is_space_view_active() == 1) screen_message("%s", Game_Message(1671));
}

void set_upgrade_level(i32 fleet, i32 upgrade, i32 level) {
  if (!valid_fleet(fleet) || upgrade < 0 || upgrade >= NOF_UPGRADES) return;
  Fleet[fleet].Upgrade_Done[upgrade][0] = (u32)level;
  compute_unit_costs(fleet);
}

// ---------------------------------------------------------------- fleet files

static u32 Last_Pump_Time = 0;

// One number after an optional "="; a token that is not an integer gives 0.
static i32 read_number() {
  i32 v = 0;
  read_numeric_list(&v, 1, 4);
  return v;
}

// The order of the reads is the file's layout. Each field takes the next value, so a read added,
// dropped or moved here shifts all the fields after it.
static void read_fleet_fields(i32 n) {
  Fleet_Record &f = Fleet[n];
  f.Contr = (u32)read_number();
  i32 race = read_number();
  if (race < 0 || race >= NOF_RACES) {
    status_error_message("Race = %ld  Max = %ld ", (long)race, 3L);
    // A bad race is replaced and reading goes on, which keeps the remaining fields in step with
    // the file.
    race = 0;
  }
  f.Race = (u32)race;
  // This comes after the race is stored because assign_fleet_to_player reads it. The file's
  // colour, read next, replaces the one allocate_fleet picked.
  if (f.Contr == 0) assign_fleet_to_player(n, (i32)Local_Player);
  // The colour is a file colour; only its low 16 bits count.
  f.Color = file_color_to_pixel((u32)read_number() & 0xFFFF);
  for (i32 k = 0; k < 5; k++) f.Ally[k] = (u32)read_number();
  // A fleet counts as its own ally whatever the file's list says.
  f.Ally[n] = 1;
  f.Def_Values[0] = (u32)read_number();
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) f.Start_Units[s] = (u32)read_number();
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) f.Build_Limit[s] = (u32)read_number();
  f.Cdt = (u32)read_number();
  // Credits never exceed the ceiling that every credit change keeps.
  if (f.Cdt > (u32)MAX_CREDITS) {
    status_error_message("Line= %ld Credits = %lu  Max = %ld ", (long)Token_Line, (unsigned long)f.Cdt,
                         (long)MAX_CREDITS);
    f.Cdt = (u32)MAX_CREDITS;
  }
  // The factor may have a fraction, which read_number would turn into 0, so the token is taken
  // directly. A token that is neither a float nor an integer leaves the factor as it was.
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
  if (Token_Type == TOKEN_FLOAT)
    f.Cdt_Factor = Token_Float;
  else if (Token_Type == TOKEN_INTEGER)
    f.Cdt_Factor = (f32)Token_Integer;
  for (i32 k = 1; k < 11; k++) f.Def_Values[k] = (u32)read_number();
  f.Max_Units = (u32)read_number();
}

void load_fleet_definition(const char *name) {
  log_message("Now loading fleet definition '%s'", name);
  init_game_fleets();
  Pilot_Nof_Fleets = 0;
  char file_name[128];
  // snprintf returns the length it needed, so a name that does not fit is reported rather than
  // opened in shortened form. With ".def" added, up to 123 characters fit.
  if (snprintf(file_name, sizeof file_name, "%s.def", name) >= (int)sizeof file_name) {
    report_load_error(name);
    return;
  }
  FILE *file = open_data_file(file_name, "rb");
  if (!file) {
    report_load_error(file_name);
    return;
  }
  open_definition_file(file);
  rewind_definition_file();
  next_token();
  if (Token_Type != TOKEN_INTEGER || Token_Integer != FLEET_FILE_VERSION) {
    status_error_message("Wrong version for fleet '%s'...", file_name);
    fclose(file);
    return;
  }
  i64 campaign_race = Pilot_Campaign_Race;
  Last_Pump_Time = Game_Time.load(std::memory_order_relaxed);
  for (;;) {
    next_token();
    if (Token_Type == TOKEN_END_OF_FILE || Quit_Flag == 1) break;
    keep_window_alive(Last_Pump_Time);
    // Tokens are skipped until a fleet keyword turns up. This is also how the rest of a record for
    // another race, or with a bad number, is passed over.
    if (Token_Type != KW_FLEET_NO && Token_Type != KW_CAMPAIN) continue;
    i32 race = read_number();
    if (race != campaign_race) {
      if (race < 0 || race >= NOF_RACES) status_error_message("Race = %ld  Max = %ld ", (long)race, 3L);
      continue;
    }
    i32 number = read_number();
    if (number < 0 || number >= NOF_FLEETS) {
      status_error_message("fleet_no = %ld  Max = %ld ", (long)number, 15L);
      continue;
    }
    // The file's number is only checked for range and used in messages; the record goes into the
    // lowest free slot, so number 5 may well become fleet 0.
    i32 n = allocate_fleet();
    if (n < 0) {
      status_error_message("error reserving fleet = %ld  Max = %ld ", (long)number, 15L);
      continue;
    }
    Pilot_Nof_Fleets++;
    read_fleet_fields(n);
    log_message("FLEET_DEF[%ld] Race %ld Contr %ld ", (long)n, (long)Fleet[n].Race, (long)Fleet[n].Contr);
    // The fleet keeps what its record held; the rest of it reads as 0.
    if (Token_Type == TOKEN_END_OF_FILE)
      status_error_message("'%s' is cut short: fleet %ld's record ends at line %ld", file_name, (long)number,
                           (long)Token_Line);
  }
  fclose(file);
  if (Pilot_Nof_Fleets == 0) status_error_message("Could not find any valid campain fleet in %s ", name);
  for (i32 n = 0; n < NOF_FLEETS; n++) clear_fleet_upgrades(n);
}

void reserve_race_fleets() {
  Pilot_Nof_Fleets = 0;
  for (i32 race = 0; race < NOF_RACES; race++) {
    i32 n = allocate_fleet();
    // A race that finds no free slot is passed over, and Pilot_Nof_Fleets counts only the fleets
    // really made.
    if (n < 0) continue;
    Pilot_Nof_Fleets++;
    Fleet[n].Race = (u32)race;
    Fleet[n].Ally[n] = 1;
    Fleet[n].Max_Units = 6;
  }
}

// ---------------------------------------------------------------- race tables

static bool counts_as_no_default(i32 kind) { return kind == 1 || kind == 9 || kind == 10 || kind == 14 || kind == 21; }

// Returns a place in the weapon list, not a weapon kind, and the last eligible entry wins. For the
// list 2, 9, 5, 0 place 1 is skipped, the 0 ends the list and the result is 2. With no eligible
// entry it is 0.
static u32 default_weapon_of(i32 unit_type) {
  u32 chosen = 0;
  for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++) {
    i32 kind = Unit_Definition.Weapon_List[unit_type][w];
    if (kind < 1 || kind > 24) break;
    if (!counts_as_no_default(kind)) chosen = (u32)w;
  }
  return chosen;
}

void build_race_unit_tables() {
  for (i32 r = 0; r < NOF_RACES; r++) {
    Fleet_Template[r].Name[0] = 0;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) Fleet_Template[r].Unit_Object_No[s] = Fleet_Template[r].Default_Weapon[s] = 0;
  }
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  // Objects 0 and 1 are left out, which lets 0 in Unit_Object_No mean an empty slot.
  for (u32 o = 2; o < end; o++) {
    u32 fleet = Object_Fleet_No[o], slot = Object_Fleet_Post_No[o];
    if (fleet < 1 || fleet > 4 || slot > 9 || Object_Unit_Type[o] >= NOF_UNIT_TYPES) continue;
    // Fleet numbers 1 to 4 in the world stand for races 0 to 3. The first object found for a slot
    // is kept, so the lowest object number becomes the template.
    u32 &entry = Fleet_Template[fleet - 1].Unit_Object_No[slot];
    if (entry == 0) entry = o;
  }
  for (i32 r = 0; r < NOF_RACES; r++) {
    Fleet_Record &t = Fleet_Template[r];
    for (i32 k = 0; k < NOF_WEAPON_KINDS; k++) t.Weapon_Available[k] = 0;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      u32 o = t.Unit_Object_No[s];
      if (o == 0) continue;
      u8 type = Object_Unit_Type[o];
      // Collects the weapon kinds of all the race's units: a kind is available to the race as soon
      // as one template unit can carry it.
      for (i32 k = 0; k < NOF_WEAPON_KINDS; k++)
        if (Unit_Definition.Weapon_Avail_List[type][k]) t.Weapon_Available[k] = 1;
      i32 object_type = Object_Type_No[o];
      if (object_type == 138) {
        t.Default_Combat_Mode[s] = 1;
        t.Default_Acceptable_Damage[s] = 100;
      } else if (object_type >= 139 && object_type <= 155) {
        t.Default_Combat_Mode[s] = 2;
        t.Default_Acceptable_Damage[s] = 100;
      }
    }
  }
  for (i32 r = 0; r < NOF_RACES; r++)
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      u32 o = Fleet_Template[r].Unit_Object_No[s];
      if (o != 0)
        Fleet_Template[r].Default_Weapon[s] = default_weapon_of(Object_Unit_Type[o]);
      else
        status_error_message("Missing unit %ld for race %ld ", (long)s, (long)r);
    }
  reset_player_controls();
  for (i32 r = 0; r < NOF_RACES; r++) {
    for (i32 k = 0; k < NOF_OBJECT_TYPES; k++) Race_Unit_Type_By_Object_Type[r][k] = Race_Unit_Slot_By_Object_Type[r][k] = 0;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      u32 o = Fleet_Template[r].Unit_Object_No[s];
      if (o == 0) continue;
      i32 type = Object_Type_No[o];
      if (type < 0 || type >= NOF_OBJECT_TYPES) continue;
      // When two slots of a race share an object type, the later slot overwrites the earlier one.
      Race_Unit_Type_By_Object_Type[r][type] = Object_Unit_Type[o];
      Race_Unit_Slot_By_Object_Type[r][type] = Object_Unit_No[o];
    }
  }
  reset_sound_channels();
}

void copy_race_tables_to_fleets() {
  for (i32 n = 0; n < NOF_FLEETS; n++) {
    Fleet_Record &f = Fleet[n];
    if (f.Active != 1) continue;
    log_message("Fleet[%ld].Race = %ld ", (long)n, (long)f.Race);
    // A race out of range takes the template of race 0. The fleet receives object numbers, not
    // units, so fleets of one race refer to the same template objects.
    const Fleet_Record &t = Fleet_Template[f.Race < (u32)NOF_RACES ? f.Race : 0];
    for (i32 k = 0; k < NOF_WEAPON_KINDS; k++) f.Weapon_Available[k] = t.Weapon_Available[k];
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      f.Unit_Object_No[s] = t.Unit_Object_No[s];
      log_message("Fleet[%ld].Unit_Object_No[%ld] = %ld ", (long)n, (long)s, (long)f.Unit_Object_No[s]);
      f.Default_Weapon[s] = t.Default_Weapon[s];
      f.Default_Combat_Mode[s] = t.Default_Combat_Mode[s];
      f.Default_Acceptable_Damage[s] = t.Default_Acceptable_Damage[s];
    }
  }
}
