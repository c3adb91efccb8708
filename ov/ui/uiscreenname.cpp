// Screenshot names: the "Screens" folder's path, the next free number and
// the size limit of a read-back.
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "ov/ui/uiscreen.h"

namespace {

// Turns existing file names into numbers, picks the next number and builds the paths, using only
// the caller's buffers. UiScreenshotFolder reserves room for the whole name plus ".bmp", so a
// folder it accepts leaves space for the later steps under the same limit. Each path builder
// checks the length before it writes.
constexpr wchar_t    SCREENS[]   = L"Screens";
constexpr wchar_t    BMP_FALLBACK[] = L".jpg.bmp";
// Counted without the terminator, which each length check adds separately.
constexpr unsigned   NAME_CHARS  = 9;  // "ov001.jpg"
constexpr unsigned   BMP_CHARS   = 4;  // ".bmp" appended by the fallback
constexpr uint32_t   MAX_SIDE    = 16384;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

int32_t UiScreenshotNameNumber(const wchar_t* fileName) {
  // Setting bit 0x20 folds upper case to lower. An empty name fails on its first character, so the
  // second is not read.
  if ((fileName[0] | 0x20) != L'o' || (fileName[1] | 0x20) != L'v')
    return -1;
  const wchar_t* ext = PathFindExtension(fileName);
  // A BMP written in place of a JPEG keeps its number.
  unsigned length = StrLen(fileName);
  // For "ov003.jpg.bmp" this moves the end back from ".bmp" to ".jpg.bmp"; otherwise the three
  // characters read would be "jpg".
  if (length > 8 && !StrCmpI(fileName + length - 8, BMP_FALLBACK))
    ext = fileName + length - 8;
  unsigned       base = (unsigned)(ext - fileName);
  // At least three characters must precede the extension, or ext - 3 would point before the name.
  if (base <= 2)
    return -1;
  int32_t number = 0;
  // "ov012.jpg" gives 12, while "ov1.jpg" starts at the "o" and gives 0.
  for (const wchar_t* p = ext - 3; p < ext && *p >= L'0' && *p <= L'9'; ++p)
    number = number * 10 + (*p - L'0');
  return number;
}

uint32_t UiScreenshotChooseNumber(unsigned count, const wchar_t* const* fileNames) {
  bool    used[UI_SCREENSHOT_NUMBERS + 1] = {};
  int32_t largest = 0;
  for (unsigned i = 0; i < count; ++i) {
    int32_t number = UiScreenshotNameNumber(fileNames[i]);
    if (number < 0)
      continue;
    if (number > largest)
      largest = number;
    if (number <= (int32_t)UI_SCREENSHOT_NUMBERS)
      used[number] = true;
  }
  // Gaps are ignored until 999 is used: a largest of 41 gives 42 even if 7 is free, and an empty
  // list gives 1.
  if (largest + 1 <= (int32_t)UI_SCREENSHOT_NUMBERS)
    return (uint32_t)largest + 1;
  for (uint32_t n = 1; n <= UI_SCREENSHOT_NUMBERS; ++n)
    if (!used[n])
      return n;
  return 0;
}

bool UiScreenshotFolder(const wchar_t* dataFolder, unsigned chars, wchar_t* folder) {
  unsigned length = StrLen(dataFolder);
  if (!length) {
    LogMsg(2, "Screenshot: no user data folder");
    return false;
  }
  // folder, separator, "Screens", separator, name, ".bmp", terminator
  unsigned needed = length + 1 + (unsigned)(sizeof(SCREENS) / sizeof(wchar_t) - 1) + 1 + NAME_CHARS + BMP_CHARS + 1;
  // A 20-character data folder needs 20 + 1 + 7 + 1 + 9 + 4 + 1 = 43. The first separator is
  // counted even if the folder already ends in one.
  if (needed > chars || needed > MAX_PATH) {
    LogMsg(2, "Screenshot: the data folder's path is too long (%u characters)", length);
    return false;
  }
  StrCopy(folder, dataFolder, chars);
  if (!IsSeparator(folder[length - 1]))
    StrCat(folder, L"\\", chars);
  StrCat(folder, SCREENS, chars);
  return true;
}

bool UiScreenshotBuildPath(const wchar_t* folder, uint32_t number, unsigned chars, wchar_t* path) {
  if (!number || number > UI_SCREENSHOT_NUMBERS || StrLen(folder) + 1 + NAME_CHARS + 1 > chars)
    return false;
  wchar_t name[NAME_CHARS + 1];
  // Zero padding and the limit of 999 keep the name at nine characters: 7 gives "ov007.jpg".
  StrPrintf(name, NAME_CHARS + 1, L"ov%03u.jpg", number);
  PathCombine(path, folder, name, chars);
  return true;
}

bool UiScreenshotBmpPath(unsigned chars, wchar_t* path) {
  if (StrLen(path) + BMP_CHARS + 1 > chars)
    return false;
  StrCat(path, L".bmp", chars);
  return true;
}

bool UiScreenshotSizeOk(uint32_t width, uint32_t height) {
  if (!width || !height || width > MAX_SIDE || height > MAX_SIDE)
    return false;
  // WriteBmp holds both images at once, so their sum counts: 1024 x 768 takes 3145728 + 2359296 =
  // 5505024 bytes.
  uint64_t argb = (uint64_t)width * height * 4, rgb = (uint64_t)width * height * 3;
  return argb + rgb < MAX_ALLOC / 2;
}
