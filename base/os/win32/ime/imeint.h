#pragma once
// Shared by the IMM32 back end (imeinput) and the text-services client (ctf).

#include <windows.h>
#include <imm.h>

#include "base/os/ime.h"

// The entry points of IMM32 and of the active input method. Every call
// goes through this table; a missing entry makes the call a no-op
// answering 0. Tests install a scripted input method with ImeInstallTable.
struct ImeImmTable {
  HIMC (WINAPI* getContext)(HWND);
  void* (WINAPI* lockIMC)(HIMC);  // the INPUTCONTEXT
  BOOL (WINAPI* unlockIMC)(HIMC);
  BOOL (WINAPI* releaseContext)(HWND, HIMC);
  HIMC (WINAPI* associateContext)(HWND, HIMC);
  HIMC (WINAPI* createContext)();
  BOOL (WINAPI* destroyContext)(HIMC);
  void* (WINAPI* lockIMCC)(HIMCC);
  BOOL (WINAPI* unlockIMCC)(HIMCC);
  DWORD (WINAPI* getIMCCSize)(HIMCC);
  BOOL (WINAPI* getConversionStatus)(HIMC, DWORD*, DWORD*);
  BOOL (WINAPI* getOpenStatus)(HIMC);
  LONG (WINAPI* getCompositionString)(HIMC, DWORD, void*, DWORD);  // wide form
  DWORD (WINAPI* getCandidateList)(HIMC, DWORD, void*, DWORD);      // wide form
  UINT (WINAPI* getIMEFileNameA)(HKL, char*, UINT);
  UINT (WINAPI* getVirtualKey)(HWND);
  BOOL (WINAPI* notifyIME)(HIMC, DWORD, DWORD, DWORD);
  BOOL (WINAPI* disableTextFrameService)(DWORD);
  void (WINAPI* restoreToolbar)(void*, DWORD);
  DWORD (WINAPI* hideToolbar)();
  // The input method's own reading functions.
  UINT (WINAPI* getReadingString)(HIMC, UINT, WCHAR*, INT*, BOOL*, UINT*);
  BOOL (WINAPI* showReadingWindow)(HIMC, BOOL);
  // The input method file's version: major, minor and the least
  // significant 32 bits (build and revision); false without a version
  // resource. Not IMM32's: the system's version functions by default.
  bool (*fileVersion)(const char* fileName, uint32_t* major, uint32_t* minor, uint32_t* low32);
};

// Tests: the table to use in place of imm32.dll and the input method's DLL;
// null goes back to the system's. Loading and unloading keep working on it.
void ImeInstallTable(const ImeImmTable* table);
// Layout of the window's state: the layout, the language and whether the
// input method counts as known.
uint32_t ImeCurrentLanguage();
bool     ImeUsesTextServices();

// Text-services client (ctf), driven by the IMM32 back end's operations.
bool TsfInitialize();
void TsfAttachWindow(HWND window);
void TsfShutdown();
void TsfFocusEmpty();
void TsfFocusContext();
void TsfSetText(const uint16_t* chars, uint32_t count);
void TsfSetSelection(int32_t caret, int32_t a, int32_t b);
void TsfSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void TsfSelectCandidate(uint32_t index);
void TsfCloseCandidates();
void TsfCancelComposition();
void TsfHideToolbar();
void TsfSetProgramDrawsUi(bool flag);
BOOL TsfPumpGetMessage(MSG* msg);
BOOL TsfPumpPeekMessage(MSG* msg);
bool TsfKeyDown(WPARAM wParam, LPARAM lParam);
bool TsfKeyUp(WPARAM wParam, LPARAM lParam);
// Posts a state record for the current language (when focused).
void TsfPostState();

// Posts a private notice with a block (or a prepared record for 0x8004).
void ImePostNotice(HWND window, uint32_t message, void* pointer);
