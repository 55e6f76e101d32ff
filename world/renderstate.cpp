/*
 * Drives the 3D device's render states for drawing faces, sending as few changes as it can.
 * init_render_state_tables builds a table of fixed states and one of values per face type;
 * set_default_render_states sends the fixed ones and empties the cache; set_render_state_for then
 * runs for each face to be drawn and sends only what differs from the cached selection. The calls
 * must come in that order, and the cache must be reset whenever the device's state may have
 * changed by another route.
 */
#include "world/renderstate.h"

#include "graphics/messages.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "world/d3d.h"
#include "world/texcache.h"

// Indexed by program state number: the device state to set, and the value it gets at scene start.
u32 render_state[NOF_RENDER_STATES];
u32 render_state_default[NOF_RENDER_STATES];
u32 render_state_value[NOF_RENDER_FACE_TYPES][NOF_TYPE_RENDER_STATES];

// These settings are read only while the tables are built, so a change takes effect after the next
// init_render_state_tables.
i32 Opaque_Texture_Blend = HOST3D_TBLEND_MODULATE;
i32 Transparent_Texture_Blend = HOST3D_TBLEND_MODULATE;
i32 Dither_Enable = 1;

// -1 lies outside the range that set_render_state_for lets through, so the first face always
// counts as a change of type.
i32 Cached_Face_Type = -1;
u32 Cached_State_Value[NOF_TYPE_RENDER_STATES] = {RENDER_STATE_NONE, RENDER_STATE_NONE, RENDER_STATE_NONE,
                                                  RENDER_STATE_NONE, RENDER_STATE_NONE};
i32 Cached_Shading = -1;

// The "nothing selected yet" mark: an address no entry has, and not null.
static char No_Texture_Selected;
// Null is a real request for "no texture", so the mark has to differ from it. It is only compared,
// never followed.
Texture_Cache_Entry *Cached_Texture_Entry = (Texture_Cache_Entry *)&No_Texture_Selected;

// Marks table slots not filled in yet; the checks at the end of init_render_state_tables look for
// it.
static const u32 UNDEFINED = 0xFFFFFFFFu;

namespace {

struct State_Row {
  u32 device_state;
  u32 fixed_default;   // UNDEFINED for the per-type states
};

// Program state n: the device state it drives and its value at scene start.
// The combined texture addressing (clamp) comes before the per-axis one
// (wrap), which therefore holds.
const State_Row State_Rows[NOF_RENDER_STATES] = {
    {HOST3D_RS_ALPHABLENDENABLE, UNDEFINED},
    {HOST3D_RS_DESTBLEND, UNDEFINED},
    {HOST3D_RS_SPECULARENABLE, UNDEFINED},
    {HOST3D_RS_SRCBLEND, UNDEFINED},
    {HOST3D_RS_TEXTUREMAPBLEND, UNDEFINED},
    {HOST3D_RS_TEXTUREADDRESS, HOST3D_ADDRESS_CLAMP},
    {HOST3D_RS_ANTIALIAS, 1},
    {HOST3D_RS_TEXTUREPERSPECTIVE, 1},
    {HOST3D_RS_WRAPU, 0},
    {HOST3D_RS_WRAPV, 0},
    {HOST3D_RS_ZENABLE, 0},
    {HOST3D_RS_FILLMODE, HOST3D_FILL_SOLID},
    {HOST3D_RS_MONOENABLE, 0},
    {HOST3D_RS_ZWRITEENABLE, 0},
    {HOST3D_RS_ALPHATESTENABLE, 0},
    {HOST3D_RS_LASTPIXEL, 0},
    {HOST3D_RS_TEXTUREMAG, HOST3D_FILTER_LINEAR},
    {HOST3D_RS_TEXTUREMIN, HOST3D_FILTER_LINEAR},
    {HOST3D_RS_CULLMODE, HOST3D_CULL_NONE},
    {HOST3D_RS_ZFUNC, HOST3D_CMP_NEVER},
    {HOST3D_RS_ALPHAREF, 0},
    {HOST3D_RS_ALPHAFUNC, HOST3D_CMP_ALWAYS},
    {HOST3D_RS_DITHERENABLE, UNDEFINED},   // Dither_Enable
    {HOST3D_RS_FOGENABLE, 0},
    {HOST3D_RS_ZVISIBLE, 0},
    {HOST3D_RS_SUBPIXEL, 0},
    {HOST3D_RS_SUBPIXELX, 0},
    {HOST3D_RS_STIPPLEDALPHA, 0},
    {HOST3D_RS_FOGCOLOR, 0},
    {HOST3D_RS_FOGTABLEMODE, 0},
    {HOST3D_RS_FOGTABLESTART, 0},
    {HOST3D_RS_FOGTABLEEND, 0},
    {HOST3D_RS_FOGTABLEDENSITY, 0},
    {HOST3D_RS_STIPPLEENABLE, 0},
    {HOST3D_RS_EDGEANTIALIAS, 0},
    {HOST3D_RS_COLORKEYENABLE, 0},
    {HOST3D_RS_BORDERCOLOR, 0},
    {HOST3D_RS_TEXTUREADDRESSU, HOST3D_ADDRESS_WRAP},
    {HOST3D_RS_TEXTUREADDRESSV, HOST3D_ADDRESS_WRAP},
    {HOST3D_RS_ZBIAS, 0},
    {HOST3D_RS_RANGEFOGENABLE, 0},
    {HOST3D_RS_ANISOTROPY, 1},
};

// The row of the dither state in State_Rows, counted from 0; it must move along if rows are
// inserted before it.
enum { STATE_DITHER = 22 };

Host3DDevice *device() { return (Host3DDevice *)D3D_Device; }

// The glass and transparent variants of images, gradients and image sequences. Plain glass, filter
// and enhancer faces (1 to 3) are not among them.
bool transparent_type(i32 type) {
  switch (type) {
    case 5: case 6: case 8: case 9: case 11: case 12: return true;
    default: return false;
  }
}

// The opaque image, gradient and image sequence types.
bool specular_type(i32 type) { return type == 4 || type == 7 || type == 10; }

// A failed call is logged and drawing goes on; with no device there is
// nothing to send and nothing to report.
int32_t send_state(u32 state, u32 value) {
  // The caller's cache takes the value as sent even without a device, so the cache has to be reset
  // once a device exists.
  if (!device()) return HOST_OK;
  return host3d_set_render_state(device(), state, value);
}

}  // namespace

void init_render_state_tables() {
  for (i32 n = 0; n < NOF_RENDER_STATES; n++) render_state[n] = render_state_default[n] = UNDEFINED;
  for (auto &row : render_state_value)
    for (u32 &v : row) v = UNDEFINED;

  for (i32 n = 0; n < NOF_RENDER_STATES; n++) {
    render_state[n] = State_Rows[n].device_state;
    // The per-type states keep UNDEFINED as their default, which is why the last check below
    // starts after them.
    if (n >= NOF_TYPE_RENDER_STATES) render_state_default[n] = State_Rows[n].fixed_default;
  }
  // Replaces the UNDEFINED that the table row holds for this state.
  render_state_default[STATE_DITHER] = (u32)Dither_Enable;

  for (i32 type = 0; type < NOF_RENDER_FACE_TYPES; type++) {
    // The index is the program state number: alpha blending, destination blend, specular, source
    // blend, texture blend. Blend factors one and zero let the new pixel replace the old. Type 4
    // thus becomes 0, zero, 1, one, opaque blend, while type 5 becomes 1, Blend_Destination, 0,
    // Blend_Source, transparent blend.
    u32 *v = render_state_value[type];
    v[0] = 0;
    v[1] = HOST3D_BLEND_ZERO;
    v[2] = 0;
    v[3] = HOST3D_BLEND_ONE;
    v[4] = (u32)Opaque_Texture_Blend;
    if (specular_type(type)) v[2] = 1;
    if (transparent_type(type)) {
      v[0] = 1;
      v[1] = (u32)Blend_Destination;
      v[3] = (u32)Blend_Source;
      v[4] = (u32)Transparent_Texture_Blend;
    }
  }

  // Gaps are only reported; the tables stay in use as they are.
  for (i32 n = 0; n < NOF_RENDER_STATES; n++)
    if (render_state[n] == UNDEFINED) status_error_message("render_state %ld undefined...", (long)n);
  for (i32 type = 0; type < NOF_RENDER_FACE_TYPES; type++)
    for (i32 n = 0; n < NOF_TYPE_RENDER_STATES; n++)
      if (render_state_value[type][n] == UNDEFINED)
        status_error_message("render_state_value %ld %ld undefined...", (long)type, (long)n);
  for (i32 n = NOF_TYPE_RENDER_STATES; n < NOF_RENDER_STATES; n++)
    if (render_state_default[n] == UNDEFINED) status_error_message("render_state_default %ld undefined...", (long)n);
}

// Makes the next set_render_state_for send everything again, whatever it is asked for.
void reset_render_state_cache() {
  Cached_Face_Type = -1;
  Cached_Shading = -1;
  for (u32 &v : Cached_State_Value) v = RENDER_STATE_NONE;
  Cached_Texture_Entry = (Texture_Cache_Entry *)&No_Texture_Selected;
}

void set_default_render_states() {
  // Goes upwards through the table, because a later row may override an earlier one. The per-type
  // states, shade mode and texture are left to set_render_state_for.
  for (i32 n = NOF_TYPE_RENDER_STATES; n < NOF_RENDER_STATES; n++) {
    u32 value = render_state_default[n];
    int32_t r = send_state(render_state[n], value);
    if (r != HOST_OK) report_dx_error(r, "set_render_state[%ld] = %ld (default)", (long)n, (long)value);
  }
  reset_render_state_cache();
}

void set_render_state_for(i32 face_type, i32 shading, Texture_Cache_Entry *texture) {
  // Face types come from object files: anything outside the table draws as
  // a plain face.
  if (face_type < 0 || face_type >= NOF_RENDER_FACE_TYPES) face_type = 0;
  // Compares twice, first the type and then each value. Going from type 0 to 4 sends just the
  // specular state; going from 5 to 6 sends nothing, since their rows are equal.
  if (face_type != Cached_Face_Type) {
    Cached_Face_Type = face_type;
    for (i32 n = 0; n < NOF_TYPE_RENDER_STATES; n++) {
      u32 v = render_state_value[face_type][n];
      if (v == Cached_State_Value[n]) continue;
      // Noted before sending, so a state that fails is reported once and not tried again until its
      // value changes or the cache is reset.
      Cached_State_Value[n] = v;
      int32_t r = send_state(render_state[n], v);
      if (r != HOST_OK)
        report_dx_error(r, "set_render_state[%ld] = %ld for type %ld ", (long)n, (long)v, (long)face_type);
    }
  }
  if (shading != Cached_Shading) {
    Cached_Shading = shading;
    // The cache holds the shading number, not the device mode, so going from 0 to 1 sends flat
    // shading again. Numbers outside 0 to 4 are logged and drawn with Gouraud shading.
    if (shading >= 0 && shading <= 2) {
      int32_t r = send_state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_FLAT);
      if (r != HOST_OK) report_dx_error(r, "set_render_state_for flat shade");
    } else {
      if (shading != 3 && shading != 4) log_message("Err: undefined polygone_shading %ld ", (long)shading);
      int32_t r = send_state(HOST3D_RS_SHADEMODE, HOST3D_SHADE_GOURAUD);
      if (r != HOST_OK) report_dx_error(r, "set_render_state_for gouraud shade");
    }
  }
  // The entry's address is compared, not its handle: an entry given a new handle while selected is
  // not sent again until another is chosen or the cache is reset.
  if (texture != Cached_Texture_Entry) {
    Cached_Texture_Entry = texture;
    if (texture) {
      // Stamped only when the selection changes, so a run of faces with one texture keeps the time
      // of its first face.
      texture->Last_Use = Game_Time.load(std::memory_order_relaxed);
      int32_t r = send_state(HOST3D_RS_TEXTUREHANDLE, texture->Handle);
      if (r != HOST_OK) report_dx_error(r, "set_render_state_for %ld", (long)texture->Handle);
    } else {
      // Handle 0 deselects the texture, so untextured faces do not pick up the previous one.
      int32_t r = send_state(HOST3D_RS_TEXTUREHANDLE, 0);
      if (r != HOST_OK) report_dx_error(r, "set_render_state_for to no texture handle");
    }
  }
}
