// The layouts the back end asks for a model's transforms in: depth rows,
// device 4 x 4 and packed 3 x 4 matrices, perturbation and texture
// matrices. Each fills a buffer of its own that grows and is never shrunk.

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/grint.h"

namespace {

// Turns lists of GrMatrix into flat float arrays with one fixed-size slot per entry. Each exported
// function sizes its own static array through Buffer, gives entry i slot i and returns the start
// of the array, so a result holds only until the next call of the same function. The perturbation
// and texture functions choose their matrices by word through Entry and pass over the word
// 0xFFFFFFFF.
float* Buffer(CArray<float>* buffer, unsigned floats) {
  if (buffer->Count() < floats)
    buffer->SetCount(floats);
  return buffer->Ptr();
}

// The list entry a word names, or none when out of range (logged once).
const GrMatrix* Entry(const char* what, unsigned listCount, const GrMatrix* list, uint32_t word, bool* logged) {
  // Only the low byte selects: word 0x105 names entry 5. Callers test for 0xFFFFFFFF first, since
  // the mask would turn it into index 255.
  uint32_t index = word & 0xFF;
  if (index < listCount)
    return &list[index];
  if (!*logged) {
    *logged = true;
    LogMsg(2, "%s: matrix %u of a model with %u", what, index, listCount);
  }
  return nullptr;
}

}  // namespace

const float* IGrModelDepthPlanes(const CIGrTransformState* state, unsigned count, const GrMatrix* transforms) {
  static CArray<float> s_out(64);
  float*               out = Buffer(&s_out, 4 * count);
  const float*         p   = state->m_projection.m[2];
  const float(*v)[4]       = state->m_view.m;
  float                r[4];
  // r is the third projection row times the view. The view's fourth row counts as 0 0 0 1, so p[3]
  // reaches only r[3].
  for (int c = 0; c < 4; ++c)
    r[c] = p[0] * v[0][c] + p[1] * v[1][c] + p[2] * v[2][c];
  r[3] += p[3];
  for (unsigned i = count; i-- > 0;) {
    const float(*m)[4] = transforms[i].m;
    // The dot product of these four floats with a model point (x, y, z, 1) is its projection-space
    // z.
    for (int c = 0; c < 4; ++c)
      out[4 * i + c] = r[0] * m[0][c] + r[1] * m[1][c] + r[2] * m[2][c];
    out[4 * i + 3] += r[3];
  }
  return out;
}

const float* IGrModelTransforms4x4(unsigned count, const GrMatrix* transforms) {
  static CArray<float> s_out(64);
  float*               out = Buffer(&s_out, 16 * count);
  for (unsigned i = 0; i < count; ++i)
    IGrMatrixToDevice(transforms[i], out + 16 * i);
  return out;
}

const float* IGrModelTransforms3x4(unsigned count, const GrMatrix* transforms) {
  static CArray<float> s_out(64);
  float*               out = Buffer(&s_out, 12 * count);
  // Copied one by one because a GrMatrix also carries flags; the rows stay as stored, not
  // transposed.
  for (unsigned i = 0; i < count; ++i)
    memcpy(out + 12 * i, transforms[i].m, 12 * sizeof(float));
  return out;
}

const float* IGrModelPerturbMatrices(unsigned listCount, const GrMatrix* list, unsigned count,
                                     const uint32_t* words, bool* logged) {
  static CArray<float> s_out(64);
  float*               out = Buffer(&s_out, 4 * count);
  for (unsigned i = 0; i < count; ++i) {
    // The slot is not written and may still hold floats of an earlier call.
    if (words[i] == 0xFFFFFFFF)
      continue;
    const GrMatrix* m = Entry("DdiModelGetPerturbMatrices", listCount, list, words[i], logged);
    float           e[4] = {0, 0, 0, 0};
    // The upper left 2 x 2 part, column by column; a word out of range gives four zeros.
    if (m)
      e[0] = m->m[0][0], e[1] = m->m[1][0], e[2] = m->m[0][1], e[3] = m->m[1][1];
    memcpy(out + 4 * i, e, sizeof(e));
  }
  return out;
}

const float* IGrModelTextureMatrices(unsigned listCount, const GrMatrix* list, unsigned count, const uint32_t* words,
                                     const uint32_t* flags, bool* logged) {
  static CArray<float> s_out(64);
  float*               out = Buffer(&s_out, 16 * count);
  for (unsigned i = 0; i < count; ++i) {
    if (words[i] == 0xFFFFFFFF)
      continue;
    const GrMatrix* m = Entry("DdiModelGetTextureMatrices", listCount, list, words[i], logged);
    float*          e = out + 16 * i;
    // A word out of range leaves the texture coordinates unchanged.
    if (!m) {
      static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      memcpy(e, identity, sizeof(identity));
    } else if (flags[i]) {
      IGrMatrixToDevice(*m, e);
    } else {
      // For coordinates (u, v, 1) the translation moves from the fourth column to the third:
      // a[0][3] lands in e[8], a[1][3] in e[9].
      const float(*a)[4] = m->m;
      const float flat[16] = {a[0][0], a[1][0], 0, 0, a[0][1], a[1][1], 0, 0, a[0][3], a[1][3], 1, 0, 0, 0, 0, 1};
      memcpy(e, flat, sizeof(flat));
    }
  }
  return out;
}
