// The download status indicator, and the clock's choice of time.
#include "ov/ui/uidownload.h"

#include "base/os/addr.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctllayout.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/ui/uitip.h"

namespace {

// Runs a small status icon whose state lives in a CDnStat held in the frame's param. The refresh
// timer fetches the latency and rebuilds the tooltip, while the elapsed-time message polls the
// download count and shows or hides the picture. The enable and tracking flags and the image list
// are shared by the whole class. Calls into the frame system can destroy the frame and with it the
// CDnStat, so the code tests FrameIsValid before going on. The rules for bands, sizes, wrapped
// counts and clock modes are plain functions without frame state.
enum : uint32_t {
  ICON_ART_FILE     = 277147,  // 64 x 16: three 16 x 16 latency icons
  PICTURE_FILE      = 8976,    // the 16 x 16 download picture
  ICON_SIZE         = 16,
  TEXT_BREAK        = 2,
  TEXT_SIZE         = 8,
  TEXT_KILOBYTES    = 47336,
  TEXT_MEGABYTES    = 47337,
  TEXT_ADDRESS      = 47338,
  TEXT_LATENCY      = 47339,
  TEXT_FRAME_RATE   = 47357,
  COUNTER_FRAMES    = 4,
  PERIOD_LAST_SECOND = 3,
  TIMER_REFRESH     = 0,
  PICTURE_STYLES    = FRAME_STYLE_HIDDEN | FRAME_STYLE_REMEASURE_PARENT,
};
constexpr float SHOW_AFTER_CHANGE = 3.0f;  // seconds the picture stays after the count last moved
// Far above SHOW_AFTER_CHANGE, so a new indicator does not show its picture until a download is
// seen.
constexpr float INFINITE_IDLE     = 1e30f;

struct CDnStat : CCtlInstance {
  using CCtlInstance::CCtlInstance;
  uint32_t averageLatency = 0;
  uint64_t downloaded     = 0;
  uint32_t latency        = 0;
  // The visibility last given to the picture; FrameShow is called only when it changes.
  bool     shown          = false;
  // The band last drawn, compared in UpdateTip to decide on a repaint.
  uint32_t band           = UI_DNSTAT_NO_ICON;
  // Seconds since the count last moved or tracking began.
  float    idleTime       = INFINITE_IDLE;
};

HFrameImageList s_imageList;
bool            s_enabled = true;
// True between DownloadTrackBegin and DownloadTrackEnd, which keeps the two calls paired.
bool            s_tracking;

void StopTracking() {
  if (s_tracking) {
    s_tracking = false;
    DownloadTrackEnd();
  }
}

// The bytes since tracking began, kept in 64 bits across the layer's wrap.
uint64_t PollCount(uint64_t previous) {
  uint32_t count = 0;
  DownloadGetBytes(&count);
  return UiDnStatExtendCount(previous, count);
}

// Builds the whole text anew from the stored latency and byte count, leaving out parts that are
// not known. The frame may be gone on return, so callers test it before touching stat again.
void UpdateTip(CDnStat* stat) {
  FrameId         frameId = stat->m_frameId;
  CArray<wchar_t> text(256);
  TextEncodeToF(&text, TEXT_FRAME_RATE, TEXT_PARAM_NUM1, GrPerfGetCounter(COUNTER_FRAMES, PERIOD_LAST_SECOND), 0);

  uint32_t band = UiDnStatBand(stat->latency, stat->averageLatency);
  if (band != UI_DNSTAT_NO_ICON) {
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendToF(&text, TEXT_LATENCY, TEXT_PARAM_NUM1, stat->latency, TEXT_PARAM_NUM1 + 1, stat->averageLatency, 0);
  }
  // The icon depends on the band alone, so a latency moving from 100 to 200 changes the text
  // without a repaint.
  if (band != stat->band) {
    stat->band = band;
    FrameInvalidate(frameId);
  }

  ExeAddr addr = {};
  MissionCliGetServerAddress(&addr);
  // A zero first byte is taken as no address, and the address part is left out.
  if (*reinterpret_cast<const uint8_t*>(&addr)) {
    wchar_t address[32];
    ExeAddrToString(&addr, address, 32, 0);
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendToF(&text, TEXT_ADDRESS, TEXT_PARAM_STR1, address, 0);
  }

  if (stat->downloaded) {
    UiDnStatSize    size = UiDnStatSizeOf(stat->downloaded);
    CArray<wchar_t> sizeText(64);
    // Kilobytes take one number; megabytes also take the tenth.
    if (size.textId == TEXT_KILOBYTES)
      TextEncodeToF(&sizeText, size.textId, TEXT_PARAM_NUM1, size.first, 0);
    else
      TextEncodeToF(&sizeText, size.textId, TEXT_PARAM_NUM1, size.first, TEXT_PARAM_NUM1 + 1, size.tenth, 0);
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendTo(&text, TEXT_BREAK);
    TextAppendToF(&text, TEXT_SIZE, TEXT_PARAM_SEG1, sizeText.Ptr(), 0);
  }

  const wchar_t* coded = text.Ptr();
  unsigned       words = TextCodedLength(coded);
  // The size is passed in bytes, hence the coded length times the character size.
  FrameSetTip(frameId, 0, UiTipTextProc, coded, words * sizeof(wchar_t));
  if (!FrameIsValid(frameId))  // a shown tooltip was made again
    return;
  FrameSetTipParams(frameId, TIP_ANCHOR_BOTTOM | TIP_ANCHOR_LEFT, TIP_ANCHOR_RIGHT | TIP_ANCHOR_TOP,
                    FramePoint{0, 0});
}

// The picture starts hidden, in step with shown being false, and has child code 0, by which
// DnStatWatch and the arrange step find it.
FrameId CreatePicture(FrameId frameId) {
  wchar_t name[3];
  FileIdToName(PICTURE_FILE, name);
  HGrTexture texture = GrTextureLoad(name, 0);
  unsigned   op = 7;
  uint32_t   layerFlags = 0x180;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 0x3E0, 0);
  HandleRelease(texture);
  CtlImgDescription picture = {material, 1, 1, 0, 0, ICON_SIZE, ICON_SIZE};
  FrameId child = FrameCreate(frameId, PICTURE_STYLES, 0, CtlImgProc, reinterpret_cast<uintptr_t>(&picture), nullptr);
  HandleRelease(material);
  return child;
}

void DnStatCreate(const FrameMsgHdr* hdr) {
  FrameId  frameId = hdr->frameId;
  // Owned by the frame through its param and deleted on FRAME_MSG_DESTROY.
  CDnStat* stat = new CDnStat(frameId);
  *hdr->param = reinterpret_cast<uintptr_t>(stat);
  FrameSetMouseFlags(frameId, FRAME_MOUSE_HOVER, FRAME_MOUSE_DROP | FRAME_MOUSE_WHEEL);
  stat->downloaded = PollCount(0);
  FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
  CreatePicture(frameId);
  if (!FrameIsValid(frameId))
    return;
  FrameSetTimer(frameId, TIMER_REFRESH, 1);
  UpdateTip(stat);
  if (!FrameIsValid(frameId))
    return;
  stat->BuildLayout(&stat->m_layout);
}

void DnStatWatch(CDnStat* stat, float elapsed) {
  FrameId frameId = stat->m_frameId;
  stat->idleTime += elapsed;
  bool     changed = false, show = false;
  // With the watch off or nothing tracked these defaults stand: no change is reported and a
  // visible picture is hidden.
  uint64_t count = stat->downloaded, base = stat->downloaded;
  if (s_enabled) {
    bool active = DownloadIsBusy();
    if (!s_tracking && active) {
      stat->idleTime = 0;
      s_tracking = true;
      DownloadTrackBegin(0);
      // Keeping the old base would add false wraps: after 5,000,000,000 bytes a new count of 1,000
      // would extend to 8,589,935,592 instead of 1,000.
      base = 0;  // the layer counts from now
    }
    if (s_tracking) {
      count = PollCount(base);
      changed = count != stat->downloaded;
      // Idle time bridges short pauses: the picture stays while the layer is busy and for up to
      // three seconds after the last change.
      show = changed || stat->idleTime <= SHOW_AFTER_CHANGE || active;
    }
  }
  if (show != stat->shown) {
    stat->shown = show;
    if (FrameId picture = FrameGetChild(frameId, 0)) {
      FrameShow(picture, show);
      if (!FrameIsValid(frameId))
        return;
    }
    // Tracking outlives the transfer until the picture goes, so the final count can still be read.
    if (!show)
      StopTracking();
  }
  // A count falling back to 0 is a change too, and drops the amount from the tooltip.
  if (changed) {
    stat->idleTime = 0;
    stat->downloaded = count;
    UpdateTip(stat);
  }
}

CDnStat* DnStat(const FrameMsgHdr* hdr) { return static_cast<CDnStat*>(CtlInstanceGet(hdr)); }

}  // namespace

void UiStatusArrangeChild(FrameId frameId, const void* arrange, uint32_t marginsFlags) {
  const FrameArrangeRecord* record = static_cast<const FrameArrangeRecord*>(arrange);
  if (FrameId child = FrameGetChild(frameId, 0)) {
    MathRect rect = {0, 0, record->clientWidth, record->clientHeight};
    FrameMarginsPlace(child, marginsFlags, &rect, nullptr);
  }
}

int UiStatusMeasure(const FrameMsgHdr* hdr, void* data, void* result, const float* size) {
  FrameCallNextProc(hdr, data, result);
  FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
  // Written after the next procedure has run, so this size replaces the one it measured.
  measure->size[0] = size ? size[0] : measure->availWidth;
  measure->size[1] = size ? size[1] : measure->availHeight;
  return 1;
}

uint32_t UiDnStatBand(uint32_t latency, uint32_t average) {
  if (!latency && !average)
    return UI_DNSTAT_NO_ICON;
  // 249 gives band 0, 250 and 749 give 1, and 750 gives 2. A sample of 0 with a known average
  // falls in band 0.
  return latency < 250 ? 0 : latency < 750 ? 1 : 2;
}

UiDnStatSize UiDnStatSizeOf(uint64_t bytes) {
  auto clamp = [](uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)v; };
  // The limit is 1000 x 1024, so kilobytes stop at 999: 1,023,999 bytes show as 999 and 1,024,000
  // as 1.0 megabytes.
  if (bytes < 1024000)
    return {TEXT_KILOBYTES, (uint32_t)(bytes / 1024), 0};
  // Both parts are cut, not rounded: 2,560,000 bytes give 2 and 25 mod 10 = 5, shown as 2.5.
  return {TEXT_MEGABYTES, clamp(bytes / 1024000), (uint32_t)(bytes / 102400 % 10)};
}

uint64_t UiDnStatExtendCount(uint64_t previous, uint32_t count) {
  if (!count)
    return 0;
  // The high half of the previous value is joined to the new low half. From 0xFFFFFF00 a count of
  // 0x10 comes out smaller, so 4 GiB is added, giving 0x100000010. Only one wrap can be seen
  // between two polls.
  uint64_t extended = (previous & ~(uint64_t)0xFFFFFFFFu) | count;
  if (extended < previous)
    extended += (uint64_t)1 << 32;
  return extended;
}

bool UiStClockChoose(uint32_t mode, uint32_t localeFlags, uint64_t localTime, uint64_t serverTime, uint64_t* time,
                     uint32_t* flags) {
  switch (mode) {
    case UI_CLOCK_LOCAL:
      *time = localTime;
      *flags = localeFlags;
      return true;
    case UI_CLOCK_SERVER:
      *time = serverTime;
      *flags = localeFlags | UI_CLOCK_FLAG_SERVER;
      return true;
    // The outputs are written here too, so a caller that ignores the result reads zeros.
    default:
      *time = 0;
      *flags = 0;
      return false;
  }
}

void DnStatEnable(bool enable) {
  s_enabled = enable;
  // Tracking ends at once; the picture itself is hidden by the next elapsed-time message.
  if (!enable)
    StopTracking();
}

int UiDnStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ICON_ART_FILE, name);
      s_imageList = FrameImageListCreateFromArt(0x11, 7, 0, GrDims{ICON_SIZE, ICON_SIZE},
                                                GrDims{4 * ICON_SIZE, ICON_SIZE}, name, UI_DNSTAT_BANDS);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_imageList);
      // Cleared so that a later content build skips the icon rather than using a released handle.
      s_imageList = nullptr;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const CDnStat* stat = DnStat(hdr);
      // UI_DNSTAT_NO_ICON equals the number of images, so this test also keeps the index within
      // the list.
      if (stat->band < UI_DNSTAT_NO_ICON && s_imageList)
        FrameAddImageListImage(frameId, static_cast<FrameBuildRecord*>(data)->clientRect, s_imageList, stat->band,
                               0, nullptr);
      break;
    }
    case FRAME_MSG_CREATE:
      DnStatCreate(hdr);
      // The frame did not survive its own creation, so the message is not passed on.
      if (!FrameIsValid(frameId))
        return 0;
      break;
    case FRAME_MSG_DESTROY:
      delete DnStat(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_ARRANGE:
      UiStatusArrangeChild(frameId, data, MARGINS_CENTER);
      break;
    case FRAME_MSG_MEASURE: {
      const float size[2] = {ICON_SIZE, ICON_SIZE};
      return UiStatusMeasure(hdr, data, result, size);
    }
    case FRAME_MSG_TIMER: {
      if (static_cast<const FrameTimerMsg*>(data)->timerId != TIMER_REFRESH)
        break;
      CDnStat* stat = DnStat(hdr);
      // Armed again on each tick, and before UpdateTip, after which the frame may no longer exist.
      FrameSetTimer(frameId, TIMER_REFRESH, 1);
      // Fetched first, because UpdateTip picks the band and the latency text from these two
      // fields.
      GcApiGetPing(&stat->latency, &stat->averageLatency);
      UpdateTip(stat);
      if (!FrameIsValid(frameId))
        return 0;
      break;
    }
    case FRAME_MSG_TIME_ELAPSED:
      DnStatWatch(DnStat(hdr), static_cast<const FrameElapsedRecord*>(data)->elapsed);
      if (!FrameIsValid(frameId))
        return 0;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
