#include "net/multiplayer.h"

#include "graphics/messages.h"

// No network layer yet: nothing to open.
void init_multiplayer() { log_placeholder_once("init_multiplayer"); }

// No transport is attached yet: the frame determines no master and sends
// nothing.
void multiplayer_frame() { log_placeholder_once("multiplayer_frame"); }

void close_multiplayer() { log_placeholder_once("close_multiplayer"); }

void draw_network_status() { log_placeholder_once("draw_network_status"); }

// ---- game events for the other machines: no transport, nothing is sent;
// the events are reported so that tests see them.
#include "core/report.h"
#include "game/neighbours.h"

void prepare_in_game_object_update(i32 object) {
  log_placeholder_once("prepare_in_game_object_update");
  report_service("prepare_in_game_object_update", {object});
}

void queue_unit_removed_event(i32 object) {
  log_placeholder_once("queue_unit_removed_event");
  report_service("queue_unit_removed_event", {object});
}

void prepare_request_to_control_object(i32 unit, i32 object) {
  log_placeholder_once("prepare_request_to_control_object");
  report_service("prepare_request_to_control_object", {unit, object});
}
