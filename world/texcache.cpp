/*
 * Keeps one device texture per image and sees that the faces about to be drawn have theirs.
 * load_frame_textures sorts a copy of the face list by size, then checks each wanted image with
 * texture_ready and makes it with create_d3d_texture where needed. When the device runs short of
 * video memory, creation turns to free_texture_memory, which releases the least recently used
 * entries before another try. Entries stamped at or after Texture_Eviction_Tick are spared, so
 * set_texture_eviction has to supply a tick before loading. The shared state is Texture_Cache,
 * where a non-null Video_Texture marks a resident entry.
 */
#include "world/texcache.h"

#include "graphics/messages.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/d3d.h"
#include "world/sort.h"

Texture_Cache_Entry Texture_Cache[MAX_IMAGES];
u32 Texture_Eviction_Enabled = 1;
// Last_Use is unsigned, so with tick 0 every entry counts as used since the tick and nothing is
// evicted.
u32 Texture_Eviction_Tick = 0;
Face *Texture_Draw_List[MAX_FACES];

namespace {

constexpr i32 CREATE_ATTEMPTS = 3;
constexpr i32 REDUCED_WIDTH = 32;

bool image_in_table(i32 image) { return image >= 0 && image < Nof_Img && image < MAX_IMAGES; }

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

i32 texture_bytes(i32 image) {
  // Two bytes per pixel: 256 x 256 gives 131072. The product is formed in 64 bits and capped so
  // that it fits the signed result.
  i64 b = 2 * (i64)Image_Table[image].Width * Image_Table[image].Height;
  return b > 0x7fffffff ? 0x7fffffff : (i32)b;
}

// The 16-bit layout of an image's video texture: its alpha encoding, or the
// screen's.
HostPixelFormat texture_format(const Image &img) {
  // A copy, so changing the masks leaves the video mode alone. Images without alpha, or with
  // another Alpha_Format, keep the screen's masks.
  HostPixelFormat f = Current_Video_Mode.Pixel_Format;
  if (img.Has_Alpha == 1 && img.Alpha_Format == 1) {
    f.alpha_mask = 0xF000;
    f.red_mask = 0x0F00;
    f.green_mask = 0x00F0;
    f.blue_mask = 0x000F;
  } else if (img.Has_Alpha == 1 && img.Alpha_Format == 2) {
    f.alpha_mask = 0x8000;
    f.red_mask = 0x7C00;
    f.green_mask = 0x03E0;
    f.blue_mask = 0x001F;
  }
  return f;
}

// A device call that can run short of video memory: on a shortage the
// cache evicts what the texture needs and tries again, three times at most.
template <typename Call>
i32 with_eviction(i32 bytes, Call call) {
  // This first call counts as an attempt, so eviction runs twice at most. Other errors return at
  // once, and a shortage does too when nothing could be evicted.
  i32 r = call();
  for (i32 attempt = 1; attempt < CREATE_ATTEMPTS && r == HOST_ERR_OUT_OF_VIDEO_MEMORY; ++attempt) {
    if (free_texture_memory(bytes) <= 0) break;
    r = call();
  }
  return r;
}

// The candidate for eviction among wide (> 32) or narrow textures: the
// oldest, the lowest image number on equal age; -1 when none is resident.
i32 oldest_texture(bool wide) {
  i32 best = -1;
  i32 best_age = 0;
  u32 t = now();
  for (i32 n = 0; n < Nof_Img && n < MAX_IMAGES; ++n) {
    if (!Texture_Cache[n].Video_Texture) continue;
    if ((Image_Table[n].Width > REDUCED_WIDTH) != wide) continue;
    // Unsigned subtraction keeps the age right across a wrap of the clock: time 5 and Last_Use
    // 0xFFFFFFFB give 10.
    i32 age = (i32)(t - Texture_Cache[n].Last_Use);
    if (best < 0 || age > best_age) {
      best = n;
      best_age = age;
    }
  }
  return best;
}

i32 face_image_number(const Face *f, bool reduced) {
  if (!reduced) return f->Image;
  // Kind 2 stores two images per frame, the reduced one second: First_Image 100 and Frame 3 give
  // 107. Other kinds have one per frame, here 103.
  if (f->Image_Kind == 2) return f->First_Image + 2 * f->Frame + 1;
  return f->First_Image + f->Frame;
}

// Null slots count as size 0, so the sorts can run over them without a separate check.
i32 texture_key(i32 k) { return Texture_Draw_List[k] ? (i32)Texture_Draw_List[k]->Screen_Size : 0; }

void swap_entries(i32 i, i32 j) {
  Face *t = Texture_Draw_List[i];
  Texture_Draw_List[i] = Texture_Draw_List[j];
  Texture_Draw_List[j] = t;
}

}  // namespace

i32 texture_ready(i32 image) {
  if (!image_in_table(image)) return 0;
  const Texture_Cache_Entry &e = Texture_Cache[image];
  if (!e.System_Texture || !e.Video_Texture) return 0;
  if (host3d_texture_is_lost(e.System_Texture) || host3d_texture_is_lost(e.Video_Texture)) return 0;
  return 1;
}

i32 create_d3d_texture(i32 image) {
  if (!DD_Screen || !DD_Screen_Buffer) return 0;
  if (!image_in_table(image)) return 0;
  // The old textures go first, which leaves the entry empty during creation: eviction cannot pick
  // this image, and a failure below leaves no half-filled entry.
  release_texture(image);
  Image &img = Image_Table[image];
  i32 w = img.Width, h = img.Height;
  if (w % 8 != 0 || h % 8 != 0 || w <= 0 || h <= 0 || !img.Bmp) {
    debug_log("create_d3d_texture with image %ld (%ld x %ld) ", (long)image, (long)w, (long)h);
    return 0;
  }
  Host3DTexture *sys = nullptr, *video = nullptr;
  u32 handle = 0;
  i32 bytes = texture_bytes(image);
  // The system texture takes the image's own pixels; nothing is copied.
  const HostPixelFormat *screen = &Current_Video_Mode.Pixel_Format;
  i32 r = host3d_texture_create(w, h, HOST_SURF_SYSTEMMEMORY | HOST_SURF_TEXTURE, screen, &sys);
  if (r != 0) {
    report_dx_error(r, "create_d3d_texture CreateSurface Image %ld '%s' ", (long)image, img.Name);
    return 0;
  }
  // Rows are 2 * w bytes apart. Since the texture uses img.Bmp directly, the pixels have to stay
  // allocated until release_texture drops it.
  r = host3d_texture_set_memory(sys, img.Bmp, w, h, 2 * w, screen);
  if (r != 0) {
    report_dx_error(r, "create_d3d_texture SetSurfaceDesc Image %ld '%s' ", (long)image, img.Name);
    host3d_texture_release(sys);
    return 0;
  }
  Host3DDevice *device = (Host3DDevice *)D3D_Device;
  if (Video_Textures == 1) {
    HostPixelFormat format = texture_format(img);
    r = with_eviction(bytes, [&] {
      return host3d_texture_create(w, h, HOST_SURF_VIDEOMEMORY | HOST_SURF_TEXTURE, &format, &video);
    });
    if (r != 0) {
      report_dx_error(r, "create_d3d_texture , CreateSurface Image %ld '%s' ", (long)image, img.Name);
      host3d_texture_release(sys);
      return 0;
    }
    r = host3d_texture_handle(video, device, &handle);
    if (r != 0) {
      report_dx_error(r, "create_d3d_texture , GetHandle Image %ld '%s' ", (long)image, img.Name);
      host3d_texture_release(video);
      host3d_texture_release(sys);
      return 0;
    }
    // Loading can run short of memory just as creating can, so it gets the same retries. Until the
    // entry is filled in below, each failure path has to release both textures itself.
    r = with_eviction(bytes, [&] { return host3d_texture_load(video, sys); });
    if (r != 0) {
      report_dx_error(r, "create_d3d_texture , Load Image %ld '%s' ", (long)image, img.Name);
      host3d_texture_release(video);
      host3d_texture_release(sys);
      return 0;
    }
  } else {
    // Both names now stand for one texture with one reference; release_texture and
    // restore_d3d_texture compare the pointers to recognise this.
    video = sys;
    r = host3d_texture_handle(sys, device, &handle);
    if (r != 0) {
      report_dx_error(r, "create_d3d_texture , GetHandle Image %ld '%s' ", (long)image, img.Name);
      host3d_texture_release(sys);
      return 0;
    }
  }
  Texture_Cache_Entry &e = Texture_Cache[image];
  e.System_Texture = sys;
  e.Video_Texture = video;
  e.Handle = handle;
  e.Last_Use = now();
  return 1;
}

void release_texture(i32 image) {
  if (!image_in_table(image)) return;
  Texture_Cache_Entry &e = Texture_Cache[image];
  // When both fields name the same texture it must be released once only, by the system branch
  // below.
  if (e.Video_Texture && e.Video_Texture != e.System_Texture) host3d_texture_release(e.Video_Texture);
  e.Video_Texture = nullptr;
  if (e.System_Texture) host3d_texture_release(e.System_Texture);
  e.System_Texture = nullptr;
  e.Handle = 0;
  e.Last_Use = 0;
}

// Both ends are included. Numbers at or above Nof_Img are passed over by release_texture, so a
// range has to be released before the image count drops below it.
void release_texture_range(i32 first, i32 last) {
  if (first < 0) first = 0;
  if (last >= MAX_IMAGES) last = MAX_IMAGES - 1;
  for (i32 n = first; n <= last; ++n) release_texture(n);
}

void set_texture_eviction(u32 enabled, u32 tick) {
  Texture_Eviction_Enabled = enabled;
  Texture_Eviction_Tick = tick;
}

i32 free_texture_memory(i32 bytes) {
  i64 freed = 0;
  if (Texture_Eviction_Enabled != 1) return 0;
  for (;;) {
    // Narrow textures are considered only once no wide one is resident, which keeps the 32-wide
    // reduced images as fallbacks for longer.
    i32 n = oldest_texture(true);
    if (n < 0) n = oldest_texture(false);
    if (n < 0) break;
    // Textures used since the eviction tick belong to this frame.
    if (Texture_Cache[n].Last_Use >= Texture_Eviction_Tick) break;
    freed += texture_bytes(n);
    release_texture(n);
    // Whole textures are evicted until the request is covered: 131072 bytes take two textures of
    // 128 x 256. Each release clears Video_Texture, so the same entry is not found again.
    if (freed >= bytes || Quit_Flag == 1) break;
  }
  return freed > 0x7fffffff ? 0x7fffffff : (i32)freed;
}

void restore_d3d_texture(i32 image) {
  if (!image_in_table(image)) return;
  Texture_Cache_Entry &e = Texture_Cache[image];
  if (!e.Video_Texture || !e.System_Texture) return;
  i32 r = host3d_texture_restore(e.Video_Texture);
  if (r != 0) {
    report_dx_error(r, "restore_d3d_texture , Restore");
    return;
  }
  if (e.Video_Texture == e.System_Texture) return;
  // Restoring brings back the memory but not its contents, so the picture is loaded again from the
  // system texture.
  r = host3d_texture_load(e.Video_Texture, e.System_Texture);
  if (r != 0) report_dx_error(r, "restore_d3d_texture , Load");
}

void sort_draw_list() {
  i32 n = Nof_Face_Draw;
  if (n <= 0) return;
  if (n > MAX_FACES) n = MAX_FACES;
  // Sorting a copy leaves Face_Draw_List in its own order.
  for (i32 k = 0; k < n; ++k) Texture_Draw_List[k] = Face_Draw_List[k];
  quicksort_texture_draw_list(0, n - 1);
}

void quicksort_texture_draw_list(i32 first, i32 last) {
  if (first >= last) return;
  // The pivot is a key value, not a position, so swaps cannot change it. Keys 5 9 2 7 take pivot 9
  // and become 5 7 2 9; only the first three are then sorted further.
  i32 pivot = texture_key((first + last) >> 1);
  i32 i = first, j = last;
  do {
    while (texture_key(i) < pivot && i < last) ++i;
    while (texture_key(j) > pivot && j > first) --j;
    if (i < j) swap_entries(i, j);
    if (i <= j) {
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) quicksort_texture_draw_list(first, j);
  if (i < last) quicksort_texture_draw_list(i, last);
}

// A selection sort into the same ascending key order, without recursion but in quadratic time.
void select_texture_draw_list(i32 first, i32 last) {
  for (i32 i = first; i < last; ++i) {
    i32 m = i;
    for (i32 j = i + 1; j <= last; ++j)
      if (texture_key(j) < texture_key(m)) m = j;
    if (m != i) swap_entries(i, m);
  }
}

void load_frame_textures() {
  sort_draw_list();
  i32 n = Nof_Face_Draw > MAX_FACES ? MAX_FACES : Nof_Face_Draw;
  // The buffer stays unlocked while textures are made and is locked again at the end, so the loops
  // below may break but not return.
  unlock_screen_buffer();
  // The list ascends, so walking it backwards serves the largest faces first. Reduced images come
  // before full ones, so that the last pass has something to fall back on when memory runs out.
  for (i32 k = n - 1; k >= 0; --k) {
    if (!Texture_Draw_List[k]) continue;
    i32 img = face_image_number(Texture_Draw_List[k], true);
    if (!image_in_table(img) || Image_Table[img].Width != REDUCED_WIDTH) continue;
    if (!texture_ready(img))
      create_d3d_texture(img);
    else
      Texture_Cache[img].Last_Use = now();
  }
  for (i32 k = n - 1; k >= 0; --k) {
    if (!Texture_Draw_List[k]) continue;
    i32 img = face_image_number(Texture_Draw_List[k], false);
    if (!image_in_table(img) || Image_Table[img].Width == REDUCED_WIDTH) continue;
    if (!texture_ready(img)) {
      // The largest faces are served first; the rest wait for a frame
      // with room.
      if (!create_d3d_texture(img)) break;
    } else {
      Texture_Cache[img].Last_Use = now();
    }
  }
  for (i32 k = n - 1; k >= 0; --k) {
    Face *f = Texture_Draw_List[k];
    if (!f || f->Image_Kind != 2) continue;
    i32 r = f->First_Image + 2 * f->Frame + 1;
    // The face itself is changed: with First_Image 100 and Frame 3, a face whose image 106 is not
    // ready is switched to 107.
    if (f->Image != r && !texture_ready(f->Image)) f->Image = (i16)r;
  }
  lock_screen_buffer();
}

i32 texture_alpha_format() {
  if (!D3D_Device || Video_Textures != 1) return 0;
  u32 caps = D3D_Hardware_Caps.dpcTriCaps.dwDestBlendCaps;
  // This test comes first, so a device offering both blend modes gets 0.
  if (caps & D3D_BLEND_CAP_INVSRCCOLOR) return 0;
  if (caps & D3D_BLEND_CAP_INVSRCALPHA) return 2;
  return 0;
}
