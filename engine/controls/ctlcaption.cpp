/*
 * Keeps a control's text in one array: a coded string with its decoded text appended behind it, or
 * a plain text alone. Starting a decode notes its slot and marks the text pending, and a result is
 * stored only while that slot is awaited. The array is swapped or cut back before each new decode,
 * so the decoded part begins where the coded part ends.
 */
#include "engine/controls/ctlcaption.h"

#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"

void CtlCaption::Decode(FrameId frameId, uint32_t slot) {
  m_decodedIndex = -1;
  m_coded = true;
  m_slot = slot;
  // The decode may finish at once and append to the array: decode a copy.
  CArray<wchar_t> copy;
  copy.Add(m_text.Count(), m_text.Ptr());
  FrameDecodeText(frameId, copy.Ptr(), slot);
}

void CtlCaption::SetCoded(FrameId frameId, const wchar_t* coded, uint32_t slot) {
  CArray<wchar_t> copy(128);
  copy.Add(TextCodedLength(coded), coded);
  m_text.Swap(&copy);
  Decode(frameId, slot);
}

void CtlCaption::SetPlain(const wchar_t* text, uint32_t length) {
  uint32_t n = 0;
  // Testing the length first lets the caller pass text without a terminator.
  while (n < length && text[n])
    ++n;
  CArray<wchar_t> copy(128);
  copy.Add(n, text);
  copy.Add(0);
  m_text.Swap(&copy);
  m_coded = false;
  m_decodedIndex = 0;
}

void CtlCaption::Clear(int32_t decodedIndex) {
  m_text.SetCount(0);
  m_coded = false;
  m_decodedIndex = decodedIndex;
}

bool CtlCaption::Equals(const wchar_t* text, bool coded) const {
  if (m_coded != coded || !m_text.Count())
    return false;
  uint32_t length = coded ? TextCodedLength(text) : StrLen(text) + 1;
  uint32_t stored = coded ? TextCodedLength(m_text.Ptr()) : StrLen(m_text.Ptr()) + 1;
  if (stored != length)
    return false;
  for (uint32_t i = 0; i < length; ++i)
    if (m_text[i] != text[i])
      return false;
  return true;
}

bool CtlCaption::OnDecoded(const FrameDecodedText* decoded) {
  if (!IsPending() || decoded->slot != m_slot)
    return false;
  // The count before the append is the decoded text's offset: 5 coded units put it at index 5.
  m_decodedIndex = (int32_t)m_text.Count();
  m_text.Add(StrLen(decoded->text), decoded->text);
  m_text.Add(0);
  return true;
}

bool CtlCaption::Redecode(FrameId frameId, uint32_t slot) {
  if (!m_coded || !m_text.Count())
    return false;
  // Drops the previous decoded text, or the new one would land behind it.
  m_text.SetCount(TextCodedLength(m_text.Ptr()));
  Decode(frameId, slot);
  return true;
}

void CtlTextModels::Paint() const {
  for (HGrModel m : m_models)
    GrModelSetSubmodelColor(m, m_color);
}

void CtlTextModels::Release() {
  for (HGrModel m : m_models)
    HandleClose(m);
  m_models.SetCount(0);
}
