// The matrix card dialog: a picture of the card with the three challenged
// cells marked 1 to 3, an answer box only the keypad fills, and a keypad
// whose digit keys change places at every layout.
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/account/matrixcard.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// Child codes by which FrameGetChild finds a control and by which its notifications are told
// apart. KEY_CLEAR belongs to the keypad's own children, where codes 0 to 9 are the digit keys.
enum : int32_t {
  CHILD_TITLE = 0,
  CHILD_CANCEL = 1,
  CHILD_SUBMIT = 2,
  CHILD_ANSWER = 3,
  CHILD_NOTE = 4,
  CHILD_GRID = 5,
  CHILD_KEYPAD = 6,
  KEY_CLEAR = 10,
};
// The NOTIFY_ and KEYPAD_NOTIFY_ values share the numbers 6 and 7 without clashing: the first pair
// goes from the dialog to its parent, the second from the keypad to the dialog, which looks at the
// child code first.
enum : uint32_t {
  TEXT_TITLE = 58760,
  TEXT_NOTE = 58761,
  TEXT_CANCEL = 24,
  TEXT_SUBMIT = 31,
  TEXT_CLEAR = 61655,
  TEXT_LITERAL = 8,
  CELL_ART_FILE = 282827,
  CELL_HEADER_COLOR = 0x7F0000FF,
  CELL_CHALLENGED_COLOR = 0x7F00FF00,
  CELL_MSG_HEADER = 70,
  CELL_MSG_CHALLENGED = 71,
  NOTIFY_CANCEL = 6,
  NOTIFY_SUBMIT = 7,
  KEYPAD_NOTIFY_DIGIT = 6,
  KEYPAD_NOTIFY_CLEAR = 7,
  CELL_TYPES = 3,
};

// Wraps one character as coded text, the form in which the cell's text control and the keypad
// buttons receive their labels.
const wchar_t* Literal(wchar_t ch) {
  const wchar_t text[2] = {ch, 0};
  return TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text, 0);
}

// One cell of the displayed grid: plain, header or challenged.
class CGridCell : public CUiCtlInstance {
 public:
  // The text control has child code 0, which is how Mark finds it again.
  void OnCreate(FrameCreateRecord*) override { FrameCreate(m_frame, 0x24080, 0, CtlTextProc, 0, nullptr); }
  void OnContent(FrameBuildRecord* build) override {
    // Type 0, a plain cell, gets no colour rectangle, only the art below.
    if (m_type == 1 || m_type == 2)
      FrameAddRect(m_frame, 1, m_type == 1 ? CELL_HEADER_COLOR : CELL_CHALLENGED_COLOR, build->clientRect, 0,
                   nullptr);
    wchar_t name[3];
    FileIdToName(CELL_ART_FILE, name);
    FrameAddArt(m_frame, build->clientRect, name, FramePoint{32, 32}, FramePoint{0, 0}, FramePoint{32, 32}, 0, 0, 0,
                nullptr);
  }
  // Marking again replaces the earlier mark. If two challenge indices are equal, the cell
  // therefore shows the later digit. The type has to be stored before the frame is invalidated,
  // since OnContent picks the colour from it.
  void Mark(uint32_t type, wchar_t ch) {
    m_type = type;
    FrameSetUserData(m_frame, type);
    CtlTextSetCodedText(FrameGetChild(m_frame, 0), Literal(ch));
    FrameInvalidate(m_frame);
  }

 private:
  uint32_t m_type = 0;
};

// Handles the two marking messages itself and leaves all others to the shared instance procedure.
// The character travels in the data pointer's value, so data must not be dereferenced for these
// messages.
int GridCellProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CELL_MSG_HEADER || hdr->msgId == CELL_MSG_CHALLENGED) {
    CGridCell* cell = static_cast<CGridCell*>(UiCtlInstanceGet(hdr));
    cell->Mark(hdr->msgId == CELL_MSG_HEADER ? 1 : 2, (wchar_t)(uintptr_t)data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGridCell>);
}

// Ten rows of ten cells from the top down, y growing upward.
void ArrangeGrid(const FrameId* items, uint32_t count, FrameArrangeRecord* arrange) {
  // Item 23 is row 2, column 3: x = 3 * w and y = clientHeight - 3 * h. The extra 1 is there
  // because a rectangle's origin is its lower edge.
  float w = arrange->clientWidth / MATRIX_COLUMN_COUNT, h = arrange->clientHeight / MATRIX_ROW_COUNT;
  for (uint32_t i = 0; i < count; ++i)
    FrameSetRectOrigin(items[i],
                       FramePoint{w * (float)(i % MATRIX_COLUMN_COUNT),
                                  arrange->clientHeight - h * (float)(i / MATRIX_COLUMN_COUNT + 1)},
                       FramePoint{w, h});
}

// The card: a frame list of 100 cells with the headers and the challenge.
class CGrid : public CUiCtlInstance {
 public:
  // The create parameter is the address of the three challenge indices. It is read only during
  // creation and not kept; a null address gives a card with headers and no challenge.
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t* cells = reinterpret_cast<const uint32_t*>(create->createParam);
    FrameId list = FrameCreate(m_frame, 0x80 | FRAME_STYLE_FILL_PARENT, 0, CtlFrameListProc, 0, nullptr);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)ArrangeGrid, nullptr);
    // Indexed by row * 10 + column, the same code MatrixCardGridCell returns, so its result can be
    // used directly as an index here.
    FrameId made[MATRIX_ROW_COUNT * MATRIX_COLUMN_COUNT];
    for (int32_t i = 0; i < (int32_t)(MATRIX_ROW_COUNT * MATRIX_COLUMN_COUNT); ++i) {
      CtlFrameListItemParam item = {0x100, i, GridCellProc, 0};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_CREATE_ITEM, &item, &made[i]);
    }
    for (uint32_t i = 1; i < MATRIX_ROW_COUNT; ++i) {
      FrameSendMessage(made[i * MATRIX_COLUMN_COUNT], CELL_MSG_HEADER, (void*)(uintptr_t)(L'0' + i), nullptr);
      FrameSendMessage(made[i], CELL_MSG_HEADER, (void*)(uintptr_t)(L'A' + i - 1), nullptr);
    }
    // The creator passes indices already checked to lie on the card.
    for (uint32_t k = 0; cells && k < MATRIX_CHALLENGES; ++k) {
      // Index 9 becomes cell 21, under A and beside 2. A header cell cannot be hit, as both row
      // and column of a converted index are at least 1.
      uint32_t cell = 0;
      if (MatrixCardGridCell(cells[k], &cell))
        FrameSendMessage(made[cell], CELL_MSG_CHALLENGED, (void*)(uintptr_t)(L'1' + k), nullptr);
    }
  }
};

// Digit keys 0 to 9 and the clear key, the digits in new places each layout.
class CKeypad : public CUiCtlInstance {
 public:
  // Each digit key's child code is the digit itself, so a click gives the digit without knowing
  // where the key currently lies.
  void OnCreate(FrameCreateRecord*) override {
    for (int32_t d = 0; d < (int32_t)MATRIX_KEYS; ++d)
      FrameCreate(m_frame, 0x20000, d, UiCtlBtnProc, (uintptr_t)Literal((wchar_t)(L'0' + d)), nullptr);
    FrameCreate(m_frame, 0x20000, KEY_CLEAR, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLEAR), nullptr);
  }
  void OnMeasure(FrameMeasureRecord* measure) override {
    MatrixCardKeypadSize(FrameGetFontHeight(m_frame), measure->size);
  }
  // The permutation is used for this layout only and is not stored. Keys are looked up by digit
  // and moved, so their labels and child codes stay the same while their places change.
  void OnArrange(FrameArrangeRecord* arrange) override {
    float line = FrameGetFontHeight(m_frame);
    uint32_t slots[MATRIX_KEYS];
    MatrixCardShuffle(slots);
    for (uint32_t d = 0; d < MATRIX_KEYS; ++d)
      Place(FrameGetChild(m_frame, (int32_t)d), MatrixCardKeyRect(slots[d], arrange->clientHeight, line));
    Place(FrameGetChild(m_frame, KEY_CLEAR), MatrixCardClearRect(arrange->clientHeight, line));
  }
  // Translates button clicks into the keypad's two notifications. The range check keeps any other
  // child code from being passed on as a digit.
  void OnChildNotify(FrameNotifyRecord* notify) override {
    if (notify->notifyId != CTL_BTN_NOTIFY_CLICK)
      return;
    if (notify->childCode == KEY_CLEAR)
      FrameNotify(m_frame, KEYPAD_NOTIFY_CLEAR, 0, nullptr);
    else if (notify->childCode >= 0 && notify->childCode < (int32_t)MATRIX_KEYS)
      FrameNotify(m_frame, KEYPAD_NOTIFY_DIGIT, (uint32_t)notify->childCode, nullptr);
  }

 private:
  static void Place(FrameId key, const MatrixKeyRect& r) {
    if (key)
      FrameSetRectOrigin(key, FramePoint{r.x, r.y}, FramePoint{r.width, r.height});
  }
};

// Connects the grid, the keypad and the answer box. The box holds the only lasting copy of the
// answer: a digit key reads it, appends to a local buffer and writes it back.
class CMatrixCardDlg : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The address of the challenge indices is passed straight on to CGrid, which reads it while
    // being created.
    FrameCreate(m_frame, 0x300, CHILD_GRID, UiCtlPanelProc<CGrid>, create->createParam, nullptr);
    FrameId title = FrameCreate(m_frame, 0x100, CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncode(TEXT_TITLE), nullptr);
    FrameSetTextStyle(title, 7);
    FrameCreate(m_frame, 0x100, CHILD_NOTE, CtlTextProc, (uintptr_t)TextEncode(TEXT_NOTE), nullptr);
    FrameCreate(m_frame, 0x20100, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    FrameId submit =
        FrameCreate(m_frame, 0x20100, CHILD_SUBMIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SUBMIT), nullptr);
    // There is no answer yet; UpdateSubmit enables the button once the box holds text.
    FrameEnable(submit, false);
    FrameId answer = FrameCreate(m_frame, 0x1000100, CHILD_ANSWER, UiCtlEditProc, 0, nullptr);
    // Keeps typed input out, while SetAnswer still changes the text by message.
    CtlSendValue(answer, CTL_EDIT_MSG_SET_READONLY, 1);
    CtlSendValue(answer, CTL_EDIT_MSG_SET_MAX_CHARS, MATRIX_ANSWER_CHARS);
    FrameCreate(m_frame, 0, CHILD_KEYPAD, UiCtlPanelProc<CKeypad>, 0, nullptr);
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    switch (notify->childCode) {
      case CHILD_CANCEL:
        if (notify->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, NOTIFY_CANCEL, 0, nullptr);
        break;
      case CHILD_SUBMIT:
        if (notify->notifyId == CTL_BTN_NOTIFY_CLICK) {
          wchar_t answer[MATRIX_ANSWER_CHARS];
          ReadAnswer(answer);
          // The answer is a buffer on this stack frame, so a receiver that needs it after the
          // notification has to copy it. The box is emptied only afterwards.
          FrameNotify(m_frame, NOTIFY_SUBMIT, 0, answer);
          SetAnswer(L"");
        }
        break;
      case CHILD_KEYPAD:
        if (notify->notifyId == KEYPAD_NOTIFY_DIGIT) {
          wchar_t answer[MATRIX_ANSWER_CHARS];
          ReadAnswer(answer);
          // With 31 digits in the box the append fails and the text stays as it is.
          if (MatrixCardAppendDigit(answer, notify->value))
            SetAnswer(answer);
          UpdateSubmit();
        } else if (notify->notifyId == KEYPAD_NOTIFY_CLEAR) {
          SetAnswer(L"");
          UpdateSubmit();
        }
        break;
      case CHILD_ANSWER:
        if (notify->notifyId == CTL_EDIT_NOTIFY_CHANGED)
          UpdateSubmit();
        break;
      default:
        break;
    }
  }

  // Every call takes the same rectangle m by pointer, so the order of the insets and placements is
  // part of the layout and cannot be changed freely. A size of 0 means that the dimension is not
  // specified.
  void OnArrange(FrameArrangeRecord* arrange) override {
    float g = FrameGetFontHeight(m_frame) / 2;
    MathRect m = {0, 0, arrange->clientWidth, arrange->clientHeight};
    FrameMarginsInset(g, LEFT, &m);
    Place(CHILD_TITLE, 0x114, &m, 0, 0);
    FrameMarginsInset(g, TOP, &m);
    Place(CHILD_GRID, 0x94, &m, 256, 256);
    FrameMarginsInset(g, LEFT, &m);
    Place(CHILD_CANCEL, 0x105, &m, 120, 0);
    Place(CHILD_SUBMIT, 0x105, &m, 120, 0);
    FrameMarginsInset(g, BOTTOM, &m);
    Place(CHILD_KEYPAD, 0x103, &m, 0, 0);
    Place(CHILD_ANSWER, 0x105, &m, 120, 0);
    Place(CHILD_NOTE, 0x105, &m, 0, 0);
  }

  // Goes through the title and the grid with the same flags and sizes as OnArrange, so a change to
  // either there has to be made here too. The column beside the grid is not measured but added as
  // a fixed width.
  void OnMeasure(FrameMeasureRecord* measure) override {
    float g = FrameGetFontHeight(m_frame) / 2;
    MathRect m = {0, 0, measure->availWidth, measure->availHeight};
    FramePoint used = {0, 0};
    FrameMarginsMeasureInset(g, LEFT, &m, &used);
    Measure(CHILD_TITLE, 0x114, &m, &used, 0, 0);
    // The title sits above the grid, so its width must not be added to that of the grid's row.
    used.x = 0;
    FrameMarginsMeasureInset(g, TOP, &m, &used);
    Measure(CHILD_GRID, 0x94, &m, &used, 256, 256);
    FrameMarginsMeasureInset(g, LEFT, &m, &used);
    // 120 is the width OnArrange gives the buttons and the answer box. With a font height of 16, g
    // is 8, which adds 128 to the width and 32 to the height.
    measure->size[0] = used.x + g + 120;
    measure->size[1] = used.y + 4 * g;
  }

 private:
  // The buffer must hold MATRIX_ANSWER_CHARS units. It is emptied first, so it reads as no answer
  // if the message writes nothing, and the last unit is always set to the terminator.
  void ReadAnswer(wchar_t* answer) {
    answer[0] = 0;
    FrameSendMessage(FrameGetChild(m_frame, CHILD_ANSWER), CTL_EDIT_MSG_GET_TEXT,
                     (void*)(uintptr_t)MATRIX_ANSWER_CHARS, answer);
    answer[MATRIX_ANSWER_CHARS - 1] = 0;
  }
  void SetAnswer(const wchar_t* text) {
    FrameSendMessage(FrameGetChild(m_frame, CHILD_ANSWER), CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
  }
  // Reads the box afresh instead of tracking a length, so it is right whichever path changed the
  // text.
  void UpdateSubmit() {
    wchar_t answer[MATRIX_ANSWER_CHARS];
    ReadAnswer(answer);
    FrameEnable(FrameGetChild(m_frame, CHILD_SUBMIT), answer[0] != 0);
  }
  // Sets an input bit only for a nonzero size: (120, 0) sets INPUT_WIDTH alone and leaves the
  // height unspecified.
  FrameMarginsParams Params(float width, float height) {
    FrameMarginsParams p = {};
    if (width) {
      p.inputMask |= FrameMarginsParams::INPUT_WIDTH;
      p.width = width;
    }
    if (height) {
      p.inputMask |= FrameMarginsParams::INPUT_HEIGHT;
      p.height = height;
    }
    return p;
  }
  // A child that does not exist is skipped and leaves m unchanged, so it takes up no room.
  void Place(int32_t child, uint32_t flags, MathRect* m, float width, float height) {
    FrameId f = FrameGetChild(m_frame, child);
    FrameMarginsParams p = Params(width, height);
    if (f)
      FrameMarginsPlace(f, flags, m, &p);
  }
  // The counterpart of Place for OnMeasure: it moves nothing itself and gathers the extent in
  // used.
  void Measure(int32_t child, uint32_t flags, MathRect* m, FramePoint* used, float width, float height) {
    FrameId f = FrameGetChild(m_frame, child);
    FrameMarginsParams p = Params(width, height);
    if (f)
      FrameMarginsMeasure(f, flags, m, used, &p);
  }
};

}  // namespace

// The create parameter must stay valid while the dialog is being created, because the grid reads
// the three indices through it.
int MatrixCardDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMatrixCardDlg>);
}
