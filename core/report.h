// Calls that tests watch (sounds played and stopped, voices, screen and
// cockpit messages, network events) are reported here as well as done.
// The hook is null in the game; tests/support/recorder installs one.
#pragma once
#include <initializer_list>
#include "core/types.h"

typedef void (*Service_Report_Fn)(const char *service, const i32 *args, int nof_args, const char *text);
extern Service_Report_Fn Service_Report_Hook;

inline void report_service(const char *service, std::initializer_list<i32> args = {}, const char *text = nullptr) {
  if (Service_Report_Hook) Service_Report_Hook(service, args.begin(), static_cast<int>(args.size()), text);
}
