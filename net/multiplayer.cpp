#include "net/multiplayer.h"

#include "core/report.h"
#include "game/neighbours.h"
#include "graphics/messages.h"

// No network layer yet: nothing to open.
void init_multiplayer() { log_placeholder_once("init_multiplayer"); }

// No transport is attached yet: the frame determines no master and sends
// nothing.
void multiplayer_frame() { log_placeholder_once("multiplayer_frame"); }

void close_multiplayer() { log_placeholder_once("close_multiplayer"); }

void draw_network_status() { log_placeholder_once("draw_network_status"); }

// A single-player game until the network layer comes.
u32 Network_Mode = 0;

// No transport yet: the events are reported and go nowhere.
void queue_energy_event(i32 object) {
  log_placeholder_once("queue_energy_event");
  report_service("queue_energy_event", {object});
}

void queue_weapon_fire_event(i32 object) {
  log_placeholder_once("queue_weapon_fire_event");
  report_service("queue_weapon_fire_event", {object});
}

void queue_target_event(i32 object) {
  log_placeholder_once("queue_target_event");
  report_service("queue_target_event", {object});
}
