#include "net/multiplayer.h"

#include "core/report.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "world/objects.h"

// No network layer yet: nothing to open.
void init_multiplayer() { log_placeholder_once("init_multiplayer"); }

// No transport is attached yet: the frame determines no master and sends
// nothing.
void multiplayer_frame() { log_placeholder_once("multiplayer_frame"); }

void close_multiplayer() { log_placeholder_once("close_multiplayer"); }

void draw_network_status() { log_placeholder_once("draw_network_status"); }

// No transport yet: the events are reported and go nowhere.
void queue_target_event(i32 object) {
  log_placeholder_once("queue_target_event");
  report_service("queue_target_event", {object});
}

void queue_unit_removed_event(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS || Object_Player_No[object] != Local_Player) return;
  log_placeholder_once("queue_unit_removed_event");
  report_service("queue_unit_removed_event", {object});
}
