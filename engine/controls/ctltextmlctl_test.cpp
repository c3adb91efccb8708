// The marked-up text control on the frame system's doubles: links as
// children, hidden links reported, filtering, and parents that destroy the
// control from a notification.
#include <cmath>

#include "engine/controls/ctltest.h"
#include "engine/controls/ctltextml.h"

namespace {

using NoteList = std::vector<CtlNote>;

// Runs the marked-up text control through creation, decoding, link clicks, hidden links and
// filtering, with test doubles in place of the frame and text systems. Decoding stays pending
// until TextDouble::CompleteAll, and link children are looked for after Step, so the tests call
// them in that order. What the parent hears lands in the fixture's note list, while reported links
// and replacement text sit in statics that SetUp empties before a test.
class TextMlTest : public CtlFixture {
 protected:
  // A function-local static, because LinkParentProc is a plain callback with no fixture object to
  // reach.
  static std::vector<std::pair<uint32_t, std::wstring>>& Links() {
    static std::vector<std::pair<uint32_t, std::wstring>> links;
    return links;
  }
  static std::wstring& Replace() {
    static std::wstring text;
    return text;
  }
  // Records links reported with 6 and rewrites the text on 8.
  static int LinkParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
      auto* rec = static_cast<FrameNotifyRecord*>(data);
      if (rec->notifyId == CTL_TEXTML_NOTIFY_LINKS) {
        auto* links = static_cast<CtlTextMlLinks*>(rec->data);
        for (uint32_t i = 0; i < links->count; ++i)
          Links().push_back({links->links[i].linkValue, links->links[i].text});
      } else if (rec->notifyId == CTL_TEXTML_NOTIFY_FILTER && !Replace().empty()) {
        // The array is edited in place, and the count of size plus one copies the terminator too,
        // so "new" adds four characters.
        auto* text = static_cast<CArray<wchar_t>*>(rec->data);
        text->Clear();
        text->Add((uint32_t)Replace().size() + 1, Replace().c_str());
      }
    }
    // ParentProc still gets the message, so the note list fills for this parent as well.
    return ParentProc(hdr, data, result);
  }
  void SetUp() override {
    CtlFixture::SetUp();
    Links().clear();
    Replace().clear();
  }
  // The create parameter is a bare pointer into coded, so the string lives in the fixture and a
  // later Create replaces it.
  FrameId Create(FrameId parent, const wchar_t* text, uint32_t style = 0, float width = 200) {
    coded = Coded(text);
    FrameId ml = FrameCreate(parent, style, 0, CtlTextMlProc, (uintptr_t)coded.c_str(), nullptr);
    FrameSetRectOrigin(ml, FramePoint{0, 0}, FramePoint{width, 100});
    return ml;
  }
  // Scans ids 1 to 0xFFF, asking Find first so that parent and code are read from existing frames.
  static std::vector<FrameId> Children(FrameId parent, int32_t code) {
    std::vector<FrameId> out;
    for (FrameId id = 1; id < 0x1000; ++id)
      if (IFrame::Find(id) && FrameGetParent(id) == parent && FrameGetChildCode(id) == code)
        out.push_back(id);
    return out;
  }
  std::wstring coded;
};

TEST_F(TextMlTest, NoTextMeasuresNothing) {
  FrameId ml = FrameCreate(Parent(), 0, 0, CtlTextMlProc, 0, nullptr);
  FramePoint size = Measure(ml);
  EXPECT_EQ(size.x, 0.f);
  EXPECT_EQ(size.y, 0.f);
  Step();
}

TEST_F(TextMlTest, LinkOverTwoLinesMakesTwoChildrenReportingItsValue) {
  FrameId parent = Parent();
  // "click here" is 70 wide: in 50 it wraps after "click".
  FrameId ml = Create(parent, L"<a=5 text=key>click here</a>", 0, 50);
  TextDouble::CompleteAll();
  EXPECT_EQ(Notes(), (NoteList{{ml, CTL_TEXTML_NOTIFY_DECODED, 0}}));
  Step();
  std::vector<FrameId> links = Children(ml, 2);
  ASSERT_EQ(links.size(), 2u);
  // The children's user data is an index, whatever the pointer size.
  std::set<uint32_t> data = {FrameGetUserData(links[0]), FrameGetUserData(links[1])};
  EXPECT_EQ(data, (std::set<uint32_t>{0, 1}));
  // Drops the decoded note so that the comparison below sees the clicks alone.
  Notes().clear();
  for (FrameId link : links) {
    Press(link);
    Release(link, true);
  }
  EXPECT_EQ(Notes(), (NoteList{{ml, CTL_TEXTML_NOTIFY_LINK_CLICK, 5}, {ml, CTL_TEXTML_NOTIFY_LINK_CLICK, 5}}));
  wchar_t            buffer[32];
  CtlTextMlLinkQuery query = {5, 32};
  CtlTextMlGetLinkText(ml, query, buffer);
  EXPECT_EQ(std::wstring(buffer), L"click here");
  CtlTextMlGetLinkParam(ml, query, buffer);
  EXPECT_EQ(std::wstring(buffer), L"key");
  // The length counts the terminator: 4 leaves room for three letters, hence "cli".
  query.length = 4;
  CtlTextMlGetLinkText(ml, query, buffer);
  EXPECT_EQ(std::wstring(buffer), L"cli");
}

TEST_F(TextMlTest, HiddenLinksAreReportedNotShown) {
  FrameId parent = FrameCreate(0, 0, 0, LinkParentProc, 0, nullptr);
  FrameId ml = Create(parent, L"Go <a=5>click here</a> now", CTL_TEXTML_STYLE_HIDE_LINKS);
  TextDouble::CompleteAll();
  ASSERT_EQ(Links().size(), 1u);
  EXPECT_EQ(Links()[0].first, 5u);
  EXPECT_EQ(Links()[0].second, L"click here");
  Step();
  EXPECT_TRUE(Children(ml, 2).empty());
  // Only "Go " and " now" take room: five letters and two spaces, the
  // second piece starting on the pixel after the first.
  EXPECT_EQ(Measure(ml).x, roundf(2 * kCtlChar + kCtlSpace) + 3 * kCtlChar + kCtlSpace);
}

TEST_F(TextMlTest, FilterComesFirstAndItsChangesAreShown) {
  FrameId parent = FrameCreate(0, 0, 0, LinkParentProc, 0, nullptr);
  FrameId ml = Create(parent, L"<b>original</b>");
  FrameSendMessage(ml, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
  // Set before CompleteAll, since the filter notification comes when decoding finishes.
  Replace() = L"new";
  TextDouble::CompleteAll();
  EXPECT_EQ(Notes(), (NoteList{{ml, CTL_TEXTML_NOTIFY_FILTER, 0}, {ml, CTL_TEXTML_NOTIFY_DECODED, 0}}));
  CArray<wchar_t> text;
  FrameSendMessage(ml, CTL_TEXTML_MSG_GET_DECODED_TEXT, nullptr, &text);
  EXPECT_EQ(std::wstring(text.Ptr()), L"new");
  // The coded text keeps the original markup; the filter changed the decoded side alone.
  FrameSendMessage(ml, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &text);
  EXPECT_EQ(std::wstring(text.Ptr()), coded.c_str());
}

TEST_F(TextMlTest, ParentDestroyingTheControlWhileNotified) {
  for (uint32_t on : {CTL_TEXTML_NOTIFY_FILTER, CTL_TEXTML_NOTIFY_DECODED}) {
    FrameId parent = Parent();
    FrameId ml = Create(parent, L"<a=1>x</a>", CTL_TEXTML_STYLE_HIDE_LINKS);
    FrameSendMessage(ml, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
    DestroyOn() = on;
    Notes().clear();
    TextDouble::CompleteAll();
    EXPECT_FALSE(FrameIsValid(ml));
    // Destroying the control must end its reports, so the note that triggered it has to be the
    // last one.
    EXPECT_EQ(Notes().back().notifyId, on);
    Step();
  }
}

}  // namespace
