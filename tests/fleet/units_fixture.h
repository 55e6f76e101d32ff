// Units-file tests: a private data directory per test holding the file
// under test, an empty universe, the definition vocabulary, unit tables
// back at their start values.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/iolib.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/units.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "support/log_file.h"

namespace units_test {

using ::read_text;
using ::write_text;

// Ten factors of 1.0 but for the ones a test names.
inline std::string factors(const char *structure = "1.0") {
  return std::string("1.0 ") + structure + " 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0\n";
}

// The head of a units file whose factors are all 1.0.
inline std::string head() { return "9712\n" + factors(); }

// A TYPE record: fields 1..15 as given, no lights or thrusters, then the
// weapon list text (which must end the list itself).
inline std::string type_record(i32 t, i32 kind, const std::string &size, const std::string &weapons,
                               i32 energy = 1000, i32 speed = 900, i32 acceleration = 60) {
  std::ostringstream s;
  s << "TYPE " << t << " " << kind << " " << energy << " 300 90 " << speed << " " << acceleration
    << " 250 10 2 1500 300  1 0 2 0 0 0 0 0  64 32  " << size << "  lights= 0  thrusters= 0\n"
    << weapons << "\n";
  return s.str();
}

// One weapon of a list: ammunition 40, energies 1 2 3, speeds 700 800 900,
// the delays and styles given, ranges 5000 6000 7000.
inline std::string weapon(const char *name, const char *delays, const char *styles, i32 points,
                          const char *coords) {
  std::ostringstream s;
  s << "  " << name << " ammo= 40 energy= 1 2 3 speed= 700 800 900 delay= " << delays
    << " range= 5000 6000 7000 styles= " << styles << " points= " << points << " at= " << coords << "\n";
  return s.str();
}

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_units_"));
    empty_log_file();
    Debug_Log_On = 1;
    Quit_Flag = 0;
    Game_Time = 0;
    init_definition_reader();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    wb_reset_world();
    Type_Object_List[LIGHT_TYPE].Count = 0;
    Type_Object_List[THRUSTER_TYPE].Count = 0;
    reset_tables();
  }
  void TearDown() override {
    Type_Object_List[LIGHT_TYPE].Count = 0;
    Type_Object_List[THRUSTER_TYPE].Count = 0;
    Quit_Flag = 0;
    scratch_.leave();
  }
  // The tables as a run starts with them.
  static void reset_tables() {
    memset(&Unit_Definition, 0, sizeof Unit_Definition);
    for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
      Unit_Definition.Unit_Scale[t] = 1.0f;
      Unit_Definition.Applied_Unit_Scale[t] = 1.0f;
    }
    memset(&Upgrade_Definition, 0, sizeof Upgrade_Definition);
    memset(Weapon_Param, 0, sizeof Weapon_Param);
    memset(Weapon_Energy, 0, sizeof Weapon_Energy);
    memset(Weapon_Blast_Radius, 0, sizeof Weapon_Blast_Radius);
    memset(Weapon_Firing_Cone, 0, sizeof Weapon_Firing_Cone);
    Structure_Energy_Factor = 1.0f;
  }
  // A LIGHT pool of the world: six active templates, then free lights.
  static void add_light_pool(i32 free_lights) {
    Type_Object_List[LIGHT_TYPE].Count = (u32)(6 + free_lights);
    for (i32 e = 0; e < 6 + free_lights; e++) {
      i32 o = wb_add_object(1, 1, LIGHT_TYPE);
      Type_Object_List[LIGHT_TYPE].Object[e] = (u32)o;
      Object_Active[o] = e < 6 ? 1 : 0;
    }
  }
  static constexpr i32 LIGHT_TYPE = 171, THRUSTER_TYPE = 172;
  // Writes the units file and reads it.
  static void load(const std::string &text, i32 reload = 0) {
    write_text("kvgame.cfg", text);
    load_unit_definitions(reload);
  }
  static std::string log() { return read_log_file(); }
  static bool logged(const std::string &text) { return log().find(text) != std::string::npos; }
  // The log without the lines that name a function not built yet.
  static std::string messages() {
    std::istringstream in(log());
    std::string line, kept;
    while (std::getline(in, line))
      if (line.rfind("placeholder: ", 0) != 0) kept += line + "\n";
    return kept;
  }

 private:
  ScratchDir scratch_;
};

}  // namespace units_test
