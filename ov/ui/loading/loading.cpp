// The loading screen: the picture of the map being entered (a rendered view
// of it when the device can read its frames back, else the region's
// picture), the map's name, the download's progress and, once known, the
// game server's address. At most one exists at a time.
#include "ov/ui/loading/loading.h"

#include "base/os/addr.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/loading/ldpicture.h"
#include "ov/ui/loading/ldprogress.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uigame.h"

namespace {

// Runs the loading screen as one frame procedure. Creation raises the frame metric, builds the
// picture, starts the download tracking and adds the child frames; destruction puts the metric
// back and ends the tracking. In between, elapsed-time messages poll the tracker and the mission
// client and refresh the texts, until the loaded message starts the fade. The handlers share the
// state in s_ld and find their children again by the codes below.
enum : int32_t {
  CHILD_BAR_ART = 0,
  CHILD_SERVER  = 1,
  CHILD_PROGRESS = 2,
  CHILD_MISSION = 3,
  CHILD_STATUS  = 4,
  CHILD_FILES   = 5,
  CHILD_PICTURE = 6,
  CHILD_LOADING_BAR = 8,
};
// The STATE values are bits of s_ld.state, so fading is added to shown and does not replace it.
// MSG_LOADED is the message that ends the screen's updates.
enum : uint32_t {
  STATE_SHOWN  = 1,
  STATE_FADING = 2,
  MSG_LOADED   = 70,
  TEXT_SERVER  = 8,
  TEXT_IDLE    = 680,
  METRIC_FRAME = 3,
  METRIC_FRAME_LOADING = 60,
  METRIC_CAPS  = 19,
  CAPS_RENDER_TARGETS = 0x80000,
  MODE_FULLSCREEN = 0,
  MODE_WINDOWED = 2,
  MAP_NO_PREVIEW = 855,
  SERVER_CHARS = 32,
  BAR_SKIN = 1,
  ART_BAR = 205453,
  ART_BAR_TEXTURE_FLAGS = 48,
  ART_BAR_OP = 7,
  ART_BAR_LAYER_FLAGS = 274,
  MATERIAL_FLAGS = 992,
  REGION_TEXTURE_FLAGS = 16,
  STYLE_SERVER = 0,
  STYLE_PROGRESS = 0x2100,
  STYLE_MISSION = 0x24000,
  STYLE_STATUS = 0x80100,
  STYLE_FILES = 0x8100,
  STYLE_PICTURE = 0x2080,
  STYLE_IMAGE = 256,
  STYLE_ART = 128,
  TEXT_STYLE_SERVER = 2,
  TEXT_STYLE_MISSION = 8,
  TEXT_STYLE_STATUS = 8,
};
constexpr uint32_t kServerColor = 0xFF7F7F7F, kMissionColor = 0xFFFFFFFF;
constexpr float    kFadeSeconds = 1.5f;
constexpr float    kRegionWidth = 1024, kRegionHeight = 512, kRegionShownHeight = 768;
// Shares of the frame's size, so the layout follows the window. At a height of 600 the bar art is
// 78.125 high and the progress bar starts 12.5 above the bottom.
constexpr float    kBarHeightShare = 0.13020833f, kProgressWidthShare = 0.8f, kProgressBottomShare = 1.0f / 48;

// One instance serves the single screen. count guards against a second one, savedMetric is what
// Destroy writes back, and lastKey and lastTime describe the last progress drawn, for
// LdProgressDue.
struct LdState {
  uint32_t count;
  FrameId  frame;
  uint32_t state;
  uint32_t mapId;
  uint32_t savedMetric;
  uint32_t lastKey;
  uint32_t lastTime;
};
LdState s_ld;

// The map's row, or null for an id past the table (the id comes from the
// server).
const ConstMission* MissionRow(uint32_t mapId) { return ConstMissionFind(mapId); }

HGrTexture LoadArt(uint32_t fileId, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, flags);
}

// Returns 0 when the frame could not be made; layer and text style are then skipped. A null coded
// creates the text empty, to be filled later, as for the server's address.
FrameId CreateText(FrameId frame, uint32_t style, int32_t code, const wchar_t* coded, int32_t layer,
                   uint32_t textStyle, const wchar_t* name) {
  FrameId text = FrameCreate(frame, style, code, CtlTextProc, (uintptr_t)coded, name);
  if (text) {
    FrameSetLayer(text, layer);
    FrameSetTextStyle(text, textStyle);
  }
  return text;
}

// A text without parameters takes the default branch and keeps the plain encoding made first. With
// parameters, the ids count up from TEXT_PARAM_NUM1 and a 0 ends the argument list.
void SetText(FrameId frame, int32_t code, const LdText& text) {
  const wchar_t* coded = TextEncode(text.textId);
  switch (text.paramCount) {
    case 1:
      coded = TextEncodeF(text.textId, TEXT_PARAM_NUM1, text.params[0], 0);
      break;
    case 2:
      coded = TextEncodeF(text.textId, TEXT_PARAM_NUM1, text.params[0], TEXT_PARAM_NUM1 + 1, text.params[1], 0);
      break;
    case 3:
      coded = TextEncodeF(text.textId, TEXT_PARAM_NUM1, text.params[0], TEXT_PARAM_NUM1 + 1, text.params[1],
                          TEXT_PARAM_NUM1 + 2, text.params[2], 0);
      break;
    default:
      break;
  }
  CtlTextSetCodedText(FrameGetChild(frame, code), coded);
}

// Replaces any earlier picture. The frame is created before its texture and material, so a failure
// further down leaves an empty picture frame and the screen goes on.
void BuildPicture(FrameId frame, uint32_t preview) {
  if (FrameId old = FrameGetChild(frame, CHILD_PICTURE))
    FrameDestroy(old);
  FrameId picture = FrameCreate(frame, STYLE_PICTURE, CHILD_PICTURE, CtlImgProc, 0, nullptr);
  if (!picture)
    return;
  // Below layer 0, so the bar art and the texts, on layer 1 and above, are drawn over the picture.
  FrameSetLayer(picture, -1);
  FrameSetHideWithUi(picture, false);

  // These values take in the whole texture, which suits a rendered preview; the region's picture
  // replaces them below.
  CtlImgDescription desc = {nullptr, 1, 1, 0, 0, 0, 0};
  HGrTexture        texture = nullptr;
  uint32_t          width = 0, height = 0;
  // The cheap conditions come first, as rendering costs a full frame. LdRenderPreview may still
  // return null, and then the region's picture is taken just as if no preview had been asked for.
  if (s_ld.mapId != MAP_NO_PREVIEW && preview && (GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAPS_RENDER_TARGETS))
    texture = LdRenderPreview(&width, &height);
  if (texture) {
    desc.width  = width;
    desc.height = height;
  } else {
    const ConstMission* row = MissionRow(s_ld.mapId);
    if (!row)
      LogMsg(2, "Loading: map %u is not in the mission table, the first region's picture is shown", s_ld.mapId);
    texture = LoadArt(LdRegionPicture(row ? row->region : LD_REGION_PICTURE_FALLBACK), REGION_TEXTURE_FLAGS);
    // Half a texel is left out at every edge: across, the part shown runs from 0.5/1024 to
    // 1023.5/1024, so that filtering does not reach past the border. The height given is 768 for a
    // texture of 512, which stretches the picture to 4:3.
    desc    = CtlImgDescription{nullptr,
                                1 - 1 / kRegionWidth,
                                1 - 1 / kRegionHeight,
                                0.5f / kRegionWidth,
                                0.5f / kRegionHeight,
                                (uint32_t)kRegionWidth,
                                (uint32_t)kRegionShownHeight};
  }
  if (!texture) {
    LogMsg(2, "Loading: no picture texture");
    return;
  }
  HGrMaterial material = LdPictureMaterial(texture);
  // The material was made from the texture, and this function does not use its own handle again.
  // It is released before the checks so that the failing path drops it too.
  HandleRelease(texture);
  if (!material || !GrDeviceValidateMaterial(nullptr, material)) {
    // Left without a picture rather than drawing what the device refuses.
    LogMsg(2, "Loading: the device refuses the picture's material, no picture shown");
    HandleRelease(material);
    return;
  }
  desc.material = material;
  FrameSendMessage(picture, CTL_IMG_MSG_SET_IMAGE, &desc, nullptr);
  // Released only after the message, because desc carries the handle to the image control.
  HandleRelease(material);
}

// The three-piece loading bar over the whole frame, drawn on content layer 0.
int BarArtProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Bit 0 of layers stands for content layer 0. The size is taken as differences of the frame's
  // rectangle, since drawing starts from the frame's own origin. The message goes on to the next
  // procedure in either case.
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    if (build->layers & 1)
      UiArtDrawLoadingBar(hdr->frameId,
                          FramePoint{build->frameRect.x1 - build->frameRect.x0, build->frameRect.y1 - build->frameRect.y0},
                          0);
  }
  return FrameCallNextProc(hdr, data, result);
}

// Adds the children that Arrange and UpdateProgress later look up by code. A map outside the table
// gets a mission text with no name.
void CreateContents(FrameId frame) {
  const ConstMission* row  = MissionRow(s_ld.mapId);
  FrameId mission = CreateText(frame, STYLE_MISSION, CHILD_MISSION, row ? TextEncode(row->name) : nullptr, 1,
                               TEXT_STYLE_MISSION, L"Mission");
  CtlTextSetColor(mission, &kMissionColor);
  if (FrameId bar = FrameCreate(frame, STYLE_PROGRESS, CHILD_PROGRESS, UiCtlProgressActionProc, 0, nullptr)) {
    FrameSetLayer(bar, 1);
    CtlSendValue(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, BAR_SKIN);
  }
  // Both texts start with the idle line and keep it until the first status with a new key arrives.
  CreateText(frame, STYLE_STATUS, CHILD_STATUS, TextEncode(TEXT_IDLE), 1, TEXT_STYLE_STATUS, nullptr);
  CreateText(frame, STYLE_FILES, CHILD_FILES, TextEncode(TEXT_IDLE), 1, TEXT_STYLE_STATUS, nullptr);
  if (FrameId art = FrameCreate(frame, STYLE_ART, CHILD_LOADING_BAR, BarArtProc, 0, nullptr))
    FrameSetMouseFlags(art, 0, 0xFFFFFFFF);
  // desc lives on the stack and is handed over by address as the creation parameter, so its
  // material is released after FrameCreate. If the texture or the material fails, the frame is
  // created with 0 in its place.
  CtlImgDescription desc    = {nullptr, 1, 1, 0, 0, 8, 32};
  HGrTexture        texture = LoadArt(ART_BAR, ART_BAR_TEXTURE_FLAGS);
  if (texture) {
    const unsigned op = ART_BAR_OP;
    const uint32_t layerFlags = ART_BAR_LAYER_FLAGS;
    desc.material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, MATERIAL_FLAGS, 0);
    HandleRelease(texture);
  }
  FrameCreate(frame, STYLE_IMAGE, CHILD_BAR_ART, CtlImgProc, desc.material ? (uintptr_t)&desc : 0, nullptr);
  HandleRelease(desc.material);
  FrameApplyForm(frame, L"Loading");
}

// The record may be null; the screen is then built for no known map, without a preview and without
// DN_TRACK_WAIT.
void Create(FrameId frame, const UiMsgLoading* record) {
  ASSERTMSG(!s_ld.count++, "!count++");
  FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
  // Read before the two calls that overwrite it. The windowed value alone is kept, and Destroy
  // writes it to both modes.
  s_ld.savedMetric = GrDeviceGetModeMetric(nullptr, MODE_WINDOWED, METRIC_FRAME);
  GrDeviceSetMetric(nullptr, MODE_FULLSCREEN, METRIC_FRAME, METRIC_FRAME_LOADING);
  GrDeviceSetMetric(nullptr, MODE_WINDOWED, METRIC_FRAME, METRIC_FRAME_LOADING);
  if (FrameId server = CreateText(frame, STYLE_SERVER, CHILD_SERVER, nullptr, 2, TEXT_STYLE_SERVER, L"ServerIp")) {
    CtlTextSetColor(server, &kServerColor);
    FrameShow(server, false);
  }
  s_ld.frame = frame;
  s_ld.state = STATE_SHOWN;
  // MISSIONS is one past the last id, so MissionRow finds nothing and the fallback region's
  // picture is shown. It must be set before BuildPicture and CreateContents, which both read it.
  s_ld.mapId = record ? record->a : MISSIONS;
  if (!record)
    LogMsg(2, "Loading: created without its loading record");
  BuildPicture(frame, record ? record->b : 0);
  FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
  // Old tracking is cleared before the manifest is requested, and the new tracking begins after
  // both. Resetting later would wipe what this screen has just started.
  DownloadResetTracking();
  DownloadRequestManifest1();
  s_ld.lastKey  = 0;
  // Set one interval back so that the first status is due at once. As lastKey starts at 0, a
  // status whose change is still 0 draws nothing.
  s_ld.lastTime = TimeGetMs() - LD_PROGRESS_INTERVAL_MS;
  DownloadTrackBegin((record && record->c ? (uint32_t)DN_TRACK_WAIT : 0u) | DN_TRACK_LOADING_SCREEN);
  CreateContents(frame);
}

// Undoes Create: the metric in both modes, the tracking and the message registration.
void Destroy(FrameId frame) {
  ASSERTMSG(!--s_ld.count, "!--count");
  GrDeviceSetMetric(nullptr, MODE_FULLSCREEN, METRIC_FRAME, s_ld.savedMetric);
  GrDeviceSetMetric(nullptr, MODE_WINDOWED, METRIC_FRAME, s_ld.savedMetric);
  DownloadTrackEnd();
  FrameUnregisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
  s_ld.frame = 0;
}

// Called on each tick until the address is known. The text's visibility serves as the flag: once
// shown it is never rewritten, even if the address changes.
void ShowServer(FrameId frame) {
  FrameId server = FrameGetChild(frame, CHILD_SERVER);
  if (!server || FrameIsShown(server))
    return;
  // Zeroed first, so an address the client does not fill in keeps a first byte of 0, which is
  // taken as not known yet.
  ExeAddr addr = {};
  MissionCliGetServerAddress(&addr);
  if (!reinterpret_cast<const uint8_t*>(&addr)[0])
    return;
  // One character longer than the limit passed on, and zeroed, so the text ends in a null even at
  // full length.
  wchar_t text[SERVER_CHARS + 1] = {};
  ExeAddrToString(&addr, text, SERVER_CHARS, 0);
  CtlTextSetCodedText(server, TextEncodeF(TEXT_SERVER, TEXT_PARAM_STR1, text, 0));
  FrameShow(server, true);
}

// Nothing is updated once the fade has begun. The server's address comes before the throttle, so
// it appears on the first tick that finds it.
void UpdateProgress(FrameId frame) {
  if (s_ld.state & STATE_FADING)
    return;
  ShowServer(frame);
  if (!FrameIsValid(frame))
    return;
  DnTrackStatus status = {};
  DownloadGetStatus(&status);
  const uint32_t now = TimeGetMs();
  if (!LdProgressDue(now, s_ld.lastTime, status.change, s_ld.lastKey))
    return;
  // Recorded before the texts are built, so a status of unknown kind is logged once for its key
  // and not again on each tick.
  s_ld.lastKey  = status.change;
  s_ld.lastTime = now;
  CtlSendValue(FrameGetChild(frame, CHILD_PROGRESS), CTL_PROGRESS_MSG_SET_PERCENT, status.percent);
  LdText text;
  if (LdProgressText(status.status, status.bytes, status.speed, &text))
    SetText(frame, CHILD_STATUS, text);
  else
    LogMsg(2, "Loading: progress of unknown kind %u", status.status);
  // The tracker's count is signed: -1 becomes 0xFFFFFFFF, which is LD_FILES_UNKNOWN and gives the
  // empty text.
  SetText(frame, CHILD_FILES, LdFilesText((uint32_t)status.filesLeft));
}

// Heights are measured from the bottom edge. The bar is placed first, because the texts line up
// with its left and right ends and sit 4 above it.
void Arrange(FrameId frame, const FrameArrangeRecord* arrange) {
  const float w = arrange->clientWidth, h = arrange->clientHeight;
  FrameId     bar = FrameGetChild(frame, CHILD_PROGRESS), status = FrameGetChild(frame, CHILD_STATUS);
  FrameId     files = FrameGetChild(frame, CHILD_FILES);
  FramePoint  barSize = {0, 0}, statusSize = {0, 0}, filesSize = {0, 0};
  if (bar)
    FrameMeasure(&barSize, bar, FramePoint{kProgressWidthShare * w, 0});
  // In a frame of 800 by 600 a bar measured 640 wide runs from 80 to 720. Without a bar its size
  // stays zero and both ends fall on the middle.
  const float left = (w - barSize.x) / 2, bottom = h * kProgressBottomShare, right = left + barSize.x;
  const float above = bottom + barSize.y + 4;
  if (bar)
    FrameSetRectOrigin(bar, FramePoint{left, bottom}, barSize);
  if (status) {
    FrameMeasure(&statusSize, status, FramePoint{w, h});
    FrameSetRectOrigin(status, FramePoint{left, above}, statusSize);
  }
  if (files) {
    FrameMeasure(&filesSize, files, FramePoint{w, h});
    // The files text gives way when the two would overlap. With the bar from 80 to 720, a status
    // 500 wide ends at 580 and files 150 wide would start at 570, so the files are hidden. They
    // return when a later layout has room.
    if (left + statusSize.x > right - filesSize.x) {
      FrameShow(files, false);
    } else {
      FrameShow(files, true);
      FrameSetRectOrigin(files, FramePoint{right - filesSize.x, above}, filesSize);
    }
  }
  if (FrameId art = FrameGetChild(frame, CHILD_BAR_ART))
    FrameSetRectOrigin(art, FramePoint{0, 0}, FramePoint{w, kBarHeightShare * h});
}

}  // namespace

// Messages handled here return 1 and do not reach the next procedure; the rest are passed on.
int LdFrameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(frame, reinterpret_cast<const UiMsgLoading*>(static_cast<const FrameCreateRecord*>(data)->createParam));
      return 1;
    case FRAME_MSG_DESTROY:
      Destroy(frame);
      return 1;
    case FRAME_MSG_ARRANGE:
      Arrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      UpdateProgress(frame);
      return 1;
    case MSG_LOADED:
      // Set before the fade starts, so UpdateProgress leaves the texts alone while the screen goes
      // from opaque to clear.
      s_ld.state |= STATE_FADING;
      FrameFadeOpacity(frame, 1, 0, kFadeSeconds, 1);
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
