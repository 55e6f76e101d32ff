// The pilot file's load and save, the first start's language and display
// set-up.
#include <cstdio>
#include <cstring>

#include "core/atomic_file.h"
#include "core/fixed.h"
#include "game/neighbours.h"
#include "graphics/dispatch.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/language.h"
#include "ui/missions.h"
#include "ui/pilot_file.h"
#include "ui/services.h"
#include "ui/startmission.h"

i32 Pilot_Files_On = 0;

namespace {

// A value the loader would refuse goes to its nearest bound before the
// record is written, so a profile is never lost to its own save.
void clamp_to_load_ranges(const char *file) {
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) {
    const Pilot_Field &f = Pilot_Fields[k];
    for (i32 i = 0; i < f.count() && f.nof_ranges > 0; i++) {
      Pilot_Range r = f.range(i);
      i64 v = pilot_value(Pilot, f, i);
      if (r.any() || (v >= r.lo && v <= r.hi)) continue;
      // The change is made in Pilot itself, so the game goes on with what the file holds: credits
      // of 500 become 10000, a level of 12 becomes 10.
      i64 bound = v < r.lo ? r.lo : r.hi;
      char name[64];
      pilot_value_name(f, i, name, sizeof name);
      log_message("save_pilot %s: %s %lld saved as %lld", file, name, static_cast<long long>(v),
                  static_cast<long long>(bound));
      set_pilot_value(&Pilot, f, i, bound);
    }
  }
}

void settings_into_force() { memcpy(Current_Settings, Pilot.Settings, sizeof Pilot.Settings); }

// Passed to read_pilot_file as its refused callback; the context pointer it gets is the file name.
void log_refused(const Pilot_Field &f, i32 i, i64 v, void *file) {
  char name[64];
  pilot_value_name(f, i, name, sizeof name);
  log_message("load_pilot %s: %s %lld out of range", static_cast<const char *>(file), name,
              static_cast<long long>(v));
}

// The control settings of the device present: joystick, else mouse, else
// keyboard.
void control_defaults_for_devices() {
  set_control_defaults(Joystick_Present == 1 ? 1 : Mouse_Present ? 2 : 0);
}

}  // namespace

void exchange_joystick_calibration() {
  // A pilot with a calibration of its own keeps it, and the next copy puts it over the input
  // layer's. If neither side has one, the pilot's uncalibrated values go across.
  if (Joystick_Calibration[0] == 1 && Pilot.Joystick_Calibration[0] == 0)
    memcpy(Pilot.Joystick_Calibration, Joystick_Calibration, sizeof Pilot.Joystick_Calibration);
  memcpy(Joystick_Calibration, Pilot.Joystick_Calibration, sizeof Joystick_Calibration);
}

void save_pilot(const char *name) {
  // Done with files on or off, like the two calls at the end: with Pilot_Files_On at 0, a save
  // still puts calibration and settings into force.
  memset(Pilot.Scratch_1, 0, sizeof Pilot.Scratch_1);
  memset(Pilot.Scratch_2, 0, sizeof Pilot.Scratch_2);
  if (Pilot_Files_On == 1) {
    char file[PILOT_FILE_NAME_LENGTH + 5];
    pilot_file_name(name, file);
    // load_pilot feeds the stored seed to random_seed, so a new one is drawn for each file
    // written. Zero is replaced, as in read_pilot_file.
    u32 seed = static_cast<u32>(random_next());
    Pilot.Random_Seed = seed != 0 ? seed : 0x5A5A5A5Au;
    clamp_to_load_ranges(file);
    static u8 image[PILOT_FILE_SIZE];
    pack_pilot(Pilot, image);
    if (write_file_atomically(file, image, sizeof image) != 1) report_write_error(file);
  }
  exchange_joystick_calibration();
  settings_into_force();
}

void save_last_pilot() {
  save_pilot("_LAST_");
  save_pilot(Pilot_File_Name);
}

i32 pilot_exists(const char *name) {
  char file[PILOT_FILE_NAME_LENGTH + 5];
  pilot_file_name(name, file);
  FILE *f = fopen(file, "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}

i32 load_pilot(const char *name) {
  char file[PILOT_FILE_NAME_LENGTH + 5];
  pilot_file_name(name, file);
  // Read into a separate record, so a refused file never leaves part of itself in Pilot.
  static Pilot_Record read;
  i32 bytes = 0;
  Pilot_Read_Result result = read_pilot_file(file, &read, &bytes, log_refused, file);
  // The test shortcut plays at once: a bad file is only logged.
  bool at_once = world_shortcut_requested();
  // A missing file is not reported; it leads straight to the defaults below.
  if (result == PILOT_SHORT || result == PILOT_REFUSED) {
    if (result == PILOT_SHORT) log_message("load_pilot %s: %ld bytes", file, static_cast<long>(bytes));
    if (at_once)
      log_load_error(file);
    else
      report_load_error(file);
  }
  bool accepted = result == PILOT_ACCEPTED;
  // Goes by the name alone, so a damaged _LAST_ file also brings the language step, unless at_once
  // is set.
  bool first_start = strcmp(name, "_LAST_") == 0;
  if (accepted) {
    Pilot = read;
  } else {
    reset_pilot();
    if (at_once) {
      control_defaults_for_devices();
    } else {
      if (first_start) {
        // By way of set_language this already applies the options and saves the default pilot,
        // before the drawing is measured.
        choose_language();
        Language = static_cast<i32>(Pilot.Language);
      }
      measure_draw_time();
      if (first_start) Pilot.Language = static_cast<u32>(Language);
    }
  }
  random_seed(Pilot.Random_Seed);
  exchange_joystick_calibration();
  settings_into_force();
  // The assignment from read bypasses set_control_defaults, so the timer thread's copy would
  // otherwise keep the former device.
  Pilot_Control_Device.store(static_cast<i32>(Pilot.Control_Device), std::memory_order_relaxed);
  Language = static_cast<i32>(Pilot.Language);
  Init_language();
  get_list_of_mission();
  return accepted ? 1 : 0;
}

i32 load_last_pilot() {
  if (Pilot_Files_On != 1) {
    // Steered by the keyboard, so no device is looked for.
    log_message("load_last_pilot: the default pilot");
    // The rest of Pilot is used as it stands: nothing is reset here.
    Pilot.Control_Device = 0;
    Pilot_Control_Device.store(0, std::memory_order_relaxed);
    return 0;
  }
  log_message("load_last_pilot");
  return load_pilot("_LAST_");
}

void choose_draw_settings(u32 ticks) {
  // Scales the count so that 91 ticks make about 1. For the ten draws, 200 ticks give 2.2 and the
  // lowest settings, 120 give 1.3 and the middle ones, 50 give 0.55 and the fullest.
  f32 t = static_cast<f32>(ticks) * (1.0f / 91.0f);
  u32 *s = Pilot.Settings;
  Pilot.Video_Mode = 2;
  if (t >= 2.0f) {
    s[8] = 1, s[9] = 0, s[10] = 0, s[11] = 0, s[5] = 0;
    Pilot.Camera_Shake = 0;
  } else if (t >= 1.0f) {
    s[8] = 4, s[9] = 0, s[10] = 1, s[11] = 0, s[5] = 1;
    Pilot.Camera_Shake = 1;
  } else {
    s[8] = 4, s[9] = 1, s[10] = 1, s[11] = 1, s[5] = 1;
    Pilot.Camera_Shake = 1;
  }
}

void measure_draw_time() {
  push_auto_update();
  status_line_message("%s", Game_Message(1216));
  delay_ms(2000);
  control_defaults_for_devices();
  static u16 buffer[640 * 480];
  u32 start = static_cast<u32>(Game_Time.load());
  push_graphic_output();
  // The draws go to memory, not the screen. A row is 1280 bytes, 640 pixels of two bytes each, and
  // pop_graphic_output must follow to bring the former target back.
  set_graphic_output(reinterpret_cast<u8 *>(buffer), 640, 480, 1280);
  for (i32 i = 0; i < 10; i++) draw_area_with_image(0, 10, 10, 630, 390);
  pop_graphic_output();
  // Unsigned subtraction stays right if the counter wraps: from 4294967290 to 4 is 10 ticks.
  u32 ticks = static_cast<u32>(Game_Time.load()) - start;
  log_message("measure_draw_time: %lu ticks", static_cast<unsigned long>(ticks));
  choose_draw_settings(ticks);
  status_line_message("%s", Game_Message(1217));
  Pilot.Game_Option_3 = 0;
  if (Sound_On.load() == 1) {
    Pilot.Sound_Mode = 1;
    Pilot.Music_Mode = 3;
  } else {
    Pilot.Sound_Mode = 0;
    Pilot.Music_Mode = Midi_Available == 1 ? 4 : 0;
    Pilot.Volumes[4] = Pilot.Volumes[6] = 0;
  }
  delay_ms(2000);
  status_line_message("%44s", "");
  pop_auto_update();
  reset_key_ring();
}

void choose_language() { set_language(0); }

void set_language(i32 language) {
  build_brightness_tables(10);
  show_mouse_pointer(1);
  log_message("set_language %ld", static_cast<long>(language));
  Pilot.Language = static_cast<u32>(language);
  Language = language;
  Init_language();
  menu_transition();
  update_screen();
  set_normal_font();
  // The argument 0 keeps the rendering device and video mode as they are, while controls and sound
  // are still applied.
  apply_options(0);
  save_last_pilot();
  get_list_of_mission();
  count_race_voices();
}
