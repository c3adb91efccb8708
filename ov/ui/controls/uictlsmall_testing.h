/*
 * Gives the small controls' tests their row types, expected tables and fixture. The row structs
 * come before the included table data, which is written in terms of them. The fixture resets the
 * doubles before each test and adds helpers that set hover and filter models or notifications.
 */
#pragma once
// The small game controls' tests: the looks' fixture and the expected
// tables of testdata/gen_uictlsmall.py.
#include "ov/ui/controls/uictllooks_testing.h"
#include "ov/ui/testing/rc1_doubles.h"

struct ExpandCase {
  bool     checked, hovered;
  uint32_t image;
  float    u, v;
};
struct BulletCase {
  uint32_t state, image;
  float    u, v;
};
struct SliderArtCase {
  bool     enabled;
  uint32_t kind, art;
};
struct ShyFadeCase {
  bool  entering;
  float from, to, seconds;
};
struct MenuKindCase {
  bool     open, hot;
  uint32_t kinds[3];
};
struct StatCase {
  int32_t  value;
  uint32_t text, magnitude;
};
struct ArrowCase {
  uint32_t key;
  float    dx, dy;
};
struct BandVertexCase {
  bool     narrow;
  uint32_t geoset, vertex;
  float    x, y, u, v;
};
struct BandOffsetCase {
  bool  narrow;
  float offset;
};
#include "ov/ui/controls/testdata/uictlsmall_cases.inc"

class SmallCtlTest : public LooksTest {
 protected:
  void SetUp() override {
    LooksTest::SetUp();
    // Runs after the base set-up, so the test body starts with fresh doubles.
    Rc1Doubles::Reset();
  }
  static void SetHover(FrameId frameId, bool over) {
    // Flips the state bit directly, without sending the frame a pointer message.
    Frame* frame = FrameGetRecord(frameId);
    frame->state = over ? (frame->state | FRAME_STATE_MOUSE_OVER) : (frame->state & ~FRAME_STATE_MOUSE_OVER);
  }
  // The models of every layer drawn from the art.
  static std::vector<HGrModel> AnyWithArt(FrameId frameId, uint32_t art) {
    std::vector<HGrModel> found;
    // Models come out in layer order, lowest first.
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
      for (HGrModel model : WithArt(frameId, layer, art))
        found.push_back(model);
    return found;
  }
  static std::vector<CtlNote> NotesOf(FrameId frameId) {
    std::vector<CtlNote> notes;
    // The notes keep the order in which they were recorded.
    for (const CtlNote& note : Notes())
      if (note.child == frameId)
        notes.push_back(note);
    return notes;
  }
};
