#pragma once
// The caption the text controls share: a plain text, or a coded string with
// its decoded text appended once the decode arrives. Only the decode asked
// for last is taken: a late result for a caption replaced since, or for a
// plain text set meanwhile, is dropped.
#include "engine/frame/frame.h"

class CtlCaption {
 public:
  // The text to show: the plain text or the decoded one; null while a
  // decode is pending or without text.
  const wchar_t* Shown() const {
    return m_decodedIndex >= 0 && m_text.Count() ? m_text.Ptr() + m_decodedIndex : nullptr;
  }
  // The coded string, or the plain text; null without text.
  const wchar_t* Stored() const { return m_text.Count() ? m_text.Ptr() : nullptr; }
  bool IsCoded() const { return m_coded; }
  bool IsPending() const { return m_coded && m_decodedIndex < 0; }

  // Holds a copy of the coded string and starts decoding it into the slot.
  void SetCoded(FrameId frameId, const wchar_t* coded, uint32_t slot = 0);
  // Holds a copy of at most length characters of the text.
  void SetPlain(const wchar_t* text, uint32_t length = 0xFFFFFFFF);
  // No text; nothing shown, nothing pending.
  void Clear(int32_t decodedIndex = -1);
  // True when the text equals the one held, of the same kind.
  bool Equals(const wchar_t* text, bool coded) const;
  // Stores the awaited decode result; false when it is not the awaited one.
  bool OnDecoded(const FrameDecodedText* decoded);
  // A coded caption decodes again (the scale changed); false without one.
  bool Redecode(FrameId frameId, uint32_t slot);

 private:
  void Decode(FrameId frameId, uint32_t slot);

  CArray<wchar_t> m_text{128};
  int32_t         m_decodedIndex = -1;
  bool            m_coded = false;
  uint32_t        m_slot = 0;
};

// The text models a control keeps to colour their submodels, also after
// they were drawn.
class CtlTextModels {
 public:
  ~CtlTextModels() { Release(); }
  // Empty, for the next drawing to fill.
  CArray<HGrModel>* Fresh() {
    Release();
    return &m_models;
  }
  // Colours the models drawn last.
  void Paint() const;
  void SetColor(uint32_t color) {
    m_color = color;
    Paint();
  }
  uint32_t Color() const { return m_color; }

 private:
  void Release();

  CArray<HGrModel> m_models{64};
  uint32_t         m_color = 0xFFFFFFFF;
};
