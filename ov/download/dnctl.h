#pragma once
// The control kinds that the download windows add to the alert's: frames,
// bars, the percent bar, text buttons, colour patterns, DXT1 pictures, the
// shading overlay and the light sweep. Windows-free.

#include <cstdint>

#include "ov/alert/alertctl.h"
#include "ov/download/dndraw.h"

// A picture as the program stores it: DXT1 blocks compressed with the
// archive's coder (no delta).
struct DnPictureDesc {
  uint32_t width;
  uint32_t height;
  uint32_t compressedBytes;
  const uint8_t* compressed;
  uint32_t decompressedBytes;
};

// The 32-bit value at the start of a control's data (bar, percent, sweep); 0
// when the data is shorter.
uint32_t DnControlValue(const CAlertCtl* control);

class CDnFrame : public CAlertCtl {
 public:
  CDnFrame(uint32_t id, const AlertRect& rect, uint32_t argb);
  void Draw(CAlertHost* host) override;
  uint32_t m_colour;
};

class CDnBar : public CAlertCtl {
 public:
  CDnBar(uint32_t id, const AlertRect& rect, uint32_t argb);
  void Draw(CAlertHost* host) override;
  uint32_t m_colour;
};

class CDnPercentBar : public CAlertCtl {
 public:
  CDnPercentBar(uint32_t id, const AlertRect& rect, uint32_t frame, uint32_t text);
  void Draw(CAlertHost* host) override;
  uint32_t m_frame;
  uint32_t m_text;
};

class CDnTextButton : public CAlertCtl {
 public:
  CDnTextButton(uint32_t id, const AlertRect& rect, uint32_t normal, uint32_t focus, uint32_t fontFlags,
                uint32_t extraFlags, const char* text);
  void Draw(CAlertHost* host) override;
  uint32_t m_normal;
  uint32_t m_focus;
  uint32_t m_fontFlags;
};

class CDnPattern : public CAlertCtl {
 public:
  // count colours of 4 bytes (blue, green, red, unused); at least one.
  CDnPattern(uint32_t id, const AlertRect& rect, const uint8_t* colours, uint32_t count);
  void Draw(CAlertHost* host) override;
};

class CDnPicture : public CAlertCtl {
 public:
  // Decompressed once here; a picture that does not decompress draws nothing.
  CDnPicture(uint32_t id, const AlertRect& rect, const DnPictureDesc& picture, DnPictureMode mode);
  void Draw(CAlertHost* host) override;
  uint32_t m_pictureWidth = 0;
  uint32_t m_pictureHeight = 0;
  uint8_t* m_blocks = nullptr;
  DnPictureMode m_mode;
  ~CDnPicture() override;
};

class CDnLightSweep : public CAlertCtl {
 public:
  CDnLightSweep(uint32_t id, const AlertRect& rect, uint32_t high, uint32_t middle, uint32_t low);
  void Draw(CAlertHost* host) override;
  uint32_t m_high, m_middle, m_low;
};
