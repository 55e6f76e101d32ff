// The colour pair of the focused dialog field. The dialog system is not
// built yet: until then the focused field uses the default text colours.
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/neighbours.h"

void set_focus_text_colors() {
  log_placeholder_once("set_focus_text_colors");
  set_default_colors();
}
