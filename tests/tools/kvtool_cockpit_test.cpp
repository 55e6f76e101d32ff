// kvtool cockpit over our four cockpit files and damaged ones, and what
// kvtool hudimages makes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_copy_fixture.h"

namespace {

struct KvtoolCockpit : Data_Copy_Test {
  int tool(const std::string &args, std::string *out) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    *out = read(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
  }
};

TEST_F(KvtoolCockpit, OurFilesPlaceEveryWindowAndInstrument) {
  const char *colour[4] = {"180 200 250", "250 150 110", "130 240 140", "255 215 100"};
  // The pictures and their places in set 3, in instrument order.
  const std::vector<std::string> instruments = {
      "HUDTGT 28 28 227 227", "HUDRAD 2 2 125 125", "HUDPAN 4 4 15 59", "HUDTXT 4 4", "HUDTXT 4 18",
      "HUDTXT 4 32",          "HUDTXT 4 46",        "HUDPAN 80 4",      "HUDPAN 0 0 0 0", "HUDPAN 22 4",
      "HUDPAN 22 24 121 35",  "HUDPAN 0 0",         "HUDWPN 4 4",       "HUDWPN 52 30", "HUDWPN 4 16 43 55",
      "HUDMSG 4 4",           "HUDLIT 0 0",         "HUDPAN 0 0",       "HUDPAN 0 0",   "HUDPAN 0 0"};
  const std::map<std::string, std::string> sizes = {{"HUDTGT", "256 256"}, {"HUDWPN", "256 64"}, {"HUDTXT", "128 64"},
                                                    {"HUDMSG", "256 16"},  {"HUDLIT", "32 32"},  {"HUDPAN", "128 64"},
                                                    {"HUDRAD", "128 128"}};
  for (int race = 0; race < 4; race++) {
    SCOPED_TRACE("race " + std::to_string(race));
    std::string out;
    ASSERT_EQ(tool("cockpit rac" + std::to_string(race + 1) + "cp1.def", &out), 0) << read(dir / "err.txt");
    std::vector<std::string> l = lines(out);
    ASSERT_EQ(l.size(), 3u + 1 + 1 + 4 + 1 + 7 + 20);
    EXPECT_EQ(l[0], "frame 0 position 0 0 192 min 256 256 256 color 256 256 256 max 256 256 256");
    for (int f : {1, 2})
      EXPECT_EQ(l[f], "frame " + std::to_string(f) + " position 0 0 192 min 96 96 96 color " + colour[race] +
                          " max 320 320 320");
    EXPECT_EQ(l[3], "arrow position 0 -50 192 color 256 256 192");
    EXPECT_EQ(l[4], "sets 4");
    for (int r = 0; r < 4; r++) EXPECT_EQ(l[5 + r], "set " + std::to_string(r) + " 640 480 16 0");
    EXPECT_EQ(l[9], "windows 7");
    std::set<std::string> shown, faces;
    for (int w = 0; w < 7; w++) {
      std::istringstream in(l[10 + w]);
      std::string word, image, face_word;
      long number, orientation, face;
      std::string width, height;
      in >> word >> number >> image >> orientation >> width >> height >> face_word >> face;
      EXPECT_EQ(word, "window");
      ASSERT_TRUE(sizes.count(image)) << l[10 + w];
      EXPECT_EQ(width + " " + height, sizes.at(image)) << image;
      EXPECT_EQ(orientation, 3) << image;
      EXPECT_GT(face, 0) << image << " has a face";
      shown.insert(image);
      faces.insert(std::to_string(face));
    }
    EXPECT_EQ(shown.size(), 7u);
    EXPECT_EQ(faces.size(), 7u);
    for (int i = 0; i < 20; i++) EXPECT_EQ(l[17 + i], "instrument " + std::to_string(i) + " " + instruments[i]);
    EXPECT_EQ(out.find(" - "), std::string::npos) << "every picture is found";
  }
}

TEST_F(KvtoolCockpit, ADamagedFileIsRefusedWithItsMessage) {
  struct {
    const char *text, *message;
  } cases[] = {
      {"9805\n", "Wrong version for cockpit"},
      {"9806\n0 0 192 256 256 256 256 256 256 256 256 256\n", "Invalid resolution definition 0 "},
  };
  for (const auto &c : cases) {
    std::ofstream(dir / "bad.def") << c.text;
    std::string out;
    EXPECT_EQ(tool("cockpit bad.def", &out), 1) << c.text;
    EXPECT_NE(read(dir / "err.txt").find(c.message), std::string::npos) << read(dir / "err.txt");
  }
  std::string out;
  EXPECT_EQ(tool("cockpit no_such.def", &out), 1);
  EXPECT_EQ(tool("cockpit", &out), 2);
}

TEST_F(KvtoolCockpit, HudImagesMakesThePicturesAndModels) {
  std::string out;
  ASSERT_EQ(tool("hudimages made", &out), 0) << read(dir / "err.txt");
  struct {
    const char *name;
    int width, height;
  } pictures[] = {{"HUDTGT", 256, 256}, {"HUDTXT", 128, 64}, {"HUDPAN", 128, 64}, {"HUDWPN", 256, 64},
                  {"HUDRAD", 128, 128}, {"HUDMSG", 256, 16}, {"HUDLIT", 32, 32}};
  for (const auto &p : pictures) {
    const std::string bmp = read(dir / "made" / (std::string(p.name) + ".bmp"));
    ASSERT_GE(bmp.size(), 54u) << p.name;
    auto u32 = [&bmp](size_t at) {
      return (unsigned char)bmp[at] | (unsigned char)bmp[at + 1] << 8 | (unsigned char)bmp[at + 2] << 16;
    };
    EXPECT_EQ(u32(18), p.width) << p.name;
    EXPECT_EQ(u32(22), p.height) << p.name;
    EXPECT_EQ(bmp[28], 24) << p.name;
    // The same as the build's.
    EXPECT_EQ(bmp, read(dir / (std::string(p.name) + ".bmp"))) << p.name;
  }
  // Each model loads; every face of the window models shows one of the
  // pictures.
  for (int r = 0; r < 4; r++)
    for (int f = 0; f < 3; f++) {
      const std::string name = "CPR" + std::to_string(r) + "U0F" + std::to_string(f);
      ASSERT_EQ(tool("obj made/" + name + ".3do", &out), 0) << name << read(dir / "err.txt");
      int images = 0;
      for (const std::string &l : lines(out)) images += l.find(" image HUD") != std::string::npos;
      EXPECT_EQ(images, f == 2 ? 0 : 7) << name;
      EXPECT_EQ(read(dir / "made" / (name + ".3do")), read(dir / (name + ".3do"))) << name;
    }
  ASSERT_EQ(tool("obj made/FLECHE.3do", &out), 0);
  EXPECT_NE(out.find("faces 4"), std::string::npos);
}

}  // namespace
