/*
 * Gives a test its own working folder and small text helpers. The two members of ScratchDir tell
 * leave how far enter got: saved_ is set before the folder is made, dir_ after, so a partial
 * set-up is undone too.
 */
#include "support/scratch_dir.h"
#include "graphics/messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

void ScratchDir::enter(const char *prefix) {
  // Tests that run their set-up again would otherwise leave the first folder behind.
  leave();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  saved_ = cwd;
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  ASSERT_NE(mkdtemp(name.data()), nullptr) << pattern;
  dir_ = name.data();
  ASSERT_EQ(change_working_folder(dir_.c_str()), 0) << dir_;
}

void ScratchDir::leave() {
  // Nothing to undo when enter() stopped before saving where it started.
  if (saved_.empty()) return;
  // The process moves out before the folder is deleted. On failure both names stay set, so a later
  // leave can try again.
  if (change_working_folder(saved_.c_str()) != 0) {
    ADD_FAILURE() << "cannot go back to " << saved_;
    return;
  }
  saved_.clear();
  if (dir_.empty()) return;
  std::string command = "rm -rf '" + dir_ + "'";
  if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
  dir_.clear();
}

std::string read_text(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const std::string &name, const std::string &text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

std::vector<std::string> text_lines(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    // getline splits at LF only, so "a\r\nb" first yields "a\r", trimmed here to "a".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}
