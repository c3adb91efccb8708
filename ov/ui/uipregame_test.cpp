// The pregame screen on the frame system over the graphics and text doubles,
// with recording doubles of models, composites, sound and the character
// model view (testing/pg3_doubles.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "engine/event/evttest.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/testing/pg3_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"

namespace {

using Pg3Doubles::Count;

int32_t s_uiState = UI_STATE_PREGAME;

// Answers the UI state query as the game root does.
int StateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GET_STATE) {
    *static_cast<int32_t*>(data) = s_uiState;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

struct UiPregameTest : UiFrameTest {
  UiPregameTest() : UiFrameTest(L"ov_uipregame_test.dat") {}
  void ResetDoubles() override {
    Pg3Doubles::Reset();
    s_uiState = UI_STATE_PREGAME;
  }
  void SetUp() override {
    UiFrameTest::SetUp();
    state = FrameCreate(0, FRAME_STYLE_HIDDEN, 9, StateProc, 0, nullptr);
    FrameRegisterMessage(state, UI_MSG_GET_STATE);
  }
  void TearDown() override {
    UiFrameTest::TearDown();
    EXPECT_EQ(0u, Pg3Doubles::Get().liveModels);
  }
  void Create(uintptr_t param) {
    pregame = FrameCreate(0, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc, param, nullptr);
    ASSERT_TRUE(pregame);
  }
  uint32_t SubState() {
    uint32_t s = 0;
    FrameSendMessage(pregame, 78, nullptr, &s);
    return s;
  }
  FrameId Child(int32_t code) { return FrameGetChild(pregame, code); }
  void    Notify(int32_t code, uint32_t id, uint32_t value = 0, void* data = nullptr) {
    FrameNotify(Child(code), id, value, data);
  }
  // A character for the next slot through character select; the pregame
  // keeps its own reference on the view.
  void AddCharacter(const wchar_t* name, const CharSummary& summary, size_t nameUnits = 0) {
    CharacterInfo info = {};
    std::memcpy(info.characterName, name, (nameUnits ? nameUnits : std::wcslen(name)) * sizeof(wchar_t));
    info.summaryBytes          = Pg3Doubles::EncodeSummary(summary, info.summary);
    HCharModelView      view   = CharModelViewCreate();
    UiPregameSlotRecord record = {&info, view};
    Notify(1, 7, 0, &record);
    HandleClose(view);
  }
  void AddEmpty() { Notify(1, 7, 0, nullptr); }
  // Character select with one empty slot in which a character of reference
  // heights 40 and 90 is being made.
  void CreateWithCharacterBeingMade() {
    Create(0);
    Pg3Doubles::Get().heights[0] = 40;
    Pg3Doubles::Get().heights[1] = 90;
    AddEmpty();
    Notify(1, 8, 0);
    FrameSendMessage(pregame, 71, nullptr, nullptr);
  }
  static CharSummary Summary(uint32_t appearance = 0, uint32_t chapter = 1) {
    CharSummary s = {};
    s.appearance  = appearance;
    s.chapter     = chapter;
    return s;
  }
  void WriteFile(uint32_t id) {
    HFile file = FileOpenId(id, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    ASSERT_TRUE(FileWriteAll(file, "x", 1));
    FileClose(file);
  }
  static std::string Name(uint32_t id) {
    wchar_t name[3];
    FileIdToName(id, name);
    return Pg3Doubles::Units(name);
  }

  HArchive      archive = nullptr;
  EventContext* ctx     = nullptr;
  FrameId       state = 0, pregame = 0;
};

TEST_F(UiPregameTest, SubStatesFollowTheChildren) {
  Create(1);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_LOGIN, SubState());
  EXPECT_TRUE(Child(3));
  FrameSendMessage(pregame, 80, nullptr, nullptr);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_SELECT, SubState());
  AddEmpty();
  // A slot for a new character: the page; Back returns to character select.
  Notify(1, 8, 0);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_CREATE_PREPARE, SubState());
  EXPECT_FALSE(FrameIsShown(Child(1)));
  Notify(2, 6);
  Run(1, 16);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_SELECT, SubState());
  EXPECT_TRUE(FrameIsShown(Child(1)));
  // Hiding the current sub-state's frame and showing it again.
  FrameSendMessage(pregame, 83, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(Child(1)));
  FrameSendMessage(pregame, 83, (void*)1, nullptr);
  EXPECT_TRUE(FrameIsShown(Child(1)));
  // A logout with a flag of 0 changes nothing; with the flag, back to login.
  UiMsgLeaveGame stay = {0, 0}, leave = {1, 0};
  FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &stay, nullptr);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_SELECT, SubState());
  Notify(1, 8, 0);
  FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &leave, nullptr);
  Run(1, 16);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_LOGIN, SubState());
  EXPECT_EQ(1u, Count("GcApiLogout"));
  EXPECT_EQ(1u, Count("ChatLogClear"));
  FrameDestroy(pregame);
  // Without a create parameter the screen starts in character select.
  Create(0);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_SELECT, SubState());
  Notify(1, 11);
  Run(1, 16);
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_LOGIN, SubState());
}

TEST_F(UiPregameTest, SlotsAddedRenamedFocusedAndDeletedByName) {
  Create(0);
  AddCharacter(L"Ann", Summary());
  AddEmpty();
  AddCharacter(L"Bob", Summary());
  EXPECT_EQ(2u, Pg3Doubles::Get().liveViews);
  EXPECT_EQ(1u, Count("view 1 sequence 1 1 8985FC38"));
  // Focus by name places the marker on that character; an unknown name and
  // the unchanged focus do nothing more.
  Notify(1, 15, 0, (void*)L"Bob");
  EXPECT_EQ(1u, Count("view 2 attach 39456"));
  Notify(1, 15, 0, (void*)L"Bob");
  Notify(1, 15, 0, (void*)L"Bo");
  Notify(1, 15, 0, (void*)L"Bob");
  EXPECT_EQ(2u, Count("view 2 attach 39456"));
  // Renamed: the new name finds the slot, the old one no longer does.
  UiPregameRename rename = {};
  std::wcscpy(rename.oldName, L"Ann");
  std::wcscpy(rename.newName, L"Anna");
  Notify(1, 13, 0, &rename);
  Notify(1, 15, 0, (void*)L"Ann");
  EXPECT_EQ(0u, Count("view 1 attach"));
  Notify(1, 15, 0, (void*)L"Anna");
  EXPECT_EQ(1u, Count("view 1 attach 39456"));
  // Deleting an unknown name keeps every slot; a known one releases its view.
  Notify(1, 10, 0, (void*)L"Nobody");
  EXPECT_EQ(2u, Pg3Doubles::Get().liveViews);
  Notify(1, 10, 0, (void*)L"Anna");
  EXPECT_EQ(1u, Pg3Doubles::Get().liveViews);
  Notify(1, 15, 0, (void*)L"Anna");
  EXPECT_EQ(1u, Count("view 1 attach 39456"));
  Notify(1, 9);
  EXPECT_EQ(0u, Pg3Doubles::Get().liveViews);
}

TEST_F(UiPregameTest, NamesAreBoundedAtTwentyUnits) {
  Create(0);
  // A name that fills its 20 units is followed by the summary bytes, not by
  // a terminator.
  const wchar_t full[] = L"ABCDEFGHIJKLMNOPQRST";
  AddCharacter(full, Summary(), 20);
  wchar_t longer[32];
  std::wcscpy(longer, full);
  std::wcscat(longer, L"XYZ");
  // Compared over 20 units: the same character.
  Notify(1, 15, 0, longer);
  EXPECT_EQ(1u, Count("view 1 attach 39456"));
  // A rename of 20 units each way, neither terminated.
  UiPregameRename rename;
  std::wmemcpy(rename.oldName, full, 20);
  std::wmemcpy(rename.newName, L"abcdefghijklmnopqrst", 20);
  Notify(1, 13, 0, &rename);
  Notify(1, 15, 0, (void*)L"");
  Notify(1, 15, 0, (void*)L"abcdefghijklmnopqrst");
  EXPECT_EQ(2u, Count("view 1 attach 39456"));
  // A summary that does not decode is logged with the bounded name.
  CharacterInfo info = {};
  std::wmemcpy(info.characterName, full, 20);
  info.summaryBytes          = 99;
  HCharModelView      view   = CharModelViewCreate();
  UiPregameSlotRecord record = {&info, view};
  Notify(1, 7, 0, &record);
  HandleClose(view);
  EXPECT_EQ(1u, Logged(L"Character summary invalid for 'ABCDEFGHIJKLMNOPQRST'."));
}

TEST_F(UiPregameTest, DeferredEquipmentIsAppliedOnceItsFilesExist) {
  Create(0);
  Pg3Doubles::Get().kinds = {{501, 14}, {502, 17}, {503, 3}};
  CharSummary s = Summary(0x7, 0);  // profession 7: chapter 2
  s.itemCount   = 3;
  uint32_t ids[] = {501, 502, 503};
  for (uint32_t i = 0; i < 3; ++i) {
    s.compositeIds[i] = ids[i];
    s.colors[i]       = 10 + i;
    s.thirdValues[i]  = 20 + i;
  }
  WriteFile(501);
  AddCharacter(L"Cid", s);
  // Files of 502 missing: the download is asked, the chapter's default worn.
  EXPECT_EQ(1u, Count("DownloadRequestFiles 2 501 10"));
  EXPECT_EQ(1u, Count("view 1 default 2 14"));
  EXPECT_EQ(0u, Count("view 1 item"));
  Run(80, 20);
  EXPECT_EQ(0u, Count("view 1 item"));
  WriteFile(502);
  Run(80, 20);
  // Every item composite, kinds 17 and 19 included; once.
  EXPECT_EQ(1u, Count("view 1 clear items"));
  EXPECT_EQ(1u, Count("view 1 item 501 10 20"));
  EXPECT_EQ(1u, Count("view 1 item 502 11 21"));
  EXPECT_EQ(0u, Count("view 1 item 503"));
  Run(80, 20);
  EXPECT_EQ(1u, Count("view 1 clear items"));
  // Ready at once: kind 17 is left off while the stats are hidden.
  AddCharacter(L"Dee", s);
  EXPECT_EQ(1u, Count("view 2 item 501 10 20"));
  EXPECT_EQ(0u, Count("view 2 item 502"));
  EXPECT_EQ(0u, Count("view 2 default"));
}

TEST_F(UiPregameTest, MusicIsPolledUntilItsFileExists) {
  Create(0);
  const std::string music = "SndPlay " + Name(134812) + " 43";
  EXPECT_EQ(1u, Count(("SndPlay " + Name(96693) + " 41").c_str()));
  EXPECT_EQ(1u, Count("DownloadRequestFiles 1 134812 11"));
  Run(200, 20);
  EXPECT_EQ(0u, Count(music.c_str()));
  WriteFile(134812);
  Run(60, 20);
  EXPECT_EQ(1u, Count(music.c_str()));
  Run(100, 20);
  EXPECT_EQ(1u, Count(music.c_str()));
}

TEST_F(UiPregameTest, SceneStepClearsBeforeDrawing) {
  Create(0);
  AddCharacter(L"Eve", Summary());
  Notify(1, 15, 0, (void*)L"Eve");
  Run(3, 16);
  ASSERT_GE(Count("PostProcRender"), 1u);
  EXPECT_EQ(Count("PostProcRender"), Count("PostProcRender 0 0 1 FF111523"));
  bool cleared = false;
  for (const std::string& line : GrDouble::Log())
    cleared |= line == "clear 3 4279309603";  // colour and depth
  EXPECT_TRUE(cleared);
  EXPECT_GE(Count("view 1 models"), 1u);
}

TEST_F(UiPregameTest, WithoutModelsNothingAsserts) {
  Pg3Doubles::Get().modelsNone = true;
  Create(1);
  FrameSendMessage(pregame, 80, nullptr, nullptr);
  AddEmpty();
  Notify(1, 15, 0, (void*)L"Nobody");
  Run(5, 16);
  FrameMouseMsg wheel = {(uint32_t)-120, 0, 0, 0, 1, 0, 0};
  IFrame::Send(IFrame::Get(pregame), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
  Notify(1, 8, 0);
  FrameSendMessage(pregame, 71, nullptr, nullptr);
  float extent[2] = {1, 1}, height = 1;
  FrameSendMessage(pregame, 72, nullptr, &height);
  FrameSendMessage(pregame, 73, nullptr, extent);
  EXPECT_EQ(0.0f, height);
  EXPECT_EQ(0.0f, extent[0]);
  EXPECT_EQ(0.0f, extent[1]);
  FrameSendMessage(pregame, 74, (void*)0x12, nullptr);
  FrameSendMessage(pregame, 70, nullptr, nullptr);
  Run(5, 16);
  EXPECT_EQ(0u, Count("ModelAnimate"));
}

TEST_F(UiPregameTest, CreationTakesAnEmptySlotOrIsRefused) {
  Create(0);
  AddCharacter(L"Fay", Summary());
  AddEmpty();
  // The chosen slot holds a character: the first empty one is taken.
  Notify(1, 8, 0);
  FrameSendMessage(pregame, 71, nullptr, nullptr);
  uint32_t creation = 0;
  FrameSendMessage(pregame, 77, nullptr, &creation);
  EXPECT_EQ(1u, creation);
  EXPECT_EQ(1u, Count("view 2 activate"));
  Pg3Doubles::Get().heights[0] = 60;
  Pg3Doubles::Get().heights[1] = 90;
  Pg3Doubles::Get().height     = 75;
  float height = 0;
  FrameSendMessage(pregame, 72, nullptr, &height);
  EXPECT_EQ(75.0f, height);
  float extent[2] = {0, 0};
  FrameSendMessage(pregame, 73, nullptr, extent);
  EXPECT_LT(extent[0], extent[1]);
  FrameSendMessage(pregame, 70, nullptr, nullptr);
  FrameSendMessage(pregame, 77, nullptr, &creation);
  EXPECT_EQ(0xFFFFFFFFu, creation);
  Notify(2, 6);
  Run(1, 16);
  // Every slot holds a character: refused, logged, back to character select.
  Notify(1, 9);
  AddCharacter(L"Gus", Summary());
  Notify(1, 8, 0);
  FrameSendMessage(pregame, 71, nullptr, nullptr);
  Run(1, 16);
  EXPECT_EQ(1u, Logged(L"no empty character slot"));
  EXPECT_EQ((uint32_t)UI_STATE_PREGAME_CHAR_SELECT, SubState());
  EXPECT_TRUE(FrameIsShown(Child(1)));
  FrameSendMessage(pregame, 77, nullptr, &creation);
  EXPECT_EQ(0xFFFFFFFFu, creation);
}

TEST_F(UiPregameTest, WheelIgnoredInTheStoreAndInLoginMode) {
  CreateWithCharacterBeingMade();
  FrameSendMessage(pregame, 81, (void*)3, nullptr);
  float before[2], after[2];
  FrameSendMessage(pregame, 73, nullptr, before);
  FrameMouseMsg wheel = {(uint32_t)-1200, 0, 0, 0, 1, 0, 0};
  s_uiState           = UI_STATE_STORE;
  IFrame::Send(IFrame::Get(pregame), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
  FrameSendMessage(pregame, 73, nullptr, after);
  EXPECT_EQ(before[1], after[1]);
  s_uiState = UI_STATE_PREGAME;
  FrameSendMessage(pregame, 81, (void*)0, nullptr);
  IFrame::Send(IFrame::Get(pregame), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
  FrameSendMessage(pregame, 81, (void*)3, nullptr);
  FrameSendMessage(pregame, 73, nullptr, after);
  EXPECT_EQ(before[1], after[1]);
  // Zoomed out by ten notches: the character looks smaller.
  IFrame::Send(IFrame::Get(pregame), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
  FrameSendMessage(pregame, 73, nullptr, after);
  EXPECT_LT(after[1] - after[0], before[1] - before[0]);
}

TEST_F(UiPregameTest, DragsFollowTheCameraMode) {
  CreateWithCharacterBeingMade();
  float before[2], after[2];
  auto drag = [&](uint32_t buttons, float dx, float dy) {
    FrameMouseMsg look = {2, 0, dx, dy, 0, buttons, 0};
    IFrame::Send(IFrame::Get(pregame), FRAME_MSG_MOUSE_LOOK_MOVE, &look, nullptr);
    FrameSendMessage(pregame, 73, nullptr, after);
  };
  struct Case {
    uint32_t mode, buttons;
    float    dx, dy;
    bool     moves;
    int32_t  uiState;
  } cases[] = {
      {1, 4, 0, 100, false, UI_STATE_PREGAME},  // mode 1: heading only
      {1, 4, 100, 0, false, UI_STATE_PREGAME},  // heading turns around the character: same extent
      {3, 4, 0, 100, true, UI_STATE_PREGAME},   // pitch
      {3, 2, 0, 0.1f, true, UI_STATE_PREGAME},  // middle button: zoom
      {3, 4, 0, 100, false, UI_STATE_STORE},    // the store is open
      {2, 0, 0, 100, false, UI_STATE_PREGAME},  // no button held
  };
  for (const Case& c : cases) {
    FrameSendMessage(pregame, 81, (void*)(uintptr_t)c.mode, nullptr);
    FrameSendMessage(pregame, 73, nullptr, before);
    s_uiState = c.uiState;
    drag(c.buttons, c.dx, c.dy);
    s_uiState = UI_STATE_PREGAME;
    // Turning leaves the extent as it was, up to rounding.
    EXPECT_EQ(c.moves, std::fabs(before[0] - after[0]) + std::fabs(before[1] - after[1]) > 1e-4f)
        << c.mode << " " << c.buttons;
  }
  // Pitch stops at its limits: further drags change nothing.
  FrameSendMessage(pregame, 81, (void*)3, nullptr);
  drag(4, 0, -100000);
  FrameSendMessage(pregame, 73, nullptr, before);
  drag(4, 0, -100);
  EXPECT_EQ(before[1], after[1]);
  drag(4, 0, 100000);
  FrameSendMessage(pregame, 73, nullptr, before);
  drag(4, 0, 100);
  EXPECT_EQ(before[1], after[1]);
}

}  // namespace
