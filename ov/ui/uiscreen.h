#pragma once
// Screenshots: the screenshot key asks for one; the render quality is raised
// (and the UI hidden when asked) for exactly one frame, and the root's
// after-render message takes the picture, writes it as "Screens\ovNNN.jpg"
// in the user data folder (a BMP file with the "bmp" option or when the JPEG
// writer fails), reports the result in the chat and restores everything.

#include <cstdint>

enum : uint32_t {
  UI_SCREENSHOT_NUMBERS   = 999,   // names ov001 to ov999
  UI_SCREENSHOT_CHANNEL   = 10,    // the chat channel of the reports
  UI_SCREENSHOT_TEXT_DONE = 1862,  // "written to" with the path
  UI_SCREENSHOT_TEXT_FAIL = 1863,
};

// Starts a shot (ignored while one is pending); withUi false hides the UI.
void UiScreenshotRequest(bool withUi);
// Captures, writes and restores; the root calls it on its after-render
// message. Does nothing without a pending request.
void UiScreenshotTake();
// The next free name in the user data folder's "Screens" folder, which is
// created; false when it cannot be made or no number is free.
bool UiScreenshotMakePath(unsigned chars, wchar_t* path);
// Reads the frame back and writes it to the path (JPEG), or to the path with
// ".bmp" appended (the path is changed); false when nothing was written.
bool UiScreenshotWrite(unsigned chars, wchar_t* path);
// Tests: the data folder used instead of the user's (null: the user's); the
// text is kept, not copied.
void UiScreenshotSetDataFolder(const wchar_t* folder);

// Windows-free parts.
// The number of an existing file's name: the three characters before the
// extension read as a decimal number up to the first non-digit; -1 for a
// name that does not start with "ov" or whose part before the extension has
// at most two characters.
int32_t  UiScreenshotNameNumber(const wchar_t* fileName);
// One after the largest number found when that is below 1000, else the
// smallest number of 1 to 999 not found; 0 when all are taken.
uint32_t UiScreenshotChooseNumber(unsigned count, const wchar_t* const* fileNames);
// The "Screens" folder under the data folder; false (logged) for an empty
// data folder or when the folder and a name with ".bmp" would not fit.
bool     UiScreenshotFolder(const wchar_t* dataFolder, unsigned chars, wchar_t* folder);
// The folder and "ov%03u.jpg" of a number of 1 to 999; false when it does
// not fit.
bool     UiScreenshotBuildPath(const wchar_t* folder, uint32_t number, unsigned chars, wchar_t* path);
// Appends ".bmp" (the BMP written in place of the JPEG); false when it does
// not fit.
bool     UiScreenshotBmpPath(unsigned chars, wchar_t* path);
// Makes the folder, lists it and builds the next name into path.
bool     UiScreenshotMakePathIn(const wchar_t* dataFolder, unsigned chars, wchar_t* path);
// Whether a frame of these dimensions can be read back and converted: not
// empty and, with its RGB 888 copy, well within one allocation's limit.
bool     UiScreenshotSizeOk(uint32_t width, uint32_t height);
