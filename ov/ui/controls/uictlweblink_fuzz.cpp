// Web links under random streams of link messages: ids of every size, guild
// names of random UTF-16 units (lone surrogates included), formatting into
// buffers of any size, clicks and scale changes. An address is either whole
// plain text that fits its buffer or empty, and a click opens exactly the
// whole address of a set link and nothing for an unset one.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/testing/rc2_doubles.h"

namespace {

std::string Whole(FrameId link) {
  std::vector<char> buffer(8192);
  if (!UiCtlWebLinkFormat(link, buffer.data(), (unsigned)buffer.size()))
    return "";
  return buffer.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UrlSetLanguage(0);
  FrameId parent = UiCtlFuzzRoot();
  FrameId link   = FrameCreate(parent, 0, 0, UiCtlWebLinkProc, 0, nullptr);
  size_t  at     = 0;
  auto    byte   = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  auto    word   = [&]() -> uint32_t { return byte() | byte() << 8 | byte() << 16 | byte() << 24; };
  while (at < size) {
    uint32_t op = byte() % 8;
    if (op <= 5 && op != 2 && op != 3) {
      // Small values mostly, any value sometimes.
      uint32_t value = byte() & 0x80 ? word() : word() % 4096;
      FrameSendMessage(link, UI_WEBLINK_MSG_SET_PAGE + op, &value, nullptr);
    } else if (op == 2) {
      std::vector<wchar_t> name;
      for (uint32_t n = byte() % 80; n-- && at + 1 < size;)
        if (wchar_t unit = (wchar_t)(byte() | byte() << 8))
          name.push_back(unit);
      name.push_back(0);
      FrameSendMessage(link, UI_WEBLINK_MSG_SET_GUILD, name.data(), nullptr);
    } else if (op == 3) {
      UiWebLinkMission m = {byte() & 0x80 ? word() : word() % 1024, byte() % 3};
      FrameSendMessage(link, UI_WEBLINK_MSG_SET_MISSION, &m, nullptr);
    } else if (op == 6) {
      std::string whole = Whole(link);
      for (char c : whole)
        if (c <= 0x20 || c >= 0x7F)
          __builtin_trap();
      unsigned          chars = 1 + byte() * 3;
      std::vector<char> buffer(chars, 'x');
      bool              ok    = UiCtlWebLinkFormat(link, buffer.data(), chars);
      if (ok != (!whole.empty() && whole.size() < chars))
        __builtin_trap();
      if (ok ? whole != buffer.data() : buffer[0] != 0)
        __builtin_trap();
    } else {
      Rc2Doubles::Reset();
      FrameNotify(FrameGetChild(link, 0), CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
      std::string whole = Whole(link);
      std::vector<std::string>& opened = Rc2Doubles::OpenedAddresses();
      if (whole.empty() ? !opened.empty() : opened != std::vector<std::string>{whole})
        __builtin_trap();
      FrameScaleChangedRecord scale = {0, 0};
      IFrame::Send(IFrame::Get(link), FRAME_MSG_SCALE_CHANGED, &scale, nullptr);
    }
  }
  FrameDestroy(link);
  IFrame::ReleaseFreedIds();
  TextFreeScratch();
  return 0;
}
