#include "net/multiplayer.h"

#include "game/neighbours.h"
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
#include "world/objects.h"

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

i32 is_surrounding_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  switch (Object_Type_No[object]) {
    case 0: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 14: case 37: case 38:
      return 1;
    default:
      return 0;
  }
}

void queue_shot_hit_event(i32 target, i32 shooter, i32 shot) {
  log_placeholder_once("queue_shot_hit_event");
  report_service("queue_shot_hit_event", {target, shooter, shot});
}

void queue_collision_damage_event(i32 object, i32 damage) {
  log_placeholder_once("queue_collision_damage_event");
  report_service("queue_collision_damage_event", {object, damage});
}
