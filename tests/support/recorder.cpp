/*
 * Points the global report hook at a static function that appends each report to the newest
 * recorder's list, found through Active.
 */
#include "recorder.h"

#include "core/report.h"

namespace {
Service_Recorder *Active = nullptr;
}

Service_Recorder::Service_Recorder() {
  Active = this;
  Service_Report_Hook = &Service_Recorder::hook;
}

Service_Recorder::~Service_Recorder() {
  // A recorder already replaced by a newer one leaves the hook alone, so destroying it does not
  // stop the newer one's recording.
  if (Active == this) {
    Active = nullptr;
    Service_Report_Hook = nullptr;
  }
}

void Service_Recorder::hook(const char *service, const i32 *args, int nof_args, const char *text) {
  if (!Active) return;
  Recorded_Call c;
  // Strings and arguments are copied, so a record outlasts the caller's buffers; a null service or
  // text is kept as empty.
  c.service = service ? service : "";
  c.args.assign(args, args + nof_args);
  if (text) c.text = text;
  Active->Calls.push_back(std::move(c));
}

std::vector<Recorded_Call> Service_Recorder::calls_of(const std::string &service) const {
  std::vector<Recorded_Call> out;
  for (const auto &c : Calls)
    if (c.service == service) out.push_back(c);
  return out;
}

int Service_Recorder::count(const std::string &service) const {
  int n = 0;
  for (const auto &c : Calls)
    if (c.service == service) ++n;
  return n;
}
