// Form files are data files: any bytes load, apply and lay out without a
// fault, whatever values, flags and names they hold.
#include <cstdint>
#include <cstdio>

#include "base/rtl/handle.h"
#include "base/services/profile.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

FrameId s_children[5];

FrameId Setup() {
  static FrameId s_parent = [] {
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    FrameId parent = FrameCreate(0, 0, 0, nullptr, 0, L"parent");
    FrameSetRectOrigin(parent, FramePoint{10, 10}, FramePoint{640, 480});
    static const wchar_t* names[] = {L"a", L"b", L"ctl", L"DefSize", L"x"};
    for (int i = 0; i < 5; ++i)
      s_children[i] = FrameCreate(parent, 0, i + 1, nullptr, 0, names[i]);
    return parent;
  }();
  return s_parent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId  parent  = Setup();
  HProfile profile = ProfileCreate();
  ProfileAddBytes(profile, size, data);
  FrameLoadFormsFromProfile(profile);
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  while (const wchar_t* section = ProfileSectionEnumNext(sections)) {
    FrameApplyForm(parent, section);
    FrameApplyForm(0, section);
    FrameLayoutPass();
  }
  HandleClose(sections);
  HandleClose(profile);
  // Forms are never removed: start each input afresh, unbound.
  for (FrameId c : s_children)
    IFrame::Get(c)->form.m_ctlSpec = -1;
  IFrame::Get(parent)->form.hasForm = false;
  IFrame::Root()->form.hasForm      = false;
  IFrame::FormShutdown();
  return 0;
}
