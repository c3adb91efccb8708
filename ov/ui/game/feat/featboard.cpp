// The feats board ("FeatBoard"): a character's feats on three tabbed pages,
// one per feat type, each entry with its medal or rank, number and name and,
// when it has one, a detail tip with the large medal, a summary and the
// names of those who share it. The feats are the mission client's; the
// board asks for the shown page and again every 30 seconds.
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/feat/featboard.h"
#include "ov/ui/game/feat/featrules.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Turns what the mission client holds into a tree of frames: the board owns a page control, each
// tab holds a view, each view a page panel, and each panel a list of entries that may carry a tip.
// Control starts with a set message, which fixes the shown set and asks for the current page. The
// client's ready message then makes the board clear that page's panel and send it the entries one
// by one, in index order. That order matters because an entry's tip finds its feat again by set,
// type and position. The two image lists are shared by all frames of their class and live from
// class init to class shutdown.
enum : int32_t { BOARD_TITLE = 0, BOARD_PAGES = 1, PAGE_HEADING = 0, PAGE_LIST = 1 };
enum : int32_t { ENTRY_RANK = 0, ENTRY_NUMBER = 1, ENTRY_NAME = 2, ENTRY_MEDAL = 3, DETAIL_MEDAL = 0, DETAIL_SUMMARY = 1,
                 DETAIL_MISSION = 2 };
enum : uint32_t {
  TIMER_REFRESH   = 0,
  PAGES_MSG_GET_CURRENT = 73,
  ENTRY_COLOR     = 0xFFF0F0F0,
  HIGHLIGHT_COLOR = 0x20FFFFFF,
  HIGHLIGHT_FLAGS = 0x3E0,
  ICON_ART        = 193161,
  MEDAL_ART       = 193163,
  TEXT_NUMBER     = 4,
  TEXT_LITERAL    = 8,
  TEXT_SUMMARY    = 34034,
};
constexpr float kRefreshSeconds = 30, kBullet = 7, kDetailWidth = 224, kMedalColumn = 68;

HFrameImageList s_iconImageList, s_medalImageList;

// Frames are placed from the top down; the frame system's y runs up from
// the parent's bottom edge.
void PlaceTop(FrameId frame, float x, float yTop, float w, float h, float parentHeight) {
  // With a parent 100 high, a frame 20 high placed 10 from the top gets its origin at y = 100 - 10
  // - 20 = 70.
  FrameSetRectOrigin(frame, FramePoint{x, parentHeight - yTop - h}, FramePoint{w, h});
}

// Carries a plain number in the pointer argument of a frame message; the receiver must read it as
// a number and not follow it.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
// Reads the i-th 32-bit word of a message's data, so {7, 2} with i = 1 gives 2. Absent data reads
// as zeros, but the length is not checked: the caller must know that the message has that many
// words.
uint32_t Word(const void* data, uint32_t i) { return data ? static_cast<const uint32_t*>(data)[i] : 0u; }

HFrameImageList MakeList(uint32_t art, GrDims image, GrDims dims, uint32_t count) {
  wchar_t name[3];
  FileIdToName(art, name);
  return FrameImageListCreateFromArt(2, 7, 0, image, dims, name, count);
}
// Clearing the handle after closing it lets the tests before CtlImageListSetImage skip the image
// instead of using a closed list, and lets a second call do nothing.
void Release(HFrameImageList* list) {
  if (*list)
    HandleClose(*list);
  *list = nullptr;
}

// Returns 0 when the frame can't be made, and the layout code copes with that by looking each
// child up by its code before touching it.
FrameId CreateText(FrameId parent, uint32_t styles, int32_t code, const wchar_t* coded, uint32_t textStyle) {
  FrameId text = FrameCreate(parent, styles, code, CtlTextProc, 0, nullptr);
  if (!text)
    return 0;
  FrameSetTextStyle(text, textStyle);
  // The setter takes an address, which an enumerator doesn't have, so the colour goes through a
  // variable.
  const uint32_t color = ENTRY_COLOR;
  CtlTextSetColor(text, &color);
  CtlTextSetCodedText(text, coded);
  return text;
}

// ---------------------------------------------------------------------------
// The detail tip.

using DetailParam = FeatDetailParam;

class CFeatDetail : public CUiCtlInstance {
 public:
  // The feat is looked up afresh from its set, type and index rather than through a stored
  // pointer, since the page may have been refilled since the tip was attached. If no entry is
  // found there, the tip gets no children and m_count stays 0.
  void OnCreate(FrameCreateRecord* create) override {
    const DetailParam* p = reinterpret_cast<const DetailParam*>(create->createParam);
    const MissionCliFeatEntry* e = p ? MissionCliFeatGetEntry(p->set, p->type, p->index) : nullptr;
    if (!e)
      return;
    const uint32_t level = e->index;
    if (FrameId medal = FrameCreate(m_frame, 0, DETAIL_MEDAL, CtlImageListProc, 0, nullptr))
      if (s_medalImageList)
        CtlImageListSetImage(medal, s_medalImageList, FeatDetailMedal(level));
    const ConstMission* mission = ConstMissionGetClientData(MissionCliGetMissionId());
    // Without a mission row, text 1 stands in for the mission's name.
    CreateText(m_frame, 0, DETAIL_MISSION, TextEncode(mission ? mission->name : 1), 8);
    // Both parts are copied into strings of their own, so they stay intact while the summary that
    // contains them is being encoded.
    const std::wstring type = TextEncode(FeatTypeName(e->group));
    // Levels count from 0 but ranks from 1: level 5 reads as rank 6.
    const std::wstring rank = TextEncodeF(FEAT_TEXT_RANK, TEXT_PARAM_NUM1, level + 1, 0);
    CreateText(m_frame, 0, DETAIL_SUMMARY,
               TextEncodeF(TEXT_SUMMARY, TEXT_PARAM_SEG1, type.c_str(), TEXT_PARAM_SEG1 + 1, rank.c_str(),
                           TEXT_PARAM_NUM1, e->value2, 0),
               7);
    // The count is the server's: only eight names are laid out, and more
    // would take the bullets' codes.
    uint32_t count = e->nameCount;
    if (count > FEAT_NAMES) {
      LogMsg(2, "Feats: %u names of a feat, %u shown", count, (uint32_t)FEAT_NAMES);
      count = FEAT_NAMES;
    }
    // Child codes are fixed by position: name k takes 2 + k, so 3 to 10, and the bullet before it
    // takes 10 + k - 1, so 11 to 17. A ninth name would need 11, the first bullet's code. Place
    // relies on the same sums.
    for (uint32_t k = 1; k <= count; ++k) {
      // A missing name becomes an empty text instead of being skipped, so the following names keep
      // their codes.
      const wchar_t* name = e->names[k - 1] ? e->names[k - 1] : L"";
      if (FrameId t = CreateText(m_frame, 0x80300, (int32_t)(2 + k), TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1,
                                                                                   TextCleanLiteral(name), 0),
                                 0))
        (void)t;
      // The first name has nothing before it to be parted from, so eight names get seven bullets.
      if (k > 1)
        if (FrameId b = FrameCreate(m_frame, 0, (int32_t)(10 + k - 1), UiCtlBulletProc, 0, nullptr))
          FrameSendMessage(b, UI_BULLET_MSG_SET_STATE, Ptr(1), nullptr);
    }
    // Place walks this clamped number, not the entry's own count, and so looks for no more names
    // than were laid out here.
    m_count = count;
  }
  void OnArrange(FrameArrangeRecord* a) override { Place(a->clientWidth, a->clientHeight, true); }
  // Measures with the same routine that arranges, without moving a frame, so the size asked for
  // matches the later layout. The width passed here hardly matters, because Place uses it just
  // when it sets positions.
  void OnMeasure(FrameMeasureRecord* m) override {
    const FramePoint s = Place(m->availWidth > 0 ? m->availWidth : kDetailWidth + kMedalColumn, 0, false);
    m->size[0]         = s.x;
    m->size[1]         = s.y;
  }

 private:
  // Lays the medal at the left and stacks mission, summary and names to its right, returning the
  // size needed. With set false it moves and shows nothing, and width and height are unused.
  FramePoint Place(float width, float height, bool set) {
    FramePoint medal = {0, 0};
    if (FrameId c = FrameGetChild(m_frame, DETAIL_MEDAL)) {
      FrameMeasureUnbounded(&medal, c);
      if (set)
        PlaceTop(c, 0, 0, medal.x, medal.y, height);
    }
    const float x = medal.x + 4;
    float       y = 0, w = kDetailWidth;
    for (int32_t code : {DETAIL_MISSION, DETAIL_SUMMARY})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint s = {0, 0};
        FrameMeasureUnbounded(&s, c);
        if (set)
          PlaceTop(c, x, y, s.x, s.y, height);
        y += s.y + 2;
        // The text column is at least kDetailWidth wide and grows with a longer summary. The
        // mission's name does not widen it.
        if (code == DETAIL_SUMMARY && s.x > w)
          w = s.x;
      }
    const float line = FrameGetFontHeight(m_frame);
    // Leaves one blank line between the summary and the names.
    y += line;
    std::vector<float> widths;
    float              nameHeight = line;
    for (uint32_t k = 1; k <= m_count; ++k) {
      FramePoint s = {0, 0};
      if (FrameId c = FrameGetChild(m_frame, (int32_t)(2 + k)))
        FrameMeasureUnbounded(&s, c);
      // A name whose frame is missing still adds a width of 0, which keeps widths[k - 1] in step
      // with name k.
      widths.push_back(s.x);
      // The names share one line height, that of the tallest, so that the rows stay even when a
      // font falls back to taller glyphs.
      if (s.y > nameHeight)
        nameHeight = s.y;
    }
    // Measuring flows the names within the column width and arranging within what is left beside
    // the medal. With a medal 64 wide, x is 68; a measured width of 224 + 68 = 292 then leaves 292
    // - 68 = 224, so both passes break the lines at the same names.
    const float room   = set ? width - x : w;
    const auto  places = FeatFlowNames(widths, room, nameHeight);
    float       bottom = y;
    for (uint32_t k = 1; k <= places.size(); ++k) {
      const FeatNamePlace& p = places[k - 1];
      if (set)
        if (FrameId c = FrameGetChild(m_frame, (int32_t)(2 + k)))
          PlaceTop(c, x + p.x, y + p.y, widths[k - 1], nameHeight, height);
      if (k > 1)
        if (FrameId b = FrameGetChild(m_frame, (int32_t)(10 + k - 1))) {
          if (set) {
            FrameShow(b, p.bulletShown);
            // The bullet sits 1 into the 9-wide gap and is centred on the line: with names 15 high
            // it starts (15 - 7) / 2 = 4 below the line's top.
            PlaceTop(b, x + p.bulletX + 1, y + p.y + (nameHeight - kBullet) / 2, kBullet, kBullet, height);
          }
        }
      bottom = y + p.y + nameHeight;
    }
    // The tip is as high as the taller of the medal and the text. With no names, bottom is still
    // y, just under the blank line.
    return FramePoint{w + kMedalColumn, bottom > medal.y ? bottom : medal.y};
  }

  uint32_t m_count = 0;
};

// Besides creating the instance, this owns the large medals' image list for the whole class and
// names the tip control as the base class.
int FeatDetailProcImpl(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      // Four images 64 wide fill the art's width of 256, which is why FeatDetailMedal must never
      // give an index above 3.
      s_medalImageList = MakeList(MEDAL_ART, GrDims{64, 96}, GrDims{256, 128}, FEAT_DETAIL_MEDALS);
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      Release(&s_medalImageList);
      return 0;
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      return 1;
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CFeatDetail>);
  }
}

// ---------------------------------------------------------------------------
// An entry.

struct EntryParam {
  // Read during OnCreate, which keeps the level and not this pointer, so the entry frame doesn't
  // depend on the client's storage after a refill.
  const MissionCliFeatEntry* entry;
  uint32_t                   index;
};

// One row of a page. The level decides its look: below FEAT_MEDAL_LEVELS it has a medal child,
// from there on a rank text, and the layout methods place whichever of the two exists.
class CFeatEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const EntryParam* p = reinterpret_cast<const EntryParam*>(create->createParam);
    if (!p || !p->entry)
      return;
    const MissionCliFeatEntry& e = *p->entry;
    m_level                      = e.index;
    const uint32_t style         = FeatEntryTextStyle(m_level);
    if (m_level >= FEAT_MEDAL_LEVELS) {
      CreateText(m_frame, 0x84300, ENTRY_RANK, TextEncodeF(FEAT_TEXT_RANK, TEXT_PARAM_NUM1, m_level + 1, 0), style);
    } else if (FrameId medal = FrameCreate(m_frame, 0, ENTRY_MEDAL, CtlImageListProc, 0, nullptr)) {
      if (s_iconImageList)
        CtlImageListSetImage(medal, s_iconImageList, m_level);
    }
    CreateText(m_frame, 0, ENTRY_NUMBER, TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, e.value2, 0), style);
    // An entry with no text, or an empty one, shows text 1, so that the name child exists either
    // way.
    CreateText(m_frame, 0, ENTRY_NAME, e.text && e.text[0] ? e.text : TextEncode(1), style);
    if (e.value) {
      // The detail finds the feat by its place in the page, as the board does.
      const DetailParam tip = {e.board, e.group, p->index};
      FrameSetTip(m_frame, 0, FeatDetailProcImpl, &tip, sizeof(tip));
    }
  }
  void OnContent(FrameBuildRecord* b) override {
    // The highlight goes by level and not by row: levels 0, 2 and 4 get it, 1, 3 and 5 don't, so
    // neighbours of equal level look alike.
    if (!(b->layers & 1) || (m_level & 1))
      return;
    const uint32_t color    = HIGHLIGHT_COLOR;
    HGrMaterial    material = GrBuildSpriteColored(&color, HIGHLIGHT_FLAGS, 0);
    if (!material)
      return;
    FrameAddMaterial(m_frame, b->clientRect, material, FramePoint{1, 1}, FramePoint{0, 0}, 0, nullptr);
    // The handle made for this build is closed here, otherwise each rebuild of the content would
    // leave one open.
    HandleClose(material);
  }
  void OnPlaced(FrameMovedRecord* placed) override {
    MathRect r;
    FrameGetClientRect(&r, m_frame);
    FramePoint centre = {0, 0}, screen = {0, 0};
    FrameMapPoint(&centre, m_frame, FramePoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, 0);
    FrameGetScreenSize(&screen);
    // The tip's two placement values swap with the half of the screen the entry is in. On a screen
    // 800 wide, a centre at 500 gives 2 and 4; one at exactly 400 counts as left and gives 4 and
    // 2.
    const bool right = centre.x > screen.x / 2;
    FrameSetTipParams(m_frame, right ? 2 : 4, right ? 4 : 2, FramePoint{0, 0});
    (void)placed;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    const FeatEntryColumns c = FeatEntryLayout(m_level);
    const float            h = a->clientHeight;
    // Medals are centred in the row: a 24 medal in a row 32 high starts at 4. The texts take the
    // full height instead.
    if (FrameId medal = FrameGetChild(m_frame, ENTRY_MEDAL))
      FrameSetRectOrigin(medal, FramePoint{c.medalX, (h - c.medal) / 2}, FramePoint{c.medal, c.medal});
    if (FrameId rank = FrameGetChild(m_frame, ENTRY_RANK))
      FrameSetRectOrigin(rank, FramePoint{c.rankX, 0}, FramePoint{kFeatRankWidth, h});
    if (FrameId number = FrameGetChild(m_frame, ENTRY_NUMBER))
      FrameSetRectOrigin(number, FramePoint{c.numberX, 0}, FramePoint{kFeatNumberWidth, h});
    if (FrameId name = FrameGetChild(m_frame, ENTRY_NAME))
      FrameSetRectOrigin(name, FramePoint{c.nameX, 0},
                         FramePoint{a->clientWidth - c.nameX > 0 ? a->clientWidth - c.nameX : 0, h});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint name = {0, 0};
    if (FrameId c = FrameGetChild(m_frame, ENTRY_NAME))
      FrameMeasureUnbounded(&name, c);
    const float line = FrameGetTextStyleFontHeight(9);
    // The height of style 9 is the least a row can have, so rows with a short or empty name don't
    // collapse.
    float       h    = name.y > line ? name.y : line;
    if (m_level < FEAT_MEDAL_LEVELS) {
      const float side = FeatEntryLayout(m_level).medal;
      // A medal can raise the row, to at least 32 for level 0 and 24 for levels 1 and 2.
      h                = side > h ? side : h;
    }
    m->size[0] = FeatEntryMeasureWidth(m_level, name.x);
    m->size[1] = h;
  }

 private:
  uint32_t m_level = 0;
};

int FeatEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      s_iconImageList = MakeList(ICON_ART, GrDims{32, 32}, GrDims{128, 32}, FEAT_MEDAL_LEVELS);
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      Release(&s_iconImageList);
      return 0;
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CFeatEntry>);
  }
}

// ---------------------------------------------------------------------------
// A page.

class CFeatPage : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t type = (uint32_t)create->createParam;
    CreateText(m_frame, 0x24300, PAGE_HEADING, TextEncode(FeatTypeHeading(type)), 8);
    FrameCreate(m_frame, 0x4300, PAGE_LIST, CtlFrameListProc, 0, nullptr);
  }
  // Not a virtual method: WithMessages calls it with messages from FRAME_MSG_EX upwards, and a
  // false result passes the message on to the instance procedure.
  bool OnMessage(uint32_t msg, void* data) {
    FrameId list = FrameGetChild(m_frame, PAGE_LIST);
    if (msg == FEAT_PAGE_MSG_ADD) {
      // The parameter lives on the stack, so the item must read it while it is being created.
      // m_count serves both as the entry's index for its tip and, through FeatEntryCode, as its
      // child code, which gives the first entry index 0 and code 1.
      const EntryParam p = {static_cast<const MissionCliFeatEntry*>(data), m_count};
      if (list && p.entry)
        CtlFrameListCreateItem(list, 0, (int32_t)FeatEntryCode(m_count++), FeatEntryProc, (uintptr_t)&p);
      FrameSetMouseFlags(m_frame, 0, ~0u);
      return true;
    }
    if (msg == FEAT_PAGE_MSG_CLEAR) {
      if (list)
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      // Must go back to 0 together with the items, or a refill would give its entries tips that
      // point past their feats.
      m_count = 0;
      return true;
    }
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    float y = 0;
    for (int32_t code : {PAGE_HEADING, PAGE_LIST})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, c, FramePoint{a->clientWidth, 0});
        PlaceTop(c, 0, y, a->clientWidth, s.y, a->clientHeight);
        y += s.y;
      }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    float w = 0, h = 0;
    for (int32_t code : {PAGE_HEADING, PAGE_LIST})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, c, FramePoint{m->availWidth, 0});
        // The page is as wide as its widest child and as high as all of them stacked, matching how
        // OnArrange sets them out.
        w = s.x > w ? s.x : w;
        h += s.y;
      }
    m->size[0] = w;
    m->size[1] = h;
  }

 private:
  uint32_t m_count = 0;
};

// ---------------------------------------------------------------------------
// The board.

class CFeatBoard : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0, BOARD_TITLE, CtlTextMlProc, 0, nullptr);
    if (FrameId pages = FrameCreate(m_frame, 0, BOARD_PAGES, UiCtlPageProc, 0, nullptr))
      for (uint32_t type = 0; type < FEAT_TYPES; ++type) {
        // The type travels as the view's child parameter and becomes the create parameter of the
        // page, which picks its heading by it. It is also the tab's code, so page numbers and feat
        // types are the same thing.
        const CtlViewChildParam page = {0, FeatPageProc, type};
        CtlPageAddPage(pages, TextEncode(FeatTypeCaption(type)), 0x20000, (int32_t)type, UiCtlViewProc,
                       (uintptr_t)&page);
      }
    FrameRegisterMessage(m_frame, UI_MSG_FEAT_SET);
    FrameRegisterMessage(m_frame, UI_MSG_FEAT_GROUP_READY);
  }
  bool OnMessage(uint32_t msg, void* data) {
    if (msg == UI_MSG_FEAT_SET) {
      const uint32_t agent = Word(data, 0), set = Word(data, 1);
      // The set indexes the feats table: one beyond it is the server's error.
      if (set >= FEAT_SETS) {
        LogMsg(2, "Feats: set %u ignored (below %u)", set, (uint32_t)FEAT_SETS);
        return true;
      }
      // Stored before Request, which reads it. From here on, ready messages for the former set are
      // dropped.
      m_set = set;
      if (AgentIsValid(agent)) {
        const wchar_t* name = CharCliGetCharacterName(agent);
        if (name && name[0])
          FrameSetTitle(m_frame, name);
      }
      if (FrameId title = FrameGetChild(m_frame, BOARD_TITLE)) {
        const ConstFeat* row = ConstFeatGet(set);
        CtlTextMlSetCodedText(title, TextEncode(row ? row->text : 1));
      }
      Request();
      return true;
    }
    if (msg == UI_MSG_FEAT_GROUP_READY) {
      const uint32_t set = Word(data, 0), page = Word(data, 1);
      // A late answer for a set that is no longer shown would otherwise fill the page with the
      // wrong feats.
      if (set != m_set)
        return true;
      if (page >= FEAT_TYPES) {
        LogMsg(2, "Feats: page %u of set %u ignored (below %u)", page, set, (uint32_t)FEAT_TYPES);
        return true;
      }
      Fill(page);
      return true;
    }
    return false;
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == BOARD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
      Request();
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (t->timerId == TIMER_REFRESH)
      Request();
  }
  void OnArrange(FrameArrangeRecord* a) override {
    const float line = FrameGetFontHeight(m_frame);
    if (FrameId title = FrameGetChild(m_frame, BOARD_TITLE)) {
      FramePoint s = {0, 0};
      FrameMeasure(&s, title, FramePoint{a->clientWidth, 0});
      PlaceTop(title, 0, 0, a->clientWidth, s.y, a->clientHeight);
    }
    if (FrameId pages = FrameGetChild(m_frame, BOARD_PAGES))
      FrameSetRectOrigin(pages, FramePoint{0, 0},
                         FramePoint{a->clientWidth, a->clientHeight - line > 0 ? a->clientHeight - line : 0});
  }

 private:
  int32_t CurrentPage() const {
    int32_t page = 0;
    if (FrameId pages = FrameGetChild(m_frame, BOARD_PAGES))
      FrameSendMessage(pages, PAGES_MSG_GET_CURRENT, nullptr, &page);
    return page;
  }
  // The one place that asks for feats, used by a new set, a tab change and the timer. It stops the
  // timer first and starts it after asking, so the 30 seconds count from the latest request.
  // Before a first set arrives it asks for nothing and leaves the timer stopped.
  void Request() {
    FrameKillTimer(m_frame, TIMER_REFRESH);
    if (m_set >= FEAT_SETS)
      return;
    MissionCliFeatRequest(m_set, (uint32_t)CurrentPage());
    FrameSetTimer(m_frame, TIMER_REFRESH, kRefreshSeconds);
  }
  // Goes through the tab's view to its panel, and does nothing if either is missing. Entries are
  // read from index 0 until the client returns null, so position i here equals the index that the
  // panel gives the entry.
  void Fill(uint32_t page) {
    FrameId view = CtlPageGetPageFrame(FrameGetChild(m_frame, BOARD_PAGES), (int32_t)page);
    FrameId panel = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &panel);
    if (!panel)
      return;
    FrameSendMessage(panel, FEAT_PAGE_MSG_CLEAR, nullptr, nullptr);
    for (uint32_t i = 0;; ++i) {
      const MissionCliFeatEntry* e = MissionCliFeatGetEntry(m_set, page, i);
      if (!e)
        break;
      FrameSendMessage(panel, FEAT_PAGE_MSG_ADD, const_cast<MissionCliFeatEntry*>(e), nullptr);
    }
  }

  // FEAT_SETS is one past the last set and means that none has been chosen.
  uint32_t m_set = FEAT_SETS;
};

// Offers custom messages to T's OnMessage before the usual instance handling. The check of param
// keeps out messages that arrive while no instance exists, such as before creation. T must be the
// class that the same procedure creates, since the cast is unchecked.
template <class T>
int WithMessages(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param &&
      static_cast<T*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<T>);
}

}  // namespace

int FeatDetailProc(const FrameMsgHdr* hdr, void* data, void* result) { return FeatDetailProcImpl(hdr, data, result); }
int FeatPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return WithMessages<CFeatPage>(hdr, data, result);
}
int GmFeatBoardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return WithMessages<CFeatBoard>(hdr, data, result);
}
