// Colour ramps: the packed pixel of every coverage value for a colour and a
// font's four levels, plain and over sixteen strengths of black shadow.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/fnt/fnt.h"

namespace {

// Maps each coverage value from 0 to 255 to a ready packed pixel. FontColorRampGet looks for a
// table by format, colour and levels in a chained hash; if there is none, RampBuilder supplies the
// alpha and colour of each entry and the new table is kept. The cache owns the tables, so a
// returned pointer holds only until FontColorRampPurge frees that table, and finding a table again
// sets its age back to zero.
enum : uint32_t { RAMP_BUCKETS = 64 };

FontColorRamp* s_buckets[RAMP_BUCKETS];

// The sum ignores order, so 0xFF0000FF and 0xFFFF0000 share a bucket; the lookup therefore has to
// compare each field.
uint32_t KeyValue(GrFormat format, uint32_t color, const uint8_t levels[4]) {
  return format + (color & 255) + ((color >> 8) & 255) + ((color >> 16) & 255) + (color >> 24) + levels[0] +
         levels[1] + levels[2] + levels[3];
}

struct Rgb {
  uint32_t c[3];
};

class RampBuilder {
 public:
  RampBuilder(uint32_t color, const uint8_t levels[4]) {
    m_a = color >> 24;
    m_col = Rgb{{(color >> 16) & 255, (color >> 8) & 255, color & 255}};
    for (unsigned i = 0; i < 4; ++i)
      m_l[i] = levels[i];
    // The low colour is scaled by lower / m_l[2]: with levels 100 and 200 a channel of 240 becomes
    // 120. A third level of zero keeps the colour and avoids dividing by zero.
    uint32_t lower = m_l[1] < m_l[2] ? m_l[1] : m_l[2];
    for (unsigned i = 0; i < 3; ++i)
      m_low.c[i] = m_l[2] ? m_col.c[i] * lower / m_l[2] : m_col.c[i];
    const uint32_t* c = m_col.c;
    // A channel of 90 whose larger neighbour is 60 becomes (60 + 450) / 3 = 170; results above 255
    // are capped below.
    uint32_t high[3] = {((c[1] > c[2] ? c[1] : c[2]) + 5 * c[0]) / 3, ((c[0] > c[2] ? c[0] : c[2]) + 5 * c[1]) / 3,
                        ((c[0] > c[1] ? c[0] : c[1]) + 5 * c[2]) / 3};
    for (unsigned i = 0; i < 3; ++i)
      m_high.c[i] = high[i] > 255 ? 255 : high[i];
  }

  // Rises in a straight line from the first level to the second. With the tests in this order the
  // division is reached only when j lies between the two, so the divisor is above zero even for
  // equal or reversed levels.
  uint32_t Alpha(uint32_t j) const {
    if (j <= m_l[0])
      return 0;
    if (j < m_l[1])
      return m_a * (j - m_l[0]) / (m_l[1] - m_l[0]);
    return m_a;
  }

  Rgb Color(uint32_t j) const {
    if (j <= m_l[1])
      return m_low;
    if (j <= m_l[2])
      return Lerp(m_low, m_col, j - m_l[1], m_l[2] - m_l[1]);
    if (j < m_l[3])
      return Lerp(m_col, m_high, j - m_l[2], m_l[3] - m_l[2]);
    return m_high;
  }

 private:
  static Rgb Lerp(const Rgb& a, const Rgb& b, uint32_t t, uint32_t denom) {
    ASSERTMSG(denom, "denom");
    Rgb r;
    // Signed arithmetic, because the second colour can be the darker one.
    for (unsigned i = 0; i < 3; ++i)
      r.c[i] = (uint32_t)((int32_t)a.c[i] + ((int32_t)b.c[i] - (int32_t)a.c[i]) * (int32_t)t / (int32_t)denom);
    return r;
  }

  uint32_t m_a;
  uint32_t m_l[4];
  Rgb      m_col, m_low, m_high;
};

uint32_t Pack(GrFormat format, uint32_t a, const Rgb& c) {
  return ImgFmtConvertColor(format, GR_FORMAT_ARGB_8888, (a << 24) | (c.c[0] << 16) | (c.c[1] << 8) | c.c[2]);
}

void Build(FontColorRamp* ramp) {
  RampBuilder b(ramp->color, ramp->levels);
  for (uint32_t j = 0; j < 256; ++j)
    ramp->m_ramp[FONT_RAMP_NORMAL + j] = Pack(ramp->format, b.Alpha(j), b.Color(j));
  for (uint32_t s = 0; s < 16; ++s) {
    uint32_t shadow = b.Alpha(16 * s);
    for (uint32_t j = 0; j < 256; ++j) {
      uint32_t a = b.Alpha(j);
      // Puts the glyph over the shadow: 128 over 128 gives 255 - 127 * 127 / 255 = 192. The colour
      // then shrinks by 128 / 192, as the shadow adds only black. At strength 0 both steps change
      // nothing, which the assertion below checks.
      uint32_t combined = 255 - (255 - shadow) * (255 - a) / 255;
      Rgb c = b.Color(j);
      if (combined)
        for (unsigned i = 0; i < 3; ++i)
          c.c[i] = c.c[i] * a / combined;
      uint32_t index = FONT_RAMP_BLENDED_BLACK + 256 * s + j;
      ramp->m_ramp[index] = Pack(ramp->format, combined, c);
      ASSERTMSG(s || ramp->m_ramp[index] == ramp->m_ramp[FONT_RAMP_NORMAL + j],
                "blackIndex || (m_ramp[index + FONT_RAMP_BLENDED_BLACK] == m_ramp[index + FONT_RAMP_NORMAL])");
    }
  }
}

}  // namespace

const FontColorRamp* FontColorRampGet(GrFormat format, uint32_t color, const uint8_t levels[4]) {
  // The range test comes first, so that only a known format is classified.
  if (format >= GR_FORMATS || !(ImgFmtClassify(format) & IMG_FMT_PACKED_COLOR)) {
    LOG_AT(2, "FontColorRampGet(): format %u packs no colour", format);
    return nullptr;
  }
  FontColorRamp*& bucket = s_buckets[KeyValue(format, color, levels) % RAMP_BUCKETS];
  for (FontColorRamp* ramp = bucket; ramp; ramp = ramp->next)
    if (ramp->format == format && ramp->color == color && ramp->levels[0] == levels[0] &&
        ramp->levels[1] == levels[1] && ramp->levels[2] == levels[2] && ramp->levels[3] == levels[3]) {
      ramp->age = 0;
      return ramp;
    }
  FontColorRamp* ramp = static_cast<FontColorRamp*>(ALLOC(sizeof(FontColorRamp)));
  ramp->format = format;
  ramp->color = color;
  for (unsigned i = 0; i < 4; ++i)
    ramp->levels[i] = levels[i];
  ramp->age = 0;
  Build(ramp);
  ramp->next = bucket;
  bucket = ramp;
  return ramp;
}

void FontColorRampPurge(bool all) {
  for (FontColorRamp*& bucket : s_buckets) {
    // link addresses the pointer that leads to the ramp, so the head of a bucket and a later entry
    // are unlinked alike.
    FontColorRamp** link = &bucket;
    while (FontColorRamp* ramp = *link) {
      if (all || ++ramp->age > FONT_RAMP_MAX_AGE) {
        *link = ramp->next;
        FREE(ramp);
      } else {
        link = &ramp->next;
      }
    }
  }
}

uint32_t FontColorRampCount() {
  uint32_t count = 0;
  for (FontColorRamp* bucket : s_buckets)
    for (FontColorRamp* ramp = bucket; ramp; ramp = ramp->next)
      ++count;
  return count;
}
