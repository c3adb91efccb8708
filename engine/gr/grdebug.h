#pragma once
// Inside the graphics layer: the objects behind the device's debug render
// modes. Modes 2 to 5 draw everything with flat debug materials chosen from
// each drawn material's flags; modes 2 and 3 also make every clear paint
// the colour buffer.

#include <cstdint>

#include "engine/gr/gr.h"

class CIGrDebug {
 public:
  // Entries are {material, texture-set id, shader id, shader word, flags}.
  struct Entry {
    HGrMaterial material;
    uint32_t    layerSetId, shaderId, shaderFlags, flags;
  };

  CIGrDebug(unsigned entryCount, uint32_t clearHook);
  ~CIGrDebug();
  void AddRef() { ++m_refCount; }
  void Release();

  int32_t  m_refCount = 0;
  uint32_t m_clearHook;
  unsigned m_entryCount;
  Entry    m_entries[6];
};

// The object of a debug mode (none for 0, 1 and unknown modes), with one
// reference for the caller. Tells the current device whether the
// performance display shows (mode 1); without a device nothing is sent.
CIGrDebug* IGrDebugCreate(unsigned mode);
// Replaces a drawn material's values by those of the debug material chosen
// from its material flags and shader word.
void       IGrDebugSubstitute(CIGrDebug* debug, uint32_t* shaderId, uint32_t* shaderFlags, uint32_t* layerSetId,
                              uint32_t* materialFlags);
// The entry IGrDebugSubstitute takes for these values.
unsigned   IGrDebugChooseEntry(const CIGrDebug* debug, uint32_t shaderFlags, uint32_t materialFlags);
// Modes that show overdraw clear the colour buffer to 0x80 on every clear.
void       IGrDebugHookClear(const CIGrDebug* debug, uint32_t* clearFlags, uint32_t* color);
// The debug object of a device (by id), or none.
CIGrDebug* IGrDeviceGetDebug(uint32_t deviceId);
