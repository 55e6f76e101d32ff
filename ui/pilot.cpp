/*
 * Keeps the one pilot record that the program shares and gives it its default values. reset_pilot
 * clears the record, sets the options, takes the joystick's control row and ends with
 * reset_pilot_progress, which can also run alone and then leaves options and controls as they are.
 * The references at the end are second names for fields of the same record and need no updating,
 * whereas set_control_defaults must also store the device in an atomic copy.
 */
#include "ui/pilot.h"

#include <cstring>

#include "game/neighbours.h"
#include "fleet/neighbours.h"
#include "graphics/messages.h"
#include "ui/campaign.h"
#include "ui/services.h"
#include "world/neighbours.h"

Pilot_Record Pilot;
char Saved_Pilot_Name[PILOT_NAME_SIZE];

// The comparison is unsigned and comes before the cast, so even a level above the i32 range gives
// 10, not a negative number.
i32 pilot_level() { return Pilot.Level > 10 ? 10 : (i32)Pilot.Level; }

namespace {

// Each default lies within its entry in Settings_Ranges, such as 10 for Settings[4], which allows
// 1 to 10; one outside would be changed by the first save to file.
const u32 Default_Settings[NOF_PILOT_SETTINGS] = {0, 0, 0, 0, 10, 1, 1, 0, 2, 1, 1, 1, 0};
const u32 Default_Volumes[7] = {60, 100, 40, 60, 30, 70, 60};

}  // namespace

void set_control_defaults(i32 device) {
  struct Row {
    u32 device, dead_zone, curve, spare, sensitivity, steer_limit;
  };
  static const Row Rows[3] = {{0, 2, 1, 3, 55, 99}, {1, 2, 2, 3, 55, 60}, {2, 0, 0, 3, 55, 99}};
  // The device number is the row index; 0 and numbers without a row, such as 7, get row 0, and the
  // device stored is then 0.
  const Row &r = Rows[device == 1 || device == 2 ? device : 0];
  Pilot.Control_Device = r.device;
  Pilot.Control_Dead_Zone = r.dead_zone;
  Pilot.Control_Curve = r.curve;
  Pilot.Control_Spare = r.spare;
  Pilot.Turn_Sensitivity = r.sensitivity;
  Pilot.Steer_Limit = r.steer_limit;
  // The timer thread's fire buttons read the device through its own copy.
  Pilot_Control_Device.store(static_cast<i32>(r.device), std::memory_order_relaxed);
}

void reset_pilot() {
  memset(&Pilot, 0, sizeof Pilot);
  Pilot.Random_Seed = 0x5A5A5A5Au;
  Pilot.Sound_Mode = 1;
  Pilot.Sound_Volume = 100;
  Pilot.Music_Mode = 3;
  Pilot.Music_Volume = 70;
  memcpy(Pilot.Settings, Default_Settings, sizeof Pilot.Settings);
  Pilot.Start_View = 3;
  Pilot.View_Logic[0] = Pilot.View_Logic[1] = 1;
  Pilot.Image_Option = 2;
  memcpy(Pilot.Volumes, Default_Volumes, sizeof Pilot.Volumes);
  Pilot.Camera_Shake = 1;
  Pilot.Video_Mode = 2;
  set_control_defaults(1);
  reset_pilot_progress();
}

void reset_pilot_progress() {
  memset(Pilot.Rank, 0, sizeof Pilot.Rank);
  memset(Pilot.Rank_Points, 0, sizeof Pilot.Rank_Points);
  for (i32 race = 0; race < 4; race++) new_campaign(race);
  for (u32(&record)[6] : Pilot.Mission_Record) {
    record[0] = record[1] = 0;
    record[2] = record[3] = record[4] = record[5] = 59;
  }
  memset(Pilot.Spare_4, 0, sizeof Pilot.Spare_4);
  memset(Pilot.Campaign_Statistics, 0, sizeof Pilot.Campaign_Statistics);
  Pilot.Game_Option_1 = 1;
  Pilot.Game_Option_2 = 1;
  Pilot.Mission_No = 1;
  Pilot.Game_Style = 0;
  Pilot.Map_Scroll_Speed_X = 1000;
  Pilot.Spare_7 = 1000;
  Pilot.Map_Scroll_Speed_Y = 1000;
  Pilot.Spare_8 = 0;
  Pilot.Credits = 25000;
  Pilot.Unlim = 0;
  Pilot.Level = 3;
  Pilot.Game_Option_3 = 0;
  Pilot.Game_Option_4 = 0;
  Pilot.Nof_Fleets = 4;
  Pilot.Fleet_Setting_1 = 24;
  Pilot.Fleet_Setting_2 = 6;
  Pilot.Nof_Laps = 1;
}


// These stay valid after a load because load_pilot assigns into Pilot and does not replace the
// object.
char (&Pilot_Name)[11] = Pilot.Name;
u32 (&Pilot_Rank)[2] = Pilot.Rank;
u32 &Pilot_Level = Pilot.Level;
u32 &Pilot_Device = Pilot.Control_Device;
u32 (&Pilot_View_Logic)[2] = Pilot.View_Logic;
u32 &Pilot_Invulnerable = Pilot.Invulnerable;
u32 &Pilot_Sound_Volume = Pilot.Sound_Volume;
u32 (&Pilot_Volumes)[7] = Pilot.Volumes;
u32 &Pilot_Mission_No = Pilot.Mission_No;
u32 &Pilot_Game_Style = Pilot.Game_Style;
u32 &Pilot_Unlim = Pilot.Unlim;
u32 &Pilot_Turn_Response = Pilot.Steer_Limit;
u32 &Pilot_Hit_Shake = Pilot.Camera_Shake;
u32 &Pilot_Exact_Hits = Pilot.Game_Option_3;
u32 &Pilot_Nof_Laps = Pilot.Nof_Laps;
u32 &Pilot_Nof_Fleets = Pilot.Nof_Fleets;
u32 &Pilot_Campaign_Race = Pilot.Campaign_Race;
u32 &Pilot_Fleet_Setting_1 = Pilot.Fleet_Setting_1;
u32 &Pilot_Fleet_Setting_2 = Pilot.Fleet_Setting_2;
u32 &Pilot_Fleet_Color = Pilot.Fleet_Color;
