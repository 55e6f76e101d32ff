// The host 3D device filling the 640 x 480 back buffer with two triangles:
// flat, Gouraud, textured (perspective, linear filtering) and blended.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/host.h"
#include "host/host3d.h"

namespace {

struct Device_Bench {
  HostSurface *primary = nullptr, *back = nullptr;
  Host3DDevice *dev = nullptr;
  Host3DTexture *tex = nullptr;
  Device_Bench() {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    host_display_open(0);
    host_display_set_mode(640, 480);
    host_create_flipping_surfaces(&primary, &back);
    host3d_device_create(back, 1, &dev);
    host3d_texture_create(64, 64, HOST_SURF_VIDEOMEMORY, nullptr, &tex);
    HostSurfaceDesc d;
    host3d_texture_lock(tex, &d);
    for (int i = 0; i < 64 * 64; i++) ((uint16_t *)d.memory)[i] = (uint16_t)(i * 37);
    host3d_texture_unlock(tex);
    host3d_begin_scene(dev);
  }
  ~Device_Bench() { host_headless_reset(); }
  void draw_screen(float rhw_right) {
    Host3DVertex a{0, 0, 0, 1, 0xFF0000, 0x101010, 0, 0}, b{640, 0, 0, rhw_right, 0x00FF00, 0x101010, 4, 0},
        c{640, 480, 0, rhw_right, 0x0000FF, 0x101010, 4, 4}, e{0, 480, 0, 1, 0xFFFFFF, 0x101010, 0, 4};
    Host3DVertex v[6] = {a, b, c, a, c, e};
    host3d_draw_primitive(dev, HOST3D_TRIANGLELIST, HOST3D_TLVERTEX, v, 6, HOST3D_DP_DONOTCLIP);
  }
};

enum Kind { FLAT, GOURAUD, TEXTURED, BLENDED };

void BM_Device_Screen(benchmark::State &state) {
  Device_Bench b;
  Kind kind = (Kind)state.range(0);
  host3d_set_render_state(b.dev, HOST3D_RS_SHADEMODE, kind == FLAT ? HOST3D_SHADE_FLAT : HOST3D_SHADE_GOURAUD);
  if (kind >= TEXTURED) {
    uint32_t handle;
    host3d_texture_handle(b.tex, b.dev, &handle);
    host3d_set_render_state(b.dev, HOST3D_RS_TEXTUREHANDLE, handle);
    host3d_set_render_state(b.dev, HOST3D_RS_TEXTUREMAG, HOST3D_FILTER_LINEAR);
    host3d_set_render_state(b.dev, HOST3D_RS_SPECULARENABLE, 1);
    host3d_set_render_state(b.dev, HOST3D_RS_DITHERENABLE, 1);
  }
  if (kind == BLENDED) {
    host3d_set_render_state(b.dev, HOST3D_RS_ALPHABLENDENABLE, 1);
    host3d_set_render_state(b.dev, HOST3D_RS_SRCBLEND, HOST3D_BLEND_ONE);
    host3d_set_render_state(b.dev, HOST3D_RS_DESTBLEND, HOST3D_BLEND_INVSRCCOLOR);
  }
  for (auto _ : state) {
    b.draw_screen(0.25f);
    host3d_headless_clear_log();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_Device_Screen)->Arg(FLAT)->Arg(GOURAUD)->Arg(TEXTURED)->Arg(BLENDED);

}  // namespace
