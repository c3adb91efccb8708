#pragma once
// What the game controls drew, read back from the recording graphics double:
// per model of a content layer its art file id, rectangle, texture origin,
// colours and text.
#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/controls/ctltest.h"
#include "engine/event/evttest.h"
#include "ov/ui/testing/ctlcore_doubles.h"

struct UiDrawn {
  uint32_t     art = 0;          // archive file id of the first texture, 0 for none
  MathRect     rect = {0, 0, 0, 0};
  float        u = 0, v = 0;     // smallest texture coordinate
  uint32_t     color = 0;        // the model's submodel colour
  uint32_t     spriteColor = 0;  // a coloured sprite's colour
  std::wstring text;
};

inline std::vector<UiDrawn> UiDrawing(FrameId frameId, uint32_t layer) {
  std::vector<UiDrawn> drawn;
  for (HGrModel model : FrameGetRecord(frameId)->content.layers[layer]) {
    GrDouble::ModelInfo& info = GrDouble::Model(model);
    UiDrawn d;
    d.color = info.color;
    d.text = info.text;
    if (!info.materials.empty() && info.materials[0]) {
      GrDouble::MaterialInfo& mat = GrDouble::Material(info.materials[0]);
      d.spriteColor = mat.spriteColor;
      if (!mat.textures.empty() && mat.textures[0])
        d.art = ExtractArchiveFileId(GrDouble::Texture(mat.textures[0]).file.c_str());
    }
    if (!info.geosets.empty() && info.geosets[0]) {
      GrDouble::GeosetInfo& g = GrDouble::Geoset(info.geosets[0]);
      uint32_t count = 0;
      for (uint16_t i : g.indices)
        count = std::max<uint32_t>(count, i + 1u);
      size_t stride = count ? g.vertices.size() / count : 0;
      for (uint32_t i = 0; i < count && stride >= 5; ++i) {
        const float* p = &g.vertices[i * stride];
        if (i == 0) {
          d.rect = {p[0], p[1], p[0], p[1]};
          d.u = p[3];
          d.v = p[4];
        }
        d.rect = {std::min(d.rect.x0, p[0]), std::min(d.rect.y0, p[1]), std::max(d.rect.x1, p[0]),
                  std::max(d.rect.y1, p[1])};
        d.u = std::min(d.u, p[3]);
        d.v = std::min(d.v, p[4]);
      }
    }
    drawn.push_back(d);
  }
  return drawn;
}

// The art ids of a layer, in drawing order.
inline std::vector<uint32_t> UiArts(FrameId frameId, uint32_t layer) {
  std::vector<uint32_t> arts;
  for (const UiDrawn& d : UiDrawing(frameId, layer))
    arts.push_back(d.art);
  return arts;
}

// The controls' fixture inside an event context on an 800 x 600 screen, so
// that input and frame timers arrive as the event system delivers them; the
// preference flags start cleared.
class UiCtlEventFixture : public CtlFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    ctx = EvtTestStartContext();
    CtlFixture::SetUp();
    CtlCoreDoubles::Reset();
    uint32_t size[2] = {800, 600};
    Dispatch(EVENT_SIZE, size, sizeof(size));
    FrameGetScreenSize(&screen);
    parent = Parent();
  }
  void TearDown() override {
    CtlFixture::TearDown();
    EvtTestStopContext(ctx);
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }
  // Rendered frames of the given milliseconds each.
  void Run(uint32_t frames = 1, uint32_t ms = 16) {
    for (uint32_t i = 0; i < frames; ++i) {
      Dispatch(EVENT_UPDATE, &ms, sizeof(ms));
      Dispatch(EVENT_FRAME, nullptr, 0);
    }
  }
  void Mouse(uint32_t id, float x, float y) {
    EventMouse e = {0, 0, x / screen.x, y / screen.y, held, 0};
    Dispatch(id, &e, sizeof(e));
  }
  void MoveTo(float x, float y) { Mouse(EVENT_MOUSE_MOVE, x, y); }
  void PressAt(float x, float y) {
    held |= 1;
    Mouse(EVENT_MOUSE_DOWN, x, y);
  }
  void ReleaseAt(float x, float y) {
    held &= ~1u;
    Mouse(EVENT_MOUSE_UP, x, y);
  }

  EventContext* ctx = nullptr;
  FramePoint    screen = {0, 0};
  uint32_t      held = 0;
  FrameId       parent = 0;
};

// The expected tables (testdata/gen_ctlcore_tables.py).
struct BtnArtCase {
  uint32_t classFlags, styles;
  bool     enabled, pushed, checked;
  uint32_t art;
};
struct BtnCheckCase {
  bool     enabled, checked, pushed;
  uint32_t image;
  float    u, v;
};
struct BtnInsetCase {
  uint32_t classFlags;
  bool     down;
  float    left, bottom, right, top;
};
struct BtnWidthCase {
  uint32_t classFlags, chars;
  float    width;
};
struct DlgInsetCase {
  uint32_t flags;
  float    left, bottom, right, top;
};
struct DlgArtCase {
  uint32_t flags;
  bool     highlighted;
  uint32_t titleArt, bodyArt, tint;
};
struct DlgHitCase {
  uint32_t flags;
  float    width, height, x, y;
  uint32_t element;
};
struct DlgCloseBoxCase {
  uint32_t flags;
  float    x0, y0, x1, y1;
};
struct DlgCloseImageCase {
  uint32_t click, track, image;
  float    u, v;
};
#include "ov/ui/controls/testdata/ctlcore_tables.inc"
