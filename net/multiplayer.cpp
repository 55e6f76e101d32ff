#include "net/multiplayer.h"

#include <cstdarg>
#include <cstdio>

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

// No transport: the race events are only reported.
void queue_waypoint_event(i32 obj) {
  log_placeholder_once("queue_waypoint_event");
  report_service("queue_waypoint_event", {obj});
}

void prepare_end_of_race_message() {
  log_placeholder_once("prepare_end_of_race_message");
  report_service("prepare_end_of_race_message");
}

// The ring of timed screen messages comes with the screen; the line is
// only logged and reported.
void screen_message(const char *format, ...) {
  log_placeholder_once("screen_message");
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  report_service("screen_message", {}, line);
}
