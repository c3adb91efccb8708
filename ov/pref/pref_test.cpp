// Preference values: clamps, enum lookup, flags stored as given, window
// placements, graphics detection and the mapped stored forms.
#include "ov/pref/prtest.h"

#include <string>
#include <utility>

#include "engine/frame/frame.h"
#include "engine/frame/testing/doubles.h"

using namespace PrefTest;

namespace {

// Drives the preference store through its setters and getters and compares what it keeps, marks
// dirty and announces with tables worked out by hand. Steps inside a test share one store, so many
// expectations rest on what earlier steps left and the order of lines matters. The id and graphics
// tests need no fixture, as they read constant tables or a result worked out from the arguments.
struct PrefValues : Fixture {};

// The ids that modules read by name name those preferences.
TEST(PrefIds, NamedIdsMatchTheirTableRows) {
  // Flag rows carry a name only when the flag is local, so an account or character flag cannot be
  // checked this way.
  const std::pair<uint32_t, const wchar_t*> flags[] = {
      {PREF_FLAG_POST_PROCESS, L"PostProcess"},          {PREF_FLAG_SOUND_EAX, L"SoundEax"},
      {PREF_FLAG_SOUND_GLOBAL_FOCUS, L"SoundGlobalFocus"}, {PREF_FLAG_SOUND_HARDWARE_3D, L"SoundHardware3d"},
      {PREF_FLAG_SOUND_OPTIMIZE_STEREO, L"SoundOptimizeStereo"}, {PREF_FLAG_NO_LOD, L"NoLod"},
  };
  for (const auto& f : flags)
    EXPECT_STREQ(PrefGetFlagInfo(f.first)->name, f.second);
  const std::pair<uint32_t, const wchar_t*> values[] = {
      {PREF_VALUE_SOUND_QUALITY, L"SoundQuality"}, {PREF_VALUE_TERRITORY, L"Territory"},
      {PREF_VALUE_TEXTURE_LOD, L"TextureLod"},     {PREF_VALUE_VOL_BACKGROUND, L"VolBackground"},
      {PREF_VALUE_VOL_DIALOG, L"VolDialog"},       {PREF_VALUE_VOL_EFFECT, L"VolEffect"},
      {PREF_VALUE_VOL_MUSIC, L"VolMusic"},         {PREF_VALUE_VOL_UI, L"VolUi"},
      {PREF_VALUE_VOL_MASTER, L"VolMaster"},
  };
  for (const auto& v : values)
    EXPECT_STREQ(PrefGetValueInfo(v.first)->name, v.second);
  EXPECT_STREQ(PrefGetStringInfo(PREF_STRING_EMAIL)->name, L"Email");
  EXPECT_STREQ(PrefGetStringInfo(PREF_STRING_SECURITY_CHARACTER_NAME)->name, L"SecurityCharacterName");
  EXPECT_STREQ(PrefGetEnumInfo(PREF_ENUM_REFLECTIONS)->name, L"Reflections");
  EXPECT_STREQ(PrefGetEnumInfo(PREF_ENUM_SHADOW_QUALITY)->name, L"ShadowQuality");
  EXPECT_STREQ(PrefGetEnumInfo(PREF_ENUM_TERRAIN_QUALITY)->name, L"TerrainQuality");
}

TEST_F(PrefValues, ClampsGiveTheLowBoundForValuesOutsideTheRange) {
  // A value past the high bound falls to the low bound, not to the nearest one: a field of view of
  // 120 is stored as 50, while 100 is kept.
  struct Case {
    uint32_t pref, value, stored;
  } const cases[] = {
      {PREF_VALUE_CAMERA_FOV, 120, 50},     // above the high bound: the low one
      {PREF_VALUE_CAMERA_FOV, 49, 50},
      {PREF_VALUE_CAMERA_FOV, 100, 100},
      {PREF_VALUE_SCREEN_SIZE_X, 600, 640},
      {PREF_VALUE_SCREEN_SIZE_X, 5000, 5000},  // no high bound
      {37, 176, 25},                        // CameraRotationSpeed
      {8, 0x38001, 0},                      // FullscreenGamma
      {1, 0xFFFFFFFF, 0xFFFFFFFF},          // ChatState: not limited
  };
  for (const Case& c : cases) {
    PrefSetValue(c.pref, c.value);
    EXPECT_EQ(PrefGetValue(c.pref), c.stored) << c.pref << " " << c.value;
  }
}

TEST_F(PrefValues, EnumValuesNotInTheTableTakeIndexZero) {
  // Moves the index off zero first, so that the fall back to index 0 is a visible change. In this
  // table index 3 holds 2 and index 0 holds -1, which is why the unknown value 5 reads back as -1.
  PrefSetEnum(PREF_ENUM_UI_SCALE, 2);
  EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 3u);
  PrefSetEnum(PREF_ENUM_UI_SCALE, 5);
  EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 0u);
  EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), -1);
}

TEST_F(PrefValues, ChangesMarkTheirLocationDirtyAndEqualValuesNothing) {
  // The sums below need a clean start, since the dirty bits only add up in this test: 1 account,
  // then 3 with character, then 7 with local.
  ASSERT_EQ(PrefGetDirtyFlags(), 0u);
  PrefSetValue(PREF_VALUE_CAMERA_FOV, PrefGetValue(PREF_VALUE_CAMERA_FOV));
  PrefSetFlag(21, 1);  // an account flag already on
  // Flags are compared as on or off, so 2 over a stored 1 is no change and the 1 stays.
  PrefSetFlag(21, 2);  // the same truth
  EXPECT_EQ(PrefGetFlag(21), 1u);
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
  // Here the truth does change, so the raw 2 is stored, not a normalised 1.
  PrefSetFlag(0, 2);  // off before: stored as given
  EXPECT_EQ(PrefGetFlag(0), 2u);
  EXPECT_EQ(PrefGetDirtyFlags(), 1u);
  PrefSetFlag(11, 0);  // a character flag
  EXPECT_EQ(PrefGetDirtyFlags(), 3u);
  PrefSetString(PREF_STRING_EMAIL, L"A@b");
  // The local bit is already set by the line before, so it is the text keeping its first spelling
  // that shows the second call changed nothing.
  PrefSetString(PREF_STRING_EMAIL, L"a@B");  // compared ignoring case: no change
  EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"A@b");
  EXPECT_EQ(PrefGetDirtyFlags(), 7u);
}

TEST_F(PrefValues, ChatFilterLevelFromTheTwoFlags) {
  struct Case {
    // Level 0 sets flag 3, level 2 sets flag 2 and level 1 clears both. Level 3 also clears both,
    // so the flags cannot tell it from 1 and it reads back as 1.
    uint32_t level, flag2, flag3;
  } const cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    PrefSetChatFilterLevel(c.level);
    EXPECT_EQ(PrefGetFlag(2), c.flag2) << c.level;
    EXPECT_EQ(PrefGetFlag(3), c.flag3) << c.level;
    EXPECT_EQ(PrefGetChatFilterLevel(), c.level == 3 ? 1u : c.level);
  }
  // Home territories 5 and 6 filter fully, whatever the flags say.
  for (uint32_t territory : {5u, 6u}) {
    // Set only after the loop, because this territory would make every level read as 3. The last
    // case left both flags clear, which alone reads as 1, so the 3 can come only from the
    // territory.
    s_gc.homeTerritory = territory;
    EXPECT_EQ(PrefGetChatFilterLevel(), 3u);
  }
}

TEST_F(PrefValues, MappedValuesKeepTheirStoredForm) {
  // Callers see the small value while the store keeps another number for it: 0 is held as 100, 1
  // as 101 and 3 as 103.
  EXPECT_EQ(PrefGetValue(16), 0u);  // the table's first value
  EXPECT_EQ(PrefGetValueStored(16), 100u);
  PrefSetValue(16, 3);
  EXPECT_EQ(PrefGetValueStored(16), 103u);
  PrefSetValueByStored(16, 101, false);
  EXPECT_EQ(PrefGetValue(16), 1u);
  // The value is 1 at this point, so landing on 0 proves the fallback and not an ignored call.
  PrefSetValueByStored(16, 555, false);  // no such stored form: the first value
  EXPECT_EQ(PrefGetValue(16), 0u);
}

TEST_F(PrefValues, WindowsAndPlacements) {
  PrefWindow w;
  PrefGetWindow(0, &w);
  // 3 is shown plus default place; window 51 below starts hidden, so it has only the default bit,
  // 2.
  EXPECT_EQ(w.flags, 3u);
  PrefGetWindow(51, &w);
  EXPECT_EQ(w.flags, 2u);
  EXPECT_TRUE(PrefIsWindowDefault(51));
  // Placement flag 1 -> 2, 2 -> 4, 4 -> 0x20, 8 -> 0x10, 0x10 -> 8; floats 1-4 -> e1, e4, e3, e2.
  struct Case {
    uint32_t placement, window;
  } const cases[] = {{1, 2}, {2, 4}, {4, 0x20}, {8, 0x10}, {0x10, 8}, {0x1F, 0x3E}};
  for (const Case& c : cases) {
    PrefPlacement p = {c.placement, {1, 2, 3, 4}};
    // A placement has no shown bit, so it comes from the second argument, here 1, and is dropped
    // again on the way back. All five bits together, 0x1F, become 2 + 4 + 0x20 + 0x10 + 8 = 0x3E,
    // or 0x3F with the shown bit. Four different floats make a swapped edge show up.
    PrefWindowFromPlacement(p, 1, &w);
    EXPECT_EQ(w.flags, c.window | 1) << c.placement;
    EXPECT_EQ(w.e1, 1.0f);
    EXPECT_EQ(w.e4, 2.0f);
    EXPECT_EQ(w.e3, 3.0f);
    EXPECT_EQ(w.e2, 4.0f);
    PrefPlacement back;
    PrefWindowToPlacement(w, &back);
    EXPECT_EQ(back.flags, c.placement);
    EXPECT_EQ(std::vector<float>(back.v, back.v + 4), (std::vector<float>{1, 2, 3, 4}));
  }
  // Edges compare rounded: a move below half a pixel is no change.
  PrefWindow moved = {2, 10.2f, 0, 0, 0};
  PrefSetWindow(51, moved);
  EXPECT_EQ(PrefGetDirtyFlags(), 1u);
  PrefSetWindowShown(51, true);
  EXPECT_TRUE(PrefGetWindowShown(51));
  PrefResetWindow(51);
  EXPECT_TRUE(PrefIsWindowDefault(51));
}

// What a window of the UI hears: "kind id value" per message.
std::vector<std::string> s_heard;
// Turns each message into text at once, so no pointer into the sender's data is kept. Enum, flag
// and value messages are two 32-bit words and share one reading; a window message holds a pointer
// after the id and needs its own type.
int Listener(const FrameMsgHdr* hdr, void* data, void*) {
  const uint32_t* words = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case PREF_MSG_ENUM: s_heard.push_back("enum " + std::to_string(words[0]) + " " + std::to_string(words[1])); break;
    case PREF_MSG_FLAG: s_heard.push_back("flag " + std::to_string(words[0]) + " " + std::to_string(words[1])); break;
    case PREF_MSG_VALUE: s_heard.push_back("value " + std::to_string(words[0]) + " " + std::to_string(words[1])); break;
    case PREF_MSG_WINDOW: {
      const PrefWindowMsg* m = static_cast<const PrefWindowMsg*>(data);
      s_heard.push_back("window " + std::to_string(m->id) + " " + std::to_string(m->window->flags));
      break;
    }
  }
  return 0;
}

TEST_F(PrefValues, ChangesAreAnnouncedToTheUi) {
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameId frame = FrameCreate(0, 0, 0, Listener, 0, nullptr);
  for (uint32_t msg : {PREF_MSG_ENUM, PREF_MSG_FLAG, PREF_MSG_VALUE, PREF_MSG_WINDOW})
    FrameRegisterMessage(frame, msg);
  // The list is global and would otherwise carry over messages heard before the calls under test.
  s_heard.clear();
  PrefSetEnum(PREF_ENUM_FPS_LIMIT, 2);
  PrefSetEnum(PREF_ENUM_FPS_LIMIT, 2);        // unchanged: silent
  PrefSetFlag(0, 1);
  PrefSetValue(PREF_VALUE_CAMERA_FOV, 120);   // the stored value
  PrefSetValue(PREF_VALUE_CAMERA_FOV, 50);    // every call, changed or not
  PrefSetString(PREF_STRING_EMAIL, L"x");     // strings are not announced
  PrefSetWindowShown(51, true);
  PrefSetValueQuiet(PREF_VALUE_CAMERA_FOV, 60, false);  // loading: silent
  PrefSetFlagQuiet(1, 1, false);                        // loading: still announced
  // Nine calls give six messages in call order; the repeated enum, the string and the quiet value
  // are the silent ones. The first value message carries the clamped 50, not the 120 passed in.
  EXPECT_EQ(s_heard, (std::vector<std::string>{"enum 7 2", "flag 0 1", "value 36 50", "value 36 50",
                                               "window 51 3", "flag 1 1"}));
  FrameShutdown();
}

TEST(PrefGraphicsDetect, FromCapsMemoryAndShaderLevels) {
  const uint64_t MiB = 1 << 20;
  // Expected fields follow PrefGraphics: reflections, terrain, shadows, post-processing, texture
  // level, multisample. Memory is rounded to whole MiB: 16 MiB + 0x7FFFF counts as 16 and gives
  // texture level 1, one byte more counts as 17 and gives 0. Adding half a MiB to 0xFFF80000 gives
  // 0x100000000, which needs more than 32 bits.
  struct Case {
    uint32_t caps;
    uint64_t memory;
    uint32_t a, b;
    PrefGraphics expected;
  } const cases[] = {
      // Just under 4 GiB: rounding must not wrap to 0 MiB.
      {0x808100, 0xFFF80000, 2, 2, {3, 3, 2, true, 0, true}},
      {0x808100, 0x100000000, 1, 1, {2, 3, 2, true, 0, false}},
      {0, 8 * MiB, 1, 1, {0, 1, 1, false, 2, false}},
      {0x100, 32 * MiB, 0, 1, {2, 2, 1, false, 0, false}},
      {0x100, 16 * MiB + 0x7FFFF, 1, 0, {0, 2, 1, false, 1, false}},
      {0x100, 16 * MiB + 0x80000, 1, 0, {0, 2, 1, false, 0, false}},
      {0x8100, 64 * MiB, 0, 0, {1, 1, 1, false, 0, false}},
  };
  for (const Case& c : cases) {
    // Left unset on purpose of the check: all six fields are compared below, so detection has to
    // write each one in every case.
    PrefGraphics g;
    PrefDetectGraphicsFrom(c.caps, c.memory, c.a, c.b, &g);
    SCOPED_TRACE(testing::Message() << std::hex << c.caps << " " << c.memory);
    EXPECT_EQ(g.reflections, c.expected.reflections);
    EXPECT_EQ(g.terrainQuality, c.expected.terrainQuality);
    EXPECT_EQ(g.shadowQuality, c.expected.shadowQuality);
    EXPECT_EQ(g.postProcess, c.expected.postProcess);
    EXPECT_EQ(g.textureLod, c.expected.textureLod);
    EXPECT_EQ(g.multisample, c.expected.multisample);
  }
}

}  // namespace
