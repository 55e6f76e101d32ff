#include "fleet/command.h"

#include "game/neighbours.h"
#include "graphics/messages.h"

// There is no command screen yet, so there are no panels to redraw.
void refresh_command_panels() { log_placeholder_once("refresh_command_panels"); }

// No voice files are known yet: no names, no slots, no race voices.
void build_voice_names() { log_placeholder_once("build_voice_names"); }

void clear_voice_slots() { log_placeholder_once("clear_voice_slots"); }

void count_race_voices() { log_placeholder_once("count_race_voices"); }
