// Records every call reported through Service_Report_Hook while a
// Service_Recorder is alive, so a test can assert what was played or shown.
#pragma once
#include <string>
#include <vector>
#include "core/types.h"

struct Recorded_Call {
  std::string service;
  std::vector<i32> args;
  std::string text;
};

class Service_Recorder {
 public:
  Service_Recorder();
  ~Service_Recorder();
  Service_Recorder(const Service_Recorder &) = delete;
  Service_Recorder &operator=(const Service_Recorder &) = delete;

  const std::vector<Recorded_Call> &calls() const { return Calls; }
  std::vector<Recorded_Call> calls_of(const std::string &service) const;
  int count(const std::string &service) const;
  void clear() { Calls.clear(); }

 private:
  static void hook(const char *service, const i32 *args, int nof_args, const char *text);
  std::vector<Recorded_Call> Calls;
};
