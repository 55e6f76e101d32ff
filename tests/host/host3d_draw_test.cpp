// The 3D device's pixels: coverage, flat and Gouraud colour, textures with
// and without perspective, blending, specular, lines and points, and that
// nothing is written outside the drawable rectangle.
#include "host3d_fixture.h"

#include <cstdlib>

namespace {

// Coverage computed from the triangle's edges at each pixel centre (the
// corners are placed so that no centre lies on an edge).
bool covers(const Host3DVertex *t, double px, double py) {
  // Each s[i] is the cross product of edge i with the vector from the edge's start to the point,
  // so its sign tells on which side of that edge the point lies.
  double s[3];
  for (int i = 0; i < 3; i++) {
    const Host3DVertex &a = t[i], &b = t[(i + 1) % 3];
    s[i] = (b.sx - a.sx) * (py - a.sy) - (b.sy - a.sy) * (px - a.sx);
  }
  // Three equal signs mean inside, and both patterns are accepted so that either winding works. A
  // zero, a centre exactly on an edge, reads as outside; the fill rule for shared edges is
  // therefore not judged here.
  return (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
}

// Barycentric weights of a point in a triangle.
void weights(const Host3DVertex *t, double px, double py, double w[3]) {
  // d is twice the signed area. It must not be zero, so the three corners may not lie on one line;
  // its sign cancels in the divisions, so the winding does not matter.
  double d = (t[1].sy - t[2].sy) * (t[0].sx - t[2].sx) + (t[2].sx - t[1].sx) * (t[0].sy - t[2].sy);
  w[0] = ((t[1].sy - t[2].sy) * (px - t[2].sx) + (t[2].sx - t[1].sx) * (py - t[2].sy)) / d;
  w[1] = ((t[2].sy - t[0].sy) * (px - t[2].sx) + (t[0].sx - t[2].sx) * (py - t[2].sy)) / d;
  // The weights sum to 1, so the third follows from the other two. A point outside the triangle
  // gets a negative weight, which is why the caller filters with covers first.
  w[2] = 1 - w[0] - w[1];
}

}  // namespace

// Compares the device with covers pixel by pixel and without tolerance. The corner colour goes
// through wide5, so it lands on an exact level: wide5(20) = 164, and 164 * 31 / 255 = 19.94 rounds
// back to 20.
TEST_F(Device3D, FlatTriangleCoversThePixelsWhoseCentresAreInside) {
  open();
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
  // Flat colour is the first corner's; the others differ to show it.
  std::vector<Host3DVertex> tri = {vtx(10.25f, 5.3f, rgb8(wide5(20), wide5(5), wide5(30))),
                                   vtx(60.7f, 22.1f, 0xFFFFFF), vtx(18.6f, 41.9f, 0x000000)};
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride(), inside = 0;
  // The scanned block is larger than the triangle, which ends at x 60.7 and y 41.9, so pixels
  // drawn too far right or down are caught as well.
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) {
      uint16_t want = covers(tri.data(), x + 0.5, y + 0.5) ? rgb5(20, 5, 30) : BACKGROUND;
      inside += want != BACKGROUND;
      ASSERT_EQ(img[(size_t)y * s + x], want) << x << "," << y;
    }
  // Guards against a pass in which covers found nothing. The triangle's area is about 853 pixels,
  // so 500 leaves ample room.
  EXPECT_GT(inside, 500);
}

// With pure red, green and blue corners each channel is 255 times one corner's weight, so the
// three channels check the three weights independently.
TEST_F(Device3D, GouraudTriangleInterpolatesTheCornerColours) {
  open();
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_GOURAUD);
  std::vector<Host3DVertex> tri = {vtx(100.2f, 100.3f, rgb8(255, 0, 0)), vtx(300.4f, 120.1f, rgb8(0, 255, 0)),
                                   vtx(150.3f, 290.2f, rgb8(0, 0, 255))};
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, tri), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride(), checked = 0;
  // Sampling every third pixel both ways keeps the run short: an area of about 18500 pixels still
  // gives some 2000 samples, well over the 1000 asked for below.
  for (int y = 95; y < 300; y += 3)
    for (int x = 95; x < 310; x += 3) {
      if (!covers(tri.data(), x + 0.5, y + 0.5)) continue;
      double w[3];
      weights(tri.data(), x + 0.5, y + 0.5, w);
      uint16_t p = img[(size_t)y * s + x];
      // One level of slack allows for the device rounding or stepping its colours differently from
      // the double arithmetic here.
      EXPECT_NEAR(red5(p), level5(255 * w[0]), 1) << x << "," << y;
      EXPECT_NEAR(green5(p), level5(255 * w[1]), 1) << x << "," << y;
      EXPECT_NEAR(blue5(p), level5(255 * w[2]), 1) << x << "," << y;
      checked++;
    }
  EXPECT_GT(checked, 1000);
}

// Adds a current texture and a textured square to the device fixture. make_ramp needs dev, so open
// must run before it.
class Textured : public Device3D {
 protected:
  // Holds the texture of the running test; make_ramp or the test itself fills it.
  Host3DTexture *tex = nullptr;
  // A texture whose texel (i, j) has red i and green j (5-5-5).
  void make_ramp(int w, int h) {
    // The ASSERT macros return from the function they stand in, so they need a void helper, and a
    // failure here leaves make_ramp but not the calling test.
    ASSERT_EQ(host3d_texture_create(w, h, HOST_SURF_VIDEOMEMORY, nullptr, &tex), HOST_OK);
    HostSurfaceDesc d;
    ASSERT_EQ(host3d_texture_lock(tex, &d), HOST_OK);
    // The pitch is in bytes, so the row is found through a char pointer before the cast to 16-bit
    // texels. Constant blue 7 keeps the ramp apart from BACKGROUND, whose blue is 20; the & 31
    // makes columns unique up to a width of 32.
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) ((uint16_t *)((char *)d.memory + j * d.pitch))[i] = rgb5(i & 31, j & 31, 7);
    ASSERT_EQ(host3d_texture_unlock(tex), HOST_OK);
    uint32_t handle = 0;
    ASSERT_EQ(host3d_texture_handle(tex, dev, &handle), HOST_OK);
    ASSERT_NE(handle, 0u);
    state(HOST3D_RS_TEXTUREHANDLE, handle);
  }
  // Two triangles covering [x0, x0 + size) x [y0, y0 + size) with u, v 0..1.
  std::vector<Host3DVertex> quad(float x0, float y0, float size, uint32_t color, float rhw_left = 1,
                                 float rhw_right = 1, uint32_t specular = 0) {
    // a and d form the left edge and share rhw_left, b and c the right edge with rhw_right, so
    // depth varies across the square but not down it.
    Host3DVertex a = vtx(x0, y0, color, 0, 0, rhw_left, specular);
    Host3DVertex b = vtx(x0 + size, y0, color, 1, 0, rhw_right, specular);
    Host3DVertex c = vtx(x0 + size, y0 + size, color, 1, 1, rhw_right, specular);
    Host3DVertex d = vtx(x0, y0 + size, color, 0, 1, rhw_left, specular);
    // The triangles share the diagonal a-c and have the same winding, so a cull mode would keep or
    // drop both together.
    return {a, b, c, a, c, d};
  }
};

// An exact match over the square also shows that the diagonal between its two triangles has no
// gap, since pixel centres lie right on it.
TEST_F(Textured, EachPixelShowsTheTexelUnderItsCentre) {
  open();
  make_ramp(16, 16);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_MODULATE);
  // 4 pixels a texel; modulating by white keeps the texel.
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, quad(40, 24, 64, 0xFFFFFF)), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride();
  // The scan goes 4 pixels beyond the square on each side, enough to show a whole texel column or
  // row drawn too far.
  for (int y = 20; y < 92; y++)
    for (int x = 36; x < 108; x++) {
      bool in = x >= 40 && x < 104 && y >= 24 && y < 88;
      // Corners on whole pixels put the centres at .5, away from texel borders. Pixel x = 47 has
      // its centre 7.5 pixels in, 7.5 / 4 = 1.875, hence texel 1, the same as (47 - 40) / 4.
      uint16_t want = in ? rgb5((x - 40) / 4, (y - 24) / 4, 7) : BACKGROUND;
      ASSERT_EQ(img[(size_t)y * s + x], want) << x << "," << y;
    }
}

// Draws the same tilted square with perspective on and off and compares one row with the formula
// for each.
TEST_F(Textured, TextureCoordinatesFollowPerspectiveFromReciprocalW) {
  open();
  make_ramp(32, 32);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_DECAL);
  // The left edge is four times nearer than the right one.
  const float rl = 1.0f, rr = 0.25f;
  // u * rhw and rhw are what run straight across the screen, and u is their quotient; the left
  // edge adds nothing to the numerator because its u is 0. In the middle, t = 0.5, this gives
  // 0.125 / 0.625 = 0.2, texel 6, where the straight value is 0.5, texel 16.
  auto expected_u = [&](double x) {   // u at a pixel centre, across the square
    double t = (x - 100) / 256.0;       // screen fraction
    return (t * rr) / ((1 - t) * rl + t * rr);
  };
  // The second pass needs no clear, because the opaque decal square covers the first one
  // completely.
  for (int perspective : {1, 0}) {
    state(HOST3D_RS_TEXTUREPERSPECTIVE, (uint32_t)perspective);
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, quad(100, 100, 256, 0xFFFFFF, rl, rr)), HOST_OK);
    std::vector<uint16_t> img = snapshot();
    // One row is enough, as u and rhw depend on x alone in this square.
    int s = stride(), y = 230, far_off = 0;
    // Skips the first and last column of the square, which spans x 100 to 355.
    for (int x = 101; x < 355; x++) {
      double t = (x + 0.5 - 100) / 256.0;
      int got = red5(img[(size_t)y * s + x]);
      int want = (int)std::floor((perspective ? expected_u(x + 0.5) : t) * 32);
      EXPECT_NEAR(got, want, 1) << "perspective " << perspective << " x " << x;
      // Counts pixels more than 3 texels away from the perspective result. The count is checked
      // for the straight pass, where it proves that the state really switches the method off.
      far_off += std::abs(got - (int)std::floor(expected_u(x + 0.5) * 32)) > 3;
    }
    // The straight interpolation is visibly different from the correct one.
    if (!perspective) {
      EXPECT_GT(far_off, 100);
    }
  }
}

TEST_F(Textured, AddressingWrapsOrClampsOutsideTheTexture) {
  open();
  make_ramp(8, 8);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_DECAL);
  struct Case { uint32_t mode; int texel_at_pixel_70; };
  // u runs 0..2 over 16 texels of 4 pixels: pixel 70 (x0 = 10) is texel 15.
  for (Case c : {Case{HOST3D_ADDRESS_WRAP, 15 % 8}, Case{HOST3D_ADDRESS_CLAMP, 7}, Case{HOST3D_ADDRESS_MIRROR, 0}}) {
    state(HOST3D_RS_TEXTUREADDRESS, c.mode);
    std::vector<Host3DVertex> q = quad(10, 10, 64, 0xFFFFFF);
    // Doubling tu alone sends u past 1 while v stays inside the texture, so one axis is tested.
    for (Host3DVertex &v : q) v.tu *= 2;
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, q), HOST_OK);
    EXPECT_EQ(red5(pixel(70, 12)), c.texel_at_pixel_70) << c.mode;
    // Near the left edge u is still inside the first copy, so the modes must agree on texel 0.
    EXPECT_EQ(red5(pixel(12, 12)), 0) << c.mode;
  }
}

// Checks that the specular colour is added after the modulation, that it follows its enable state,
// and that the sum stops at full intensity.
TEST_F(Textured, ModulateThenSpecularThenNoMoreThanFull) {
  open();
  ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, nullptr, &tex), HOST_OK);
  HostSurfaceDesc d;
  ASSERT_EQ(host3d_texture_lock(tex, &d), HOST_OK);
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 8; i++) ((uint16_t *)((char *)d.memory + j * d.pitch))[i] = rgb5(31, 16, 0);
  ASSERT_EQ(host3d_texture_unlock(tex), HOST_OK);
  uint32_t handle;
  ASSERT_EQ(host3d_texture_handle(tex, dev, &handle), HOST_OK);
  state(HOST3D_RS_TEXTUREHANDLE, handle);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_MODULATE);
  struct Case { int specular_on; uint32_t spec; int r, g, b; };
  // texel (255, 132, 0) times grey 128, plus the specular colour.
  const double tr = 255, tg = 16 * 255 / 31, grey = 128;
  // The first case passes a specular colour with the state off, so it must have no effect. In the
  // second, red is 128 + 64 = 192, level 23. In the third, red would be 383 and has to hold at
  // level 31 instead of wrapping, while green gets no specular and stays at level 8.
  for (Case c : {Case{0, 0x404040, level5(tr * grey / 255), level5(tg * grey / 255), 0},
                 Case{1, 0x404040, level5(tr * grey / 255 + 64), level5(tg * grey / 255 + 64), level5(64)},
                 Case{1, 0xFF00FF, 31, level5(tg * grey / 255), 31}}) {
    state(HOST3D_RS_SPECULARENABLE, (uint32_t)c.specular_on);
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, quad(200, 200, 32, rgb8(128, 128, 128), 1, 1, c.spec)), HOST_OK);
    uint16_t p = pixel(210, 210);
    EXPECT_NEAR(red5(p), c.r, 1) << c.spec;
    EXPECT_NEAR(green5(p), c.g, 1) << c.spec;
    EXPECT_NEAR(blue5(p), c.b, 1) << c.spec;
  }
}

// The same square is drawn with the key off and on; with it off the key texel has to appear like
// another texel.
TEST_F(Textured, TheColourKeyLeavesItsTexelsUndrawn) {
  open();
  make_ramp(8, 8);
  uint16_t key = rgb5(0, 0, 7);   // texel (0, 0) only
  ASSERT_EQ(host3d_texture_set_color_key(tex, 1, key), HOST_OK);
  state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_DECAL);
  for (int on : {0, 1}) {
    // The first pass paints pixel (1, 1) with the key's colour. Without this clear that paint
    // would still be there in the second pass, hiding that the texel was skipped.
    clear(BACKGROUND);
    state(HOST3D_RS_COLORKEYENABLE, (uint32_t)on);
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, quad(0, 0, 32, 0xFFFFFF)), HOST_OK);
    EXPECT_EQ(pixel(1, 1), on ? BACKGROUND : key);
    // At 4 pixels a texel, pixel (5, 1) shows texel (1, 0), which does not match the key and so is
    // drawn in both passes.
    EXPECT_EQ(pixel(5, 1), rgb5(1, 0, 7));
  }
}

// Blends an untextured triangle over a known target and recomputes the result from the factors, in
// 8-bit intensities.
TEST_F(Device3D, AlphaBlendCombinesSourceAndTarget) {
  open();
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
  const int dr = 10, dg = 20, db = 30;   // 5-bit target colour
  struct Case { uint32_t src, dst; uint32_t colour; };
  const uint32_t alpha_half = 0x80000000u;
  for (Case c : {Case{HOST3D_BLEND_ONE, HOST3D_BLEND_INVSRCCOLOR, rgb8(200, 100, 0)},
                 Case{HOST3D_BLEND_SRCALPHA, HOST3D_BLEND_INVSRCALPHA, alpha_half | rgb8(255, 0, 128)},
                 Case{HOST3D_BLEND_ONE, HOST3D_BLEND_ONE, rgb8(100, 200, 10)}}) {
    // Blending reads the target, so it is refilled for each case; otherwise a case would blend
    // with the result of the one before.
    clear(rgb5(dr, dg, db));
    state(HOST3D_RS_ALPHABLENDENABLE, 1);
    state(HOST3D_RS_SRCBLEND, c.src);
    state(HOST3D_RS_DESTBLEND, c.dst);
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, {vtx(0, 0, c.colour), vtx(50, 0, c.colour), vtx(0, 50, c.colour)}), HOST_OK);
    uint16_t p = pixel(5, 5);
    double s[3] = {(double)((c.colour >> 16) & 255), (double)((c.colour >> 8) & 255), (double)(c.colour & 255)};
    // rgb8 leaves the top byte 0, so the alpha is 0 except in the second case, where 0x80 gives
    // 128 / 255 = 0.502.
    double a = (c.colour >> 24) / 255.0;
    double d[3] = {wide5(dr) * 1.0, wide5(dg) * 1.0, wide5(db) * 1.0};
    int got[3] = {red5(p), green5(p), blue5(p)};
    for (int k = 0; k < 3; k++) {
      double out;
      // The pair of factors picks the formula, and a pair not named here falls through to the
      // plain sum, so a new case with other factors needs its own branch. For the second case red
      // is 255 * 0.502 + 82 * 0.498 = 168.8, level 21.
      if (c.dst == HOST3D_BLEND_INVSRCCOLOR) out = s[k] + d[k] * (1 - s[k] / 255);
      else if (c.src == HOST3D_BLEND_SRCALPHA) out = s[k] * a + d[k] * (1 - a);
      else out = s[k] + d[k];
      // The sum can pass full: in the last case green is 200 + 164 = 364, which is held at 255,
      // level 31.
      EXPECT_NEAR(got[k], level5(std::min(255.0, out)), 1) << c.src << "/" << c.dst << " channel " << k;
    }
  }
}

TEST_F(Device3D, DitherKeepsColoursTheScreenCanShow) {
  open();
  state(HOST3D_RS_DITHERENABLE, 1);
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
  // wide5 rounds down, so these values lie just under their levels, 222 * 31 / 255 = 26.99 for
  // red. Dithering must still show 27 at each position of its pattern.
  uint32_t exact = rgb8(wide5(27), wide5(3), wide5(31));
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, {vtx(0, 0, exact), vtx(40, 0, exact), vtx(0, 40, exact)}), HOST_OK);
  // Half way between two levels, dithering mixes both.
  uint32_t between = rgb8(132, 132, 132);   // 16.05 levels: between 16 and 17
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, {vtx(100, 0, between), vtx(140, 0, between), vtx(100, 40, between)}), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride(), low = 0, high = 0;
  // The 16 by 16 block lies wholly inside both triangles: its far corner has x + y = 32, below the
  // 40 of the slanted side.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      ASSERT_EQ(img[(size_t)y * s + x], rgb5(27, 3, 31));
      int r = red5(img[(size_t)y * s + 100 + x]);
      ASSERT_TRUE(r == 16 || r == 17) << r;
      (r == 16 ? low : high)++;
    }
  EXPECT_GT(low, 0);
  EXPECT_GT(high, 0);
}

// Fixes which pixels a line and a point take, including whether a line's last pixel is drawn.
TEST_F(Device3D, LinesAndPointsLandOnWholePixels) {
  open();
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
  const uint32_t white = 0xFFFFFF;
  const uint16_t w5 = rgb5(31, 31, 31);
  ASSERT_EQ(draw(HOST3D_LINELIST, {vtx(2, 3, white), vtx(6, 3, white)}), HOST_OK);
  // Until here the end pixel is drawn, so the first line fills x 2 to 6. With this state on the
  // line stops at x = 5, and the state stays on for the steep line below.
  state(HOST3D_RS_LASTPIXEL, 1);
  ASSERT_EQ(draw(HOST3D_LINELIST, {vtx(2, 5, white), vtx(6, 5, white)}), HOST_OK);
  // A steep line: one pixel per row.
  ASSERT_EQ(draw(HOST3D_LINELIST, {vtx(20, 10, white), vtx(22, 20, white)}), HOST_OK);
  ASSERT_EQ(draw(HOST3D_POINTLIST, {vtx(5, 7, white), vtx(9.9f, 7.2f, white)}), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride();
  auto at = [&](int x, int y) { return img[(size_t)y * s + x]; };
  for (int x = 0; x < 10; x++) {
    EXPECT_EQ(at(x, 3), x >= 2 && x <= 6 ? w5 : BACKGROUND) << x;
    EXPECT_EQ(at(x, 5), x >= 2 && x <= 5 ? w5 : BACKGROUND) << x;
  }
  // Stops before row 20, the steep line's end, which the last-pixel state leaves out. Columns 18
  // to 24 enclose the line with room on both sides, so a doubled or strayed pixel is counted.
  for (int y = 10; y < 20; y++) {
    int n = 0;
    for (int x = 18; x < 25; x++) n += at(x, y) == w5;
    EXPECT_EQ(n, 1) << y;
  }
  EXPECT_EQ(at(5, 7), w5);
  // The point at (9.9, 7.2) lands in pixel (9, 7): coordinates are rounded down, not to the
  // nearest pixel.
  EXPECT_EQ(at(9, 7), w5);
  EXPECT_EQ(at(6, 7), BACKGROUND);
}

// Nothing outside the viewport or the surface changes, however far the
// corners lie, and the padding at the end of each row stays as it was.
TEST_F(Device3D, DrawingStaysInsideTheViewportAndTheSurface) {
  open(1, 1400);   // 60 pixels of padding a row
  Host3DViewport *vp;
  ASSERT_EQ(host3d_viewport_create(&vp), HOST_OK);
  Host3DViewportDesc vd{};
  // The viewport covers columns 100 to 299 and rows 50 to 149; the right and bottom limits are
  // exclusive.
  vd.x = 100, vd.y = 50, vd.width = 200, vd.height = 100;
  ASSERT_EQ(host3d_viewport_set(vp, &vd), HOST_OK);
  ASSERT_EQ(host3d_device_add_viewport(dev, vp), HOST_OK);
  ASSERT_EQ(host3d_device_set_current_viewport(dev, vp), HOST_OK);
  const uint32_t c = 0xFFFFFF;
  const float inf = INFINITY, nan = NAN;
  // This triangle covers the whole viewport in white, which is what the final count relies on. The
  // draws after it use the same colour, so what they put at risk is the area outside.
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, {vtx(-1e7f, -1e7f, c), vtx(1e7f, -1e6f, c), vtx(0, 1e7f, c)}), HOST_OK);
  // Infinite and not-a-number corners must be accepted with HOST_OK. They cannot be converted to
  // pixel positions, so the bounds have to hold without a usable extent.
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, {vtx(-5e9f, 3, c), vtx(nan, 4, c), vtx(inf, 5, c)}), HOST_OK);
  ASSERT_EQ(draw(HOST3D_LINELIST, {vtx(-1e9f, 60, c), vtx(1e9f, 140, c), vtx(0, 0, c), vtx(639, 479, c)}), HOST_OK);
  // Each point lies just outside one limit: left of column 100, on column 300, the first one past
  // the right edge, and half a pixel above row 50.
  ASSERT_EQ(draw(HOST3D_POINTLIST, {vtx(-1, 60, c), vtx(99.9f, 60, c), vtx(300, 60, c), vtx(150, 49.5f, c)}), HOST_OK);
  std::vector<uint16_t> img = snapshot();
  int s = stride(), drawn = 0;
  ASSERT_EQ(s, 700);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < s; x++) {
      bool in = x >= 100 && x < 300 && y >= 50 && y < 150;
      uint16_t p = img[(size_t)y * s + x];
      if (!in) {
        // The background fill in open stops at column 640, so padding is expected to hold 0 rather
        // than BACKGROUND.
        ASSERT_EQ(p, x < 640 ? BACKGROUND : 0) << x << "," << y;
      }
      drawn += p != BACKGROUND && in;
    }
  EXPECT_EQ(drawn, 200 * 100);
}

TEST_F(Device3D, StripsAndFansMakeTheSameTrianglesAsLists) {
  open();
  // These states are set once; they have to survive the scene being closed and reopened by clear
  // and snapshot.
  state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_GOURAUD);
  state(HOST3D_RS_CULLMODE, HOST3D_CULL_CCW);   // one winding only: a wrong turn shows
  std::vector<Host3DVertex> ring = {vtx(50.2f, 50.3f, 0xFF0000), vtx(150.1f, 40.2f, 0x00FF00),
                                    vtx(180.3f, 120.4f, 0x0000FF), vtx(90.4f, 160.2f, 0xFFFF00)};
  std::vector<Host3DVertex> list = {ring[0], ring[1], ring[2], ring[0], ring[2], ring[3]};
  ASSERT_EQ(draw(HOST3D_TRIANGLELIST, list), HOST_OK);
  std::vector<uint16_t> want = snapshot();
  for (uint32_t prim : {HOST3D_TRIANGLEFAN, HOST3D_TRIANGLESTRIP}) {
    clear(BACKGROUND);
    std::vector<Host3DVertex> v = ring;
    // The strip's first triangle is 1, 2, 0. Its second, 2, 0, 3, has the opposite winding and
    // must be turned to 0, 2, 3, or culling would drop it.
    if (prim == HOST3D_TRIANGLESTRIP) v = {ring[1], ring[2], ring[0], ring[3]};
    ASSERT_EQ(draw(prim, v), HOST_OK);
    std::vector<uint16_t> got = snapshot();
    int differ = 0, drawn = 0;
    for (size_t i = 0; i < got.size(); i++) {
      // A pixel counts as different when a channel is off by more than one level, since starting
      // from another corner may change the rounding.
      differ += got[i] != want[i] && (std::abs(red5(got[i]) - red5(want[i])) > 1 ||
                                      std::abs(green5(got[i]) - green5(want[i])) > 1 ||
                                      std::abs(blue5(got[i]) - blue5(want[i])) > 1);
      drawn += got[i] != BACKGROUND;
    }
    // The two triangles cover about 4160 and 5740 pixels, so 8000 cannot be reached if one of them
    // is culled.
    EXPECT_GT(drawn, 8000) << prim;
    EXPECT_LE(differ, 200) << prim;
  }
}

// Random primitives under random states, corners anywhere: not one pixel
// outside the viewport changes.
TEST_F(Device3D, RandomPrimitivesNeverLeaveTheViewport) {
  open(1, 1320);
  Host3DViewport *vp;
  ASSERT_EQ(host3d_viewport_create(&vp), HOST_OK);
  Host3DViewportDesc vd{};
  vd.x = 37, vd.y = 21, vd.width = 500, vd.height = 400;
  ASSERT_EQ(host3d_viewport_set(vp, &vd), HOST_OK);
  ASSERT_EQ(host3d_device_add_viewport(dev, vp), HOST_OK);
  ASSERT_EQ(host3d_device_set_current_viewport(dev, vp), HOST_OK);
  Host3DTexture *tex;
  HostPixelFormat argb4444{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
  ASSERT_EQ(host3d_texture_create(24, 40, HOST_SURF_VIDEOMEMORY, &argb4444, &tex), HOST_OK);
  uint32_t handle;
  ASSERT_EQ(host3d_texture_handle(tex, dev, &handle), HOST_OK);
  unsigned seed = 12345;
  auto rnd = [&](int n) {
    // Unsigned arithmetic wraps, so the sequence is well defined, and the fixed seed lets a
    // failing round be repeated. The shift drops the low bits, which repeat quickly in a generator
    // of this kind.
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  // Gives a value from -span up to just under span in steps of 1/16; about one time in ten a
  // million is added to throw the corner far out.
  auto coord = [&](int span) { return (float)(rnd(2 * span * 16) - span * 16) / 16.0f + (rnd(10) == 0 ? 1e6f : 0.0f); };
  for (int round = 0; round < 150; round++) {
    // state asserts HOST_OK, so each range below must stay within the values the device accepts.
    state(HOST3D_RS_SHADEMODE, 1 + rnd(2));
    state(HOST3D_RS_TEXTUREHANDLE, rnd(2) ? handle : 0);
    state(HOST3D_RS_TEXTUREADDRESS, 1 + rnd(4));
    state(HOST3D_RS_TEXTUREMAG, 1 + rnd(2));
    state(HOST3D_RS_TEXTUREPERSPECTIVE, rnd(2));
    state(HOST3D_RS_ALPHABLENDENABLE, rnd(2));
    state(HOST3D_RS_SRCBLEND, 1 + rnd(11));
    state(HOST3D_RS_DESTBLEND, 1 + rnd(11));
    state(HOST3D_RS_TEXTUREMAPBLEND, 1 + rnd(8));
    state(HOST3D_RS_SPECULARENABLE, rnd(2));
    state(HOST3D_RS_DITHERENABLE, rnd(2));
    // Around one of the viewport's edges, now and then very far off.
    float cx = (float)(rnd(2) ? 37 + rnd(2) * 500 : 37 + rnd(500)), cy = (float)(rnd(2) ? 21 + rnd(2) * 400 : 21 + rnd(400));
    std::vector<Host3DVertex> v;
    // rhw runs from -0.2 to 1.78, so zero and negative values occur and the perspective division
    // meets them too.
    for (int i = 0; i < 6; i++)
      v.push_back(Host3DVertex{cx + coord(120), cy + coord(120), 0.5f, (float)rnd(100) / 50.0f - 0.2f, (uint32_t)rnd(1 << 30) * 4u,
                               (uint32_t)rnd(1 << 24), coord(3), coord(3)});
    uint32_t prim = 1 + (uint32_t)rnd(6);
    // Six corners make whole lines as well as whole triangles, which the list types require. The
    // other types get 1 to 6 corners, and too few for one primitive must still return HOST_OK.
    uint32_t count = prim == HOST3D_LINELIST ? 6 : prim == HOST3D_TRIANGLELIST ? 6 : (uint32_t)(1 + rnd(6));
    ASSERT_EQ(host3d_draw_primitive(dev, prim, HOST3D_TLVERTEX, v.data(), count, 0), HOST_OK);
  }
  std::vector<uint16_t> img = snapshot();
  int s = stride(), changed = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < s; x++) {
      bool in = x >= 37 && x < 537 && y >= 21 && y < 421;
      uint16_t p = img[(size_t)y * s + x];
      if (!in) {
        ASSERT_EQ(p, x < 640 ? BACKGROUND : 0) << x << "," << y;
      }
      changed += in && p != BACKGROUND;
    }
  // Shows that the random draws really reached the viewport; without it, drawing nothing would
  // pass.
  EXPECT_GT(changed, 5000);
}

// Texture alpha drives the source-alpha blend: with 1-5-5-5 texels, alpha
// 0 leaves the target and alpha 1 covers it; 4-4-4-4 mixes by its level.
TEST_F(Textured, TextureAlphaBlendsByItsLevel) {
  open();
  struct Case { HostPixelFormat format; uint16_t texel; double alpha; double r8; };
  // The first two texels differ in their alpha bit alone. The third has alpha 5 of 15, so red
  // becomes 255 / 3 + 16 * 2 / 3 = 95.7, level 12.
  const Case cases[] = {
      {{16, 0x7C00, 0x03E0, 0x001F, 0x8000}, (uint16_t)(0x0000 | 31 << 10), 0.0, 255},
      {{16, 0x7C00, 0x03E0, 0x001F, 0x8000}, (uint16_t)(0x8000 | 31 << 10), 1.0, 255},
      {{16, 0x0F00, 0x00F0, 0x000F, 0xF000}, (uint16_t)(0x5000 | 15 << 8), 5 / 15.0, 255},
  };
  const int dr = 2, dg = 20, db = 9;
  for (const Case &c : cases) {
    clear(rgb5(dr, dg, db));
    ASSERT_EQ(host3d_texture_create(8, 8, HOST_SURF_VIDEOMEMORY, &c.format, &tex), HOST_OK);
    HostSurfaceDesc d;
    ASSERT_EQ(host3d_texture_lock(tex, &d), HOST_OK);
    for (int i = 0; i < 64; i++) ((uint16_t *)d.memory)[i] = c.texel;
    ASSERT_EQ(host3d_texture_unlock(tex), HOST_OK);
    uint32_t handle;
    ASSERT_EQ(host3d_texture_handle(tex, dev, &handle), HOST_OK);
    state(HOST3D_RS_TEXTUREHANDLE, handle);
    // The square's vertex colour 0xFFFFFF has alpha 0, so the blend must take its alpha from the
    // texture; multiplying the two would make the square invisible in the second case.
    state(HOST3D_RS_TEXTUREMAPBLEND, HOST3D_TBLEND_MODULATE);
    state(HOST3D_RS_ALPHABLENDENABLE, 1);
    state(HOST3D_RS_SRCBLEND, HOST3D_BLEND_SRCALPHA);
    state(HOST3D_RS_DESTBLEND, HOST3D_BLEND_INVSRCALPHA);
    ASSERT_EQ(draw(HOST3D_TRIANGLELIST, quad(300, 300, 32, 0xFFFFFF)), HOST_OK);
    uint16_t p = pixel(310, 310);
    EXPECT_NEAR(red5(p), level5(c.r8 * c.alpha + wide5(dr) * (1 - c.alpha)), 1) << c.texel;
    // The texels have no green or blue, so these channels show just what is left of the target.
    EXPECT_NEAR(green5(p), level5(wide5(dg) * (1 - c.alpha)), 1) << c.texel;
    EXPECT_NEAR(blue5(p), level5(wide5(db) * (1 - c.alpha)), 1) << c.texel;
    // The next round stores a new texture in tex, so this one is released while the pointer is
    // still known.
    host3d_texture_release(tex);
  }
}
