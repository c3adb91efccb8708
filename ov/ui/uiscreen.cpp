// Screenshots: the request raises the render quality for one frame, the
// after-render call reads the frame back, writes it and restores.
#include "ov/ui/uiscreen.h"

#include <initializer_list>

#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/param/param.h"

namespace {

// One shot runs at a time, and its state lives in the statics below: UiScreenshotRequest fills
// them and UiScreenshotTake, which must follow once the frame is drawn, uses them to undo each
// change. In between, a single path buffer passes from the naming functions to UiScreenshotWrite,
// which may lengthen it, so the chat line names the file that was really written. A failure at any
// step only changes the chat line; the restore still runs.
constexpr uint32_t SHOT_QUALITY = 3;  // reflections, terrain quality and the least shadow quality

bool     s_waitComplete;
// Set only by a request that hid the UI, so that UiScreenshotTake undoes the hiding and AvActivate
// exactly when they happened.
bool     s_uiHidden;
// Meaningful only while s_waitComplete is true.
uint32_t s_savedReflections, s_savedTerrain, s_savedShadow, s_savedTextureReduce;
const wchar_t* s_dataFolder;

// Writes the value for both modes, so it holds whether the device is fullscreen or windowed.
void SetTextureReduce(uint32_t value) {
  GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE, value);
  GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, value);
}

constexpr wchar_t  PATTERN[]     = L"ov???.???";
// A name such as ov007.jpg.bmp is longer than PATTERN allows, so without this second search its
// number would look free.
constexpr wchar_t  BMP_PATTERN[] = L"ov???.jpg.bmp";

void PostCoded(const wchar_t* coded) { CommCliPostCoded(UI_SCREENSHOT_CHANNEL, coded); }

// Converts the ARGB 8888 read-back to RGB 888 and writes it with ".bmp"
// appended to the path; a failed write leaves no file.
bool WriteBmp(void* argb, const GrDims& dims, unsigned chars, wchar_t* path) {
  // Extends the caller's path in place, and does so before the allocation, so a refusal has
  // nothing to free.
  if (!UiScreenshotBmpPath(chars, path)) {
    LogMsg(2, "Screenshot: no room for the BMP file's name");
    return false;
  }
  void* rgb = GrImageAlloc(GR_FORMAT_RGB_888, dims, 1, nullptr);
  GrImageBlt(rgb, nullptr, GR_FORMAT_RGB_888, argb, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
  bool ok = GrImageSave(path, rgb, nullptr, GR_FORMAT_RGB_888, dims, 1);
  GrImageFree(rgb);
  if (!ok) {
    LogMsg(2, "Screenshot: writing the BMP file failed");
    PathDeleteFile(path);
  }
  return ok;
}

}  // namespace

bool UiScreenshotMakePathIn(const wchar_t* dataFolder, unsigned chars, wchar_t* path) {
  wchar_t folder[MAX_PATH];
  // The limit is capped because the local buffer holds MAX_PATH characters, however large the
  // caller's is.
  if (!UiScreenshotFolder(dataFolder, chars < MAX_PATH ? chars : MAX_PATH, folder))
    return false;
  if (unsigned error = PathCreateDirectory(folder, PATH_CREATE_PARENTS)) {
    LogMsg(2, "Screenshot: cannot create the screenshot folder (%u)", error);
    return false;
  }
  CArray<PathFoundFile> found(16);
  for (const wchar_t* name : {PATTERN, BMP_PATTERN}) {
    wchar_t pattern[MAX_PATH];
    PathCombine(pattern, folder, name, MAX_PATH);
    PathFindFiles(&found, pattern, PATH_FIND_FILES);
  }
  // Holds pointers into the entries of found, which must therefore stay unchanged until the number
  // is chosen.
  CArray<const wchar_t*> names(16);
  for (unsigned i = 0; i < found.Count(); ++i)
    names.Add(PathFindFileName(found[i].path));
  uint32_t number = UiScreenshotChooseNumber(names.Count(), names.Ptr());
  if (!number) {
    LogMsg(2, "Screenshot: every number is taken");
    return false;
  }
  return UiScreenshotBuildPath(folder, number, chars, path);
}

void UiScreenshotSetDataFolder(const wchar_t* folder) { s_dataFolder = folder; }

bool UiScreenshotMakePath(unsigned chars, wchar_t* path) {
  // Starts empty, so a lookup that fills in nothing ends in UiScreenshotFolder's refusal of an
  // empty folder.
  wchar_t dataFolder[MAX_PATH] = L"";
  if (s_dataFolder)
    StrCopy(dataFolder, s_dataFolder, MAX_PATH);
  else
    InGetUserDataPath(dataFolder, MAX_PATH);
  return UiScreenshotMakePathIn(dataFolder, chars, path);
}

bool UiScreenshotWrite(unsigned chars, wchar_t* path) {
  uint32_t width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
  // Checked before the allocation, since a zero or huge size must not reach GrImageAlloc.
  if (!UiScreenshotSizeOk(width, height)) {
    LogMsg(2, "Screenshot: no frame to read back (%u x %u)", width, height);
    return false;
  }
  GrDims dims = {width, height};
  // The image is a table of pointers: the read-back takes the pixels at argb[0], the image
  // functions take the table itself.
  void** argb = static_cast<void**>(GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr));
  GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, dims, argb[0]);
  bool ok;
  // The back buffer's alpha is undefined: the JPEG writer takes it as XRGB.
  if (!ParamGetFlag(PARAM_FLAG_BMP) && GrImageSave(path, argb, nullptr, GR_FORMAT_XRGB_8888, dims, 1)) {
    ok = true;
  } else {
    // Reached with the BMP option or after a failed JPEG save. Any partial JPEG has to go now,
    // because WriteBmp changes the path and the old name is lost.
    PathDeleteFile(path);
    ok = WriteBmp(argb, dims, chars, path);
  }
  GrImageFree(argb);
  return ok;
}

void UiScreenshotRequest(bool withUi) {
  // A second request would save the already raised settings as if they were the player's own.
  if (s_waitComplete)
    return;
  if (!withUi) {
    s_uiHidden = true;
    FrameShowUi(false);
    AvActivate();
  }
  FrameShowCursor(false);
  // Balanced by the -1 in UiScreenshotTake.
  ModelPushRenderMode(1);
  // The four current values must be read before the setters below replace them.
  s_savedReflections = MapGetPref(MAP_PREF_REFLECTIONS);
  s_savedTerrain = MapGetPref(MAP_PREF_TERRAIN_QUALITY);
  s_savedShadow = AvGetShadowPref(0);
  s_savedTextureReduce = GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_REDUCE);
  MapSetPref(MAP_PREF_TERRAIN_QUALITY, SHOT_QUALITY);
  MapSetPref(MAP_PREF_REFLECTIONS, SHOT_QUALITY);
  // Never lowers the preference: a saved 1 becomes 3, a saved 4 stays 4.
  AvSetShadowPref(0, s_savedShadow > SHOT_QUALITY ? s_savedShadow : SHOT_QUALITY);
  SetTextureReduce(0);
  // Has to come after the preference changes so that it applies the new values.
  MapApplyTerrainPrefs();
  s_waitComplete = true;
}

void UiScreenshotTake() {
  if (!s_waitComplete) {
    LogMsg(1, "Screenshot: taken without a request");
    return;
  }
  wchar_t path[MAX_PATH];
  // The write runs only when a name was found, and the message is encoded afterwards because the
  // write may append ".bmp" to path.
  if (UiScreenshotMakePath(MAX_PATH, path) && UiScreenshotWrite(MAX_PATH, path))
    PostCoded(TextEncodeF(UI_SCREENSHOT_TEXT_DONE, TEXT_PARAM_STR1, path, 0));
  else
    PostCoded(TextEncode(UI_SCREENSHOT_TEXT_FAIL));
  if (s_uiHidden) {
    s_uiHidden = false;
    FrameShowUi(true);
    AvDeactivate();
  }
  FrameShowCursor(true);
  ModelPushRenderMode(-1);
  MapSetPref(MAP_PREF_TERRAIN_QUALITY, s_savedTerrain);
  MapSetPref(MAP_PREF_REFLECTIONS, s_savedReflections);
  AvSetShadowPref(0, s_savedShadow);
  SetTextureReduce(s_savedTextureReduce);
  MapApplyTerrainPrefs();
  // Cleared last: from here a new request may overwrite the saved values.
  s_waitComplete = false;
}
