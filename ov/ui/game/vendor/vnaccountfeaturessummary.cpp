// The account features summary: the owned account features that unlock
// content for free, joined into one marked-up sentence, the feature of the
// current category highlighted.
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/uidistrict.h"

namespace {

enum : uint32_t {
  TEXT_NONE = 3, TEXT_ENTRY = 1065, TEXT_WHOLE = 1066, TEXT_LITERAL = 8,
};

// Joins coded texts through TextAppendCodedTo instead of adding the strings directly. The buffer
// is read only if something was appended; otherwise the result is empty.
std::wstring Concat(std::initializer_list<std::wstring> parts) {
  CArray<wchar_t> buffer;
  for (const std::wstring& part : parts)
    TextAppendCodedTo(&buffer, part.c_str());
  return buffer.Count() ? std::wstring(buffer.Ptr()) : std::wstring();
}

// Keeps only the current category; feature states are read afresh for each composition, so there
// is no copy to go stale.
class CVnAccountFeaturesSummary : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    if (!FrameTestStyles(m_frame, VN_SUMMARY_STYLE_INCLUDE_UNLOCKS))
      LogMsg(2, "Vendor: an account features summary without its style 0x1000");
    // Must exist before Compose runs, which looks it up as child 0 and does nothing without it.
    FrameCreate(m_frame, 0x300, 0, CtlTextMlProc, 0, nullptr);
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_FEATURE);
    Compose();
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, UI_MSG_ACCOUNT_FEATURE); }

  // Returns whether the message was handled. It is called by the procedure at the end of the file,
  // not by the base class.
  bool OnMessage(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case UI_MSG_ACCOUNT_FEATURE: Compose(); return true;
      case VN_SUMMARY_MSG_DEPLETED: {
        uint32_t states[VN_UNLOCK_TYPES], owned[VN_UNLOCK_TYPES];
        States(states);
        // Answers 1 when no feature is owned, else 0; the caller may pass no result.
        if (result)
          *static_cast<uint32_t*>(result) = VnFeaturesOwned(states, owned) == 0 ? 1 : 0;
        return true;
      }
      case VN_SUMMARY_MSG_SET_CATEGORY:
        // The category travels in the pointer value itself, so data must not be dereferenced.
        m_category = (uint32_t)(uintptr_t)data;
        Compose();
        return true;
      default: return false;
    }
  }

 private:
  static void States(uint32_t states[VN_UNLOCK_TYPES]) {
    for (uint32_t u = 0; u < VN_UNLOCK_TYPES; ++u)
      states[u] = UiAccountFeatureGetState(u);
  }

  // Rebuilds the whole sentence from the current states, so it can be called after any change.
  void Compose() {
    FrameId text = FrameGetChild(m_frame, 0);
    if (!text)
      return;
    uint32_t states[VN_UNLOCK_TYPES], owned[VN_UNLOCK_TYPES];
    States(states);
    // The first count places of owned hold feature numbers, which index states.
    const uint32_t            count   = VnFeaturesOwned(states, owned);
    const uint32_t            feature = VnCategoryFeature(m_category, states);
    std::vector<std::wstring> entries;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t u    = owned[i];
      const uint32_t name = UiAccountFeatureGetText(u);
      std::wstring   entry =
          TextEncodeF(TEXT_ENTRY, TEXT_PARAM_NUM1, states[u], TEXT_PARAM_SEG1, TextEncode(name ? name : TEXT_NONE), 0);
      // The tags are encoded as literal texts so that they can be joined with the coded entry. If
      // the category's feature is not among the owned ones, nothing is highlighted.
      if (u == feature)
        entry = Concat({TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"<c=@Quest>", 0), entry,
                        TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"</c>", 0)});
      entries.push_back(entry);
    }
    // VnJoinFeatures picks the joining text's id and the lambda fills its two segments. The text
    // for none is passed along as a coded text as well.
    const std::wstring joined = VnJoinFeatures<std::wstring>(
        entries.data(), count, TextEncode(TEXT_NONE), [](uint32_t id, const std::wstring& a, const std::wstring& b) {
          return std::wstring(TextEncodeF(id, TEXT_PARAM_SEG1, a.c_str(), TEXT_PARAM_SEG1 + 1, b.c_str(), 0));
        });
    CtlTextMlSetCodedText(text, TextEncodeF(TEXT_WHOLE, TEXT_PARAM_SEG1, joined.c_str(), 0));
  }

  uint32_t m_category = VN_CATEGORY_NONE;
};

}  // namespace

int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The instance is used only once it exists. A new message in OnMessage must be listed here too,
  // or it goes to the base procedure, which also handles creation.
  if (hdr->param && *hdr->param && (hdr->msgId == UI_MSG_ACCOUNT_FEATURE || hdr->msgId == VN_SUMMARY_MSG_DEPLETED ||
                                    hdr->msgId == VN_SUMMARY_MSG_SET_CATEGORY) &&
      static_cast<CVnAccountFeaturesSummary*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnAccountFeaturesSummary>);
}
