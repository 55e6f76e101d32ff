// The rendering device choice and the display test screen: one button per
// device, the blend modes the 3D device offers, a test model spinning
// beside a see-through picture.
#pragma once
#include "core/types.h"

// A list of modes the device offers: their numbers, their names' message
// numbers, and the one chosen.
struct Blend_Choices {
  u32 Value[12];
  i32 Message[12];
  i32 Count;
  i32 Chosen;
};
extern Blend_Choices Texture_Blend_Choices, Source_Blend_Choices, Destination_Blend_Choices;
extern u32 Texture_Map_Blend;
extern i32 Alpha_Format_Choice;
extern u32 Blend_Option_Switch;
extern i32 Test_Object, Test_Image, Test_Spin_Time;

// "Direct 3D [NAME]", cut to 28 characters and "...]" when longer than 32.
void device_button_label(const char *device_name, char *out, size_t size);
// The three lists from the 3D device's capability masks (bit v - 1 for v),
// each chosen at the value in force.
void build_blend_option_lists();
// The chosen modes into force: the render-state tables built again and
// every image's alpha in the chosen format.
void apply_blend_options();
// The test model: the first object named "TEST3D", else one loaded after
// the universe's last object; the first "ALPHATST" image with alpha.
// Returns 1 when the model was loaded here (cut back by end_test_objects).
i32 find_test_objects();
void end_test_objects();
