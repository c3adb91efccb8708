/*
 * Drives the device layer through its own calls and the back end's callbacks, then checks which
 * command records reach DdiRec, the recording back end. Device calls queue commands or raise
 * pending bits; a flush, a validate or the end of a frame then hands the work over as words
 * holding the size in bytes, the command code and the arguments. DdiRec can also be told to refuse
 * a command, or to run a hook as a record is read. Tests call DdiRec::Clear between steps so that
 * the next check sees only what the last step sent. The default device, the frame-time carry and
 * the average are process-wide, so the tests that depend on them first bring them to a known
 * state.
 */
#include <cstring>
#include <thread>

#include "engine/gr/fnt/fnt.h"
#include "engine/gr/grtest.h"

using Codes = std::vector<uint32_t>;

TEST_F(GrFixture, CreationSendsTheCallbackTableAndBecomesTheDefault) {
  EXPECT_FALSE(GrDeviceIsCreated());
  EXPECT_EQ(3u, GrDeviceGetMode(nullptr));
  EXPECT_EQ(3u, GrDeviceGetInterface(nullptr));
  device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device);
  EXPECT_TRUE(GrDeviceIsCreated());
  EXPECT_EQ(1u, GrDeviceGetInterface(device));
  // The interface is chosen once per process, by asking adapter 0.
  ASSERT_FALSE(DdiRec::Records().empty());
  // Adapter queries come before creation, so the create command has to be the last record at this
  // point.
  EXPECT_EQ(DDI_CMD_CREATE, DdiRec::Records().back().code);
  EXPECT_EQ(Id(), DdiRec::Records().back().deviceId);
  for (const DdiRec::Record& r : DdiRec::Records()) {
    if (r.code == DDI_CMD_ADAPTER_INFO) {
      EXPECT_EQ(0u, r.deviceId);
    }
  }
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  ASSERT_TRUE(cb);
  EXPECT_STREQ("Untitled", cb->deviceGetTitle(Id()));
  // The 7 is a marker: with no mode to report, the callback returns 0 and must leave the caller's
  // variable as it was.
  uint32_t mode = 7;
  EXPECT_EQ(0, cb->deviceGetMode(Id(), &mode));
  EXPECT_EQ(7u, mode);
  // The last reference destroys it on the back end too.
  DdiRec::Clear();
  HandleClose(device);
  device = nullptr;
  EXPECT_EQ(Codes({DDI_CMD_DESTROY}), DdiRec::Codes());
  EXPECT_FALSE(GrDeviceIsCreated());
}

TEST_F(GrFixture, RefusedCreationReturnsNoDeviceAndFreesItsId) {
  // The back end answers the create command with an error, so the call must return null and also
  // give back the slot it took; otherwise the count below would stay at 1.
  DdiRec::SetResult(DDI_CMD_CREATE, DDI_NO_D3D);
  EXPECT_EQ(nullptr, GrDeviceCreate(1, 0, nullptr));
  EXPECT_FALSE(GrDeviceIsCreated());
  EXPECT_EQ(0u, IGrDeviceGetCount());
  EXPECT_EQ(Codes({DDI_CMD_CREATE}), DdiRec::Codes());  // no destroy for a device never made
}

TEST_F(GrFixture, MetricsReadZeroUntilSetButShaderQualityReadsThree) {
  Create();
  for (unsigned mode = 0; mode < GR_MODES; ++mode)
    for (unsigned m = 0; m < GR_METRICS; ++m)
      EXPECT_EQ(m == GR_METRIC_SHADER_QUALITY ? 3u : 0u, GrDeviceGetModeMetric(device, mode, m)) << mode << " " << m;
}

TEST_F(GrFixture, EachMetricRaisesItsPendingBitOnlyInTheCurrentMode) {
  Create();
  // Indexed by metric number. A zero means the metric is stored without sending any settings, and
  // an entry may combine bits: 0x82400 is 0x80000, 0x2000 and 0x400 together. Some metrics share a
  // bit, as width and height do with 0x2000.
  static const uint32_t bits[GR_METRICS] = {0x1,    0x4,     0x8,   0x10,    0x20, 0x100, 0x400, 0x400, 0x800,
                                            0x1000, 0x2000,  0x2000, 0x4000, 0x8000, 0x20000, 0x800, 0x82400,
                                            0,      0,       0,     0,       0,    0,     0,     0,     0};
  for (unsigned m = 0; m < GR_METRICS; ++m) {
    // Setting a texture maximum is fatal, as the death check at the end shows for the CX one, so
    // neither can go through this loop.
    if (m == GR_METRIC_TEXTURE_MAX_CX || m == GR_METRIC_TEXTURE_MAX_CY)
      continue;
    // Different values, 5 and 7, show that the modes keep separate copies and that
    // GrDeviceGetMetric reads the current one.
    GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, m, 5);  // not the current mode
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, m, 7);
    DdiRec::Clear();
    // Validating in every pass also uses up the pending bit, so the next metric starts with
    // nothing pending.
    EXPECT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(bits[m] ? std::vector<uint32_t>{bits[m]} : std::vector<uint32_t>{}, Settings()) << m;
    EXPECT_EQ(7u, GrDeviceGetMetric(device, m));
    EXPECT_EQ(5u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, m));
  }
  // Switching mode raises everything but the borderless-only bit; the same
  // mode again changes nothing.
  GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
  GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
  DdiRec::Clear();
  GrDeviceValidate(device);
  EXPECT_EQ(std::vector<uint32_t>{GR_PENDING_ALL}, Settings());
  EXPECT_DEATH(GrDeviceSetMetric(device, 0, GR_METRIC_TEXTURE_MAX_CX, 1), "TEXTURE_MAX_CX");
  // Modes run from 0 to GR_MODES - 1, so the count itself is the first value refused.
  EXPECT_DEATH(GrDeviceSetMode(device, GR_MODES), "mode < GR_MODES");
}

TEST_F(GrFixture, RefusedSettingsStayPendingAndGoAgainWithTheNextSubFrame) {
  Create();
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
  DdiRec::SetResult(DDI_CMD_SETTINGS, DDI_SETTINGS_FAILED);
  EXPECT_FALSE(GrDeviceValidate(device));
  // The width change left 0x2000 pending. Validate sends it and is refused, then this clear sends
  // it again and is refused too, which gives two equal entries; ending the frame adds no third
  // try.
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);  // opens a sub-frame: tries again
  GrDeviceEndFrame(device);
  EXPECT_EQ((std::vector<uint32_t>{0x2000, 0x2000}), Settings());
  DdiRec::SetResult(DDI_CMD_SETTINGS, DDI_OK);
  DdiRec::Clear();
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);
  GrDeviceEndFrame(device);
  EXPECT_EQ(std::vector<uint32_t>{0x2000}, Settings());
  // The accepted settings cleared the bit, so a further frame carries only its own clear, sample
  // and present.
  DdiRec::Clear();
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Codes({DDI_CMD_CLEAR, DDI_CMD_GRAPH_SAMPLE, DDI_CMD_PRESENT}), DdiRec::Codes());
}

TEST_F(GrFixture, OutsideAFrameViewportHazeAndClipPlanesRaiseTheirBits) {
  Create();
  // Each row pairs a call with the command it sends and the bit it raises. The fade range has its
  // own command but shares the haze bit. The second viewport has no area and is still valid,
  // because the check is x0 <= x1 and not a strict comparison. Zero clip planes may come with a
  // null pointer.
  struct Case {
    void (*set)(HGrDevice);
    uint32_t code, bit;
  } cases[] = {
      {[](HGrDevice d) { GrDeviceSetViewport(d, MathRect{0, 0, 1, 1}); }, DDI_CMD_VIEWPORT, GR_PENDING_VIEWPORT},
      {[](HGrDevice d) { GrDeviceSetViewport(d, MathRect{0.5f, 0.5f, 0.5f, 0.5f}); }, DDI_CMD_VIEWPORT,
       GR_PENDING_VIEWPORT},
      {[](HGrDevice d) { GrDeviceSetHaze(d, 0x123456, 1, 2); }, DDI_CMD_HAZE, GR_PENDING_HAZE},
      {[](HGrDevice d) { GrDeviceSetFadeRange(d, 3, 4); }, DDI_CMD_FADE, GR_PENDING_HAZE},
      {[](HGrDevice d) { GrDeviceSetClipPlanes(d, 0, nullptr); }, DDI_CMD_CLIP_PLANES, GR_PENDING_CLIP_PLANES},
  };
  for (const Case& c : cases) {
    c.set(device);
    EXPECT_TRUE(GrDeviceValidate(device));
    ASSERT_EQ(2u, DdiRec::Records().size());
    EXPECT_EQ(c.code, DdiRec::Records()[0].code);  // the command, then the settings
    // The inFrame flag is the last word of the viewport, haze and fade records. In a clip plane
    // record it is word 2, because the plane data comes at the end and varies in length.
    EXPECT_EQ(c.code == DDI_CMD_CLIP_PLANES ? 0u : 0u, DdiRec::Records()[0].words[c.code == DDI_CMD_CLIP_PLANES ? 2 : DdiRec::Records()[0].words.size() - 1]) << "inFrame";
    EXPECT_EQ(std::vector<uint32_t>{c.bit}, Settings());
    DdiRec::Clear();
  }
  // Inside a frame they carry inFrame 1 and raise nothing.
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);
  float planes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  GrDeviceSetClipPlanes(device, 2, planes);
  GrDeviceEndFrame(device);
  // The clear is record 0, so the planes are record 1. This is a reference into the recorder's
  // list, so it must not be used after the Clear below. The size is 48: four leading words make 16
  // bytes, and two planes of four floats make 32.
  const DdiRec::Record& clip = DdiRec::Records()[1];
  ASSERT_EQ(DDI_CMD_CLIP_PLANES, clip.code);
  EXPECT_EQ((std::vector<uint32_t>{48, DDI_CMD_CLIP_PLANES, 1, 2}), std::vector<uint32_t>(clip.words.begin(), clip.words.begin() + 4));
  EXPECT_EQ(0, memcmp(planes, &clip.words[4], sizeof(planes)));
  DdiRec::Clear();
  GrDeviceValidate(device);
  EXPECT_TRUE(Settings().empty());
  EXPECT_DEATH(GrDeviceSetViewport(device, MathRect{0, 0, 1.5f, 1}), "viewport.x1 <= 1");
  EXPECT_DEATH(GrDeviceSetViewport(device, MathRect{0.6f, 0, 0.5f, 1}), "viewport.x0 <= viewport.x1");
}

TEST_F(GrFixture, PopRestoresThePushedHazeAndFadeAndResendsBoth) {
  Create();
  GrDeviceSetHaze(device, 0xAABBCC, 10, 20);
  GrDeviceSetFadeRange(device, 1, 2);
  GrDevicePushHaze(device);
  GrDeviceSetHaze(device, 0x112233, 30, 40);
  GrDeviceSetFadeRange(device, 5, 6);
  // Sends the haze and fade commands made so far, so that after the Clear only those caused by the
  // pop are left to count.
  GrDeviceFlush(device);
  DdiRec::Clear();
  GrDevicePopHaze(device);
  GrDeviceFlush(device);
  std::vector<DdiRec::Record> haze, fade;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_HAZE || r.code == DDI_CMD_FADE)
      (r.code == DDI_CMD_HAZE ? haze : fade).push_back(r);
  ASSERT_EQ(1u, haze.size());
  float f[2];
  EXPECT_EQ(0xAABBCCu, haze[0].words[2]);
  // Floats travel as raw bits in 32-bit words, so they are copied out rather than converted. Haze
  // has its colour in word 2 and its range in words 3 and 4; fade has its range in words 2 and 3.
  memcpy(f, &haze[0].words[3], 8);
  EXPECT_EQ(10, f[0]);
  EXPECT_EQ(20, f[1]);
  ASSERT_EQ(1u, fade.size());
  memcpy(f, &fade[0].words[2], 8);
  EXPECT_EQ(1, f[0]);
  EXPECT_EQ(2, f[1]);
  // The one pushed entry is already gone, so a second pop finds an empty stack and is fatal.
  EXPECT_DEATH(GrDevicePopHaze(device), "m_count");
}

TEST_F(GrFixture, AnEmptyFramePresentsAndEveryFramePresentsOnce) {
  Create();
  GrDeviceEndFrame(device);
  EXPECT_EQ(Codes({DDI_CMD_GRAPH_SAMPLE, DDI_CMD_PRESENT}), DdiRec::Codes());
  // Word 2 of a present is the skip flag, which stays 0 unless a reset came first.
  EXPECT_EQ(0u, DdiRec::Records()[1].words[2]);
}

TEST_F(GrFixture, FramesAgeColourRampsAndDestructionFreesThem) {
  Create();
  const uint8_t levels[4] = {10, 100, 150, 200};
  FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFFFFFFFF, levels);
  // A ramp survives exactly FONT_RAMP_MAX_AGE purges without use. The purge done by the next frame
  // end is the one that drops it, so an extra purge here would make the count below 0 too early.
  for (uint32_t i = 0; i < FONT_RAMP_MAX_AGE; ++i)
    FontColorRampPurge(false);
  EXPECT_EQ(1u, FontColorRampCount());
  GrDeviceEndFrame(device);  // one frame past the age limit
  EXPECT_EQ(0u, FontColorRampCount());
  FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFFFFFFFF, levels);
  HandleClose(device);
  device = nullptr;
  EXPECT_EQ(0u, FontColorRampCount());
}

TEST_F(GrFixture, FlushSubmitsQueuesInOrderAndAnyRefusalFailsIt) {
  Create();
  // Nothing queued: nothing submitted, success.
  EXPECT_TRUE(GrDeviceFlush(device));
  EXPECT_TRUE(DdiRec::Submissions().empty());
  // Queue 0 and 1 records are accepted, queue 2's is refused: the flush
  // fails and every queue is emptied anyway.
  DdiCmdReleaseId rel{16, DDI_CMD_RELEASE_ID, DDI_ID_GEOSET, 3};
  // The first field of a record is its size in bytes and has to match the space allocated: 16 for
  // four words, 12 for three.
  memcpy(IGrDeviceQueueAlloc(Id(), 0, 16), &rel, 16);
  DdiCmdDisableCaps caps{12, DDI_CMD_DISABLE_CAPS, 0x8000};
  memcpy(IGrDeviceQueueAlloc(Id(), 1, 12), &caps, 12);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);
  DdiRec::SetResult(DDI_CMD_CLEAR, DDI_NOT_POSSIBLE);
  EXPECT_FALSE(GrDeviceFlush(device));
  EXPECT_EQ(Codes({DDI_CMD_RELEASE_ID, DDI_CMD_DISABLE_CAPS, DDI_CMD_CLEAR}), DdiRec::Codes());
  // Each queue that holds something is submitted on its own, so three filled queues give three
  // submissions, and the refusal of the last does not undo the first two.
  EXPECT_EQ(3u, DdiRec::Submissions().size());
  DdiRec::Clear();
  EXPECT_TRUE(GrDeviceFlush(device));
  EXPECT_TRUE(DdiRec::Submissions().empty());
}

TEST_F(GrFixture, ARecordMadeWhileItsQueueIsReadGoesToTheNextQueue) {
  Create();
  uint32_t id = Id();
  bool     once = true;
  // The hook runs while the clear is being read from queue 2 and adds a record to that same queue.
  // The record must wait for the next flush; if it joined the buffer being read, it would show up
  // in the first list of codes.
  DdiRec::SetHook([&](const DdiRec::Record& r) {
    if (r.code == DDI_CMD_CLEAR && once) {
      once = false;
      DdiCmdDisableCaps caps{12, DDI_CMD_DISABLE_CAPS, 0x8000};
      memcpy(IGrDeviceQueueAlloc(id, 2, 12), &caps, 12);
    }
  });
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0);
  GrDeviceFlush(device);
  EXPECT_EQ(Codes({DDI_CMD_CLEAR}), DdiRec::Codes());
  DdiRec::Clear();
  GrDeviceFlush(device);
  EXPECT_EQ(Codes({DDI_CMD_DISABLE_CAPS}), DdiRec::Codes());
}

TEST_F(GrFixture, ABackEndResetIsCountedAndSkipsTheNextPresentOnce) {
  Create();
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  // The back end reports a reset of its own: the count goes up and the next present carries skip
  // 1, after which the flag falls back to 0. GrDeviceReset raises the same count but also sends a
  // command.
  cb->deviceNotifyReset(Id());
  EXPECT_EQ(1u, GrDeviceGetResetCount(device));
  GrDeviceEndFrame(device);
  GrDeviceEndFrame(device);
  std::vector<uint32_t> skips;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_PRESENT)
      skips.push_back(r.words[2]);
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), skips);
  DdiRec::Clear();
  GrDeviceReset(device);
  EXPECT_EQ(Codes({DDI_CMD_RESET}), DdiRec::Codes());
  EXPECT_EQ(2u, GrDeviceGetResetCount(device));
}

TEST_F(GrFixture, BackEndMetricsAndModeComeThroughTheCallbacks) {
  Create();
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  // The last argument says whether the change must go back out as settings. With 0 the value is
  // only stored, which suits a back end reporting its own state; with 1 it raises the usual bit,
  // 0x2000 for the height.
  cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640, 0);
  cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, 0xFFFFFFFF, 0);
  DdiRec::Clear();
  GrDeviceValidate(device);
  EXPECT_TRUE(Settings().empty());
  cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480, 1);
  GrDeviceValidate(device);
  EXPECT_EQ(std::vector<uint32_t>{0x2000}, Settings());
  uint32_t v = 0;
  EXPECT_EQ(1, cb->deviceGetMetric(Id(), GR_METRIC_WIDTH, &v));
  EXPECT_EQ(640u, v);
  // The return value tells whether the metric was ever set: width was, gamma was not.
  EXPECT_EQ(0, cb->deviceGetMetric(Id(), GR_METRIC_GAMMA, &v));
  EXPECT_EQ(0xFFFFFFFFu, GrDeviceGetMetric(device, GR_METRIC_VIDEO_MEMORY));
  DdiRec::Clear();
  cb->deviceSetMode(Id(), GR_MODE_FULLSCREEN, 1);
  EXPECT_EQ(0u, GrDeviceGetMode(device));
  GrDeviceValidate(device);
  EXPECT_EQ(std::vector<uint32_t>{GR_PENDING_ALL}, Settings());
  float c[4] = {1, 2, 3, 4};
  // Setting slot 2 alone makes the count 3, since the slots below it are included and read as
  // zero. At four floats a slot, values[11] is the last float of slot 2.
  GrDeviceSetMaterialConstant(device, 2, c);
  uint32_t     count;
  const float* values;
  cb->deviceGetMaterialConstants(Id(), &count, &values);
  ASSERT_EQ(3u, count);
  EXPECT_EQ(0, values[0]);
  EXPECT_EQ(4, values[11]);
  GrDeviceSetTitle(device, L"Orvanta \u00e9");
  // The title is set as wide text and handed to the back end as UTF-8, so the accented letter
  // becomes two bytes.
  EXPECT_STREQ("Orvanta \xc3\xa9", cb->deviceGetTitle(Id()));
}

TEST_F(GrFixture, AdapterQueriesClearTheirOutputsAndInterfaceChoiceFallsBackToOne) {
  DdiRec::SetAdapter(0x40000, 1u << 30, L"Test adapter");
  EXPECT_EQ(1u, GrDeviceSelectInterface());
  // Filled with junk so that a refused query can be seen to clear the name, caps and memory
  // instead of leaving old values behind.
  wchar_t  name[8] = L"xxxxxxx";
  uint32_t caps = 9, mem = 9;
  EXPECT_EQ(0, GrDeviceGetAdapterInfo(2, 0, 8, name, &caps, &mem));  // the stub refuses everything
  EXPECT_EQ(L'\0', name[0]);
  EXPECT_EQ(0u, caps);
  EXPECT_EQ(0u, mem);
  EXPECT_EQ(1, GrDeviceGetAdapterInfo(1, 0, 8, name, &caps, &mem));
  // The buffer holds 8 characters including the terminator, so the name is cut to 7.
  EXPECT_STREQ(L"Test ad", name);
  EXPECT_EQ(1u << 30, mem);
  DdiRec::SetModes({{640, 480, 32, 60}});
  uint32_t w, h, bits, rate;
  EXPECT_EQ(1, GrDeviceEnumMode(0, 0, 0, &w, &h, &bits, &rate));
  EXPECT_EQ((std::vector<uint32_t>{640, 480, 32, 60}), (std::vector<uint32_t>{w, h, bits, rate}));
  EXPECT_EQ(0, GrDeviceEnumMode(0, 0, 1, &w, &h, &bits, &rate));
  EXPECT_DEATH(GrDeviceEnumMode(0, 0, 0, &w, &h, nullptr, &rate), "colorBits");
}

TEST_F(GrFixture, ReadBackConvertsTheSurfaceOrZeroesOnlyTheCallersImage) {
  Create();
  // A 4 x 2 ARGB surface read into a larger RGB 565 image: the overlap is
  // converted, the rest left alone.
  uint32_t surface[8];
  for (uint32_t& p : surface)
    p = 0xFFFF0000;
  DdiRec::SetFrame(DdiRec::Frame{surface, GR_FORMAT_ARGB_8888, 16, 4, 2});
  // Four extra pixels follow the 8 x 4 image as a guard and keep the 0x5555 fill unless something
  // writes past the end.
  uint16_t image[8 * 4 + 4];
  memset(image, 0x55, sizeof(image));
  GrDeviceReadFrame(device, GR_FORMAT_RGB_565, GrDims{8, 4}, image);
  // Opaque red becomes 0xF800 in 565. The surface covers columns 0 to 3 of rows 0 and 1, so pixels
  // 4 and 16 lie outside it and keep their fill, while pixel 11 is the last one converted.
  EXPECT_EQ(0xF800, image[0]);
  EXPECT_EQ(0xF800, image[3]);
  EXPECT_EQ(0x5555, image[4]);
  EXPECT_EQ(0xF800, image[8 + 3]);
  EXPECT_EQ(0x5555, image[16]);
  // No surface: the 565 image is zeroed, and not a byte past it.
  DdiRec::SetFrame(DdiRec::Frame{});
  GrDeviceReadFrame(device, GR_FORMAT_RGB_565, GrDims{8, 4}, image);
  for (unsigned i = 0; i < 32; ++i)
    EXPECT_EQ(0, image[i]);
  // The image is 32 pixels of 2 bytes, or 64 bytes. Clearing it at the surface's 4 bytes a pixel
  // would run over this guard.
  for (unsigned i = 32; i < 36; ++i)
    EXPECT_EQ(0x5555, image[i]);
  EXPECT_DEATH(GrDeviceReadFrame(device, GR_FORMAT_DXT1, GrDims{8, 4}, image), "COMPRESSED");
}

TEST_F(GrFixture, FrameTimeIsSmoothedAndALongFrameResetsTheCarry) {
  Create();
  std::vector<std::vector<uint32_t>> samples;
  DdiRec::SetHook([&](const DdiRec::Record& r) {
    if (r.code == DDI_CMD_GRAPH_SAMPLE)
      samples.push_back({r.words[4], r.words[5]});
  });
  // Carry and average are process-wide: a long frame first zeroes the carry.
  GrClock::ms += 5000;
  GrDeviceEndFrame(device);
  // The first sample may depend on what earlier tests left in the carry and average, so it is
  // thrown away.
  samples.clear();
  GrClock::ms += 3000;  // raw 3,000 ms plus a zero carry
  GrDeviceEndFrame(device);
  ASSERT_EQ(1u, samples.size());
  EXPECT_EQ(3000u, samples[0][0]);
  // Both figures equal the 3,000 ms step, so nothing of the 5,000 ms frame before it was blended
  // in.
  EXPECT_EQ(3000u, samples[0][1]);
}

TEST(GrDeviceDeath, SubmittingFromASecondThreadIsFatal) {
  DdiRec::Reset();
  // The death check runs its block in a child process, so the device and thread are made inside it
  // and leave nothing behind in this one. The device is created on the main thread, and the submit
  // from the other thread trips the check.
  EXPECT_DEATH(
      {
        HGrDevice d = GrDeviceCreate(1, 0, nullptr);
        std::thread t([] {
          uint32_t rec[3] = {12, DDI_CMD_PRESENT, 0};
          DdiSubmit(1, sizeof(rec), rec);
        });
        t.join();
        HandleClose(d);
      },
      "s_threadId == threadId");
}

TEST_F(GrFixture, RenderTargetNamesTheTextureOrTheBackBuffer) {
  Create();
  HGrTexture target = GrTextureCreateRenderTarget(GrDims{128, 128}, false);
  ASSERT_TRUE(target);
  // Drops what creating the texture recorded, so only the two target changes and the frame remain.
  DdiRec::Clear();
  GrDeviceSetRenderTarget(device, target, true);
  GrDeviceSetRenderTarget(device, nullptr, false);
  GrDeviceEndFrame(device);
  std::vector<std::vector<uint32_t>> sent;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_RENDER_TARGET)
      sent.push_back(r.words);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(16u, sent[0][0]);
  EXPECT_NE(DDI_INVALID_ID, sent[0][2]);
  EXPECT_EQ(1u, sent[0][3]);
  // A null texture is sent as DDI_INVALID_ID, which stands for the back buffer. The last word is
  // the bool argument, 1 in the first record and 0 here.
  EXPECT_EQ((std::vector<uint32_t>{16, DDI_CMD_RENDER_TARGET, DDI_INVALID_ID, 0}), sent[1]);
  HandleClose(target);
}
