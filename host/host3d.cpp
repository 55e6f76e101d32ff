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

// Callers hold raw pointers to devices, viewports, lights and textures, and four global lists own
// the objects; the entry points look a pointer up in its list before using it. Render states sit
// in a plain array in the device until a draw call. The draw call finds the texture by its handle,
// folds states, viewport, target and texture into one Pipe, and hands that to the triangle, line
// or point routine, which ends in one shared pixel routine. Drawing needs a begun scene, and a
// viewport must be added to the device and given a description before it can be made current.
// Budget, injected failures, counters and log are global, shared by all devices, and go back to
// their defaults on a headless reset.
struct Host3DLight {
  Host3DLightDesc desc;
};

struct Host3DViewport {
  // Holds nothing meaningful until set is true; host3d_viewport_set raises it, and both making the
  // viewport current and clipping to it depend on it.
  Host3DViewportDesc desc;
  bool set;
  // Borrowed pointers: releasing a light takes it out of each viewport's list before it is
  // deleted.
  std::vector<Host3DLight *> lights;
};

struct Host3DTexture {
  int width, height;
  int32_t pitch;                  // bytes
  uint32_t caps;
  HostPixelFormat format;
  std::vector<uint16_t> own;      // video memory, or a system texture's own pixels
  // Has to follow own: once the caller's pixels are attached, own is emptied and this points at
  // memory the texture does not free.
  uint16_t *memory;               // own.data() or the caller's pixels
  bool locked, lost;
  bool key_on;
  // A raw 16-bit pixel in the texture's own format, compared before any decoding.
  uint16_t key;
  // 0 until a handle is first asked for, then fixed for the texture's life.
  uint32_t handle;
  // 0 for a system-memory texture, so releasing one gives nothing back to the budget.
  uint32_t counted;               // video-memory bytes held
};

struct Host3DDevice {
  // Borrowed. The surface can go away or be lost while the device lives, so scene start and
  // drawing test it again.
  HostSurface *target;
  int hardware;
  bool in_scene;
  uint32_t rs[HOST3D_RS_COUNT];
  // Null until a viewport is chosen and again once that viewport is released; drawing then covers
  // the whole target.
  Host3DViewport *current;
  std::vector<Host3DViewport *> viewports;
};

namespace {

std::vector<Host3DDevice *> Devices;
std::vector<Host3DViewport *> Viewports;
std::vector<Host3DLight *> Lights;
std::vector<Host3DTexture *> Textures;
// Starts at 1 because handle 0 in the render state means no texture. A headless reset does not
// rewind it, so handles from before a reset are not handed out again at once.
uint32_t Next_Handle = 1;

const uint32_t Default_Budget = 8u << 20;
uint32_t Video_Budget = Default_Budget;
// Sum of the counted bytes of the textures in the list. It can exceed Video_Budget when the budget
// is lowered after textures were made.
uint32_t Video_Used = 0;
uint32_t Src_Blend_Caps = HOST3D_BLENDCAP_ALL;
uint32_t Dest_Blend_Caps = HOST3D_BLENDCAP_ALL;

struct Injection {
  int32_t result;
  int count;   // -1 every call
};
// Indexed by Host3DOp. A count of 0 means nothing is armed, which is also the state at program
// start.
Injection Injections[HOST3D_OP_COUNT];

Host3DCounters Counters;
// Entry i of the whole call history sits at i % HOST3D_LOG_SIZE, and Log_Total tells how much of
// the ring is valid.
std::vector<Host3DLogEntry> Log;   // ring of HOST3D_LOG_SIZE
size_t Log_Total = 0;

// Compares addresses only and never looks through p, so a null or already released pointer can be
// tested. The cost is a walk along the list.
template <class T>
bool live_in(const std::vector<T *> &list, const T *p) {
  return p && std::find(list.begin(), list.end(), p) != list.end();
}
template <class T>
void erase_from(std::vector<T *> &list, const T *p) {
  list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

// Gives the failure armed for op, or HOST_OK. A positive count is used up one call at a time: with
// a count of 2 the next two calls fail and the third goes through. A negative count is left alone
// and so fails for good.
int32_t injected(Host3DOp op) {
  Injection &in = Injections[op];
  if (in.count == 0) return HOST_OK;
  if (in.count > 0) in.count--;
  return in.result;
}

void log_call(uint32_t call, uint32_t a, uint32_t b) {
  // The ring is allocated on the first call and keeps its size afterwards, so the modulo index
  // below is in range.
  if (Log.size() < (size_t)HOST3D_LOG_SIZE) Log.resize(HOST3D_LOG_SIZE);
  Log[Log_Total % HOST3D_LOG_SIZE] = Host3DLogEntry{call, a, b};
  Log_Total++;
}

// The masks must fit 16 bits because pixels are stored as uint16_t and index 65536-entry tables.
// Alpha may be missing, but each of red, green and blue needs at least one bit.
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
// Indexed by channel width in bits, 1 to 8; entry 0 stays unused because an absent channel is
// handled before the lookup.
Narrow Narrow_Bits[9];
uint8_t Widen_Bits[9][256];
// Thresholds of the 4 x 4 ordered dither, in 32..254: an exact level is
// never pushed up.
uint8_t Dither_Threshold[4][4];

// Has to run before any narrowing or widening. Device creation and decode_table both call it, and
// the static flag makes later calls free.
void build_colour_tables() {
  static bool built = false;
  if (built) return;
  built = true;
  for (int bits = 1; bits <= 8; bits++) {
    int max = (1 << bits) - 1;
    for (int i = 0; i < 256; i++) {
      Widen_Bits[bits][i] = (uint8_t)(i <= max ? i * 255 / max : 255);
      // Adding max before dividing undoes the truncation of the widening. With 5 bits, level 1
      // widens to 255 / 31 = 8, and 8 * 31 + 31 = 279 gives level 1 again with 24 left over;
      // without the addition 248 / 255 would fall to level 0.
      int q = i * max + max;
      Narrow_Bits[bits].level[i] = (uint8_t)std::min(max, q / 255);
      // The top level gets no remainder, so dithering cannot raise it past max and spill into the
      // next channel's bits.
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
// Finds the lowest set bit and the length of the run above it: 0xF800 gives shift 11 and 5 bits. A
// zero mask returns early with 0 bits, since the first loop would otherwise never find a set bit.
Channel channel_of(uint32_t mask) {
  Channel c{mask, 0, 0};
  if (!mask) return c;
  while (!((mask >> c.shift) & 1u)) c.shift++;
  while ((mask >> (c.shift + c.bits)) & 1u) c.bits++;
  // Widen_Bits and Narrow_Bits stop at 8 bits. A 10-bit channel at bit 0 becomes shift 2 with 8
  // bits, dropping its two lowest bits.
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

// An absent channel yields none, which lets a format without alpha decode as opaque while a
// missing colour would be 0.
inline uint32_t widen(const Channel &c, uint32_t p, uint32_t none) {
  if (!c.bits) return none;
  return Widen_Bits[c.bits][(p >> c.shift) & ((1u << c.bits) - 1)];
}

// Looks for a table with the same four masks and builds one on a miss. Tables are kept until the
// program ends, even over a headless reset, at 256 KB each. With masks 0xF800, 0x07E0 and 0x001F
// and no alpha, pixel 0xF800 decodes to 0xFFFF0000.
const uint32_t *decode_table(const HostPixelFormat &f) {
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

// Zeroing counted makes a second call harmless, and the min keeps the unsigned total from wrapping
// below zero.
void release_texture_memory(Host3DTexture *t) {
  Video_Used -= std::min(Video_Used, t->counted);
  t->counted = 0;
}

// Deletes all objects without unlinking them from each other, which works only because the four
// lists are emptied together. Pointers that callers still hold stop being valid.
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

// States not named here start at 0, so blending, dithering, specular and colour keying begin
// switched off and no texture is selected.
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
  // The injected failure comes before the target is looked at, so it is returned even for a bad
  // target. The output pointer is already null by then, so a failed call leaves no stale device
  // behind.
  int32_t r = injected(hardware ? HOST3D_OP_CREATE_HARDWARE : HOST3D_OP_CREATE_SOFTWARE);
  if (r != HOST_OK) return r;
  if (!host_surface_live(target)) return HOST_ERR_INVALID_PARAMS;
  if (target->format.bits != 16) return HOST_ERR_BAD_FORMAT;
  // The pixel routines read these tables without checking them, so they must exist before the
  // first draw.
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

// Viewports and lights are not owned by the device and live on. An unknown or null pointer is
// ignored.
void host3d_device_release(Host3DDevice *device) {
  if (!live_in(Devices, device)) return;
  erase_from(Devices, device);
  delete device;
}

int32_t host3d_device_caps(Host3DDevice *device, Host3DCaps *caps) {
  if (!live_in(Devices, device) || !caps) return HOST_ERR_INVALID_PARAMS;
  // Clears the fields not set below; for a software device that includes the video-memory figures,
  // which stay 0.
  memset(caps, 0, sizeof *caps);
  caps->hardware = device->hardware;
  // These masks are only reported. Setting a blend state or drawing with one does not consult
  // them.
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
    // The min covers a budget lowered below what is already in use: free is then 0 instead of a
    // huge wrapped number.
    caps->video_memory_free = Video_Budget - std::min(Video_Budget, Video_Used);
  }
  return HOST_OK;
}

// Counts and logs the call before anything can fail, so refused attempts show up in the log too.
// Scenes do not nest: a second begin without an end is an error and leaves the first scene open.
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
  // The scene is closed before the injected result is fetched, so a caller that receives a made-up
  // failure is still out of the scene. An end without a begin returns earlier and uses up no
  // injection.
  device->in_scene = false;
  return injected(HOST3D_OP_END_SCENE);
}

int32_t host3d_set_render_state(Host3DDevice *device, uint32_t state, uint32_t value) {
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.set_render_state++;
  // The bound protects the counter array only; a state that is rejected further down is still
  // counted here.
  if (state < HOST3D_RS_COUNT) Counters.state_sets[state]++;
  log_call(HOST3D_CALL_SET_RENDER_STATE, state, value);
  int32_t r = injected(HOST3D_OP_SET_RENDER_STATE);
  if (r != HOST_OK) return r;
  if (!known_state(state)) return HOST_ERR_INVALID_PARAMS;
  device->rs[state] = value;
  // The combined state is copied to both axes because the rasteriser reads only the U and V
  // states. The later call wins: setting one axis afterwards changes that axis alone, while
  // reading the combined state still returns the old value.
  if (state == HOST3D_RS_TEXTUREADDRESS) {
    device->rs[HOST3D_RS_TEXTUREADDRESSU] = value;
    device->rs[HOST3D_RS_TEXTUREADDRESSV] = value;
  }
  return HOST_OK;
}

// Reading a state is neither logged, counted nor open to injection.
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

// Each device forgets the viewport before it is deleted; otherwise a device would keep a dangling
// current viewport.
void host3d_viewport_release(Host3DViewport *viewport) {
  if (!live_in(Viewports, viewport)) return;
  for (Host3DDevice *d : Devices) {
    erase_from(d->viewports, viewport);
    if (d->current == viewport) d->current = nullptr;
  }
  erase_from(Viewports, viewport);
  delete viewport;
}

// A refused description leaves the previous one in force. The rectangle may reach beyond the
// target, because drawing cuts it to the surface. A device keeps a pointer to the viewport, so a
// change to its current one applies from the next draw call.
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

// The viewports drop the light first, so none is left holding a freed pointer.
void host3d_light_release(Host3DLight *light) {
  if (!live_in(Lights, light)) return;
  for (Host3DViewport *v : Viewports) erase_from(v->lights, light);
  erase_from(Lights, light);
  delete light;
}

// Accepts types from HOST3D_LIGHT_POINT to HOST3D_LIGHT_DIRECTIONAL. The description is only
// stored: vertices arrive already lit, and the drawing code does not read it.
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
  // Adding the same light twice succeeds and keeps one entry.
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

// Requires that the viewport was added to this device and has a description; if either is missing
// the current viewport stays as it was.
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
  // Cannot overflow: the largest size, 2048 x 2048 at 2 bytes, is 8388608 bytes, which is exactly
  // the default budget.
  uint32_t bytes = (uint32_t)width * (uint32_t)height * 2u;
  // The sum is made in 64 bits so that a large budget cannot be passed by a wrapped total. System
  // textures skip the test.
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
  // The budget has to be given back while counted can still be read.
  release_texture_memory(texture);
  erase_from(Textures, texture);
  delete texture;
}

// Makes a system texture read the caller's pixels in place of its own. The caller's memory must
// stay valid for as long as the texture may be drawn, locked or copied, as nothing is copied here.
// Size, pitch and format may all change with it.
int32_t host3d_texture_set_memory(Host3DTexture *texture, void *memory, int width, int height,
                                  int32_t pitch, const HostPixelFormat *format) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_TEXTURE_SET_MEMORY);
  if (r != HOST_OK) return r;
  if (texture->caps & HOST_SURF_VIDEOMEMORY) return HOST_ERR_UNSUPPORTED;
  // Rows are walked as 16-bit pixels, so the address and the pitch must both be even, and the
  // pitch must cover a full row.
  if (!memory || width <= 0 || height <= 0 || width > 2048 || height > 2048 || pitch < width * 2 ||
      (pitch & 1) || ((uintptr_t)memory & 1))
    return HOST_ERR_INVALID_PARAMS;
  HostPixelFormat f = format ? *format : texture->format;
  if (!valid_format(f)) return HOST_ERR_BAD_FORMAT;
  // A locked texture has handed out its pixel address, and clearing own would free the memory
  // behind it.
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

// The pixel address is filled in only for a lock; a plain query gets null there and so cannot
// bypass locking.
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

// One lock at a time. The address in desc is the texture's real storage, so writes reach the next
// draw without an upload step.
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

// Does not test for loss, so a texture lost while locked can still be unlocked.
int32_t host3d_texture_unlock(Host3DTexture *texture) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  if (!texture->locked) return HOST_ERR_NOT_LOCKED;
  texture->locked = false;
  return HOST_OK;
}

// Copies the pixels as raw 16-bit words with no conversion between formats; sizes must match. The
// colour key, handle and format of dst stay as they are.
int32_t host3d_texture_load(Host3DTexture *dst, Host3DTexture *src) {
  if (!live_in(Textures, dst) || !live_in(Textures, src)) return HOST_ERR_INVALID_PARAMS;
  int32_t r = injected(HOST3D_OP_TEXTURE_LOAD);
  if (r != HOST_OK) return r;
  if (dst->lost || src->lost) return HOST_ERR_SURFACE_LOST;
  if (dst->locked || src->locked) return HOST_ERR_SURFACE_BUSY;
  if (dst->width != src->width || dst->height != src->height) return HOST_ERR_INVALID_PARAMS;
  if (dst == src) return HOST_OK;
  // Row by row because the two pitches may differ, and with memmove because both textures may have
  // been given overlapping caller memory.
  for (int y = 0; y < dst->height; y++)
    memmove((uint8_t *)dst->memory + (size_t)y * dst->pitch, (const uint8_t *)src->memory + (size_t)y * src->pitch,
            (size_t)dst->width * 2);
  return HOST_OK;
}

// Hands out the number that goes into HOST3D_RS_TEXTUREHANDLE. It is made on first request and is
// the same for each device. A hardware device refuses system textures here, and setup_pipe applies
// the same rule when drawing.
int32_t host3d_texture_handle(Host3DTexture *texture, Host3DDevice *device, uint32_t *handle) {
  if (!live_in(Textures, texture) || !live_in(Devices, device) || !handle) return HOST_ERR_INVALID_PARAMS;
  *handle = 0;
  int32_t r = injected(HOST3D_OP_TEXTURE_HANDLE);
  if (r != HOST_OK) return r;
  if (device->hardware && !(texture->caps & HOST_SURF_VIDEOMEMORY)) return HOST_ERR_UNSUPPORTED;
  if (!texture->handle) {
    texture->handle = Next_Handle++;
    // When the 32-bit counter wraps it skips 0, which stands for no texture.
    if (!Next_Handle) Next_Handle = 1;
  }
  *handle = texture->handle;
  return HOST_OK;
}

int host3d_texture_is_lost(Host3DTexture *texture) {
  return live_in(Textures, texture) && texture->lost ? 1 : 0;
}

// Clears only the lost flag: pixels keep whatever they held, and the memory was counted all along.
// A texture that is not lost returns at once without using up an injection.
int32_t host3d_texture_restore(Host3DTexture *texture) {
  if (!live_in(Textures, texture)) return HOST_ERR_INVALID_PARAMS;
  if (!texture->lost) return HOST_OK;
  int32_t r = injected(HOST3D_OP_TEXTURE_RESTORE);
  if (r != HOST_OK) return r;
  texture->lost = false;
  return HOST_OK;
}

// Setting the key is not enough by itself: texels are dropped only while HOST3D_RS_COLORKEYENABLE
// is on as well.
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

// Arms a failure for op, replacing an earlier one. A count of n fails the next n calls and -1
// fails every call; a result of HOST_OK, or a count of 0, disarms it.
void host3d_headless_fail(Host3DOp op, int32_t result, int count) {
  if (op < 0 || op >= HOST3D_OP_COUNT) return;
  Injections[op] = Injection{result, result == HOST_OK ? 0 : count};
}

// Affects only later texture creation; textures that no longer fit stay as they are.
void host3d_headless_set_video_memory(uint32_t bytes) { Video_Budget = bytes; }

void host3d_headless_set_blend_caps(uint32_t src_caps, uint32_t dest_caps) {
  Src_Blend_Caps = src_caps;
  Dest_Blend_Caps = dest_caps;
}

// System textures are spared here, while the single-texture call below can lose either kind.
void host3d_headless_lose_textures() {
  for (Host3DTexture *t : Textures)
    if (t->caps & HOST_SURF_VIDEOMEMORY) t->lost = true;
}

void host3d_headless_lose_texture(Host3DTexture *texture) {
  if (live_in(Textures, texture)) texture->lost = true;
}

int host3d_live_textures() { return (int)Textures.size(); }

// Rewinding Log_Total is enough to empty the ring, since entries beyond it are not read.
void host3d_headless_clear_log() {
  memset(&Counters, 0, sizeof Counters);
  Log_Total = 0;
}

const Host3DCounters *host3d_headless_counters() { return &Counters; }

// Returns the newest entries, oldest first, in a static copy that is overwritten by the next call.
// With HOST3D_LOG_SIZE + 3 calls logged, first is 3: the three oldest have been overwritten and
// are left out.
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

namespace {

// Everything one draw call needs, worked out once before any pixel.
struct Pipe {
  uint16_t *pixels;
  int stride;                      // pixels a row
  int x0, y0, x1, y1;              // drawable rectangle, half open
  PixelCodec out;
  const uint32_t *dest_decode;
  // texture
  bool textured;
  const uint16_t *tex;
  int tw, th, tstride;
  const uint32_t *tex_decode;
  bool tex_alpha, key_on;
  uint16_t key;
  uint32_t address_u, address_v, border;
  bool linear;
  // pixel pipeline
  uint32_t tblend;
  bool specular, blend, dither, flat, perspective;
  uint32_t src_factor, dst_factor;
  uint32_t cull;
  bool last_pixel;
};

// round(a * b / 255) for a, b in 0..255.
inline int mul255(int a, int b) { return ((a * b + 128) * 257) >> 16; }
inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Compares before shifting so that values outside the range saturate; 255.5 in 16.16 is already
// over the limit and gives 255.
inline int clamp_byte(int64_t fixed16) {   // 16.16 to 0..255
  return fixed16 < 0 ? 0 : (fixed16 >= (255 << 16) ? 255 : (int)(fixed16 >> 16));
}
// Floor of a float held to a range where the conversion is defined.
inline int floor_int(float v) {
  // Written as a negated test so that NaN, for which every comparison is false, also lands on the
  // lower limit.
  if (!(v > -1.0e8f)) v = -1.0e8f;
  if (v > 1.0e8f) v = 1.0e8f;
  int i = (int)v;
  // The cast truncates towards zero, so negatives need a step down: -0.5 casts to 0, which is
  // above -0.5, and becomes -1.
  return (float)i > v ? i - 1 : i;
}

// Maps a texel index onto 0..n-1. With n = 4, index -1 becomes 3 when wrapped, 0 when mirrored and
// 0 when clamped. Unknown modes clamp. The outside flag is only ever raised, so one flag can serve
// both axes.
inline int address(int i, int n, uint32_t mode, bool *outside) {
  // As unsigned a negative index is huge, so this one test covers both ends.
  if ((unsigned)i < (unsigned)n) return i;
  switch (mode) {
    case HOST3D_ADDRESS_WRAP:
      i %= n;
      return i < 0 ? i + n : i;
    case HOST3D_ADDRESS_MIRROR: {
      int period = 2 * n;
      i %= period;
      if (i < 0) i += period;
      return i < n ? i : period - 1 - i;
    }
    case HOST3D_ADDRESS_BORDER:
      *outside = true;
      // A harmless index; the caller has to look at outside and use the border colour or skip the
      // key test.
      return 0;
    default:
      return i < 0 ? 0 : n - 1;
  }
}

inline uint32_t texel(const Pipe &p, int iu, int iv) {
  bool outside = false;
  iu = address(iu, p.tw, p.address_u, &outside);
  iv = address(iv, p.th, p.address_v, &outside);
  if (outside) return p.border;
  return p.tex_decode[p.tex[(size_t)iv * p.tstride + iu]];
}

// Two texels mixed, w/256 of b: two channels a multiply.
inline uint32_t lerp_rgba(uint32_t a, uint32_t b, int w) {   // w 0..256
  uint32_t iw = 256u - (uint32_t)w, uw = (uint32_t)w;
  // Each product is at most 255 * 256, which fits in 16 bits, so the two channels cannot run into
  // each other.
  uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * uw) >> 8) & 0x00FF00FFu;
  // Alpha and green are shifted down before the multiply, so the products already lie in their
  // final bytes and need no shift back.
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * uw) & 0xFF00FF00u;
  return rb | ag;
}

// Samples at (u, v), 0..1 over the texture. False when the colour key
// removes the texel.
inline bool sample(const Pipe &p, float u, float v, uint32_t *rgba) {
  float fu = u * (float)p.tw, fv = v * (float)p.th;
  if (!p.linear) {
    int iu = floor_int(fu), iv = floor_int(fv);
    if (p.key_on) {
      bool outside = false;
      int au = address(iu, p.tw, p.address_u, &outside), av = address(iv, p.th, p.address_v, &outside);
      // The key is compared with the raw pixel, because two different pixels may look alike once
      // decoded. The border has no texel and so is never keyed out.
      if (!outside && p.tex[(size_t)av * p.tstride + au] == p.key) return false;
    }
    *rgba = texel(p, iu, iv);
    return true;
  }
  // Texel space in 1/256 texel, shifted half a texel so the four nearest
  // centres are found.
  int su = floor_int(fu * 256.0f - 128.0f), sv = floor_int(fv * 256.0f - 128.0f);
  int iu = su >> 8, iv = sv >> 8, wu = su & 255, wv = sv & 255;
  // Only the nearest of the four texels decides whether the pixel is dropped; a neighbour that
  // holds the key colour still takes part in the mix.
  if (p.key_on) {
    int nu = iu + (wu >= 128), nv = iv + (wv >= 128);
    bool outside = false;
    int au = address(nu, p.tw, p.address_u, &outside), av = address(nv, p.th, p.address_v, &outside);
    if (!outside && p.tex[(size_t)av * p.tstride + au] == p.key) return false;
  }
  uint32_t c00, c10, c01, c11;
  // Short path for four texels that all lie inside. A texture one texel wide or high never takes
  // it, since the bound is then 0, and goes through addressing instead.
  if ((unsigned)iu < (unsigned)(p.tw - 1) && (unsigned)iv < (unsigned)(p.th - 1)) {
    const uint16_t *t = p.tex + (size_t)iv * p.tstride + iu;
    c00 = p.tex_decode[t[0]], c10 = p.tex_decode[t[1]];
    c01 = p.tex_decode[t[p.tstride]], c11 = p.tex_decode[t[p.tstride + 1]];
  } else {
    c00 = texel(p, iu, iv), c10 = texel(p, iu + 1, iv), c01 = texel(p, iu, iv + 1), c11 = texel(p, iu + 1, iv + 1);
  }
  *rgba = lerp_rgba(lerp_rgba(c00, c10, wu), lerp_rgba(c01, c11, wu), wv);
  return true;
}

// Gives the weight, 0..255, for one colour channel: sc and dc are that channel in source and
// target, sa the source alpha. An unknown mode counts as one.
inline int blend_factor(uint32_t mode, int channel, int sc, int sa, int dc) {
  (void)channel;
  switch (mode) {
    case HOST3D_BLEND_ZERO: return 0;
    case HOST3D_BLEND_ONE: return 255;
    case HOST3D_BLEND_SRCCOLOR: return sc;
    case HOST3D_BLEND_INVSRCCOLOR: return 255 - sc;
    case HOST3D_BLEND_SRCALPHA: return sa;
    case HOST3D_BLEND_INVSRCALPHA: return 255 - sa;
    case HOST3D_BLEND_DESTALPHA: return 255;        // the target has no alpha: opaque
    case HOST3D_BLEND_INVDESTALPHA: return 0;
    case HOST3D_BLEND_DESTCOLOR: return dc;
    case HOST3D_BLEND_INVDESTCOLOR: return 255 - dc;
    case HOST3D_BLEND_SRCALPHASAT: return 0;        // min(source alpha, 1 - opaque)
    default: return 255;
  }
}

// Picks the level below value and goes one up when the remainder beats the threshold. Remainders
// stay below 255, so a threshold of 255 means plain truncation.
inline uint32_t narrow(const Channel &c, int value, int threshold) {
  if (!c.bits) return 0;
  const Narrow &n = Narrow_Bits[c.bits];
  uint32_t level = n.level[value];
  if (n.frac[value] > threshold) level++;
  return level << c.shift;
}

// The colour of one pixel: vertex colour (r, g, b, a), specular (sr, sg,
// sb) and the texture at (u, v), combined as the states say, then blended
// with what the target holds and written.
template <bool Textured>
__attribute__((always_inline)) inline void put_pixel(const Pipe &p, int x, int y, int r, int g, int b, int a, int sr,
                                                     int sg, int sb, float u, float v) {
  if (Textured) {
    uint32_t t;
    // A keyed-out texel ends the pixel here, before the target is touched.
    if (!sample(p, u, v, &t)) return;
    int ta = (int)(t >> 24), tr = (int)((t >> 16) & 255), tg = (int)((t >> 8) & 255), tb = (int)(t & 255);
    switch (p.tblend) {
      case HOST3D_TBLEND_DECAL:
      case HOST3D_TBLEND_COPY:
      case HOST3D_TBLEND_DECALMASK:
        r = tr, g = tg, b = tb, a = ta;
        break;
      case HOST3D_TBLEND_DECALALPHA:
        r = mul255(r, 255 - ta) + mul255(tr, ta);
        g = mul255(g, 255 - ta) + mul255(tg, ta);
        b = mul255(b, 255 - ta) + mul255(tb, ta);
        break;
      case HOST3D_TBLEND_MODULATEALPHA:
        r = mul255(r, tr), g = mul255(g, tg), b = mul255(b, tb), a = mul255(a, ta);
        break;
      case HOST3D_TBLEND_ADD:
        r = std::min(255, r + tr), g = std::min(255, g + tg), b = std::min(255, b + tb);
        break;
      default:   // modulate
        r = mul255(r, tr), g = mul255(g, tg), b = mul255(b, tb);
        // Texture alpha replaces the vertex alpha only when the format stores alpha; otherwise the
        // decoded 255 would wipe out the vertex's translucency.
        if (p.tex_alpha) a = ta;
        break;
    }
  }
  // Added after the texture so that highlights are not darkened by it, and saturated because the
  // later tables take 0..255 only.
  if (p.specular) {
    r = std::min(255, r + sr);
    g = std::min(255, g + sg);
    b = std::min(255, b + sb);
  }
  uint16_t *dst = p.pixels + (size_t)y * p.stride + x;
  if (p.blend) {
    uint32_t d = p.dest_decode[*dst];
    int dr = (int)((d >> 16) & 255), dg = (int)((d >> 8) & 255), db = (int)(d & 255);
    // The old r feeds both factors before it is overwritten. With source alpha and its inverse, r
    // = 200, a = 128 and 100 in the target give 100 + 50 = 150. Rounding can push the sum over
    // 255, hence the min.
    r = std::min(255, mul255(r, blend_factor(p.src_factor, 0, r, a, dr)) + mul255(dr, blend_factor(p.dst_factor, 0, r, a, dr)));
    g = std::min(255, mul255(g, blend_factor(p.src_factor, 1, g, a, dg)) + mul255(dg, blend_factor(p.dst_factor, 1, g, a, dg)));
    b = std::min(255, mul255(b, blend_factor(p.src_factor, 2, b, a, db)) + mul255(db, blend_factor(p.dst_factor, 2, b, a, db)));
  }
  // The pattern is tied to target coordinates, so neighbouring faces share one dither grid without
  // a seam.
  int threshold = p.dither ? Dither_Threshold[y & 3][x & 3] : 255;
  *dst = (uint16_t)(narrow(p.out.r, r, threshold) | narrow(p.out.g, g, threshold) | narrow(p.out.b, b, threshold));
}

struct Colours {
  int r, g, b, a, sr, sg, sb;
};
// The top byte of the specular colour is ignored.
Colours colours_of(const Host3DVertex &v) {
  return Colours{(int)((v.color >> 16) & 255), (int)((v.color >> 8) & 255), (int)(v.color & 255),
                 (int)(v.color >> 24),         (int)((v.specular >> 16) & 255), (int)((v.specular >> 8) & 255),
                 (int)(v.specular & 255)};
}

// NaN or infinite coordinates would spoil the slopes and the conversions to int, so such
// primitives are skipped whole.
bool finite_vertex(const Host3DVertex &v) {
  return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.rhw) && std::isfinite(v.tu) &&
         std::isfinite(v.tv);
}

// Attributes interpolated over a triangle: plane equations in screen space.
enum { A_R, A_G, A_B, A_A, A_SR, A_SG, A_SB, A_U, A_V, A_Q, A_COUNT };

// One span of a triangle from pixel x to xe (exclusive) on row y, the
// attributes at its first pixel centre in val and their steps in dx.
template <bool Gouraud, bool Textured, bool Persp>
void shade_span(const Pipe &p, int x, int xe, int y, const float *val, const float *dx, const Colours &cf) {
  // Colours step in 16.16 fixed point.
  int64_t ci[7] = {}, cd[7] = {};
  if (Gouraud) {
    for (int i = 0; i < 7; i++) {
      // Very thin triangles can have enormous gradients; the clamp keeps the fixed-point values in
      // range, and each pixel is limited to 0..255 again.
      float start = std::clamp(val[A_R + i], -256.0f, 512.0f), step = std::clamp(dx[A_R + i], -512.0f, 512.0f);
      // The added 32768 is one half in 16.16, so that the later shift rounds to nearest.
      ci[i] = (int64_t)(start * 65536.0f) + 32768;
      cd[i] = (int64_t)(step * 65536.0f);
    }
  }
  float tu = val[A_U], tv = val[A_V], tq = val[A_Q];
  const float du = dx[A_U], dv = dx[A_V], dq = dx[A_Q];
  int r = cf.r, g = cf.g, b = cf.b, a = cf.a, sr = cf.sr, sg = cf.sg, sb = cf.sb;
  for (; x < xe; x++) {
    if (Gouraud) {
      r = clamp_byte(ci[0]), g = clamp_byte(ci[1]), b = clamp_byte(ci[2]), a = clamp_byte(ci[3]);
      sr = clamp_byte(ci[4]), sg = clamp_byte(ci[5]), sb = clamp_byte(ci[6]);
      for (int i = 0; i < 7; i++) ci[i] += cd[i];
    }
    float u = 0, v = 0;
    if (Textured) {
      if (Persp) {
        // u and v were multiplied by q at the corners, so dividing by the interpolated q recovers
        // them. A q at or near zero gives texel position 0 instead of a division blow-up.
        float w = tq > 1e-12f ? 1.0f / tq : 0.0f;   // the one division a pixel
        u = tu * w, v = tv * w;
        tq += dq;
      } else {
        u = tu, v = tv;
      }
      tu += du, tv += dv;
    }
    put_pixel<Textured>(p, x, y, r, g, b, a, sr, sg, sb, u, v);
  }
}

// One triangle; flat takes its colours from the vertex f.
void draw_triangle(const Pipe &p, const Host3DVertex &v0, const Host3DVertex &v1, const Host3DVertex &v2,
                   const Host3DVertex &f) {
  if (!finite_vertex(v0) || !finite_vertex(v1) || !finite_vertex(v2)) return;
  double x0 = v0.sx, y0 = v0.sy;
  double e1x = v1.sx - x0, e1y = v1.sy - y0, e2x = v2.sx - x0, e2y = v2.sy - y0;
  // Twice the signed area; with y growing downwards, a positive value is clockwise on screen.
  // (0,0), (10,0), (0,10) gives 100.
  double area = e1x * e2y - e2x * e1y;
  // Drops triangles without area, which would divide by zero in the gradients; the negated form
  // also catches NaN.
  if (!(std::fabs(area) > 1e-9)) return;
  if (p.cull == HOST3D_CULL_CW && area > 0) return;
  if (p.cull == HOST3D_CULL_CCW && area < 0) return;

  // Perspective needs 1/w above zero at every corner; otherwise texture
  // coordinates run straight across the screen.
  bool persp = p.textured && p.perspective && v0.rhw > 0 && v1.rhw > 0 && v2.rhw > 0;
  Colours c0 = colours_of(v0), c1 = colours_of(v1), c2 = colours_of(v2), cf = colours_of(f);
  float a0[A_COUNT], a1[A_COUNT], a2[A_COUNT];
  const Colours *cs[3] = {&c0, &c1, &c2};
  const Host3DVertex *vs[3] = {&v0, &v1, &v2};
  float *as[3] = {a0, a1, a2};
  for (int k = 0; k < 3; k++) {
    const Colours &c = *cs[k];
    float *a = as[k];
    a[A_R] = (float)c.r, a[A_G] = (float)c.g, a[A_B] = (float)c.b, a[A_A] = (float)c.a;
    a[A_SR] = (float)c.sr, a[A_SG] = (float)c.sg, a[A_SB] = (float)c.sb;
    float q = persp ? vs[k]->rhw : 1.0f;
    a[A_U] = vs[k]->tu * q, a[A_V] = vs[k]->tv * q, a[A_Q] = q;
  }
  bool gouraud = !p.flat;
  int first = gouraud ? 0 : A_U;
  int last = p.textured ? A_COUNT : A_U;
  float dx[A_COUNT], dy[A_COUNT];
  // Solves for the change per pixel along x and y from the differences along two edges. For
  // corners (0,0), (10,0), (0,10) with red 0, 100, 0, dx is 100 * 10 / 100 = 10 and dy is 0.
  for (int i = first; i < last; i++) {
    double d1 = a1[i] - a0[i], d2 = a2[i] - a0[i];
    dx[i] = (float)((d1 * e2y - d2 * e1y) / area);
    dy[i] = (float)((d2 * e1x - d1 * e2x) / area);
  }

  // Rows whose centres lie inside, top edge in, bottom edge out.
  const Host3DVertex *s[3] = {&v0, &v1, &v2};
  std::sort(s, s + 3, [](const Host3DVertex *a, const Host3DVertex *b) { return a->sy < b->sy; });
  double ya = s[0]->sy, yb = s[1]->sy, yc = s[2]->sy;
  double xa = s[0]->sx, xb = s[1]->sx, xc = s[2]->sx;
  // A row counts when its centre y + 0.5 is at or below the top and above the bottom: from 1.5 to
  // 3.5 that is rows 1 and 2. Two triangles that share an edge therefore do not draw a row twice.
  // The limits stay double until clipped, so the casts to int are in range.
  double row_first = std::max(std::ceil(ya - 0.5), (double)p.y0);
  double row_end = std::min(std::ceil(yc - 0.5), (double)p.y1);
  if (!(row_first < row_end)) return;
  // The long edge runs from the top to the bottom corner and bounds each row on one side; the two
  // short edges take turns on the other.
  double long_slope = (xc - xa) / (yc - ya);
  // With a level top edge the slope is never used, because no row centre lies above yb.
  double top_slope = yb > ya ? (xb - xa) / (yb - ya) : 0.0;
  double bottom_slope = yc > yb ? (xc - xb) / (yc - yb) : 0.0;

  // A plain face with nothing to mix: one colour a span (or a dither
  // pattern of two levels).
  bool plain = !gouraud && !p.textured && !p.blend;
  int pr = cf.r, pg = cf.g, pb = cf.b;
  if (p.specular) pr = std::min(255, pr + cf.sr), pg = std::min(255, pg + cf.sg), pb = std::min(255, pb + cf.sb);
  uint16_t plain_pixel = (uint16_t)(narrow(p.out.r, pr, 255) | narrow(p.out.g, pg, 255) | narrow(p.out.b, pb, 255));

  float val[A_COUNT];
  for (int y = (int)row_first; y < (int)row_end; y++) {
    double cy = y + 0.5;
    double xl = xa + (cy - ya) * long_slope;
    // Which side the long edge is on depends on the triangle, so the swap below puts the left end
    // in xl.
    double xs = cy < yb ? xa + (cy - ya) * top_slope : xb + (cy - yb) * bottom_slope;
    if (xs < xl) std::swap(xs, xl);
    // Same centre rule as for rows: the left edge is in, the right edge out.
    double col_first = std::max(std::ceil(xl - 0.5), (double)p.x0);
    double col_end = std::min(std::ceil(xs - 0.5), (double)p.x1);
    if (!(col_first < col_end)) continue;
    int x = (int)col_first, xe = (int)col_end;
    if (plain) {
      uint16_t *row = p.pixels + (size_t)y * p.stride;
      if (!p.dither) {
        std::fill(row + x, row + xe, plain_pixel);
      } else {
        const uint8_t *t = Dither_Threshold[y & 3];
        for (; x < xe; x++)
          row[x] = (uint16_t)(narrow(p.out.r, pr, t[x & 3]) | narrow(p.out.g, pg, t[x & 3]) |
                              narrow(p.out.b, pb, t[x & 3]));
      }
      continue;
    }
    // Attributes are evaluated at the centre of the first pixel after clipping, so a cut span
    // starts with the right values, and afresh on each row so errors do not build up downwards.
    float px = (float)(x + 0.5 - x0), py = (float)(cy - y0);
    for (int i = first; i < last; i++) val[i] = a0[i] + dx[i] * px + dy[i] * py;
    if (p.textured) {
      if (persp) {
        if (gouraud) shade_span<true, true, true>(p, x, xe, y, val, dx, cf);
        else shade_span<false, true, true>(p, x, xe, y, val, dx, cf);
      } else {
        if (gouraud) shade_span<true, true, false>(p, x, xe, y, val, dx, cf);
        else shade_span<false, true, false>(p, x, xe, y, val, dx, cf);
      }
    } else {
      if (gouraud) shade_span<true, false, false>(p, x, xe, y, val, dx, cf);
      else shade_span<false, false, false>(p, x, xe, y, val, dx, cf);
    }
  }
}

inline bool inside(const Pipe &p, int x, int y) { return x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1; }

// Takes the one pixel that holds the position and samples the texture at the vertex's own
// coordinates.
void draw_point(const Pipe &p, const Host3DVertex &v) {
  if (!finite_vertex(v)) return;
  int x = floor_int(v.sx), y = floor_int(v.sy);
  if (!inside(p, x, y)) return;
  Colours c = colours_of(v);
  if (p.textured) put_pixel<true>(p, x, y, c.r, c.g, c.b, c.a, c.sr, c.sg, c.sb, v.tu, v.tv);
  else put_pixel<false>(p, x, y, c.r, c.g, c.b, c.a, c.sr, c.sg, c.sb, v.tu, v.tv);
}

// A line from pixel to pixel (integer parts of the end points), cut to the
// drawable rectangle first so that no end point far away costs steps.
void draw_line(const Pipe &p, const Host3DVertex &v0, const Host3DVertex &v1) {
  if (!finite_vertex(v0) || !finite_vertex(v1)) return;
  double sx = v0.sx, sy = v0.sy, dx = (double)v1.sx - sx, dy = (double)v1.sy - sy;
  double t0 = 0, t1 = 1;
  // One pair per side for a rectangle one pixel larger all round: the line is within that side
  // where l[0] * t <= l[1]. With x from -99 to 101 and x0 = 0, the left side gives t = -98 / -200
  // = 0.49, which starts the line at x = -1. Pixels in the margin are dropped later by inside().
  const double lim[4][2] = {{-dx, sx - (p.x0 - 1)}, {dx, (p.x1 + 1) - sx}, {-dy, sy - (p.y0 - 1)}, {dy, (p.y1 + 1) - sy}};
  for (const auto &l : lim) {
    // Parallel to this side: the line is either wholly beyond it or not limited by it.
    if (l[0] == 0) {
      if (l[1] < 0) return;
      continue;
    }
    double t = l[1] / l[0];
    // A negative l[0] means the line enters across this side and raises the start; a positive one
    // means it leaves and lowers the end.
    if (l[0] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return;
  int X0 = floor_int((float)(sx + t0 * dx)), Y0 = floor_int((float)(sy + t0 * dy));
  int X1 = floor_int((float)(sx + t1 * dx)), Y1 = floor_int((float)(sy + t1 * dy));
  int n = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
  // The last pixel belongs to the line unless the state leaves it out, or
  // the line was cut short before it.
  int steps = (p.last_pixel && t1 >= 1) ? n : n - 1;
  if (n == 0) steps = (p.last_pixel && t1 >= 1) ? 0 : -1;
  Colours c0 = colours_of(v0), c1 = colours_of(v1);
  for (int i = 0; i <= steps; i++) {
    double f = n ? (double)i / n : 0.0;
    int x = X0 + (int)std::lround((X1 - X0) * f), y = Y0 + (int)std::lround((Y1 - Y0) * f);
    if (!inside(p, x, y)) continue;
    // Translates the position on the cut piece back to the whole line, so clipping does not shift
    // colours or texture. Texture coordinates run linearly here, without perspective.
    double t = t0 + (t1 - t0) * f;
    Colours c = c0;
    if (!p.flat) {
      auto mix = [t](int a, int b) { return clamp255((int)std::lround(a + (b - a) * t)); };
      c = Colours{mix(c0.r, c1.r), mix(c0.g, c1.g), mix(c0.b, c1.b), mix(c0.a, c1.a),
                  mix(c0.sr, c1.sr), mix(c0.sg, c1.sg), mix(c0.sb, c1.sb)};
    }
    float u = (float)(v0.tu + (v1.tu - v0.tu) * t), v = (float)(v0.tv + (v1.tv - v0.tv) * t);
    if (p.textured) put_pixel<true>(p, x, y, c.r, c.g, c.b, c.a, c.sr, c.sg, c.sb, u, v);
    else put_pixel<false>(p, x, y, c.r, c.g, c.b, c.a, c.sr, c.sg, c.sb, u, v);
  }
}

// A handle whose texture has been released finds nothing, and the primitive is then drawn
// untextured.
Host3DTexture *texture_of_handle(uint32_t handle) {
  if (!handle) return nullptr;
  for (Host3DTexture *t : Textures)
    if (t->handle == handle) return t;
  return nullptr;
}

// Reads the device's states afresh for each draw, so state changes need no other bookkeeping.
void setup_pipe(const Host3DDevice *d, Pipe *p) {
  HostSurface *s = d->target;
  p->pixels = s->pixels.data();
  p->stride = s->pitch / 2;
  p->x0 = 0, p->y0 = 0, p->x1 = s->width, p->y1 = s->height;
  if (d->current && live_in(Viewports, d->current) && d->current->set) {
    const Host3DViewportDesc &v = d->current->desc;
    p->x0 = std::max(p->x0, v.x);
    p->y0 = std::max(p->y0, v.y);
    // Added in 64 bits because x + width could overflow an int; the result is then cut to the
    // target's size.
    p->x1 = (int)std::min<int64_t>(p->x1, (int64_t)v.x + v.width);
    p->y1 = (int)std::min<int64_t>(p->y1, (int64_t)v.y + v.height);
  }
  p->out = codec_of(s->format);
  p->dest_decode = decode_table(s->format);
  const uint32_t *rs = d->rs;
  Host3DTexture *t = texture_of_handle(rs[HOST3D_RS_TEXTUREHANDLE]);
  // A lost texture has no pixels to give: the face is drawn without it.
  p->textured = t && !t->lost && (!d->hardware || (t->caps & HOST_SURF_VIDEOMEMORY));
  if (p->textured) {
    p->tex = t->memory;
    p->tw = t->width, p->th = t->height, p->tstride = t->pitch / 2;
    // May add a table to the list; dest_decode stays valid because the arrays themselves do not
    // move.
    p->tex_decode = decode_table(t->format);
    p->tex_alpha = t->format.alpha_mask != 0;
    p->key_on = t->key_on && rs[HOST3D_RS_COLORKEYENABLE] != 0;
    p->key = t->key;
  }
  p->address_u = rs[HOST3D_RS_TEXTUREADDRESSU];
  p->address_v = rs[HOST3D_RS_TEXTUREADDRESSV];
  p->border = rs[HOST3D_RS_BORDERCOLOR];
  // There is no separate choice for enlarging and shrinking: linear in either state turns it on
  // for all sampling.
  p->linear = rs[HOST3D_RS_TEXTUREMAG] == HOST3D_FILTER_LINEAR || rs[HOST3D_RS_TEXTUREMIN] == HOST3D_FILTER_LINEAR;
  p->tblend = rs[HOST3D_RS_TEXTUREMAPBLEND];
  p->specular = rs[HOST3D_RS_SPECULARENABLE] != 0;
  p->blend = rs[HOST3D_RS_ALPHABLENDENABLE] != 0;
  p->src_factor = rs[HOST3D_RS_SRCBLEND];
  p->dst_factor = rs[HOST3D_RS_DESTBLEND];
  // One then zero is no blending at all.
  if (p->blend && p->src_factor == HOST3D_BLEND_ONE && p->dst_factor == HOST3D_BLEND_ZERO) p->blend = false;
  p->dither = rs[HOST3D_RS_DITHERENABLE] != 0;
  p->flat = rs[HOST3D_RS_SHADEMODE] == HOST3D_SHADE_FLAT;
  p->perspective = rs[HOST3D_RS_TEXTUREPERSPECTIVE] != 0;
  p->cull = rs[HOST3D_RS_CULLMODE];
  // The state is inverted: non-zero leaves out the last pixel of a line, so joined segments need
  // not draw their common pixel twice.
  p->last_pixel = rs[HOST3D_RS_LASTPIXEL] == 0;
}

}  // namespace

// Checks run in a fixed order: counting and logging, injected failure, open scene, parameters,
// then the target. Nothing is drawn unless all pass, and a count of 0 succeeds without drawing.
int32_t host3d_draw_primitive(Host3DDevice *device, uint32_t primitive, uint32_t vertex_type,
                              const Host3DVertex *vertices, uint32_t count, uint32_t flags) {
  (void)flags;   // nothing runs in the background: never busy, and never clips against the view
  if (!live_in(Devices, device)) return HOST_ERR_INVALID_PARAMS;
  Counters.draw_primitive++;
  Counters.vertices += count;
  log_call(HOST3D_CALL_DRAW_PRIMITIVE, primitive, count);
  int32_t r = injected(HOST3D_OP_DRAW_PRIMITIVE);
  if (r != HOST_OK) return r;
  if (!device->in_scene) return HOST_ERR_GENERIC;
  if (vertex_type != HOST3D_TLVERTEX || (!vertices && count) || primitive < HOST3D_POINTLIST ||
      primitive > HOST3D_TRIANGLEFAN || count > 65535)
    return HOST_ERR_INVALID_PARAMS;
  if ((primitive == HOST3D_LINELIST && count % 2) || (primitive == HOST3D_TRIANGLELIST && count % 3))
    return HOST_ERR_INVALID_PARAMS;
  HostSurface *s = device->target;
  // Tested again although the scene start did so, because the surface may have been lost, locked
  // or released since.
  if (!host_surface_live(s) || s->lost) return HOST_ERR_SURFACE_LOST;
  if (s->locked) return HOST_ERR_SURFACE_BUSY;
  Pipe p;
  setup_pipe(device, &p);
  // A viewport wholly outside the target leaves nothing to draw, which is a success and not an
  // error.
  if (p.x0 >= p.x1 || p.y0 >= p.y1) return HOST_OK;
  const Host3DVertex *v = vertices;
  switch (primitive) {
    case HOST3D_POINTLIST:
      for (uint32_t i = 0; i < count; i++) draw_point(p, v[i]);
      break;
    case HOST3D_LINELIST:
      for (uint32_t i = 0; i + 1 < count; i += 2) draw_line(p, v[i], v[i + 1]);
      break;
    case HOST3D_LINESTRIP:
      for (uint32_t i = 0; i + 1 < count; i++) draw_line(p, v[i], v[i + 1]);
      break;
    case HOST3D_TRIANGLELIST:
      // The last argument gives the colour for flat shading, here the first corner of each
      // triangle.
      for (uint32_t i = 0; i + 2 < count; i += 3) draw_triangle(p, v[i], v[i + 1], v[i + 2], v[i]);
      break;
    case HOST3D_TRIANGLESTRIP:
      // Every second triangle is turned round so all keep one winding.
      for (uint32_t i = 0; i + 2 < count; i++) {
        if (i & 1) draw_triangle(p, v[i + 1], v[i], v[i + 2], v[i]);
        else draw_triangle(p, v[i], v[i + 1], v[i + 2], v[i]);
      }
      break;
    case HOST3D_TRIANGLEFAN:
      // All triangles share vertex 0, but flat shading takes vertex i: four vertices give (0, 1,
      // 2) coloured by 1 and (0, 2, 3) coloured by 2.
      for (uint32_t i = 1; i + 1 < count; i++) draw_triangle(p, v[0], v[i], v[i + 1], v[i]);
      break;
  }
  return HOST_OK;
}
