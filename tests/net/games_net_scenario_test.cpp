// Network games end to end: game processes on this machine, headless, each
// in a data folder of its own, linked over free 127.0.0.1 ports. A game's
// script waits for a file the test writes once the game's log shows the
// moment it may act (play begun, a line heard), so no step hangs on how
// fast a loaded machine runs; only the game's own time-outs take their
// time (30 s alone before hosting, the whole world in a minute or two).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_run.h"
#include "support/log_file.h"
#include "support/loopback_udp.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using game_run::read_file;

// A UDP socket on 127.0.0.1 at a port the system chose.
struct Udp {
  int fd = -1;
  uint16_t port = 0;
  Udp() { fd = bind_loopback_udp(&port); }
  ~Udp() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void send_to(uint16_t to, const std::vector<uint8_t> &d) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(to);
    sendto(fd, d.data(), d.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&a), sizeof a);
  }
};

// Free ports for the games: each bound once by the system's choice, let go
// just before the games bind them.
std::vector<uint16_t> free_ports(int n) {
  std::vector<Udp> held(static_cast<size_t>(n));
  std::vector<uint16_t> ports;
  for (const Udp &u : held) ports.push_back(u.port);
  return ports;
}

// Alt+F4 at the time (ms from the start of the main loop).
std::string quit_at(int ms) {
  return std::to_string(ms) + " key down 18\n" + std::to_string(ms + 10) + " key down 115\n" +
         std::to_string(ms + 20) + " key up 115\n" + std::to_string(ms + 30) + " key up 18\n";
}

// A picture of what the game shows then, to be looked at.
std::string shot_at(int ms, const std::string &name) { return std::to_string(ms) + " shot " + name + "\n"; }

// A chat line to everybody as a player types it: Escape (from the map to
// the ship, from the ship to the map: a line can be typed on both), Enter,
// the text, Enter. The text goes a few characters at a time, as fast as a
// hand types: the key ring holds eight. A picture of the typed line
// before the last Enter.
std::string chat_at(int ms, const std::string &text) {
  std::string s = std::to_string(ms) + " key down 27\n" + std::to_string(ms + 20) + " key up 27\n" +
                  std::to_string(ms + 500) + " key down 13\n" + std::to_string(ms + 520) + " key up 13\n";
  int at = ms + 800;
  for (size_t k = 0; k < text.size(); k += 4, at += 400) s += std::to_string(at) + " text " + text.substr(k, 4) + "\n";
  return s + std::to_string(at + 200) + " shot typing.bmp\n" + std::to_string(at + 400) + " key down 13\n" +
         std::to_string(at + 420) + " key up 13\n";
}

// One game: its own folder (the built data linked, what it writes its
// own), its script, its world and its place in the list.
struct Game {
  fs::path dir;
  pid_t pid = -1;
  int status = -1;
  Game(const std::string &tag) {
    dir = game_run::linked_data_folder(("kvnet" + tag).c_str());
    if (dir.empty()) return;
    // What a game writes stays its own.
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir))
      if (e.path().filename() == "prepkv.dat" || e.path().filename() == "SCORES.DAT" || e.path().extension() == ".PIL")
        fs::remove(e.path(), ec);
  }
  ~Game() {
    if (pid > 0 && status < 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!dir.empty() && !getenv("KV_KEEP_NET_SCENARIO")) fs::remove_all(dir, ec);
  }
  void start(const std::string &script, const std::string &world, const std::string &net) {
    std::ofstream(dir / "run.script") << script;
    fflush(nullptr);
    pid = fork();
    if (pid != 0) return;
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("KORVANE_SCRIPT", "run.script", 1);
    setenv("KORVANE_WORLD", world.c_str(), 1);
    setenv("KORVANE_NET", net.c_str(), 1);
    if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(121);
    execl(KV_GAME, KV_GAME, static_cast<char *>(nullptr));
    _exit(122);
  }
  // The log as its lines, repeats written out.
  std::vector<std::string> lines() const { return read_log_lines((dir / "error.out").string()); }
  std::string log() const {
    std::string all;
    for (const std::string &l : lines()) all += l + "\n";
    return all;
  }
  bool logged(const std::string &line) const {
    for (const std::string &l : lines())
      if (l == line) return true;
    return false;
  }
  // Waits until the line is in the log at or after the line from: its
  // place, or -1 when the game ended or the time passed first.
  long wait_for_line(const std::string &line, int seconds, long from = 0) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const bool over = ended();
      if (long at = line_at(line, from); at >= 0) return at;
      if (over || Clock::now() >= end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  bool wait_for(const std::string &line, int seconds) { return wait_for_line(line, seconds) >= 0; }
  // Lets the script go on past its "wait NAME".
  void release(const std::string &name) const { std::ofstream(dir / name) << "go\n"; }
  bool ended() {
    if (status >= 0) return true;
    int s;
    if (waitpid(pid, &s, WNOHANG) != pid) return false;
    status = s;
    return true;
  }
  // The exit code, -1000 after a signal or when the time passed.
  int wait_exit(int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!ended() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (!ended()) return -1000;
    return WIFEXITED(status) ? static_cast<int>(static_cast<signed char>(WEXITSTATUS(status))) : -1000;
  }
  void kill_now() {
    ::kill(pid, SIGKILL);
    int s;
    waitpid(pid, &s, 0);
    status = s;
  }
  // The numbers of the first log line the pattern matches, in order; empty
  // when none does.
  std::vector<long> numbers(const std::string &pattern) const {
    const std::regex re(pattern);
    for (const std::string &l : lines()) {
      std::smatch m;
      if (!std::regex_match(l, m, re)) continue;
      std::vector<long> out;
      for (size_t k = 1; k < m.size(); k++) out.push_back(std::stol(m[k].str()));
      return out;
    }
    return {};
  }
  // The place of the first line equal to it at or after the line from.
  long line_at(const std::string &line, long from = 0) const {
    std::vector<std::string> all = lines();
    for (long k = from; k < static_cast<long>(all.size()); k++)
      if (all[static_cast<size_t>(k)] == line) return k;
    return -1;
  }
  // The place of the first line the pattern matches at or after from.
  long match_at(const std::string &pattern, long from = 0) const {
    const std::regex re(pattern);
    std::vector<std::string> all = lines();
    for (long k = from; k < static_cast<long>(all.size()); k++)
      if (std::regex_match(all[static_cast<size_t>(k)], re)) return k;
    return -1;
  }
  long wait_for_match(const std::string &pattern, int seconds, long from = 0) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const bool over = ended();
      if (long at = match_at(pattern, from); at >= 0) return at;
      if (over || Clock::now() >= end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  std::string report() const { return "--- " + dir.string() + "\n" + read_file(dir / "error.out") + read_file(dir / "stderr.txt"); }
};

// The English text of a game message that names a player, as a pattern
// with the name any word.
std::string message_with_name(int number) {
  for (const std::string &l : text_lines(read_file(fs::path(KV_TEST_DATA_DIR) / ".." / ".." / "data" / "text" / "game_en.txt"))) {
    const std::string head = std::to_string(number) + " ";
    if (l.compare(0, head.size(), head) != 0) continue;
    std::string pattern;
    for (char c : l.substr(head.size())) {
      if (std::strchr("\\^$.|?*+()[]{}", c)) pattern += '\\';
      pattern += c;
    }
    const size_t at = pattern.find("%s");
    if (at != std::string::npos) pattern.replace(at, 2, "\\S+");
    return pattern;
  }
  return "no such message";
}

std::string net_list(int local, const std::vector<uint16_t> &ports) {
  std::string s = std::to_string(local);
  for (uint16_t p : ports) s += " 127.0.0.1:" + std::to_string(p);
  return s;
}

// Held until the file is there; the times after it count from then.
std::string wait_at(int ms, const std::string &name) { return std::to_string(ms) + " wait " + name + "\n"; }

// Players 0 and 1 on NETFOUR, player 2 on DUEL: 2 cannot start, the two
// others chat, then 0 quits after a minute of play and 1 goes on alone as
// its own master.
TEST(NetScenario, TwoOnOneWorldAndOneOnAnother) {
  std::vector<uint16_t> ports = free_ports(3);
  Game g0("a0"), g1("a1"), g2("a2");
  // The chat lines are typed by 5 s; a shot once the other's has come, one
  // once 0 has quit (its system line), one of play under the new master.
  g0.start(wait_at(0, "play") + chat_at(2000, "hello from zero") + wait_at(6000, "heard") +
               shot_at(6500, "chat.bmp") + quit_at(60000),
           "NETFOUR", net_list(0, ports));
  ASSERT_TRUE(g0.wait_for("net: master 0", 300)) << g0.report();
  g1.start(wait_at(0, "play") + chat_at(2000, "hello from one") + wait_at(6000, "heard") +
               shot_at(6500, "chat.bmp") + wait_at(7000, "alone") + shot_at(16000, "quit.bmp") +
               wait_at(16500, "master") + shot_at(18500, "master.bmp") + quit_at(19500),
           "NETFOUR", net_list(1, ports));
  g2.start(wait_at(0, "refused") + quit_at(1000), "DUEL", net_list(2, ports));
  // Player 2's world is another: the master's name in the message.
  EXPECT_GE(g2.wait_for_match(message_with_name(508), 300), 0) << g2.report();
  g2.release("refused");
  // Player 1 plays once the master's world has reached it. The master
  // started its game again for the player who joined: it plays again once
  // its stage 19 follows the join.
  ASSERT_TRUE(g1.wait_for("net: stage 19", 600)) << g1.report() << g0.report();
  g1.release("play");
  const long joined = g0.wait_for_match("net: system " + message_with_name(507), 120);
  ASSERT_GE(joined, 0) << g0.report();
  ASSERT_GE(g0.wait_for_line("net: stage 19", 300, joined), 0) << g0.report();
  g0.release("play");
  // Each hears the other's line.
  EXPECT_GE(g0.wait_for_match("net: chat \\S+: hello from one", 120), 0) << g0.report();
  EXPECT_GE(g1.wait_for_match("net: chat \\S+: hello from zero", 120), 0) << g1.report();
  g0.release("heard");
  g1.release("heard");
  // Player 0 quits; 1 hears it, becomes master and plays on.
  const long quits = g1.wait_for_line("net: player 0 quits", 300);
  g1.release("alone");
  ASSERT_GE(quits, 0) << g1.report();
  const long master = g1.wait_for_line("net: master 1", 300, quits);
  ASSERT_GE(master, 0) << g1.report();
  EXPECT_GE(g1.wait_for_line("net: stage 19", 300, master), 0) << g1.report();
  g1.release("master");
  EXPECT_EQ(g0.wait_exit(120), 0) << g0.report();
  EXPECT_EQ(g1.wait_exit(120), 0) << g1.report();
  EXPECT_EQ(g2.wait_exit(120), 0) << g2.report();
  EXPECT_FALSE(g2.logged("net: stage 19")) << g2.report();

  for (Game *g : {&g0, &g1}) {
    EXPECT_TRUE(fs::exists(g->dir / "chat.bmp")) << g->report();
    EXPECT_TRUE(fs::exists(g->dir / "typing.bmp")) << g->report();
    EXPECT_TRUE(g->logged("net: master 0")) << g->report();
    EXPECT_TRUE(g->logged("net: stage 19")) << g->report();
    EXPECT_EQ(g->numbers("net: sent \\d+ received \\d+ bad (\\d+) errors \\d+"), std::vector<long>{0}) << g->report();
  }
  // Frames from the other, and the computer's fleet as large on both and
  // larger than it began (two fighters).
  std::vector<long> f0 = g0.numbers("net: player 1 frames (\\d+)"), f1 = g1.numbers("net: player 0 frames (\\d+)");
  ASSERT_EQ(f0.size(), 1u) << g0.report();
  ASSERT_EQ(f1.size(), 1u) << g1.report();
  EXPECT_GE(f0[0], 15);
  EXPECT_GE(f1[0], 15);
  std::vector<long> u0 = g0.numbers("net: fleet 4 units (\\d+)"), u1 = g1.numbers("net: fleet 4 units (\\d+)");
  ASSERT_EQ(u0.size(), 1u) << g0.report();
  ASSERT_EQ(u1.size(), 1u) << g1.report();
  EXPECT_EQ(u0, u1);
  EXPECT_GT(u0[0], 2);
}

// A hostile sender at a listed address no player uses and at an unlisted
// one: random bytes, other players' Senders, cut and oversized datagrams.
struct Hostile {
  Udp listed, unlisted;
  std::atomic<bool> stop{false};
  std::thread thread;
  void run(std::vector<uint16_t> targets, uint8_t listed_entry, uint16_t sample_port) {
    thread = std::thread([this, targets, listed_entry, sample_port] {
      std::mt19937 rng(20240917);
      std::uniform_int_distribution<int> byte(0, 255), size(0, 400);
      long n = 0;
      while (!stop.load()) {
        // 200 a second, to every game from each of the two.
        for (int k = 0; k < 10 && !stop.load(); k++, n++) {
          std::vector<uint8_t> d(static_cast<size_t>(n % 4 == 3 ? 300 : size(rng) % 250));
          for (uint8_t &b : d) b = static_cast<uint8_t>(byte(rng));
          if (d.size() >= 8 && n % 4 != 0) {
            d[5] = static_cast<uint8_t>(n % 4 == 2 ? d.size() + 5 : d.size());   // a cut one
            d[4] = static_cast<uint8_t>(byte(rng) % 68);
            d[6] = static_cast<uint8_t>(n % 4 == 1 ? byte(rng) % 4 : listed_entry);   // other Senders
          }
          for (uint16_t t : targets) {
            listed.send_to(t, d);
            unlisted.send_to(t, d);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      (void)sample_port;
    });
  }
  ~Hostile() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

// Four players on NETFOUR under fire from a hostile sender; 30 s into
// play the master is killed: the three notice it is silent, agree on a
// new master and play on.
TEST(NetScenario, FourUnderFireLoseTheirMaster) {
  Hostile hostile;
  std::vector<uint16_t> ports = free_ports(4);
  ports.push_back(hostile.listed.port);   // entry 4: nobody plays there
  hostile.run(std::vector<uint16_t>(ports.begin(), ports.begin() + 4), 4, 0);
  Game g0("b0"), g1("b1"), g2("b2"), g3("b3");
  // The master is killed, never ended by its script.
  g0.start(wait_at(0, "never"), "NETFOUR", net_list(0, ports));
  ASSERT_TRUE(g0.wait_for("net: master 0", 300)) << g0.report();
  Game *others[] = {&g1, &g2, &g3};
  for (int k = 0; k < 3; k++) others[k]->start(wait_at(0, "done") + quit_at(1000), "NETFOUR", net_list(k + 1, ports));
  // One that comes late makes the master start the game again: all three
  // in play, then 30 s of it.
  for (Game *g : others) ASSERT_TRUE(g->wait_for("net: stage 19", 600)) << g->report() << g0.report();
  std::this_thread::sleep_for(std::chrono::seconds(30));
  g0.kill_now();
  // Each notices the silence and plays again under a new master.
  for (Game *g : others) {
    const long silent = g->wait_for_line("net: player 0 silent", 300);
    ASSERT_GE(silent, 0) << g->report();
    ASSERT_GE(g->wait_for_line("net: stage 19", 600, silent), 0) << g->report();
  }
  // Frames flow under it for a while.
  std::this_thread::sleep_for(std::chrono::seconds(20));
  for (Game *g : others) g->release("done");
  for (Game *g : others) EXPECT_EQ(g->wait_exit(120), 0) << g->report();
  hostile.stop = true;

  long new_master = -1;
  std::vector<long> units;
  for (Game *g : others) {
    EXPECT_TRUE(g->logged("net: master 0")) << g->report();
    const long silent = g->line_at("net: player 0 silent");
    ASSERT_GE(silent, 0) << g->report();
    // One new master, the same everywhere, and play again under it.
    std::vector<std::string> all = g->lines();
    long master = -1, at = -1;
    for (long k = silent; k < static_cast<long>(all.size()); k++) {
      std::smatch m;
      if (std::regex_match(all[static_cast<size_t>(k)], m, std::regex("net: master (\\d+)"))) {
        EXPECT_TRUE(master < 0 || master == std::stol(m[1].str())) << g->report();
        master = std::stol(m[1].str());
        at = k;
      }
    }
    ASSERT_GE(master, 1) << g->report();
    if (new_master < 0) new_master = master;
    EXPECT_EQ(master, new_master);
    EXPECT_GE(g->line_at("net: stage 19", at), 0) << g->report();
    std::vector<long> bad = g->numbers("net: sent \\d+ received \\d+ bad (\\d+) errors \\d+");
    ASSERT_EQ(bad.size(), 1u) << g->report();
    EXPECT_GT(bad[0], 0);
    // Frames came from each of the others still playing.
    for (int p = 1; p <= 3; p++) {
      if (g == others[p - 1]) continue;
      std::vector<long> f = g->numbers("net: player " + std::to_string(p) + " frames (\\d+)");
      ASSERT_EQ(f.size(), 1u) << g->report();
      EXPECT_GE(f[0], 15);
    }
    std::vector<long> u = g->numbers("net: fleet 4 units (\\d+)");
    ASSERT_EQ(u.size(), 1u) << g->report();
    units.push_back(u[0]);
  }
  EXPECT_EQ(units[0], units[1]);
  EXPECT_EQ(units[1], units[2]);
}

}  // namespace
