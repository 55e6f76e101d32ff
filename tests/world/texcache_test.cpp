// The texture cache: creation over image memory, least-recently-used
// eviction under the video-memory budget, lost textures, the per-frame
// loading from the largest face down and the reduced-image fall-back.
#include "d3ddraw_fixture.h"

#include <algorithm>

#include "world/pools.h"
#include "world/sort.h"

namespace {

using dev_test::Device_Test;

// Adds to the device fixture the two steps that the eviction tests repeat: making a texture with a
// chosen age, and listing which images have one.
struct TexCache : Device_Test {
  // Makes image n's texture at tick t.
  void make_at(i32 n, u32 t) {
    // The tick is set first because creation stamps it into Last_Use, which is the age that
    // eviction compares. Game_Time stays at t after the call.
    Game_Time = t;
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(create_d3d_texture(n), 1) << n;
    ASSERT_EQ(texture_ready(n), 1) << n;
  }
  // The result is in ascending image number, whatever the order of creation or the ages, so
  // expected lists must be written that way.
  static std::vector<i32> resident(i32 count) {
    std::vector<i32> r;
    for (i32 n = 0; n < count; ++n)
      if (texture_ready(n)) r.push_back(n);
    return r;
  }
};

TEST_F(TexCache, TextureWrapsTheImagePixelsAndLoadsAVideoCopy) {
  add_image(0, 64, 32, 0x1234);
  // Usage is compared as a difference, so memory already counted before the test does not matter.
  u32 before = host3d_video_memory_used();
  make_at(0, 1234);
  const Texture_Cache_Entry &e = Texture_Cache[0];
  EXPECT_NE(e.System_Texture, nullptr);
  EXPECT_NE(e.Video_Texture, nullptr);
  EXPECT_NE(e.Video_Texture, e.System_Texture);
  EXPECT_NE(e.Handle, 0u);
  EXPECT_EQ(e.Last_Use, 1234u);
  // At 2 bytes a pixel this is 4096 bytes, exactly one copy: the system texture is not charged to
  // video memory.
  EXPECT_EQ(host3d_video_memory_used() - before, 2u * 64 * 32);
  // The video copy holds the image's pixels.
  HostSurfaceDesc d{};
  ASSERT_EQ(host3d_texture_lock(e.Video_Texture, &d), 0);
  EXPECT_EQ(((const u16 *)d.memory)[0], 0x1234);
  EXPECT_EQ(host3d_texture_unlock(e.Video_Texture), 0);

  // A release empties the whole entry, tick included, and gives back the 4096 bytes.
  release_texture(0);
  EXPECT_EQ(Texture_Cache[0].System_Texture, nullptr);
  EXPECT_EQ(Texture_Cache[0].Video_Texture, nullptr);
  EXPECT_EQ(Texture_Cache[0].Handle, 0u);
  EXPECT_EQ(Texture_Cache[0].Last_Use, 0u);
  EXPECT_EQ(host3d_video_memory_used(), before);
}

TEST_F(TexCache, VideoTexturesTakeTheImagesAlphaLayout) {
  // Format 1 gives four bits to each channel, and format 2 one bit to alpha and five to each
  // colour. The third row has format 1 but Has_Alpha 0, so the format must be ignored.
  struct Case { u8 has_alpha, format; u32 a, r, g, b; } cases[] = {
      {1, 1, 0xF000, 0x0F00, 0x00F0, 0x000F},
      {1, 2, 0x8000, 0x7C00, 0x03E0, 0x001F},
      {0, 1, 0, 0x7C00, 0x03E0, 0x001F},      // no alpha: the screen's layout
      {1, 0, 0, 0x7C00, 0x03E0, 0x001F},
  };
  for (const Case &c : cases) {
    add_image(0, 16, 16, 0xF123);
    // Both fields must be set before make_at, because the layout of the video texture is settled
    // when it is created.
    Image_Table[0].Has_Alpha = c.has_alpha;
    Image_Table[0].Alpha_Format = c.format;
    make_at(0, 1);
    HostSurfaceDesc d{};
    ASSERT_EQ(host3d_texture_desc(Texture_Cache[0].Video_Texture, &d), 0);
    EXPECT_EQ(d.format.alpha_mask, c.a) << (int)c.has_alpha << " " << (int)c.format;
    EXPECT_EQ(d.format.red_mask, c.r);
    EXPECT_EQ(d.format.green_mask, c.g);
    EXPECT_EQ(d.format.blue_mask, c.b);
    // The encoded pixels arrive unchanged.
    ASSERT_EQ(host3d_texture_lock(Texture_Cache[0].Video_Texture, &d), 0);
    // The same 16 bits are expected under all the layouts, so loading has to copy pixels and not
    // convert them between masks.
    EXPECT_EQ(((const u16 *)d.memory)[5], 0xF123);
    host3d_texture_unlock(Texture_Cache[0].Video_Texture);
    // Each pass needs an empty entry, so that the next texture is created with the next case's
    // layout.
    release_texture(0);
  }
}

TEST_F(TexCache, AlphaFormatFollowsTheDeviceBlendCapabilities) {
  // The capabilities are global, so they are copied here and put back after the loop. The checks
  // inside use EXPECT, which lets the restore run even after a mismatch.
  const D3D_Device_Desc saved = D3D_Hardware_Caps;
  // Format 2 needs both video textures and the inverse-source-alpha blend. The first row shows
  // that the inverse-source-colour blend, when also present, turns the answer back to 0.
  struct Case { u32 video, caps; i32 format; } cases[] = {
      {1, D3D_BLEND_CAP_INVSRCCOLOR | D3D_BLEND_CAP_INVSRCALPHA, 0},
      {1, D3D_BLEND_CAP_INVSRCALPHA, 2},
      {1, 0, 0},
      {0, D3D_BLEND_CAP_INVSRCALPHA, 0},
  };
  for (const Case &c : cases) {
    Video_Textures = c.video;
    D3D_Hardware_Caps.dpcTriCaps.dwDestBlendCaps = c.caps;
    EXPECT_EQ(texture_alpha_format(), c.format) << c.video << " " << c.caps;
  }
  D3D_Hardware_Caps = saved;
  Video_Textures = 1;
}

TEST_F(TexCache, SizesNotMultiplesOfEightAreRefused) {
  // Width and height are each tried with 20, which leaves 4 over when divided by 8. The column
  // made serves twice, as the return value of the creation and as the ready state after it.
  struct Case { i32 w, h, made; } cases[] = {{20, 32, 0}, {32, 20, 0}, {8, 8, 1}, {64, 128, 1}};
  for (const Case &c : cases) {
    add_image(3, c.w, c.h);
    EXPECT_EQ(create_d3d_texture(3), c.made) << c.w << "x" << c.h;
    EXPECT_EQ(texture_ready(3), c.made);
    release_texture(3);
  }
  EXPECT_TRUE(log_has("create_d3d_texture with image 3 (20 x 32) "));
  EXPECT_TRUE(log_has("create_d3d_texture with image 3 (32 x 20) "));
  EXPECT_FALSE(log_has("(8 x 8)"));
}

TEST_F(TexCache, ReleaseIgnoresImagesOutsideTheTable) {
  add_image(0, 8, 8);
  make_at(0, 5);
  i32 live = host3d_live_textures();
  // Only image 0 has been added, so -1 lies below the table, 1 just past the images in use and
  // MAX_IMAGES past the table itself.
  release_texture(-1);
  release_texture(1);       // past Nof_Img
  release_texture(MAX_IMAGES);
  release_texture_range(-5, -1);
  EXPECT_EQ(host3d_live_textures(), live);
  EXPECT_EQ(texture_ready(0), 1);
  // A range that reaches over both ends still releases the images inside it, here image 0.
  release_texture_range(-5, 5000);
  EXPECT_EQ(texture_ready(0), 0);
}

TEST_F(TexCache, SoftwareDeviceSharesOneTextureAndReleasesItOnce) {
  Video_Textures = 0;
  Host3DDevice *soft = nullptr;
  ASSERT_EQ(host3d_device_create(DD_Screen_Buffer, 0, &soft), 0);
  void *saved = D3D_Device;
  D3D_Device = soft;
  add_image(0, 32, 32);
  i32 live = host3d_live_textures();
  u32 used = host3d_video_memory_used();
  make_at(0, 9);
  // Both fields hold the same pointer on this device, so one live texture is added and no video
  // memory is used.
  EXPECT_EQ(Texture_Cache[0].Video_Texture, Texture_Cache[0].System_Texture);
  EXPECT_NE(Texture_Cache[0].Handle, 0u);
  EXPECT_EQ(host3d_live_textures(), live + 1);
  EXPECT_EQ(host3d_video_memory_used(), used);
  // Releasing each field in turn would release the shared texture twice; the live count has to
  // fall by exactly one.
  release_texture(0);
  EXPECT_EQ(host3d_live_textures(), live);
  // The global must point at the fixture's device again before the software device is released, or
  // it would be left dangling.
  D3D_Device = saved;
  host3d_device_release(soft);
}

TEST_F(TexCache, NoDisplaySurfacesNoTexture) {
  add_image(0, 8, 8);
  HostSurface *saved = DD_Screen_Buffer;
  // Without a screen buffer, creation has to return 0 and leave the entry empty.
  DD_Screen_Buffer = nullptr;
  EXPECT_EQ(create_d3d_texture(0), 0);
  DD_Screen_Buffer = saved;
  EXPECT_EQ(texture_ready(0), 0);
}

// Four 64 x 64 textures (8 KiB each) fill a budget of 32 KiB.
TEST_F(TexCache, ShortageEvictsTheOldestWideTextureLowestNumberFirst) {
  // The limit covers all video memory in use, so the four textures are budgeted on top of what is
  // already taken.
  const u32 base = host3d_video_memory_used();
  host3d_headless_set_video_memory(base + 4 * 8192);
  for (i32 n = 0; n < 6; ++n) add_image(n, 64, 64);
  make_at(0, 300);
  make_at(1, 100);   // oldest, with 2
  make_at(2, 100);
  make_at(3, 200);
  // The first argument switches eviction on. The second is the tick at which the current frame
  // began: textures with a Last_Use at or after it are kept.
  set_texture_eviction(1, 1000);
  Game_Time = 1000;
  make_at(4, 1000);  // evicts 1: as old as 2, lower number
  EXPECT_EQ(resident(6), (std::vector<i32>{0, 2, 3, 4}));
  // Image 4 is stamped 1000 and so is protected. Among 0 (300), 2 (100) and 3 (200), image 2 is
  // now the oldest.
  make_at(5, 1001);  // then 2
  EXPECT_EQ(resident(6), (std::vector<i32>{0, 3, 4, 5}));
  EXPECT_LE(host3d_video_memory_used(), base + 4 * 8192);
  // Eviction clears the entry just as a release does.
  EXPECT_EQ(Texture_Cache[1].Last_Use, 0u);
}

TEST_F(TexCache, EvictionFreesUntilTheRequestIsMet) {
  for (i32 n = 0; n < 4; ++n) add_image(n, 64, 64);
  // The ticks run from 10 to 13, so age follows the image number and image 0 goes first.
  for (i32 n = 0; n < 4; ++n) make_at(n, 10 + n);
  set_texture_eviction(1, 500);
  Game_Time = 500;
  // 8 KiB each: 10,000 bytes takes two textures.
  EXPECT_EQ(free_texture_memory(10000), 2 * 8192);
  // The first texture gives 8192 bytes, short of 10,000, so a second goes too. The return value is
  // what was freed, 16384, and not what was asked for.
  EXPECT_EQ(resident(4), (std::vector<i32>{2, 3}));
  // Disabled: nothing goes.
  set_texture_eviction(0, 500);
  EXPECT_EQ(free_texture_memory(1), 0);
  EXPECT_EQ(resident(4), (std::vector<i32>{2, 3}));
}

TEST_F(TexCache, NarrowTexturesGoOnlyWhenNoWideOneIsResident) {
  add_image(0, 64, 64);   // wide, used this frame
  add_image(1, 32, 32);   // narrow, old
  add_image(2, 32, 32);
  make_at(1, 10);
  make_at(2, 20);
  make_at(0, 900);
  // Image 0 was stamped 900, equal to the frame's start, which is enough to protect it.
  set_texture_eviction(1, 900);
  Game_Time = 950;
  // The wide texture is the candidate, but it belongs to this frame.
  EXPECT_EQ(free_texture_memory(2048), 0);
  EXPECT_EQ(resident(3), (std::vector<i32>{0, 1, 2}));
  // While a wide texture is resident, the narrow ones are not considered, even though image 1 is
  // far older. Once it is gone, image 1 at tick 10 alone covers the 2048 bytes (32 x 32 x 2), so
  // image 2 stays.
  release_texture(0);
  EXPECT_EQ(free_texture_memory(2048), 2048);
  EXPECT_EQ(resident(3), (std::vector<i32>{2}));
}

TEST_F(TexCache, ShortageWithNothingEvictableFailsAndLogs) {
  const u32 base = host3d_video_memory_used();
  // The budget has room for one 64 x 64 texture, so the second needs an eviction.
  host3d_headless_set_video_memory(base + 8192);
  add_image(0, 64, 64);
  add_image(1, 64, 64);
  make_at(0, 50);
  // Every texture counts as used since tick 0.
  set_texture_eviction(1, 0);
  Game_Time = 60;
  // Counted before the attempt, because the system texture is made before the video copy fails and
  // must not be left over.
  i32 live = host3d_live_textures();
  EXPECT_EQ(create_d3d_texture(1), 0);
  EXPECT_EQ(texture_ready(1), 0);
  EXPECT_EQ(texture_ready(0), 1);
  EXPECT_EQ(host3d_live_textures(), live);   // the system texture went too
  // Only the start of the message is compared; the error text after the last quote is left open.
  EXPECT_TRUE(log_has("Error 'create_d3d_texture , CreateSurface Image 1 'TEX1' ' : '"));
}

TEST_F(TexCache, FailedLaterStepsLeaveNothingBehind) {
  add_image(0, 16, 16);
  // The steps are listed in the order creation reaches them. Each failure is used up by its own
  // pass, otherwise the next pass would stop at the earlier step and log the wrong text.
  struct Case { Host3DOp op; const char *text; } cases[] = {
      {HOST3D_OP_TEXTURE_SET_MEMORY, "create_d3d_texture SetSurfaceDesc Image 0 'TEX0' "},
      {HOST3D_OP_TEXTURE_HANDLE, "create_d3d_texture , GetHandle Image 0 'TEX0' "},
      {HOST3D_OP_TEXTURE_LOAD, "create_d3d_texture , Load Image 0 'TEX0' "},
  };
  i32 live = host3d_live_textures();
  for (const Case &c : cases) {
    host3d_headless_fail(c.op, HOST_ERR_GENERIC, 1);
    EXPECT_EQ(create_d3d_texture(0), 0) << c.text;
    EXPECT_EQ(host3d_live_textures(), live) << c.text;
    EXPECT_EQ(Texture_Cache[0].System_Texture, nullptr);
    EXPECT_TRUE(log_has(c.text)) << c.text;
  }
  // With no failure pending, the same image can be created, so the failed attempts have not
  // spoiled its entry.
  EXPECT_EQ(create_d3d_texture(0), 1);
}

TEST_F(TexCache, LostTexturesAreNotReadyAndComeBack) {
  add_image(0, 32, 32, 0x0421);
  add_image(1, 32, 32, 0x0421);
  make_at(0, 10);
  make_at(1, 10);
  // The entries keep their texture pointers after the loss, so readiness cannot be judged by a
  // pointer being set.
  host3d_headless_lose_textures();
  EXPECT_EQ(texture_ready(0), 0);
  EXPECT_EQ(texture_ready(1), 0);
  // In place: the same texture objects, restored and reloaded.
  Host3DTexture *video = Texture_Cache[0].Video_Texture;
  restore_d3d_texture(0);
  EXPECT_EQ(texture_ready(0), 1);
  EXPECT_EQ(Texture_Cache[0].Video_Texture, video);
  HostSurfaceDesc d{};
  ASSERT_EQ(host3d_texture_lock(video, &d), 0);
  // Index 31 * 32 + 31 = 1023 is the last pixel of the 32 x 32 image, which shows that the reload
  // reached its end.
  EXPECT_EQ(((const u16 *)d.memory)[31 * 32 + 31], 0x0421);
  host3d_texture_unlock(video);
  // A failing restore is logged and leaves the entry broken; making it
  // again mends it.
  host3d_headless_fail(HOST3D_OP_TEXTURE_RESTORE, HOST_ERR_GENERIC, 1);
  restore_d3d_texture(1);
  EXPECT_TRUE(log_has("Error 'restore_d3d_texture , Restore' : '"));
  EXPECT_EQ(texture_ready(1), 0);
  EXPECT_EQ(create_d3d_texture(1), 1);
  EXPECT_EQ(texture_ready(1), 1);
}

// ---------------------------------------------------------------- frame loading

struct FrameTextures : TexCache {
  // The draw list keeps pointers to these faces, so TearDown empties it before they go out of
  // existence with the fixture.
  Face faces[4]{};
  void SetUp() override {
    TexCache::SetUp();
    Nof_Face_Draw = 0;
  }
  void TearDown() override {
    Nof_Face_Draw = 0;
    TexCache::TearDown();
  }
  // Faces are appended in call order whatever their size, which leaves the ordering to the loader.
  void list(Face *f, u32 size) {
    f->Screen_Size = size;
    Face_Draw_List[Nof_Face_Draw++] = f;
  }
};

TEST_F(FrameTextures, LargestFaceFirstAndTheFullPassStopsAtItsFirstFailure) {
  add_image(0, 128, 128);   // 32 KiB, on the larger face
  add_image(1, 64, 64);     // 8 KiB, on the smaller face
  faces[0].Image = faces[0].First_Image = 1;
  faces[0].Image_Kind = 1;
  faces[1].Image = faces[1].First_Image = 0;
  faces[1].Image_Kind = 1;
  // The smaller face is listed first on purpose: a loader that followed list order would load
  // image 1 and fail the checks below.
  list(&faces[0], 40);
  list(&faces[1], 200);
  // Of the 16384 bytes left, image 0 needs 128 x 128 x 2 = 32768 and image 1 only 8192.
  host3d_headless_set_video_memory(host3d_video_memory_used() + 16384);
  set_texture_eviction(1, Game_Time);
  load_frame_textures();
  // Image 1 would fit, but the larger face's failure ends the pass.
  EXPECT_EQ(texture_ready(0), 0);
  EXPECT_EQ(texture_ready(1), 0);
  // The screen must be left locked even when the pass ended early.
  EXPECT_EQ(Screen_Locked, 1);

  // Both images together take 32768 + 8192 = 40960 bytes, which now fits.
  host3d_headless_set_video_memory(host3d_video_memory_used() + 65536);
  load_frame_textures();
  EXPECT_EQ(texture_ready(0), 1);
  EXPECT_EQ(texture_ready(1), 1);
  // A frame that needs nothing new only stamps the ticks.
  Game_Time = 2000;
  i32 live = host3d_live_textures();
  load_frame_textures();
  EXPECT_EQ(host3d_live_textures(), live);
  // Textures that were already resident must be stamped too, or one used in every frame would look
  // old and be evicted.
  EXPECT_EQ(Texture_Cache[0].Last_Use, 2000u);
  EXPECT_EQ(Texture_Cache[1].Last_Use, 2000u);
}

TEST_F(FrameTextures, AFaceFallsBackToItsReducedImageForOneFrame) {
  // A two-frame sequence: full 64 x 64 images with their 32 x 32 copies.
  add_image(4, 64, 64);
  add_image(5, 32, 32);
  add_image(6, 64, 64);
  add_image(7, 32, 32);
  Face &f = faces[0];
  // With two images to a frame, frame 1 starts at 4 + 1 * 2 = 6, the full image, and its reduced
  // copy follows as 7.
  f.First_Image = 4;
  f.Image_Kind = 2;
  f.Frame = 1;
  f.Image = 6;
  list(&f, 100);
  // Room for the reduced copy only.
  host3d_headless_set_video_memory(host3d_video_memory_used() + 2048);
  load_frame_textures();
  EXPECT_EQ(texture_ready(7), 1);
  EXPECT_EQ(texture_ready(6), 0);
  // The loader rewrites the face's image number, so the face names a texture that is ready.
  EXPECT_EQ(f.Image, 7);
  // Next frame the projection names the full image again and there is room.
  f.Image = 6;
  host3d_headless_set_video_memory(host3d_video_memory_used() + 8192);
  load_frame_textures();
  EXPECT_EQ(texture_ready(6), 1);
  EXPECT_EQ(f.Image, 6);
}

TEST_F(FrameTextures, LostTexturesAreMadeAgainByTheFrame) {
  add_image(0, 64, 64);
  faces[0].Image = faces[0].First_Image = 0;
  faces[0].Image_Kind = 1;
  list(&faces[0], 50);
  load_frame_textures();
  ASSERT_EQ(texture_ready(0), 1);
  host3d_headless_lose_textures();
  EXPECT_EQ(texture_ready(0), 0);
  // The face still names image 0, so one loading pass is enough to bring it back without a
  // separate restore.
  load_frame_textures();
  EXPECT_EQ(texture_ready(0), 1);
}

TEST_F(FrameTextures, ImageNumbersOutsideTheTableAreSkipped) {
  add_image(0, 64, 64);
  // Only image 0 exists. The full image 900 is out of range, and so is the pair worked out from
  // the first image: -3 + 255 * 2 = 507, with 508 as its reduced copy.
  faces[0].Image = 900;
  faces[0].First_Image = -3;
  faces[0].Image_Kind = 2;
  faces[0].Frame = 255;
  list(&faces[0], 50);
  load_frame_textures();
  EXPECT_EQ(texture_ready(0), 0);
}

// ---------------------------------------------------------------- draw-list sort

TEST(TextureDrawList, BothSortsOrderBySignedScreenSize) {
  // Read as signed, 0x80000000 is -2147483648 and 0xFFFFFFFF is -1, so the fifth list must come
  // out as -2147483648, -1, 0, 7, 100. The others cover a single entry, sorted input and
  // duplicates.
  const std::vector<std::vector<u32>> lists = {
      {5},
      {3, 1, 2},
      {1, 2, 3, 4, 5, 6, 7},
      {9, 9, 9, 1, 9},
      {0x80000000u, 7, 0xFFFFFFFFu, 0, 100},   // negative as signed
      {40, 10, 30, 20, 50, 10, 40, 0, 33, 12, 11, 70, 2},
  };
  // Must hold at least as many faces as the longest list, which has 13.
  static Face pool[16];
  for (const auto &sizes : lists) {
    for (int pass = 0; pass < 2; ++pass) {
      Nof_Face_Draw = (i32)sizes.size();
      for (size_t k = 0; k < sizes.size(); ++k) {
        pool[k].Screen_Size = sizes[k];
        Face_Draw_List[k] = &pool[k];
      }
      if (pass == 0) {
        sort_draw_list();
      } else {
        // The first sort fills Texture_Draw_List from the face list by itself. The second works in
        // place, so the test has to copy the pointers first; its bounds are inclusive, hence the
        // size minus one.
        for (size_t k = 0; k < sizes.size(); ++k) Texture_Draw_List[k] = Face_Draw_List[k];
        select_texture_draw_list(0, (i32)sizes.size() - 1);
      }
      std::vector<i32> want(sizes.begin(), sizes.end()), got;
      std::sort(want.begin(), want.end());
      // Only sizes are compared, so the order among faces of equal size is left open.
      for (size_t k = 0; k < sizes.size(); ++k) got.push_back((i32)Texture_Draw_List[k]->Screen_Size);
      EXPECT_EQ(got, want) << "pass " << pass;
      // The face list itself keeps its order.
      for (size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(Face_Draw_List[k], &pool[k]);
    }
  }
  // Empties the list, so that no later test draws from this pool.
  Nof_Face_Draw = 0;
}

}  // namespace
