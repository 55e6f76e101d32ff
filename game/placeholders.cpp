#include "game/placeholders.h"

#include "core/report.h"
#include "graphics/messages.h"

// ---- effects and unit life
void request_effect(i32 object, i32 slot, i32 source, i32 on) {
  log_placeholder_once("request_effect");
  report_service("request_effect", {object, slot, source, on});
}

// ---- AI
void pick_intro_target() { log_placeholder_once("pick_intro_target"); }
