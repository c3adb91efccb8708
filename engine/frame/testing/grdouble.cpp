// The frame tests' graphics: one device of the real graphics layer over the
// recording back end, the event layer's attach, and a double of fonts whose
// metrics the tests can compute (text models are empty models of the layer).
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "base/rtl/err.h"
#include "engine/event/evtgr/evtgr.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/testing/ddirec.h"

namespace {

unsigned s_liveFonts;

struct CGrFont : CHandleObject {
  GrDouble::FontInfo info;
  CGrFont() { ++s_liveFonts; }
  ~CGrFont() override { --s_liveFonts; }
};

constexpr uint32_t KEY_FONT = HandleKey("grfo");

bool     s_attached;
uint32_t s_adapterFlags = GR_ADAPTER_HW_CURSOR;

// The adapter the recording back end reports: the capability flags a test
// chose.
void ReportAdapter() { DdiRec::SetAdapter(s_adapterFlags, 64u << 20, L"Test adapter"); }

}  // namespace

namespace GrDouble {

void ResetTextures();  // the inspector's
void ResetWatch();     // the watch's

// The default device lives as long as the test program, windowed. It is
// closed at exit (closing the last device frees what the layer keeps for
// reuse) when the exit runs on the thread that made it, as the layer's
// calls must.
std::thread::id s_deviceThread;

HGrDevice Device() {
  static HGrDevice s_device = [] {
    ReportAdapter();
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    ASSERTMSG(device, "the tests' device");
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    s_deviceThread = std::this_thread::get_id();
    atexit([] {
      if (std::this_thread::get_id() != s_deviceThread)
        return;
      EndFrame();
      HandleClose(Device());
    });
    return device;
  }();
  return s_device;
}

void Reset() {
  Device();
  ResetWatch();
  ResetTextures();
  DdiRec::Clear();
  s_attached = false;
}

FontInfo& Font(HGrFont font) { return HandleGet<CGrFont>(font, KEY_FONT)->info; }

float CharWidth(wchar_t ch, float height) {
  if ((unsigned)ch < 32)
    return 0;
  return (unsigned)ch >= 0x1100 ? height : height / 2;
}

unsigned LiveFonts() { return s_liveFonts; }

void SetAdapterFlags(uint32_t flags) {
  s_adapterFlags = flags;
  ReportAdapter();
}

}  // namespace GrDouble

void EvtGrAttachDevice(HGrDevice device) {
  ASSERTMSG(!s_attached, "!s_grDevice");
  s_attached = true;
  GrDouble::Log().push_back("attach");
  if (!GrDeviceValidate(device ? device : GrDouble::Device()))
    ErrAssert("Failed to validate Gr device", __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Fonts

HGrFont GrFontCreate(uint32_t, const GrPoint2& cellExtents) {
  CGrFont* font   = new CGrFont;
  font->info.cell = cellExtents;
  return HandleCreate(font, "HGrFont", KEY_FONT);
}

HGrFont GrFontCreateDefault() {
  CGrFont* font        = new CGrFont;
  font->info.isDefault = true;
  font->info.cell      = GrPoint2{7, 14};
  return HandleCreate(font, "HGrFont", KEY_FONT);
}

void GrFontAddRange(HGrFont font, unsigned firstChar, unsigned lastChar, const wchar_t* fileName) {
  ASSERT(fileName);
  GrDouble::Font(font).ranges.push_back(GrDouble::FontRange{firstChar, lastChar, fileName});
}

void GrFontGetCellSize(GrPoint2* outSize, HGrFont font) { *outSize = GrDouble::Font(font).cell; }

void GrFontMeasure(HGrFont font, const wchar_t* text, unsigned count, float availableWidth, float height, uint32_t,
                   unsigned* outChars, float* outWidth) {
  GrDouble::Font(font);
  ASSERT(text || !count);
  float    width = 0;
  unsigned n     = 0;
  for (; n < count; ++n) {
    float w = GrDouble::CharWidth(text[n], height);
    if (width + w > availableWidth + 0.001f)
      break;
    width += w;
  }
  *outChars = n;
  *outWidth = width;
}

// A text model is a model of the layer without parts; what it was built from
// is kept beside it.
HGrModel GrFontBuildTextModel(HGrFont font, const wchar_t* textStart, const wchar_t* textEnd, float height,
                              const GrPoint3& origin, const MathRect& lineRect, const uint32_t* argb,
                              uint32_t fontFlags) {
  ASSERTMSG(font, "fontPtr");
  GrDouble::Font(font);
  ASSERTMSG(textStart && textEnd >= textStart, "text");
  ASSERTMSG(height > 0, "height > 0");
  HGrModel            model = GrModelCreateSimple(0, nullptr, nullptr, nullptr, nullptr);
  GrDouble::ModelInfo& info  = GrDouble::Model(model);
  info.text.assign(textStart, textEnd);
  info.origin    = origin;
  info.lineRect  = lineRect;
  info.height    = height;
  info.argb      = *argb;
  info.fontFlags = fontFlags;
  return model;
}

// The glyph pages the device's frame end updates: the double's fonts have none.
void GrFontUpdate() {}
