// The host's own 3D device: a software rasteriser that stands in for a
// hardware accelerator. It draws lists of pre-transformed, pre-lit
// triangles, lines and points into the back buffer surface of the host
// display with the render states below, textures from its own texture
// objects (video-memory textures count against a budget tests can set),
// answers capability queries and lets tests inject failures.
// No transformation, lighting or clipping against the view volume is done:
// vertices arrive in screen pixels; the device only keeps every write inside
// the viewport and the surface.
#pragma once
#include <cstdint>
#include <cstddef>
#include "host/host.h"

typedef struct Host3DDevice Host3DDevice;       // opaque
typedef struct Host3DViewport Host3DViewport;   // opaque
typedef struct Host3DLight Host3DLight;         // opaque
typedef struct Host3DTexture Host3DTexture;     // opaque

// ---------------------------------------------------------------- vertex
// Pre-transformed, pre-lit vertex, 32 bytes: screen x, y (pixels; a pixel's
// centre is at +0.5), z, reciprocal w, diffuse and specular 0xAARRGGBB,
// texture u, v (0..1 over the texture).
struct Host3DVertex {
  float sx, sy, sz, rhw;
  uint32_t color;
  uint32_t specular;
  float tu, tv;
};
static_assert(sizeof(Host3DVertex) == 32, "the vertex is 32 bytes");

enum : uint32_t {
  HOST3D_POINTLIST = 1, HOST3D_LINELIST = 2, HOST3D_LINESTRIP = 3,
  HOST3D_TRIANGLELIST = 4, HOST3D_TRIANGLESTRIP = 5, HOST3D_TRIANGLEFAN = 6,
};
// Vertex type: only the pre-transformed, pre-lit one exists.
enum : uint32_t { HOST3D_TLVERTEX = 3 };
// Draw flags: do not clip (the caller has clipped), wait while busy.
enum : uint32_t { HOST3D_DP_DONOTCLIP = 4, HOST3D_DP_WAIT = 1 };

// ---------------------------------------------------------------- render states
// State numbers and values as the game's render-state tables use them.
enum : uint32_t {
  HOST3D_RS_TEXTUREHANDLE = 1,
  HOST3D_RS_ANTIALIAS = 2,
  HOST3D_RS_TEXTUREADDRESS = 3,        // sets U and V together
  HOST3D_RS_TEXTUREPERSPECTIVE = 4,
  HOST3D_RS_WRAPU = 5,
  HOST3D_RS_WRAPV = 6,
  HOST3D_RS_ZENABLE = 7,
  HOST3D_RS_FILLMODE = 8,
  HOST3D_RS_SHADEMODE = 9,
  HOST3D_RS_LINEPATTERN = 10,
  HOST3D_RS_MONOENABLE = 11,
  HOST3D_RS_ROP2 = 12,
  HOST3D_RS_PLANEMASK = 13,
  HOST3D_RS_ZWRITEENABLE = 14,
  HOST3D_RS_ALPHATESTENABLE = 15,
  HOST3D_RS_LASTPIXEL = 16,            // 0: a line's last pixel is drawn
  HOST3D_RS_TEXTUREMAG = 17,
  HOST3D_RS_TEXTUREMIN = 18,
  HOST3D_RS_SRCBLEND = 19,
  HOST3D_RS_DESTBLEND = 20,
  HOST3D_RS_TEXTUREMAPBLEND = 21,
  HOST3D_RS_CULLMODE = 22,
  HOST3D_RS_ZFUNC = 23,
  HOST3D_RS_ALPHAREF = 24,
  HOST3D_RS_ALPHAFUNC = 25,
  HOST3D_RS_DITHERENABLE = 26,
  HOST3D_RS_ALPHABLENDENABLE = 27,
  HOST3D_RS_FOGENABLE = 28,
  HOST3D_RS_SPECULARENABLE = 29,
  HOST3D_RS_ZVISIBLE = 30,
  HOST3D_RS_SUBPIXEL = 31,
  HOST3D_RS_SUBPIXELX = 32,
  HOST3D_RS_STIPPLEDALPHA = 33,
  HOST3D_RS_FOGCOLOR = 34,
  HOST3D_RS_FOGTABLEMODE = 35,
  HOST3D_RS_FOGTABLESTART = 36,
  HOST3D_RS_FOGTABLEEND = 37,
  HOST3D_RS_FOGTABLEDENSITY = 38,
  HOST3D_RS_STIPPLEENABLE = 39,
  HOST3D_RS_EDGEANTIALIAS = 40,
  HOST3D_RS_COLORKEYENABLE = 41,
  HOST3D_RS_BORDERCOLOR = 43,
  HOST3D_RS_TEXTUREADDRESSU = 44,
  HOST3D_RS_TEXTUREADDRESSV = 45,
  HOST3D_RS_MIPMAPLODBIAS = 46,
  HOST3D_RS_ZBIAS = 47,
  HOST3D_RS_RANGEFOGENABLE = 48,
  HOST3D_RS_ANISOTROPY = 49,
  HOST3D_RS_COUNT = 50,                // states are 1 .. HOST3D_RS_COUNT - 1
};
enum : uint32_t { HOST3D_SHADE_FLAT = 1, HOST3D_SHADE_GOURAUD = 2, HOST3D_SHADE_PHONG = 3 };
enum : uint32_t { HOST3D_FILL_POINT = 1, HOST3D_FILL_WIREFRAME = 2, HOST3D_FILL_SOLID = 3 };
enum : uint32_t { HOST3D_ADDRESS_WRAP = 1, HOST3D_ADDRESS_MIRROR = 2, HOST3D_ADDRESS_CLAMP = 3,
                  HOST3D_ADDRESS_BORDER = 4 };
enum : uint32_t { HOST3D_FILTER_NEAREST = 1, HOST3D_FILTER_LINEAR = 2 };
enum : uint32_t { HOST3D_CULL_NONE = 1, HOST3D_CULL_CW = 2, HOST3D_CULL_CCW = 3 };
enum : uint32_t { HOST3D_CMP_NEVER = 1, HOST3D_CMP_ALWAYS = 8 };
// Blend factors of the source and destination blend states.
enum : uint32_t {
  HOST3D_BLEND_ZERO = 1, HOST3D_BLEND_ONE = 2, HOST3D_BLEND_SRCCOLOR = 3,
  HOST3D_BLEND_INVSRCCOLOR = 4, HOST3D_BLEND_SRCALPHA = 5, HOST3D_BLEND_INVSRCALPHA = 6,
  HOST3D_BLEND_DESTALPHA = 7, HOST3D_BLEND_INVDESTALPHA = 8, HOST3D_BLEND_DESTCOLOR = 9,
  HOST3D_BLEND_INVDESTCOLOR = 10, HOST3D_BLEND_SRCALPHASAT = 11,
};
// Texture blends (how a texel and the vertex colour combine).
enum : uint32_t {
  HOST3D_TBLEND_DECAL = 1, HOST3D_TBLEND_MODULATE = 2, HOST3D_TBLEND_DECALALPHA = 3,
  HOST3D_TBLEND_MODULATEALPHA = 4, HOST3D_TBLEND_DECALMASK = 5, HOST3D_TBLEND_MODULATEMASK = 6,
  HOST3D_TBLEND_COPY = 7, HOST3D_TBLEND_ADD = 8,
};

// ---------------------------------------------------------------- capabilities
// Blend capability bits: bit (factor - 1) of the blend factor enum.
enum : uint32_t {
  HOST3D_BLENDCAP_ZERO = 0x01, HOST3D_BLENDCAP_ONE = 0x02, HOST3D_BLENDCAP_SRCCOLOR = 0x04,
  HOST3D_BLENDCAP_INVSRCCOLOR = 0x08, HOST3D_BLENDCAP_SRCALPHA = 0x10,
  HOST3D_BLENDCAP_INVSRCALPHA = 0x20, HOST3D_BLENDCAP_DESTALPHA = 0x40,
  HOST3D_BLENDCAP_INVDESTALPHA = 0x80, HOST3D_BLENDCAP_DESTCOLOR = 0x100,
  HOST3D_BLENDCAP_INVDESTCOLOR = 0x200, HOST3D_BLENDCAP_SRCALPHASAT = 0x400,
  HOST3D_BLENDCAP_ALL = 0x7FF,
};
enum : uint32_t { HOST3D_SHADECAP_FLAT = 0x1, HOST3D_SHADECAP_GOURAUD = 0x2,
                  HOST3D_SHADECAP_SPECULAR = 0x4, HOST3D_SHADECAP_DITHER = 0x8 };
enum : uint32_t { HOST3D_TEXCAP_PERSPECTIVE = 0x1, HOST3D_TEXCAP_ALPHA = 0x4,
                  HOST3D_TEXCAP_TRANSPARENCY = 0x8 };   // transparency: colour key
enum : uint32_t { HOST3D_FILTERCAP_NEAREST = 0x1, HOST3D_FILTERCAP_LINEAR = 0x2 };
// Texture-blend caps: bit (blend - 1).
enum : uint32_t { HOST3D_TBLENDCAP_ALL = 0xFF };
enum : uint32_t { HOST3D_ADDRESSCAP_WRAP = 0x1, HOST3D_ADDRESSCAP_MIRROR = 0x2,
                  HOST3D_ADDRESSCAP_CLAMP = 0x4, HOST3D_ADDRESSCAP_BORDER = 0x8 };

struct Host3DCaps {
  int hardware;                 // 1: the accelerated device (video-memory textures)
  uint32_t src_blend_caps;      // HOST3D_BLENDCAP_*
  uint32_t dest_blend_caps;
  uint32_t shade_caps;          // HOST3D_SHADECAP_*
  uint32_t texture_caps;        // HOST3D_TEXCAP_*
  uint32_t filter_caps;         // HOST3D_FILTERCAP_*
  uint32_t texture_blend_caps;  // HOST3D_TBLENDCAP_*
  uint32_t address_caps;        // HOST3D_ADDRESSCAP_*
  uint32_t render_bit_depth;    // 16
  uint32_t z_buffer_bit_depth;  // 0: no depth buffer
  uint32_t max_vertex_count;    // vertices one draw call takes
  uint32_t min_texture_width, min_texture_height, max_texture_width, max_texture_height;
  uint32_t video_memory_total;  // texture budget in bytes
  uint32_t video_memory_free;
};

// ---------------------------------------------------------------- device
// Makes a device drawing into target (the display's back buffer, or any
// surface made with HOST_SURF_3DDEVICE). hardware 1: the accelerated device
// (textures must be in video memory); 0: the software device (system-memory
// textures). Fails with HOST_ERR_NO_DEVICE when injected, or
// HOST_ERR_INVALID_PARAMS for a surface that is not live.
int32_t host3d_device_create(HostSurface *target, int hardware, Host3DDevice **device);
void host3d_device_release(Host3DDevice *device);         // null is ignored
int32_t host3d_device_caps(Host3DDevice *device, Host3DCaps *caps);
// Opens a scene. HOST_ERR_SURFACE_BUSY while the target is locked,
// HOST_ERR_SURFACE_LOST when it is lost, HOST_ERR_GENERIC inside a scene.
int32_t host3d_begin_scene(Host3DDevice *device);
int32_t host3d_end_scene(Host3DDevice *device);           // HOST_ERR_GENERIC outside a scene
// Unknown state numbers give HOST_ERR_INVALID_PARAMS; the value is kept
// otherwise (states the device has no use for are only stored).
int32_t host3d_set_render_state(Host3DDevice *device, uint32_t state, uint32_t value);
int32_t host3d_get_render_state(Host3DDevice *device, uint32_t state, uint32_t *value);
// Draws count vertices as the primitive type says (only inside a scene:
// HOST_ERR_GENERIC otherwise). A bad type, vertex type or count gives
// HOST_ERR_INVALID_PARAMS; nothing is drawn then.
int32_t host3d_draw_primitive(Host3DDevice *device, uint32_t primitive, uint32_t vertex_type,
                              const Host3DVertex *vertices, uint32_t count, uint32_t flags);

// ---------------------------------------------------------------- viewport and light
struct Host3DViewportDesc {
  int x, y, width, height;                   // pixels on the target
  float clip_x, clip_y, clip_width, clip_height;
  float min_z, max_z;
};
enum : uint32_t { HOST3D_LIGHT_POINT = 1, HOST3D_LIGHT_SPOT = 2, HOST3D_LIGHT_DIRECTIONAL = 3 };
struct Host3DLightDesc {
  uint32_t type;
  float r, g, b, a;
  float position[3];
  float direction[3];
  float range, falloff, attenuation[3], theta, phi;
};
int32_t host3d_viewport_create(Host3DViewport **viewport);
void host3d_viewport_release(Host3DViewport *viewport);
int32_t host3d_viewport_set(Host3DViewport *viewport, const Host3DViewportDesc *desc);
int32_t host3d_light_create(Host3DLight **light);
void host3d_light_release(Host3DLight *light);
int32_t host3d_light_set(Host3DLight *light, const Host3DLightDesc *desc);
// Pre-lit vertices ignore lights; they are only kept.
int32_t host3d_viewport_add_light(Host3DViewport *viewport, Host3DLight *light);
int32_t host3d_device_add_viewport(Host3DDevice *device, Host3DViewport *viewport);
// Drawing is kept inside the current viewport's rectangle (and the target).
int32_t host3d_device_set_current_viewport(Host3DDevice *device, Host3DViewport *viewport);

// ---------------------------------------------------------------- textures
// A texture of width x height 16-bit pixels in format (null: the display's
// format). caps HOST_SURF_VIDEOMEMORY: counted against the video-memory
// budget (2 bytes a pixel), HOST_ERR_OUT_OF_VIDEO_MEMORY when it does not
// fit; HOST_SURF_SYSTEMMEMORY: no budget. Sizes 1..2048.
int32_t host3d_texture_create(int width, int height, uint32_t caps, const HostPixelFormat *format,
                              Host3DTexture **texture);
void host3d_texture_release(Host3DTexture *texture);        // null is ignored
// A system-memory texture takes the caller's pixels as its own (nothing is
// copied; the memory must outlive the texture or its next set_memory).
// pitch in bytes, at least 2 x width. Video-memory textures: HOST_ERR_UNSUPPORTED.
int32_t host3d_texture_set_memory(Host3DTexture *texture, void *memory, int width, int height,
                                  int32_t pitch, const HostPixelFormat *format);
// The texture's size, pitch, format and caps; memory is null.
int32_t host3d_texture_desc(Host3DTexture *texture, HostSurfaceDesc *desc);
int32_t host3d_texture_lock(Host3DTexture *texture, HostSurfaceDesc *desc);
int32_t host3d_texture_unlock(Host3DTexture *texture);
// Copies src's pixels into dst (same size); HOST_ERR_SURFACE_LOST when
// either is lost.
int32_t host3d_texture_load(Host3DTexture *dst, Host3DTexture *src);
// A handle (never 0) that the texture-handle render state selects. The
// hardware device only textures from video memory (HOST_ERR_UNSUPPORTED for
// a system-memory texture).
int32_t host3d_texture_handle(Host3DTexture *texture, Host3DDevice *device, uint32_t *handle);
// 1 when the texture's video memory was lost (its pixels are then undefined).
int host3d_texture_is_lost(Host3DTexture *texture);
int32_t host3d_texture_restore(Host3DTexture *texture);
// Colour key (texels of this value are not drawn while colour keying is on).
int32_t host3d_texture_set_color_key(Host3DTexture *texture, int on, uint16_t key);
// Video memory counted now, and the budget.
uint32_t host3d_video_memory_used();
uint32_t host3d_video_memory_budget();

// ---------------------------------------------------------------- headless controls (tests)
// Operations that can be made to fail.
enum Host3DOp {
  HOST3D_OP_CREATE_HARDWARE = 0, HOST3D_OP_CREATE_SOFTWARE, HOST3D_OP_CREATE_VIEWPORT,
  HOST3D_OP_CREATE_LIGHT, HOST3D_OP_SET_LIGHT, HOST3D_OP_ADD_LIGHT, HOST3D_OP_ADD_VIEWPORT,
  HOST3D_OP_SET_VIEWPORT, HOST3D_OP_SET_CURRENT_VIEWPORT, HOST3D_OP_BEGIN_SCENE,
  HOST3D_OP_END_SCENE, HOST3D_OP_SET_RENDER_STATE, HOST3D_OP_DRAW_PRIMITIVE,
  HOST3D_OP_TEXTURE_CREATE, HOST3D_OP_TEXTURE_SET_MEMORY, HOST3D_OP_TEXTURE_LOAD,
  HOST3D_OP_TEXTURE_HANDLE, HOST3D_OP_TEXTURE_LOCK, HOST3D_OP_TEXTURE_RESTORE,
  HOST3D_OP_COUNT
};
// Defaults: no failures, budget 8 MiB, full blend caps, empty call log.
void host3d_headless_reset();
// The next count calls of op give result (count -1: every call until reset).
void host3d_headless_fail(Host3DOp op, int32_t result, int count);
void host3d_headless_set_video_memory(uint32_t bytes);
void host3d_headless_set_blend_caps(uint32_t src_caps, uint32_t dest_caps);
// Marks every video-memory texture lost (as a mode change would).
void host3d_headless_lose_textures();
void host3d_headless_lose_texture(Host3DTexture *texture);
int host3d_live_textures();                     // textures made and not released

// Call log: every device call that reaches the device, in order (also
// counted when it fails). Kept for the last HOST3D_LOG_SIZE calls.
enum Host3DCall : uint32_t {
  HOST3D_CALL_BEGIN_SCENE = 1, HOST3D_CALL_END_SCENE, HOST3D_CALL_SET_RENDER_STATE,
  HOST3D_CALL_DRAW_PRIMITIVE,
};
struct Host3DLogEntry {
  uint32_t call;     // Host3DCall
  uint32_t a, b;     // render state: state, value; draw: primitive, vertex count
};
enum { HOST3D_LOG_SIZE = 8192 };
struct Host3DCounters {
  uint32_t begin_scene, end_scene, set_render_state, draw_primitive, vertices;
  uint32_t state_sets[HOST3D_RS_COUNT];    // SetRenderState calls by state number
};
void host3d_headless_clear_log();              // counters and log to zero
const Host3DCounters *host3d_headless_counters();
// Entries since the last clear, oldest first (at most HOST3D_LOG_SIZE).
int host3d_headless_log(const Host3DLogEntry **entries);
