// Runs a shell command and collects what it prints, one line an entry
// without its newline; returns pclose's status (-1 when it did not start).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

inline int read_command_lines(const std::string &command, std::vector<std::string> *lines) {
  FILE *p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines->push_back(s);
  }
  return pclose(p);
}
