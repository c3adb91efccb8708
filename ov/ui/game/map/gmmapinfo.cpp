// The travel panel "GmMapInfo": beside a location on the world map, its
// picture, title and description, the alliance holding it with its cape, a
// district selector (or, for a location reached through ports, the ports to
// sail from), and Travel and Cancel. It keeps the destination the world map
// reads when Travel is pressed, and draws a tail toward the location.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmaptagint.h"
#include "ov/ui/game/map/gmmapwindow.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitabard.h"

namespace {
// Runs a dialog for one location and keeps in m_dest the destination chosen so far. OnCreate
// builds the children, applies one of three forms and settles a first destination; SetDestination
// fills in default territory and language, and Refresh pushes the result into the children.
// Notifications from the children either change m_dest or go out again as a click of the panel,
// after which the receiver can ask for m_dest by message. GmMapInfoProc ties the object to the
// frame: made on create, found through the frame's parameter, deleted on destroy.
enum : int32_t {
  CHILD_BORDER = 0, CHILD_CANCEL = 1, CHILD_TRAVEL = 2, CHILD_DISTRICT = 3, CHILD_GAP_PORTS = 4, CHILD_PORTS = 5,
  CHILD_IMAGE = 6, CHILD_TABARD = 7, CHILD_DESC = 8, CHILD_PORTS_TEXT = 9, CHILD_TITLE = 10,
};
enum : uint32_t {
  TEXT_CANCEL = 24, TEXT_TRAVEL = 687, TEXT_PORTS = 697, TEXT_HELD = 692, TEXT_UNHELD = 693, TEXT_FACTION = 694,
  TEXT_ALLIANCE = 510, TEXT_SPACE = 2, TEXT_BREAK = 7, TEXT_OTHER_FACTION = 3,
  UI_MSG_ALLIANCE = 0x100000CB,
  NOTIFY_CLICK = 6, NOTIFY_PORT = 8,
  FILE_BORDER = 175175,
  CALLOUT_COLOR = 0x60000000,
};

class CGmMapInfo : public CUiCtlInstance {
 public:
  // Language, district, mission and territory, in that order. A mission of MISSIONS means nothing
  // is chosen yet, which holds back the Travel notifications.
  GmMapTravelDestination m_dest{GM_MAP_LANGUAGE_NONE, -1, MISSIONS, GM_MAP_TERRITORY_NONE};
  // In the parent frame's coordinates; OnContent maps it into this frame.
  FramePoint             m_anchor{0, 0};
  // Owned here and replaced whenever OnContent builds the first layer.
  HGrModel               m_callout = nullptr;

  ~CGmMapInfo() override {
    if (m_callout)
      HandleRelease(m_callout);
  }

  // The list is the page inside the scrolling view, not the child itself, so it is fetched by
  // message. Gives 0 when the panel has no port view.
  FrameId Ports() const {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, CHILD_PORTS))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }

  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create && create->createParam, "msg.createParam");
    const GmMapInfoParam p       = *reinterpret_cast<const GmMapInfoParam*>(create->createParam);
    const ConstMission*  row     = ConstMissionFind(p.mission);
    // The panel then stays without children and m_dest stays unset.
    if (!row) {
      LogMsg(1, "World map: travel panel for unknown mission %u", p.mission);
      return;
    }
    const bool hall  = row->type == GM_MAP_KIND_GUILD_HALL;
    const bool ports = (row->flags & GM_MAP_ROW_PORTS) != 0;
    const FrameId f = m_frame;
    if (FrameId b = FrameCreate(f, 0, CHILD_BORDER, UiCtlPanelBorderProc, 1, L"BorderThumb"))
      FrameSetLayer(b, 2);
    FrameCreate(f, 0x222000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    FrameCreate(f, 0x224000, CHILD_TRAVEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_TRAVEL), L"BtnTravel");
    // Guild halls get no district selector, so other methods look the child up before they use it.
    if (!hall)
      FrameCreate(f, 4096, CHILD_DISTRICT, UiCtlDistrictProc, 0, L"District");
    // The mission picture (its control comes with the UI shell; a plain
    // frame keeps its place in the forms meanwhile).
    if (FrameId img = FrameCreate(f, 4096, CHILD_IMAGE, nullptr, p.mission, L"ImgThumb"))
      FrameSetLayer(img, 0);
    if (FrameId tabard = FrameCreate(f, 0, CHILD_TABARD, GmMapInfoTabardProc, 0, L"TabardAlliance"))
      FrameSetLayer(tabard, 1);
    // The text lives in a page of the view, which Refresh has to ask for before it can set the
    // description.
    if (FrameId desc = FrameCreate(f, 0x20000, CHILD_DESC, UiCtlViewProc, 0, L"TxtDesc")) {
      CtlViewChildParam page{0, CtlTextMlProc, 0};
      FrameSendMessage(desc, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
    }
    if (FrameId title = FrameCreate(f, 0xA4000, CHILD_TITLE, CtlTextProc, 0, L"TxtTitle"))
      FrameSetTextStyle(title, 8);
    // Ports of other worlds only: the first listed is the destination.
    int32_t firstPort = -1;
    if (ports) {
      FrameCreate(f, 0x4000, CHILD_GAP_PORTS, UiCtlSeparatorProc, 0, L"GapPorts");
      if (FrameId view = FrameCreate(f, 0x20000, CHILD_PORTS, UiCtlViewProc, 0, L"ListPorts")) {
        CtlViewChildParam page{0x18000, CtlFrameListSelProc, 0};
        FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
        FrameSubclass(view, UiCtlPanelBorderProc, 0);
      }
      if (FrameId t = FrameCreate(f, 0x80000, CHILD_PORTS_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_PORTS),
                                  L"TxtPorts"))
        FrameSetTextStyle(t, 8);
      CArray<uint32_t> list;
      // The location's own world is the source, which decides whether a PvP character is offered
      // chapter 0's port.
      GmMapGetPortList(row->world, &list);
      const FrameId items = Ports();
      for (uint32_t port : list) {
        const ConstMission* pr = ConstMissionFind(port);
        // Only ports that really get an item can become firstPort. If the list gives A in the
        // location's own world, then B and C elsewhere, B and C are shown and firstPort is B.
        if (!pr || pr->world == row->world || !items)
          continue;
        CtlFrameListCreateItem(items, 0x4000, (int32_t)port, CtlTextSelectableProc, (uintptr_t)TextEncode(pr->name));
        if (firstPort < 0)
          firstPort = (int32_t)port;
      }
    }
    if (hall && ports)
      LogMsg(1, "World map: mission %u is a guild hall behind ports: shown as a guild hall", p.mission);
    // The guild hall form wins when both cases apply. The port children exist all the same, and
    // the destination below still comes from the port list.
    FrameApplyForm(f, hall ? L"GmMapInfo-GuildHall" : ports ? L"GmMapInfo-UsingPortList" : L"GmMapInfo");
    m_anchor = {p.x, p.y};
    // Paired with the unregister call on destroy; the broadcast makes the panel run Refresh again.
    FrameRegisterMessage(f, UI_MSG_ALLIANCE);
    uint32_t mission = p.mission;
    if (ports) {
      int32_t selected = -1;
      // A selection the list already has is kept; otherwise the first port is selected. After
      // this, selected is -1 only when no port was listed.
      if (firstPort >= 0 && !CtlFrameListGetSelection(Ports(), &selected)) {
        CtlFrameListSelectItem(Ports(), firstPort);
        selected = firstPort;
      }
      if (selected < 0) {
        // Every port lies in the location's own world: nowhere to sail from.
        LogMsg(1, "World map: no port to sail to mission %u from", p.mission);
        if (FrameId travel = FrameGetChild(f, CHILD_TRAVEL))
          FrameEnable(travel, false);
        // m_dest still names no mission here, so the check in OnChildNotify also holds Travel
        // back, besides the disabled button.
        Refresh();
        return;
      }
      mission = (uint32_t)selected;
    }
    SetDestination(mission);
  }

  // Replaces the whole destination: territory and language return to the defaults for the new
  // mission and the district to 0, because the earlier choice belonged to another mission.
  void SetDestination(uint32_t mission) {
    int32_t territory = GM_MAP_TERRITORY_NONE, language = GM_MAP_LANGUAGE_NONE;
    UiGetDefaultTerritoryLanguage(mission, &territory, &language);
    m_dest = {language, 0, mission, territory};
    Refresh();
  }

  // Copies m_dest and the current holder into the children. It keeps nothing between calls, so it
  // can run after any change, and it skips children that the panel does not have.
  void Refresh() {
    const uint32_t      mission = m_dest.mission < MISSIONS ? m_dest.mission : MISSIONS;
    const ConstMission* row     = ConstMissionFind(mission);
    // The holder is looked up only for rows with a threshold; for others it stays null, which
    // hides the cape and leaves out the holder text.
    const GuildCliLocationHolder* holder = row && row->threshold ? GuildCliFindLocationHolder(mission) : nullptr;
    if (FrameId d = FrameGetChild(m_frame, CHILD_DISTRICT)) {
      uint32_t target = mission;
      // The selector works on the successor of a special row, while m_dest keeps the mission
      // itself.
      if (row && (row->flags & GM_MAP_ROW_SPECIAL) && row->successor < MISSIONS)
        target = row->successor;
      UiDistrict district{target, m_dest.territory, (uint32_t)m_dest.language, (uint32_t)m_dest.district};
      FrameSendMessage(d, UI_DISTRICT_MSG_SET, &district, nullptr);
    }
    if (FrameId img = FrameGetChild(m_frame, CHILD_IMAGE)) {
      uint32_t m = mission;
      FrameSendMessage(img, 70, &m, nullptr);
    }
    if (FrameId title = FrameGetChild(m_frame, CHILD_TITLE))
      CtlTextSetCodedText(title, TextEncode(row ? row->name : 0));
    // Three texts are possible: alliance, faction and description for a held location, a fixed
    // line and the description for one without a holder, and the bare description for rows without
    // a threshold.
    CArray<wchar_t> text;
    if (row && row->threshold && holder) {
      CArray<wchar_t> alliance, faction;
      TextEncodeToF(&alliance, TEXT_ALLIANCE, TEXT_PARAM_STR1, TextCleanLiteral(holder->guildName),
                    TEXT_PARAM_STR1 + 1, TextCleanLiteral(holder->guildTag), 0);
      // Kinds 0 and 1 have faction names of their own; a higher one gets the general text.
      TextEncodeTo(&faction, holder->kind <= 1 ? ConstCharGetFactionName(holder->kind) : TEXT_OTHER_FACTION);
      // The alliance and faction texts go in as coded segments, so their arrays have to be filled
      // before the lines that use them.
      TextEncodeToF(&text, TEXT_HELD, TEXT_PARAM_SEG1, alliance.Ptr(), 0);
      TextAppendTo(&text, TEXT_SPACE);
      TextAppendToF(&text, TEXT_FACTION, TEXT_PARAM_SEG1 + 1, faction.Ptr(), TEXT_PARAM_NUM1, holder->value, 0);
      TextAppendTo(&text, TEXT_BREAK);
      TextAppendTo(&text, row->description);
    } else if (row && row->threshold) {
      TextEncodeTo(&text, TEXT_UNHELD);
      TextAppendTo(&text, TEXT_BREAK);
      TextAppendTo(&text, row->description);
    } else {
      TextEncodeTo(&text, row ? row->description : 0);
    }
    if (FrameId desc = FrameGetChild(m_frame, CHILD_DESC)) {
      FrameId page = 0;
      FrameSendMessage(desc, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
      if (page)
        CtlTextMlSetCodedText(page, text.Ptr());
    }
    if (FrameId tabard = FrameGetChild(m_frame, CHILD_TABARD)) {
      FrameShow(tabard, holder != nullptr);
      if (holder) {
        UiTabardRequest request{0, &holder->tabard};
        FrameSendMessage(tabard, UI_TABARD_MSG_SET, &request, nullptr);
      }
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    switch (n->childCode) {
      case CHILD_CANCEL:
        if (n->notifyId == NOTIFY_CLICK)
          FrameDestroy(m_frame);
        break;
      case CHILD_TRAVEL:
        // The click carries no destination; the receiver fetches it with
        // GM_MAP_INFO_MSG_DESTINATION.
        if (n->notifyId == NOTIFY_CLICK && m_dest.mission < MISSIONS)
          FrameNotify(m_frame, NOTIFY_CLICK, 0, nullptr);
        break;
      case CHILD_DISTRICT:
        // The mission in the record is not taken over, because Refresh may have given the selector
        // the successor instead of m_dest.mission.
        if (n->notifyId == UI_DISTRICT_NOTIFY_CHOSEN && n->data) {
          const UiDistrict* d = static_cast<const UiDistrict*>(n->data);
          m_dest.territory    = d->territory;
          m_dest.language     = (int32_t)d->language;
          m_dest.district     = (int32_t)d->instance;
        }
        break;
      case CHILD_PORTS:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
          SelectPort(n->value);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
          const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
          // An item notification whose value has bit 0 set acts like the Travel button, using the
          // destination already in m_dest.
          if (item->notifyId == NOTIFY_PORT && (item->value & 1) && m_dest.mission < MISSIONS)
            FrameNotify(m_frame, NOTIFY_CLICK, 0, nullptr);
        }
        break;
      default: break;
    }
  }

  // An unknown port leaves the current destination as it is. A known one goes through
  // SetDestination, so an earlier district choice is dropped.
  void SelectPort(uint32_t port) {
    if (!ConstMissionFind(port)) {
      LogMsg(2, "World map: port %u refused", port);
      return;
    }
    SetDestination(port);
  }

  void OnContent(FrameBuildRecord* build) override {
    if (!build || !(build->layers & 1))
      return;
    FramePoint a;
    // Mapped anew on each build, so the tail still points at the location after the panel has
    // moved against its parent.
    FrameMapPoint(&a, FrameGetParent(m_frame), m_anchor, m_frame);
    GmMapCallout   tail;
    const uint32_t n = GmMapCalloutTail(build->clientRect, a.x, a.y, &tail);
    // Released before the test of n, since a build without a tail must not keep the old model.
    if (m_callout) {
      HandleRelease(m_callout);
      m_callout = nullptr;
    }
    // n is the number of indices; 0 means there is no tail to draw.
    if (n) {
      GrPoint3 v[4];
      for (int i = 0; i < 4; ++i)
        v[i] = {tail.xy[i][0], tail.xy[i][1], 0};
      HGrTexture  t = GrTextureCreateSolidColor(CALLOUT_COLOR, 0);
      HGrMaterial m = GmMapOneLayerMaterial(t, 7, 0, 0);
      if (t)
        HandleRelease(t);
      HGrGeoset g = GrGeosetCreate(4, GR_FVF_POSITION, v, n, tail.indices, 0);
      m_callout   = g && m ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
      // The local geoset and material handles are dropped whether or not a model came out of them.
      if (g)
        HandleClose(g);
      if (m)
        HandleRelease(m);
    }
    // Called without a tail as well, with a count of 0, so the layer does not hold on to the model
    // released above.
    FrameSetLayerModels(m_frame, m_callout ? 1 : 0, &m_callout, 1);
  }
};

// The parameter was stored as a CUiCtlInstance pointer, so the cast goes back through that base
// before it reaches CGmMapInfo. Gives null before creation and after destruction.
CGmMapInfo* InfoOf(const FrameMsgHdr* hdr) {
  return hdr->param && *hdr->param ? static_cast<CGmMapInfo*>(reinterpret_cast<CUiCtlInstance*>(*hdr->param)) : nullptr;
}
}  // namespace

int GmMapInfoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc      = UiCtlDlgProc;
      *q->styles |= 0x28;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      CGmMapInfo* info = new CGmMapInfo;
      // Frame and parameter are set before the dispatch: OnCreate needs m_frame, and messages that
      // reach the panel while it builds its children must find the object.
      info->m_frame    = hdr->frameId;
      *hdr->param      = reinterpret_cast<uintptr_t>(static_cast<CUiCtlInstance*>(info));
      return UiHandlerDispatch(info, hdr, data, result);
    }
    case FRAME_MSG_DESTROY: {
      CGmMapInfo* info = InfoOf(hdr);
      ASSERTMSG(info, "ptr");
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ALLIANCE);
      // The object handles its own destroy message while it is still alive. Only then is it
      // deleted and the parameter cleared, so that later messages go on to the next procedure.
      const int r = UiHandlerDispatch(info, hdr, data, result);
      delete info;
      *hdr->param = 0;
      return r;
    }
    case GM_MAP_INFO_MSG_DESTINATION: {
      ASSERTMSG(result, "travelDestination");
      // Without an object the result is left untouched, though the message still counts as
      // handled.
      if (CGmMapInfo* info = InfoOf(hdr))
        *static_cast<GmMapTravelDestination*>(result) = info->m_dest;
      return 1;
    }
    case UI_MSG_ALLIANCE:
      if (CGmMapInfo* info = InfoOf(hdr))
        info->Refresh();
      return 1;
    default:
      break;
  }
  if (CGmMapInfo* info = InfoOf(hdr))
    return UiHandlerDispatch(info, hdr, data, result);
  return FrameCallNextProc(hdr, data, result);
}

// Adds a border and insets to the standard cape control; other messages go on to the next
// procedure.
int GmMapInfoTabardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiTabardProc;
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      if (b && (b->layers & 1)) {
        wchar_t name[3];
        FileIdToName(FILE_BORDER, name);
        FrameAddArtGrid(hdr->frameId, b->clientRect, name, FramePoint{32, 32}, 7, 0, 0, nullptr);
      }
      // Falls through to the next procedure after adding the border, so the cape's own content is
      // still built.
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // Without a result to fill, the question goes on to the next procedure.
      if (MathRect* insets = static_cast<MathRect*>(result)) {
        *insets = {8, 5, 8, 8};
        return 1;
      }
      break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
