// The host's software 3D device: object bookkeeping, textures under a
// video-memory budget, injected failures, the call log, and the rasteriser
// (triangles, lines and points of pre-transformed, pre-lit vertices).
// It is separate from the game's own software rasteriser on purpose: it
// stands in for an accelerator, with that kind of pixel pipeline.
#include "host/host3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host_internal.h"

struct Host3DLight {
  Host3DLightDesc desc;
};

struct Host3DViewport {
  Host3DViewportDesc desc;
  bool set;
  std::vector<Host3DLight *> lights;
};

struct Host3DTexture {
  int width, height;
  int32_t pitch;                  // bytes
  uint32_t caps;
  HostPixelFormat format;
  std::vector<uint16_t> own;      // video memory, or a system texture's own pixels
  uint16_t *memory;               // own.data() or the caller's pixels
  bool locked, lost;
  bool key_on;
  uint16_t key;
  uint32_t handle;
  uint32_t counted;               // video-memory bytes held
};

struct Host3DDevice {
  HostSurface *target;
  int hardware;
  bool in_scene;
  uint32_t rs[HOST3D_RS_COUNT];
  Host3DViewport *current;
  std::vector<Host3DViewport *> viewports;
};

namespace {

std::vector<Host3DDevice *> Devices;
std::vector<Host3DViewport *> Viewports;
std::vector<Host3DLight *> Lights;
std::vector<Host3DTexture *> Textures;
uint32_t Next_Handle = 1;

const uint32_t Default_Budget = 8u << 20;
uint32_t Video_Budget = Default_Budget;
uint32_t Video_Used = 0;
uint32_t Src_Blend_Caps = HOST3D_BLENDCAP_ALL;
uint32_t Dest_Blend_Caps = HOST3D_BLENDCAP_ALL;

struct Injection {
  int32_t result;
  int count;   // -1 every call
};
Injection Injections[HOST3D_OP_COUNT];

Host3DCounters Counters;
std::vector<Host3DLogEntry> Log;   // ring of HOST3D_LOG_SIZE
size_t Log_Total = 0;

template <class T>
bool live_in(const std::vector<T *> &list, const T *p) {
  return p && std::find(list.begin(), list.end(), p) != list.end();
}
template <class T>
void erase_from(std::vector<T *> &list, const T *p) {
  list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

int32_t injected(Host3DOp op) {
  Injection &in = Injections[op];
  if (in.count == 0) return HOST_OK;
  if (in.count > 0) in.count--;
  return in.result;
}

void log_call(uint32_t call, uint32_t a, uint32_t b) {
  if (Log.size() < (size_t)HOST3D_LOG_SIZE) Log.resize(HOST3D_LOG_SIZE);
  Log[Log_Total % HOST3D_LOG_SIZE] = Host3DLogEntry{call, a, b};
  Log_Total++;
}

bool valid_format(const HostPixelFormat &f) {
  return f.bits == 16 && f.red_mask && f.green_mask && f.blue_mask &&
         ((f.red_mask | f.green_mask | f.blue_mask | f.alpha_mask) & ~0xFFFFu) == 0;
}

// ---------------------------------------------------------------- colour tables
// 5 and 6 bits widen as i * 255 / (2^n - 1) truncated, and narrow back to the
// same level, so a colour the screen can show passes through unchanged.
struct Narrow {
  uint8_t level[256];
  uint8_t frac[256];   // how far past that level, 0..255
};
Narrow Narrow_Bits[9];
uint8_t Widen_Bits[9][256];
// Thresholds of the 4 x 4 ordered dither, in 32..254: an exact level is
// never pushed up.
uint8_t Dither_Threshold[4][4];

void build_colour_tables() {
  static bool built = false;
  if (built) return;
  built = true;
  for (int bits = 1; bits <= 8; bits++) {
    int max = (1 << bits) - 1;
    for (int i = 0; i < 256; i++) {
      Widen_Bits[bits][i] = (uint8_t)(i <= max ? i * 255 / max : 255);
      int q = i * max + max;
      Narrow_Bits[bits].level[i] = (uint8_t)std::min(max, q / 255);
      Narrow_Bits[bits].frac[i] = (uint8_t)(q / 255 >= max ? 0 : q % 255);
    }
  }
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) Dither_Threshold[y][x] = (uint8_t)(32 + bayer[y][x] * 222 / 15);
}

struct Channel {
  uint32_t mask;
  int shift, bits;
};
Channel channel_of(uint32_t mask) {
  Channel c{mask, 0, 0};
  if (!mask) return c;
  while (!((mask >> c.shift) & 1u)) c.shift++;
  while ((mask >> (c.shift + c.bits)) & 1u) c.bits++;
  if (c.bits > 8) {   // keep the top 8 bits of a wide channel
    c.shift += c.bits - 8;
    c.bits = 8;
  }
  return c;
}

struct PixelCodec {
  Channel r, g, b, a;
};
PixelCodec codec_of(const HostPixelFormat &f) {
  return PixelCodec{channel_of(f.red_mask), channel_of(f.green_mask), channel_of(f.blue_mask),
                    channel_of(f.alpha_mask)};
}

// Texels decoded to 0xAARRGGBB, one table per pixel format in use.
struct DecodeTable {
  HostPixelFormat format;
  std::unique_ptr<uint32_t[]> rgba;
};
std::vector<DecodeTable> Decode_Tables;

inline uint32_t widen(const Channel &c, uint32_t p, uint32_t none) {
  if (!c.bits) return none;
  return Widen_Bits[c.bits][(p >> c.shift) & ((1u << c.bits) - 1)];
}

[[maybe_unused]] const uint32_t *decode_table(const HostPixelFormat &f) {
  for (const DecodeTable &t : Decode_Tables)
    if (t.format.red_mask == f.red_mask && t.format.green_mask == f.green_mask &&
        t.format.blue_mask == f.blue_mask && t.format.alpha_mask == f.alpha_mask)
      return t.rgba.get();
  build_colour_tables();
  DecodeTable t;
  t.format = f;
  t.rgba.reset(new uint32_t[65536]);
  PixelCodec c = codec_of(f);
  for (uint32_t p = 0; p < 65536; p++)
    t.rgba[p] = widen(c.a, p, 255) << 24 | widen(c.r, p, 0) << 16 | widen(c.g, p, 0) << 8 | widen(c.b, p, 0);
  Decode_Tables.push_back(std::move(t));
  return Decode_Tables.back().rgba.get();
}

void release_texture_memory(Host3DTexture *t) {
  Video_Used -= std::min(Video_Used, t->counted);
  t->counted = 0;
}

void free_all() {
  for (Host3DDevice *d : Devices) delete d;
  for (Host3DViewport *v : Viewports) delete v;
  for (Host3DLight *l : Lights) delete l;
  for (Host3DTexture *t : Textures) delete t;
  Devices.clear();
  Viewports.clear();
  Lights.clear();
  Textures.clear();
  Video_Used = 0;
}

void set_default_states(Host3DDevice *d) {
  std::fill(std::begin(d->rs), std::end(d->rs), 0u);
  d->rs[HOST3D_RS_TEXTUREADDRESS] = HOST3D_ADDRESS_WRAP;
  d->rs[HOST3D_RS_TEXTUREADDRESSU] = HOST3D_ADDRESS_WRAP;
  d->rs[HOST3D_RS_TEXTUREADDRESSV] = HOST3D_ADDRESS_WRAP;
  d->rs[HOST3D_RS_TEXTUREPERSPECTIVE] = 1;
  d->rs[HOST3D_RS_FILLMODE] = HOST3D_FILL_SOLID;
  d->rs[HOST3D_RS_SHADEMODE] = HOST3D_SHADE_GOURAUD;
  d->rs[HOST3D_RS_TEXTUREMAG] = HOST3D_FILTER_NEAREST;
  d->rs[HOST3D_RS_TEXTUREMIN] = HOST3D_FILTER_NEAREST;
  d->rs[HOST3D_RS_SRCBLEND] = HOST3D_BLEND_ONE;
  d->rs[HOST3D_RS_DESTBLEND] = HOST3D_BLEND_ZERO;
  d->rs[HOST3D_RS_TEXTUREMAPBLEND] = HOST3D_TBLEND_MODULATE;
  d->rs[HOST3D_RS_CULLMODE] = HOST3D_CULL_NONE;
  d->rs[HOST3D_RS_ZFUNC] = 4;
  d->rs[HOST3D_RS_ALPHAFUNC] = HOST3D_CMP_ALWAYS;
  d->rs[HOST3D_RS_PLANEMASK] = 0xFFFFFFFFu;
}

bool known_state(uint32_t s) {
  return s >= 1 && s < HOST3D_RS_COUNT && s != 42;
}

}  // namespace

// ---------------------------------------------------------------- device

int32_t host3d_device_create(HostSurface *target, int hardware, Host3DDevice **device) {
  if (!device) return HOST_ERR_INVALID_PARAMS;
  *device = nullptr;
  int32_t r = injected(hardware ? HOST3D_OP_CREATE_HARDWARE : HOST3D_OP_CREATE_SOFTWARE);
  if (r != HOST_OK) return r;
  if (!host_surface_live(target)) return HOST_ERR_INVALID_PARAMS;
  if (target->format.bits != 16) return HOST_ERR_BAD_FORMAT;
  build_colour_tables();
  Host3DDevice *d = new Host3DDevice();
  d->target = target;
  d->hardware = hardware ? 1 : 0;
  d->in_scene = false;
  d->current = nullptr;
  set_default_states(d);
  Devices.push_back(d);
  *device = d;
  return HOST_OK;
}

void host3d_device_release(Host3DDevice *device) {
  if (!live_in(Devices, device)) return;
  erase_from(Devices, device);
  delete device;
}

int32_t host3d_device_caps(Host3DDevice *device, Host3DCaps *caps) {
  if (!live_in(Devices, device) || !caps) return HOST_ERR_INVALID_PARAMS;
  memset(caps, 0, sizeof *caps);
  caps->hardware = device->hardware;
  caps->src_blend_caps = Src_Blend_Caps;
  caps->dest_blend_caps = Dest_Blend_Caps;
  caps->shade_caps = HOST3D_SHADECAP_FLAT | HOST3D_SHADECAP_GOURAUD | HOST3D_SHADECAP_SPECULAR |
                     HOST3D_SHADECAP_DITHER;
  caps->texture_caps = HOST3D_TEXCAP_PERSPECTIVE | HOST3D_TEXCAP_ALPHA | HOST3D_TEXCAP_TRANSPARENCY;
  caps->filter_caps = HOST3D_FILTERCAP_NEAREST | HOST3D_FILTERCAP_LINEAR;
  caps->texture_blend_caps = HOST3D_TBLENDCAP_ALL;
  caps->address_caps = HOST3D_ADDRESSCAP_WRAP | HOST3D_ADDRESSCAP_MIRROR | HOST3D_ADDRESSCAP_CLAMP |
                       HOST3D_ADDRESSCAP_BORDER;
  caps->render_bit_depth = 16;
  caps->z_buffer_bit_depth = 0;
  caps->max_vertex_count = 65535;
  caps->min_texture_width = caps->min_texture_height = 1;
  caps->max_texture_width = caps->max_texture_height = 2048;
  if (device->hardware) {
    caps->video_memory_total = Video_Budget;
    caps->video_memory_free = Video_Budget - std::min(Video_Budget, Video_Used);
  }
  return HOST_OK;
}

int32_t host3d_begin_scene(Host3DDevice *device) {
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.begin_scene++;
  log_call(HOST3D_CALL_BEGIN_SCENE, 0, 0);
  int32_t r = injected(HOST3D_OP_BEGIN_SCENE);
  if (r != HOST_OK) return r;
  if (device->in_scene) return HOST_ERR_GENERIC;
  if (!host_surface_live(device->target)) return HOST_ERR_SURFACE_LOST;
  if (device->target->lost) return HOST_ERR_SURFACE_LOST;
  if (device->target->locked) return HOST_ERR_SURFACE_BUSY;
  device->in_scene = true;
  return HOST_OK;
}

int32_t host3d_end_scene(Host3DDevice *device) {
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.end_scene++;
  log_call(HOST3D_CALL_END_SCENE, 0, 0);
  if (!device->in_scene) return HOST_ERR_GENERIC;
  device->in_scene = false;
  return injected(HOST3D_OP_END_SCENE);
}

int32_t host3d_set_render_state(Host3DDevice *device, uint32_t state, uint32_t value) {
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.set_render_state++;
  if (state < HOST3D_RS_COUNT) Counters.state_sets[state]++;
  log_call(HOST3D_CALL_SET_RENDER_STATE, state, value);
  int32_t r = injected(HOST3D_OP_SET_RENDER_STATE);
  if (r != HOST_OK) return r;
  if (!known_state(state)) return HOST_ERR_INVALID_PARAMS;
  device->rs[state] = value;
  if (state == HOST3D_RS_TEXTUREADDRESS) {
    device->rs[HOST3D_RS_TEXTUREADDRESSU] = value;
    device->rs[HOST3D_RS_TEXTUREADDRESSV] = value;
  }
  return HOST_OK;
}

int32_t host3d_get_render_state(Host3DDevice *device, uint32_t state, uint32_t *value) {
  if (!live_in(Devices, device) || !value || !known_state(state)) return HOST_ERR_INVALID_PARAMS;
  *value = device->rs[state];
  return HOST_OK;
}

// ---------------------------------------------------------------- viewport and light

int32_t host3d_viewport_create(Host3DViewport **viewport) {
  if (!viewport) return HOST_ERR_INVALID_PARAMS;
  *viewport = nullptr;
  int32_t r = injected(HOST3D_OP_CREATE_VIEWPORT);
  if (r != HOST_OK) return r;
  Host3DViewport *v = new Host3DViewport();
  v->set = false;
  Viewports.push_back(v);
  *viewport = v;
  return HOST_OK;
}

void host3d_viewport_release(Host3DViewport *viewport) {
  if (!live_in(Viewports, viewport)) return;
  for (Host3DDevice *d : Devices) {
    erase_from(d->viewports, viewport);
    if (d->current == viewport) d->current = nullptr;
  }
  erase_from(Viewports, viewport);
  delete viewport;
}

int32_t host3d_viewport_set(Host3DViewport *viewport, const Host3DViewportDesc *desc) {
  if (!live_in(Viewports, viewport) || !desc) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_SET_VIEWPORT);
  if (r != HOST_OK) return r;
  if (desc->width <= 0 || desc->height <= 0 || desc->x < 0 || desc->y < 0) return HOST_ERR_INVALID_PARAMS;
  viewport->desc = *desc;
  viewport->set = true;
  return HOST_OK;
}

int32_t host3d_light_create(Host3DLight **light) {
  if (!light) return HOST_ERR_INVALID_PARAMS;
  *light = nullptr;
  int32_t r = injected(HOST3D_OP_CREATE_LIGHT);
  if (r != HOST_OK) return r;
  Host3DLight *l = new Host3DLight();
  memset(&l->desc, 0, sizeof l->desc);
  Lights.push_back(l);
  *light = l;
  return HOST_OK;
}

void host3d_light_release(Host3DLight *light) {
  if (!live_in(Lights, light)) return;
  for (Host3DViewport *v : Viewports) erase_from(v->lights, light);
  erase_from(Lights, light);
  delete light;
}

int32_t host3d_light_set(Host3DLight *light, const Host3DLightDesc *desc) {
  if (!live_in(Lights, light) || !desc) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_SET_LIGHT);
  if (r != HOST_OK) return r;
  if (desc->type < HOST3D_LIGHT_POINT || desc->type > HOST3D_LIGHT_DIRECTIONAL) return HOST_ERR_INVALID_PARAMS;
  light->desc = *desc;
  return HOST_OK;
}

int32_t host3d_viewport_add_light(Host3DViewport *viewport, Host3DLight *light) {
  if (!live_in(Viewports, viewport) || !live_in(Lights, light)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_ADD_LIGHT);
  if (r != HOST_OK) return r;
  if (!live_in(viewport->lights, light)) viewport->lights.push_back(light);
  return HOST_OK;
}

int32_t host3d_device_add_viewport(Host3DDevice *device, Host3DViewport *viewport) {
  if (!live_in(Devices, device) || !live_in(Viewports, viewport)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_ADD_VIEWPORT);
  if (r != HOST_OK) return r;
  if (!live_in(device->viewports, viewport)) device->viewports.push_back(viewport);
  return HOST_OK;
}

int32_t host3d_device_set_current_viewport(Host3DDevice *device, Host3DViewport *viewport) {
  if (!live_in(Devices, device) || !live_in(Viewports, viewport)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_SET_CURRENT_VIEWPORT);
  if (r != HOST_OK) return r;
  if (!live_in(device->viewports, viewport) || !viewport->set) return HOST_ERR_INVALID_PARAMS;
  device->current = viewport;
  return HOST_OK;
}

// ---------------------------------------------------------------- textures

int32_t host3d_texture_create(int width, int height, uint32_t caps, const HostPixelFormat *format,
                              Host3DTexture **texture) {
  if (!texture) return HOST_ERR_INVALID_PARAMS;
  *texture = nullptr;
  int32_t r = injected(HOST3D_OP_TEXTURE_CREATE);
  if (r != HOST_OK) return r;
  if (width <= 0 || height <= 0 || width > 2048 || height > 2048) return HOST_ERR_INVALID_PARAMS;
  HostPixelFormat f = format ? *format : host_pixel_format();
  if (!valid_format(f)) return HOST_ERR_BAD_FORMAT;
  bool video = (caps & HOST_SURF_VIDEOMEMORY) != 0;
  uint32_t bytes = (uint32_t)width * (uint32_t)height * 2u;
  if (video && (uint64_t)Video_Used + bytes > Video_Budget) return HOST_ERR_OUT_OF_VIDEO_MEMORY;
  Host3DTexture *t = new Host3DTexture();
  t->width = width;
  t->height = height;
  t->pitch = width * 2;
  t->caps = (video ? HOST_SURF_VIDEOMEMORY : HOST_SURF_SYSTEMMEMORY) | HOST_SURF_TEXTURE;
  t->format = f;
  t->own.assign((size_t)width * (size_t)height, 0);
  t->memory = t->own.data();
  t->locked = t->lost = false;
  t->key_on = false;
  t->key = 0;
  t->handle = 0;
  t->counted = video ? bytes : 0;
  Video_Used += t->counted;
  Textures.push_back(t);
  *texture = t;
  return HOST_OK;
}

void host3d_texture_release(Host3DTexture *texture) {
  if (!live_in(Textures, texture)) return;
  release_texture_memory(texture);
  erase_from(Textures, texture);
  delete texture;
}

int32_t host3d_texture_set_memory(Host3DTexture *texture, void *memory, int width, int height,
                                  int32_t pitch, const HostPixelFormat *format) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_TEXTURE_SET_MEMORY);
  if (r != HOST_OK) return r;
  if (texture->caps & HOST_SURF_VIDEOMEMORY) return HOST_ERR_UNSUPPORTED;
  if (!memory || width <= 0 || height <= 0 || width > 2048 || height > 2048 || pitch < width * 2 ||
      (pitch & 1) || ((uintptr_t)memory & 1))
    return HOST_ERR_INVALID_PARAMS;
  HostPixelFormat f = format ? *format : texture->format;
  if (!valid_format(f)) return HOST_ERR_BAD_FORMAT;
  if (texture->locked) return HOST_ERR_LOCKED;
  texture->own.clear();
  texture->own.shrink_to_fit();
  texture->memory = (uint16_t *)memory;
  texture->width = width;
  texture->height = height;
  texture->pitch = pitch;
  texture->format = f;
  return HOST_OK;
}

static void texture_desc(const Host3DTexture *t, HostSurfaceDesc *desc, bool with_memory) {
  desc->width = t->width;
  desc->height = t->height;
  desc->pitch = t->pitch;
  desc->memory = with_memory ? (void *)t->memory : nullptr;
  desc->format = t->format;
  desc->caps = t->caps;
}

int32_t host3d_texture_desc(Host3DTexture *texture, HostSurfaceDesc *desc) {
  if (!live_in(Textures, texture) || !desc) return HOST_ERR_INVALID_PARAMS;
  texture_desc(texture, desc, false);
  return HOST_OK;
}

int32_t host3d_texture_lock(Host3DTexture *texture, HostSurfaceDesc *desc) {
  if (!live_in(Textures, texture) || !desc) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_TEXTURE_LOCK);
  if (r != HOST_OK) return r;
  if (texture->lost) return HOST_ERR_SURFACE_LOST;
  if (texture->locked) return HOST_ERR_LOCKED;
  texture->locked = true;
  texture_desc(texture, desc, true);
  return HOST_OK;
}

int32_t host3d_texture_unlock(Host3DTexture *texture) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  if (!texture->locked) return HOST_ERR_NOT_LOCKED;
  texture->locked = false;
  return HOST_OK;
}

int32_t host3d_texture_load(Host3DTexture *dst, Host3DTexture *src) {
  if (!live_in(Textures, dst) || !live_in(Textures, src)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_TEXTURE_LOAD);
  if (r != HOST_OK) return r;
  if (dst->lost || src->lost) return HOST_ERR_SURFACE_LOST;
  if (dst->locked || src->locked) return HOST_ERR_SURFACE_BUSY;
  if (dst->width != src->width || dst->height != src->height) return HOST_ERR_INVALID_PARAMS;
  if (dst == src) return HOST_OK;
  for (int y = 0; y < dst->height; y++)
    memmove((uint8_t *)dst->memory + (size_t)y * dst->pitch, (const uint8_t *)src->memory + (size_t)y * src->pitch,
            (size_t)dst->width * 2);
  return HOST_OK;
}

int32_t host3d_texture_handle(Host3DTexture *texture, Host3DDevice *device, uint32_t *handle) {
  if (!live_in(Textures, texture) || !live_in(Devices, device) || !handle) return HOST_ERR_INVALID_PARAMS;
  *handle = 0;
  int32_t r = injected(HOST3D_OP_TEXTURE_HANDLE);
  if (r != HOST_OK) return r;
  if (device->hardware && !(texture->caps & HOST_SURF_VIDEOMEMORY)) return HOST_ERR_UNSUPPORTED;
  if (!texture->handle) {
    texture->handle = Next_Handle++;
    if (!Next_Handle) Next_Handle = 1;
  }
  *handle = texture->handle;
  return HOST_OK;
}

int host3d_texture_is_lost(Host3DTexture *texture) {
  return live_in(Textures, texture) && texture->lost ? 1 : 0;
}

int32_t host3d_texture_restore(Host3DTexture *texture) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  if (!texture->lost) return HOST_OK;
  int32_t r = injected(HOST3D_OP_TEXTURE_RESTORE);
  if (r != HOST_OK) return r;
  texture->lost = false;
  return HOST_OK;
}

int32_t host3d_texture_set_color_key(Host3DTexture *texture, int on, uint16_t key) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  texture->key_on = on != 0;
  texture->key = key;
  return HOST_OK;
}

uint32_t host3d_video_memory_used() { return Video_Used; }
uint32_t host3d_video_memory_budget() { return Video_Budget; }

// ---------------------------------------------------------------- headless controls

void host3d_headless_reset() {
  free_all();
  Video_Budget = Default_Budget;
  Src_Blend_Caps = Dest_Blend_Caps = HOST3D_BLENDCAP_ALL;
  for (Injection &in : Injections) in = Injection{HOST_OK, 0};
  host3d_headless_clear_log();
}

void host3d_headless_fail(Host3DOp op, int32_t result, int count) {
  if (op < 0 || op >= HOST3D_OP_COUNT) return;
  Injections[op] = Injection{result, result == HOST_OK ? 0 : count};
}

void host3d_headless_set_video_memory(uint32_t bytes) { Video_Budget = bytes; }

void host3d_headless_set_blend_caps(uint32_t src_caps, uint32_t dest_caps) {
  Src_Blend_Caps = src_caps;
  Dest_Blend_Caps = dest_caps;
}

void host3d_headless_lose_textures() {
  for (Host3DTexture *t : Textures)
    if (t->caps & HOST_SURF_VIDEOMEMORY) t->lost = true;
}

void host3d_headless_lose_texture(Host3DTexture *texture) {
  if (live_in(Textures, texture)) texture->lost = true;
}

int host3d_live_textures() { return (int)Textures.size(); }

void host3d_headless_clear_log() {
  memset(&Counters, 0, sizeof Counters);
  Log_Total = 0;
}

const Host3DCounters *host3d_headless_counters() { return &Counters; }

int host3d_headless_log(const Host3DLogEntry **entries) {
  static std::vector<Host3DLogEntry> ordered;
  size_t n = std::min(Log_Total, (size_t)HOST3D_LOG_SIZE);
  ordered.resize(n);
  size_t first = Log_Total - n;
  for (size_t i = 0; i < n; i++) ordered[i] = Log[(first + i) % HOST3D_LOG_SIZE];
  if (entries) *entries = ordered.data();
  return (int)n;
}

// ---------------------------------------------------------------- drawing

int32_t host3d_draw_primitive(Host3DDevice *device, uint32_t primitive, uint32_t vertex_type,
                              const Host3DVertex *vertices, uint32_t count, uint32_t flags) {
  (void)flags;
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.draw_primitive++;
  Counters.vertices += count;
  log_call(HOST3D_CALL_DRAW_PRIMITIVE, primitive, count);
  int32_t r = injected(HOST3D_OP_DRAW_PRIMITIVE);
  if (r != HOST_OK) return r;
  if (!device->in_scene) return HOST_ERR_GENERIC;
  if (vertex_type != HOST3D_TLVERTEX || (!vertices && count) || primitive < HOST3D_POINTLIST ||
      primitive > HOST3D_TRIANGLEFAN)
    return HOST_ERR_INVALID_PARAMS;
  return HOST_OK;
}
