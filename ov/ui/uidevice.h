#pragma once
// The UI's graphics device: creation with its fallbacks, and the check of
// video cards known to fall short. The device services come through a table
// (the graphics layer's and the alert windows' in the program) so that the
// choices can be followed without a display.

#include <cstdint>

#include "engine/gr/grhandle.h"

struct UiDeviceProcs {
  HGrDevice (*create)();
  bool (*isCreated)();
  void (*setDefault)(HGrDevice device);
  void (*disableCaps)(HGrDevice device, uint32_t mask);
  void* (*getWindow)(HGrDevice device);
  unsigned (*getMode)(HGrDevice device);
  uint32_t (*getModeMetric)(HGrDevice device, unsigned mode, unsigned metric);
  bool (*enumMode)(unsigned index, uint32_t* width, uint32_t* height, uint32_t* colorBits, uint32_t* refresh);
  void (*setMetric)(HGrDevice device, unsigned mode, unsigned metric, uint32_t value);
  uint32_t (*getMetric)(HGrDevice device, unsigned metric);
  void (*setMode)(HGrDevice device, unsigned mode);
  bool (*validate)(HGrDevice device);
  void (*setTitle)(HGrDevice device, const wchar_t* title);
  void (*release)(HGrDevice device);
  void (*minimize)(HGrDevice device);
  void (*restore)(HGrDevice device);
  void (*alertShow)(const char* text, unsigned urlId);
  int (*alertAsk)(const char* text, const char* question, unsigned urlId);  // 1: yes
  void (*readSettings)(struct UiDeviceSettings* out);
  void (*writeSettings)(const struct UiDeviceSettings& before, const struct UiDeviceSettings& after);
};

// The program's table (without a display on the host: no device); null
// goes back to it.
const UiDeviceProcs* UiProgramDeviceProcs();
void                 UiSetDeviceProcs(const UiDeviceProcs* procs);
const UiDeviceProcs& UiGetDeviceProcs();

// The preferences and options device creation reads.
struct UiDeviceSettings {
  uint32_t screenX, screenY, refresh;
  uint32_t windowX, windowY, windowW, windowH;
  uint32_t gamma, vsync, multisample, shaderQuality, texFilter;
  bool     windowedPref, windowedOption, mce;
  bool     windowedFullscreen;  // converted once into borderless 2
  uint32_t borderless;
  uint32_t lastDevice;
};
void UiReadDeviceSettings(UiDeviceSettings* out);
// Writes back what creation changed (the borderless conversion, the last
// video card).
void UiWriteDeviceSettings(const UiDeviceSettings& before, const UiDeviceSettings& after);

// Null when no mode validates. Safe mode (all modifiers held at start)
// takes 800 x 600 at the driver's refresh for full screen.
HGrDevice UiDeviceCreate(UiDeviceSettings* settings, bool safeMode);

// The fullscreen mode for the wanted size: {width, height, refresh}; the
// wanted refresh when the mode offers it, else 0; 800 x 600 at 0 when the
// size is not offered or in safe mode.
struct UiDisplayMode {
  uint32_t width, height, colorBits, refresh;
};
void UiChooseFullscreen(const UiDisplayMode* modes, uint32_t count, const UiDeviceSettings& settings, bool safeMode,
                        uint32_t* width, uint32_t* height, uint32_t* refresh);

// Whether a video card is asked about; *lastDevice takes a new card's id.
bool UiVideoCardWarns(uint32_t vendor, uint32_t device, uint32_t* lastDevice);
// Asks about such a card: false when the player declines or the device no
// longer validates.
bool UiVideoCardCheck(HGrDevice device, uint32_t* lastDevice);
