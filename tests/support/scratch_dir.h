// A private working folder per test, so tests that read and write files by
// bare name (the log among them) can run side by side.
#pragma once
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir() = default;
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  // A test stopped by a failed assertion still leaves no folder behind.
  ~ScratchDir() { leave(); }
  // Makes /tmp/<prefix>XXXXXX and moves into it, leaving any folder entered
  // before; a failure fails the test, so wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the set-up there.
  void enter(const char *prefix);
  // Back where enter() started, and the folder gone.
  void leave();
  const std::string &path() const { return dir_; }

 private:
  std::string saved_, dir_;
};

// A whole file's bytes, empty when it is missing.
std::string read_text(const std::string &name);
void write_text(const std::string &name, const std::string &text);
// The lines of a text, without their line ends (CR LF or LF).
std::vector<std::string> text_lines(const std::string &text);
