// Render-state tables and the caches in front of the device: a state is sent
// only when the device does not hold its value already.
#include "d3d_fixture.h"

// Checks which render states reach the device, and with what values, when faces of different
// types, shadings and textures are drawn. The fixture opens the display, builds the state tables,
// starts a scene and clears the headless device's log, so each test begins with empty caches and
// counters at zero. Tests then ask for states through set_render_state_for and compare the number
// of calls with the values the device holds. Tests that change the blend inputs must rebuild the
// tables, and those that need empty caches end the scene and begin another.
class Render_States : public D3D_Setup {
 protected:
  void SetUp() override {
    D3D_Setup::SetUp();
    open_display();
    ASSERT_NE(D3D_Device, nullptr);
    unlock_screen_buffer();
    init_render_state_tables();
    ASSERT_EQ(begin_scene(), 1);
    host3d_headless_clear_log();
  }
  // Each test leaves a scene open, so it is ended here before the base fixture takes the device
  // down.
  void TearDown() override {
    end_scene();
    D3D_Setup::TearDown();
  }
  // Counts the calls for one state since the log was last cleared; it says nothing about the value
  // sent.
  static uint32_t sent(uint32_t state) { return host3d_headless_counters()->state_sets[state]; }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  static uint32_t device_value(uint32_t state) {
    uint32_t v = 0;
    EXPECT_EQ(host3d_get_render_state(device(), state, &v), HOST_OK);
    return v;
  }
};

// Program state, device state and scene default, as the device's states
// are numbered (per-type states have no default).
TEST_F(Render_States, TheTablesHoldEveryStateAndDefault) {
  // Marks the first five rows, whose values depend on the face type; the loop below skips their
  // default.
  const u32 none = 0xFFFFFFFFu;
  const u32 rows[NOF_RENDER_STATES][2] = {
      {27, none}, {20, none}, {29, none}, {19, none}, {21, none}, {3, 3},   {2, 1},  {4, 1},  {5, 0},
      {6, 0},     {7, 0},     {8, 3},     {11, 0},    {14, 0},    {15, 0},  {16, 0}, {17, 2}, {18, 2},
      {22, 1},    {23, 1},    {24, 0},    {25, 8},    {26, 1},    {28, 0},  {30, 0}, {31, 0}, {32, 0},
      {33, 0},    {34, 0},    {35, 0},    {36, 0},    {37, 0},    {38, 0},  {39, 0}, {40, 0}, {41, 0},
      {43, 0},    {44, 1},    {45, 1},    {47, 0},    {48, 0},    {49, 1}};
  for (int n = 0; n < NOF_RENDER_STATES; n++) {
    EXPECT_EQ(render_state[n], rows[n][0]) << n;
    if (n >= NOF_TYPE_RENDER_STATES) {
      EXPECT_EQ(render_state_default[n], rows[n][1]) << n;
    }
  }
  // Per type: alpha blending, destination, specular, source, texture blend.
  Blend_Source = 5;
  Blend_Destination = 6;
  Transparent_Texture_Blend = 4;
  Dither_Enable = 0;
  // The blend and dither inputs take effect only when the tables are built, so they are built
  // again after the change.
  init_render_state_tables();
  // 22 is the position in the table, not the device's number: that row is device state 26, whose
  // default was 1 before dithering was turned off.
  EXPECT_EQ(render_state_default[22], 0u);
  for (int type = 0; type < NOF_RENDER_FACE_TYPES; type++) {
    bool transparent = type == 5 || type == 6 || type == 8 || type == 9 || type == 11 || type == 12;
    bool specular = type == 4 || type == 7 || type == 10;
    // Same order as the first five table rows. With these inputs type 5 gives 1, 6, 0, 5, 4, type
    // 4 gives 0, 1, 1, 2, 2, and type 0 gives 0, 1, 0, 2, 2.
    const u32 want[5] = {transparent ? 1u : 0u, transparent ? 6u : 1u, specular ? 1u : 0u, transparent ? 5u : 2u,
                         transparent ? 4u : 2u};
    for (int n = 0; n < NOF_TYPE_RENDER_STATES; n++) EXPECT_EQ(render_state_value[type][n], want[n]) << type << " " << n;
  }
  EXPECT_FALSE(log_has("undefined"));
}

TEST_F(Render_States, SceneStartSendsTheDefaultsInOrderAndPerAxisAddressingHolds) {
  // Ends the scene that SetUp began, so the log holds the calls of one scene start alone.
  ASSERT_EQ(end_scene(), 1);
  host3d_headless_clear_log();
  ASSERT_EQ(begin_scene(), 1);
  std::vector<Host3DLogEntry> calls = state_calls();
  // All 42 table rows except the five per-type ones, which wait for the first face.
  ASSERT_EQ(calls.size(), 37u);
  for (int n = 5; n < NOF_RENDER_STATES; n++) {
    EXPECT_EQ(calls[n - 5].a, render_state[n]) << n;
    EXPECT_EQ(calls[n - 5].b, render_state_default[n]) << n;
  }
  // Read back after the whole run of defaults, so a later default that overwrote the addressing of
  // one axis would show.
  EXPECT_EQ(device_value(HOST3D_RS_TEXTUREADDRESSU), (uint32_t)HOST3D_ADDRESS_WRAP);
  EXPECT_EQ(device_value(HOST3D_RS_TEXTUREADDRESSV), (uint32_t)HOST3D_ADDRESS_WRAP);
  EXPECT_EQ(device_value(HOST3D_RS_DITHERENABLE), 1u);
}

// A second face of the same type sends nothing; the next type sends only
// the values that differ, whatever the blend inputs are.
TEST_F(Render_States, PerTypeStatesAreSentOnlyWhenTheirValueChanges) {
  struct Case { i32 source, destination, transparent_blend; uint32_t calls_for_type_4; };
  // type 4 is (0, 1, 1, 2, 2); type 6 is (1, destination, 0, source, transparent blend).
  for (Case c : {Case{2, 4, 2, 3}, Case{5, 6, 2, 4}, Case{2, 1, 2, 2}, Case{5, 6, 4, 5}}) {
    Blend_Source = c.source;
    Blend_Destination = c.destination;
    Transparent_Texture_Blend = c.transparent_blend;
    init_render_state_tables();
    // A new scene empties the caches; otherwise values left by the previous case would hide calls.
    // The defaults sent at its start are cleared from the log just below.
    ASSERT_EQ(end_scene(), 1);
    ASSERT_EQ(begin_scene(), 1);
    host3d_headless_clear_log();
    set_render_state_for(6, 3, nullptr);
    EXPECT_EQ(host3d_headless_counters()->set_render_state, 5u + 2u) << "five per type, shade, texture";
    set_render_state_for(6, 3, nullptr);
    // The counter was not cleared in between, so a total still at 7 means the second call sent
    // nothing.
    EXPECT_EQ(host3d_headless_counters()->set_render_state, 7u);
    host3d_headless_clear_log();
    set_render_state_for(4, 3, nullptr);
    // Counts the values that differ between type 6 and type 4. With 2, 4, 2 type 6 is 1, 4, 0, 2,
    // 2 against 0, 1, 1, 2, 2, so three are sent; with 5, 6, 4 all five differ. Shade and texture
    // are unchanged and add none.
    EXPECT_EQ(host3d_headless_counters()->set_render_state, c.calls_for_type_4) << c.source << "/" << c.destination;
    EXPECT_EQ(sent(HOST3D_RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(sent(HOST3D_RS_SPECULARENABLE), 1u);
    EXPECT_EQ(device_value(HOST3D_RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device_value(HOST3D_RS_SPECULARENABLE), 1u);
    EXPECT_EQ(device_value(HOST3D_RS_DESTBLEND), (uint32_t)HOST3D_BLEND_ZERO);
  }
}

TEST_F(Render_States, ShadingModesSelectFlatOrGouraudOnce) {
  struct Case { i32 shading; uint32_t mode; };
  // The cache compares the shading number, not the mode it leads to: 0, 2 and 1 all mean flat, yet
  // each sends the state once. Neighbouring cases must therefore differ in number.
  for (Case c : {Case{0, HOST3D_SHADE_FLAT}, Case{2, HOST3D_SHADE_FLAT}, Case{1, HOST3D_SHADE_FLAT},
                 Case{3, HOST3D_SHADE_GOURAUD}, Case{4, HOST3D_SHADE_GOURAUD}, Case{9, HOST3D_SHADE_GOURAUD}}) {
    host3d_headless_clear_log();
    set_render_state_for(0, c.shading, nullptr);
    set_render_state_for(0, c.shading, nullptr);
    EXPECT_EQ(sent(HOST3D_RS_SHADEMODE), 1u) << c.shading;
    EXPECT_EQ(device_value(HOST3D_RS_SHADEMODE), c.mode) << c.shading;
  }
  // An unknown shading falls back to Gouraud. The message is written once for two calls, since the
  // second finds 9 already cached.
  EXPECT_TRUE(log_has("Err: undefined polygone_shading 9 "));
  EXPECT_EQ(log_count("undefined polygone_shading"), 1u);
}

TEST_F(Render_States, TheSameTextureIsSelectedAndStampedOnce) {
  Texture_Cache_Entry a{}, b{};
  a.Handle = 11;
  b.Handle = 12;
  Game_Time = 100;
  set_render_state_for(4, 3, &a);
  Game_Time = 250;
  set_render_state_for(4, 3, &a);
  EXPECT_EQ(sent(HOST3D_RS_TEXTUREHANDLE), 1u);
  // The time is stamped when a texture is selected, not at each use, so the second call at 250
  // leaves 100 in place.
  EXPECT_EQ(a.Last_Use, 100u);
  EXPECT_EQ(device_value(HOST3D_RS_TEXTUREHANDLE), 11u);
  set_render_state_for(4, 3, &b);
  EXPECT_EQ(b.Last_Use, 250u);
  set_render_state_for(4, 3, nullptr);
  set_render_state_for(4, 3, nullptr);
  // One call each for a, b and no texture; the repeated null adds none, and no texture is sent as
  // handle 0.
  EXPECT_EQ(sent(HOST3D_RS_TEXTUREHANDLE), 3u);
  EXPECT_EQ(device_value(HOST3D_RS_TEXTUREHANDLE), 0u);
}

TEST_F(Render_States, EachSceneStartsWithEmptyCaches) {
  Texture_Cache_Entry a{};
  a.Handle = 3;
  set_render_state_for(6, 2, &a);
  ASSERT_EQ(end_scene(), 1);
  ASSERT_EQ(begin_scene(), 1);
  host3d_headless_clear_log();
  set_render_state_for(6, 2, &a);
  // The same face sent nothing more within a scene, but after a restart all five per-type states,
  // the shade and the texture go out again.
  EXPECT_EQ(host3d_headless_counters()->set_render_state, 7u);
  for (uint32_t s : {HOST3D_RS_ALPHABLENDENABLE, HOST3D_RS_DESTBLEND, HOST3D_RS_SPECULARENABLE, HOST3D_RS_SRCBLEND,
                     HOST3D_RS_TEXTUREMAPBLEND, HOST3D_RS_SHADEMODE, HOST3D_RS_TEXTUREHANDLE})
    EXPECT_EQ(sent(s), 1u) << s;
}

// A failed call is named in the log; the cache keeps the value asked for,
// so the same state is not sent again.
TEST_F(Render_States, AFailedStateIsLoggedAndDrawingGoesOn) {
  host3d_headless_fail(HOST3D_OP_SET_RENDER_STATE, HOST_ERR_GENERIC, 1);
  set_render_state_for(6, 3, nullptr);
  // The bracketed number is the position in the table. Position 0 is the first state sent for a
  // face, so it meets the single failure set up above.
  EXPECT_TRUE(log_has("Error 'set_render_state[0] = 1 for type 6 ' : 'HOST_ERR_GENERIC' "));
  EXPECT_EQ(Cached_State_Value[0], 1u);
  host3d_headless_clear_log();
  set_render_state_for(6, 3, nullptr);
  EXPECT_EQ(host3d_headless_counters()->set_render_state, 0u);

  ASSERT_EQ(end_scene(), 1);
  host3d_headless_fail(HOST3D_OP_SET_RENDER_STATE, HOST_ERR_GENERIC, 1);
  ASSERT_EQ(begin_scene(), 1);
  // The scene defaults begin at position 5, which is why the failing call is named with that
  // number.
  EXPECT_TRUE(log_has("Error 'set_render_state[5] = 3 (default)' : 'HOST_ERR_GENERIC' "));
  EXPECT_EQ(device_value(HOST3D_RS_ANISOTROPY), 1u);   // the rest still went
}

TEST_F(Render_States, FaceTypesOutsideTheTableDrawAsPlainFaces) {
  set_render_state_for(0, 3, nullptr);
  host3d_headless_clear_log();
  // Numbers past the end, a negative one and a huge one all fall back to type 0. That type is
  // already cached from the first call, so nothing is sent.
  for (i32 type : {16, 255, -1, 1 << 30}) set_render_state_for(type, 3, nullptr);
  EXPECT_EQ(host3d_headless_counters()->set_render_state, 0u);
  EXPECT_EQ(Cached_Face_Type, 0);
}
