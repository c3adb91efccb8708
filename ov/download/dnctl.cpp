/*
 * Draws the download windows' controls on the host's surface. Constructors fix the colours and
 * flags, while values that change arrive through the control's data and are read again at each
 * Draw. The picture is the exception: it is decompressed once at construction and keeps its own
 * blocks until the destructor.
 */
#include "ov/download/dnctl.h"

#include <cstdio>
#include <cstring>

#include "base/compress/cmp.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"

uint32_t DnControlValue(const CAlertCtl* control) {
  if (!control->m_data || control->m_dataBytes < 4)
    return 0;
  // Copied bytewise, since m_data need not be aligned for a 32-bit read.
  uint32_t v;
  memcpy(&v, control->m_data, 4);
  return v;
}

CDnFrame::CDnFrame(uint32_t id, const AlertRect& rect, uint32_t argb) : CAlertCtl(id, rect, 0), m_colour(argb) {}
void CDnFrame::Draw(CAlertHost* host) { AlertFrameRect(host->Surface(), m_rect, 2, m_colour); }

CDnBar::CDnBar(uint32_t id, const AlertRect& rect, uint32_t argb) : CAlertCtl(id, rect, 0), m_colour(argb) {}
void CDnBar::Draw(CAlertHost* host) { DnDrawBar(host->Surface(), m_rect, m_colour, DnControlValue(this)); }

CDnPercentBar::CDnPercentBar(uint32_t id, const AlertRect& rect, uint32_t frame, uint32_t text)
    : CAlertCtl(id, rect, 0), m_frame(frame), m_text(text) {}

void CDnPercentBar::Draw(CAlertHost* host) {
  // The number shown is the one the drawing returns, not the raw value, so text and bar agree.
  uint32_t percent = DnDrawPercentBar(host->Surface(), m_rect, m_frame, DnControlValue(this));
  char text[16];
  // Ten digits, the percent sign and the terminator take 12 bytes, so any 32-bit value fits.
  snprintf(text, sizeof(text), "%u%%", percent);
  AlertDrawTextIn(host, m_rect, m_text, 0x25, text);
}

CDnTextButton::CDnTextButton(uint32_t id, const AlertRect& rect, uint32_t normal, uint32_t focus,
                             uint32_t fontFlags, uint32_t extraFlags, const char* text)
    : CAlertCtl(id, rect, 0x19 | extraFlags), m_normal(normal), m_focus(focus), m_fontFlags(fontFlags) {
  SetText(text);
}

void CDnTextButton::Draw(CAlertHost* host) {
  // Focus picks the colour and hot adds the underline, independently of each other.
  uint32_t colour = (m_flags & ALERT_CTL_FOCUS) ? m_focus : m_normal;
  uint32_t font = m_fontFlags | ((m_flags & ALERT_CTL_HOT) ? (uint32_t)ALERT_TEXT_UNDERLINE : 0u);
  AlertDrawTextIn(host, m_rect, colour, font, Text());
}

CDnPattern::CDnPattern(uint32_t id, const AlertRect& rect, const uint8_t* colours, uint32_t count)
    : CAlertCtl(id, rect, 0) {
  ASSERTMSG(count >= 1, "patternCount");
  SetData(colours, count * 4);
}

void CDnPattern::Draw(CAlertHost* host) { DnDrawPattern(host->Surface(), m_rect, m_data, m_dataBytes / 4); }

CDnPicture::CDnPicture(uint32_t id, const AlertRect& rect, const DnPictureDesc& picture, DnPictureMode mode)
    : CAlertCtl(id, rect, 0), m_mode(mode) {
  // DXT1 packs 4 x 4 pixels into 8 bytes: 8 x 4 pixels make 2 * 1 blocks, 16 bytes. A size that
  // disagrees, or no whole block, leaves m_blocks null.
  uint64_t need = (uint64_t)(picture.width / 4) * (picture.height / 4) * 8;
  if (!need || need != picture.decompressedBytes) {
    LogMsg(2, "Picture of %ux%u holds %u bytes\n", picture.width, picture.height, picture.decompressedBytes);
    return;
  }
  m_blocks = new uint8_t[need];
  // On failure the buffer is dropped, because Draw takes a non-null m_blocks as a complete
  // picture.
  if (!CmpDecompress(m_blocks, (uint32_t)need, picture.compressed, picture.compressedBytes, nullptr, 0)) {
    delete[] m_blocks;
    m_blocks = nullptr;
    return;
  }
  m_pictureWidth = picture.width;
  m_pictureHeight = picture.height;
}

CDnPicture::~CDnPicture() { delete[] m_blocks; }

void CDnPicture::Draw(CAlertHost* host) {
  if (m_blocks)
    DnDrawPicture(host->Surface(), m_rect, {m_pictureWidth, m_pictureHeight, m_blocks}, m_mode);
}

CDnLightSweep::CDnLightSweep(uint32_t id, const AlertRect& rect, uint32_t high, uint32_t middle, uint32_t low)
    : CAlertCtl(id, rect, 0), m_high(high), m_middle(middle), m_low(low) {}

void CDnLightSweep::Draw(CAlertHost* host) {
  // The stored 32 bits are taken as signed, so the sweep's position can be negative.
  DnDrawLightSweep(host->Surface(), m_rect, m_high, m_middle, m_low, (int32_t)DnControlValue(this));
}
