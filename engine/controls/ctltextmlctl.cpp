// The marked-up text control: four passes of the markup layout (measure,
// arrange, draw, collect links) over the decoded text.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"

namespace {

// Layer 6 is bit 6 of the layer mask, 1 << 6 = 0x40, so the two values must change together: text
// is added on the first and the build request is tested against the second.
enum : uint32_t { LAYER_TEXT = 6, LAYER_MASK_CONTENT = 0x40 };
// These codes route child notifications. An image outside a link is created with code 0, which the
// notify handler matches to neither case.
enum : int32_t { CHILD_IMAGE = 1, CHILD_LINK = 2 };

// One entry per drawn line of a visible link. A link wrapped over three lines gives three anchors
// with the same linkValue and linkText but different children.
struct Anchor {
  FrameId  child;
  uint32_t linkValue;
  wchar_t  linkText[CTL_TEXTML_TEXT_CHARS];
};

struct CtlTextMlInstance {
  CArray<wchar_t>       text{128};  // coded string, terminator, decoded text, terminator
  // Offset in text where the decoded string starts, or -1 while there is none. For the coded
  // string "ab" the array holds a, b, terminator, so decoding sets this to 3.
  int32_t               decodedIndex = -1;
  // Nonzero makes each decoded text go to the parent for changes before layout.
  uint32_t              filter = 0;
  FrameId               frameId = 0;
  CtlTextMlStyle        base;
  // Each entry's text is a new[] block that FreeLinks must delete; the collect pass fills the
  // list.
  CArray<CtlTextMlLink> links{32};
  CArray<Anchor>        anchors{64};    // the link children's user data is an index here
  CArray<HGrMaterial>   images{64};     // named by "<img=N>"
  CArray<HGrMaterial>   fileImages{64}; // made once per decoded text for "fileId="
  // Parallel to fileImages: entry i here names the material at entry i there, so both are added to
  // and cleared together.
  CArray<uint32_t>      fileIds{64};

  // The pointer goes into text, so fetch it again after text has been changed.
  const wchar_t* Decoded() const { return decodedIndex >= 0 ? text.Ptr() + decodedIndex : nullptr; }
};

CtlTextMlInstance* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlTextMlInstance*>(*hdr->param); }

// Returns null when the texture cannot be loaded, and callers store that null. The texture handle
// is released here, so the caller has just the material to release.
HGrMaterial MakeMaterial(const wchar_t* fileName, unsigned second) {
  HGrTexture texture = GrTextureLoad(fileName, 48);
  if (!texture)
    return nullptr;
  unsigned    op = 7;
  uint32_t    flags = 0;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, second);
  HandleRelease(texture);
  return material;
}

// Null entries stand for files that failed to load and hold no handle.
void ReleaseAll(CArray<HGrMaterial>* materials) {
  for (HGrMaterial m : *materials)
    if (m)
      HandleRelease(m);
  materials->Clear();
}

void FreeLinks(CtlTextMlInstance* ml) {
  for (CtlTextMlLink& l : ml->links)
    delete[] l.text;
  ml->links.Clear();
}

void ReleaseFileImages(CtlTextMlInstance* ml) {
  ReleaseAll(&ml->fileImages);
  ml->fileIds.Clear();
}

// Shortens text back to the coded string and its terminator, so text.Ptr() can be decoded again.
// File images belong to one decoded text and go with it.
void CutDecoded(CtlTextMlInstance* ml) {
  if (ml->decodedIndex >= 0)
    ml->text.SetCount((uint32_t)ml->decodedIndex);
  ml->decodedIndex = -1;
  ReleaseFileImages(ml);
}

// Pass state shared by the callbacks.
struct PassState {
  CtlTextMlInstance* ml;
  FrameId            frameId;
  uint32_t           layoutFlags;
  // When set, link text takes no room and gets no children; the parent receives the links as a
  // list instead.
  bool               hideLinks;
  enum Kind { MEASURE, ARRANGE, DRAW, COLLECT } kind;
};

// A negative style means the frame's own font, which is the control's default since creation sets
// textStyle to -1.
float TextHeight(void* self, int32_t style) {
  PassState* s = static_cast<PassState*>(self);
  return style < 0 ? FrameGetFontHeight(s->frameId) : FrameGetTextStyleFontHeight(style);
}

// Looks the id up before loading, so the measure, arrange and draw passes share one material. A
// failed load is cached as null too and is not tried again until the decoded text is dropped.
HGrMaterial FileMaterial(void* self, uint32_t fileId) {
  CtlTextMlInstance* ml = static_cast<PassState*>(self)->ml;
  for (uint32_t i = 0; i < ml->fileIds.Count(); ++i)
    if (ml->fileIds[i] == fileId)
      return ml->fileImages[i];
  wchar_t name[3];
  FileIdToName(fileId, name);
  HGrMaterial material = MakeMaterial(name, 410);
  ml->fileIds.Add(fileId);
  ml->fileImages.Add(material);
  return material;
}

// On entry *count is the number of characters offered, on return the number placed. The pen
// carries the position from one run to the next, so runs must be measured in text order. Passing
// lines also asks for the per-line split.
void Measure(PassState* s, const CtlTextMlStyle& style, const MathRect& rect, FramePoint* pen, MathRect* bounds,
             unsigned* count, const wchar_t* chars, CArray<FrameTextLine>* lines) {
  uint32_t        placed = 0;
  FrameTextParams params = {FRAME_TEXT_OUT_BOUNDS | FRAME_TEXT_OUT_CHARS | FRAME_TEXT_OUT_CONTINUE |
                                (lines ? FRAME_TEXT_OUT_LINES : 0u),
                            bounds, &placed, lines, pen};
  FrameMeasureText(s->frameId, chars, *count, rect, s->layoutFlags, style.textStyle, style.effects, &params);
  *count = placed;
}

// Callback for one run of text in one style. It reports the room used through bounds, pen and
// count, and the passes must agree on these or drawn text and link children would drift apart.
// Bounds of {0, 0, -1, -1} are empty, since x1 is less than x0.
void Run(void* self, const CtlTextMlStyle& style, const MathRect& rect, FramePoint* pen, MathRect* bounds,
         unsigned* count, const wchar_t* chars) {
  PassState*         s = static_cast<PassState*>(self);
  CtlTextMlInstance* ml = s->ml;
  bool               link = style.insideLink != 0;
  switch (s->kind) {
    case PassState::COLLECT:
      if (link) {
        // One extra character for the terminator: a run of 5 characters gets 6, and the same bound
        // stops StrCopy at the end of the run.
        wchar_t* copy = new wchar_t[*count + 1];
        StrCopy(copy, chars, *count + 1);
        // The list takes ownership of the copy; FreeLinks deletes it.
        ml->links.Add(CtlTextMlLink{(uint32_t)style.linkValue, copy});
      }
      *bounds = {0, 0, -1, -1};
      return;
    case PassState::MEASURE:
    case PassState::DRAW:
      if (link && s->hideLinks) {
        *bounds = {0, 0, -1, -1};
        return;
      }
      // A visible link is not drawn here, because its child buttons show the text. It falls
      // through to the plain measure below, which still moves the pen past it.
      if (s->kind == PassState::DRAW && !link) {
        // Measure first for the count and the pen, then draw the same piece.
        FramePoint start = *pen;
        // This moves *pen and cuts *count to what fits, so the drawing below starts from the saved
        // position and uses the reduced count.
        Measure(s, style, rect, pen, bounds, count, chars, nullptr);
        FramePoint      again = start;
        FrameTextParams params = {FRAME_TEXT_OUT_CONTINUE, nullptr, nullptr, nullptr, &again};
        FrameAddText(s->frameId, chars, *count, rect, s->layoutFlags, style.textStyle, style.effects, style.textColor,
                     &params, nullptr, LAYER_TEXT);
        return;
      }
      Measure(s, style, rect, pen, bounds, count, chars, nullptr);
      return;
    case PassState::ARRANGE: {
      // Plain text makes no children but must still be measured, or the links after it would be
      // placed too early. Hidden links report empty bounds, as in the other passes.
      if (!link || s->hideLinks) {
        if (link)
          *bounds = {0, 0, -1, -1};
        else
          Measure(s, style, rect, pen, bounds, count, chars, nullptr);
        return;
      }
      // A button is one rectangle, so a wrapped link needs the line split to get one button per
      // line.
      CArray<FrameTextLine> lines;
      Measure(s, style, rect, pen, bounds, count, chars, &lines);
      for (const FrameTextLine& line : lines) {
        if (!line.drawn)
          continue;
        // The count before New is the index of the entry about to be added.
        uint32_t index = ml->anchors.Count();
        Anchor*  anchor = ml->anchors.New();
        anchor->linkValue = (uint32_t)style.linkValue;
        // Longer link text is cut to the fixed array size.
        StrCopy(anchor->linkText, style.linkText, CTL_TEXTML_TEXT_CHARS);
        uint32_t styles = FrameTestStyles(s->frameId, CTL_TEXTML_STYLE_LINK_PRESS) ? (uint32_t)CTL_TEXTBTN_STYLE_CLICK_ON_PRESS : 0u;
        FrameId  child = FrameCreate(s->frameId, styles, CHILD_LINK, CtlTextBtnProc, 0, nullptr);
        // An index, not a pointer: user data holds 32 bits.
        FrameSetUserData(child, index);
        ml->anchors[index].child = child;
        // The button gets just this line's part of the link, not the whole run.
        CtlTextBtnSetText(child, line.text, line.consumed);
        FrameSendMessage(child, CTL_TEXTBTN_MSG_SET_COLOR, (void*)(uintptr_t)style.linkColor, nullptr);
        FrameSendMessage(child, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)(uintptr_t)style.linkHoverColor, nullptr);
        CtlTextBtnSetFormat(child, style.textFormat);
        // Turns corners into position and size: x0 = 10 and x1 = 50 give an origin of 10 and a
        // width of 40.
        FrameSetRectOrigin(child, FramePoint{line.rect.x0, line.rect.y0},
                           FramePoint{line.rect.x1 - line.rect.x0, line.rect.y1 - line.rect.y0});
      }
      return;
    }
  }
}

void Image(void* self, const CtlTextMlStyle& style, HGrMaterial material, const FramePoint& pos,
           const FramePoint& size, const FramePoint& artSize, const FramePoint& viewPos, const FramePoint& viewSize) {
  PassState* s = static_cast<PassState*>(self);
  // Without a material no child is made, so a missing file leaves nothing to show or click.
  if (s->kind != PassState::ARRANGE || !material)
    return;
  bool    link = style.insideLink != 0;
  FrameId child = FrameCreate(s->frameId, 0, link ? CHILD_IMAGE : 0, CtlImgProc, 0, nullptr);
  if (link) {
    FrameSetMouseFlags(child, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
    // Image children hold the link value itself, unlike link children, which hold an anchor index.
    // The notify handler relies on this difference.
    FrameSetUserData(child, (uint32_t)style.linkValue);
  } else {
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
  }
  // The view rectangle is given as fractions of the art: a view 32 wide at x = 64 in art 128 wide
  // gives a scale of 0.25 and an offset of 0.5. The art size must not be zero. Fractions of the
  // drawn size are dropped by the casts.
  CtlImgDescription desc = {material,  viewSize.x / artSize.x, viewSize.y / artSize.y, viewPos.x / artSize.x,
                            viewPos.y / artSize.y, (uint32_t)size.x, (uint32_t)size.y};
  CtlImgSetImage(child, &desc);
  FrameSetRectOrigin(child, pos, size);
}

// Runs one pass over the decoded text, which must exist; callers check or set it first. The pass
// state lives on this stack frame, so callbacks must not keep the pointer. The result is the
// bounds of the laid-out content.
MathRect RunPass(CtlTextMlInstance* ml, PassState::Kind kind, const MathRect& area) {
  FrameId   frameId = ml->frameId;
  PassState state = {ml, frameId, FrameTestStyles(frameId, CTL_TEXTML_STYLE_LAYOUT_FLAG) ? 16u : 0u,
                     FrameTestStyles(frameId, CTL_TEXTML_STYLE_HIDE_LINKS) != 0, kind};
  // Images take their room in every pass that lays out; only the arrange pass makes their children.
  CtlTextMl::MarkupPass pass = {&state, TextHeight, Run, kind == PassState::COLLECT ? nullptr : Image,
                                FileMaterial};
  return CtlTextMl::Markup(ml->base, FrameGetFontHeight(frameId), area, ml->Decoded(), ml->images.Ptr(),
                           ml->images.Count(), pass);
}

// Even a colour change needs the layout step, because link children receive their colours when the
// arrange pass creates them.
void Relayout(FrameId frameId) {
  FrameInvalidateSize(frameId);
  FrameInvalidateLayout(frameId);
  FrameInvalidate(frameId);
}

// Stores the coded string and asks for decoding; the result arrives as FRAME_MSG_DECODED_TEXT. The
// string must not point into ml->text, which is cleared before the copy. Images for "<img=N>" are
// left alone, so callers replace them beforehand.
void SetCoded(CtlTextMlInstance* ml, const wchar_t* coded) {
  ASSERTMSG(coded, "codedText");
  FreeLinks(ml);
  ReleaseFileImages(ml);
  ml->text.Clear();
  ml->text.Add(StrLen(coded) + 1, coded);
  // Must precede the decode request, so the old offset is not used against the new string.
  ml->decodedIndex = -1;
  FrameDecodeText(ml->frameId, ml->text.Ptr(), 0);
}

// Appends the decoded text after the coded one, lets the parent filter it, then requests layout
// and sends the notifications.
void OnDecoded(CtlTextMlInstance* ml, const FrameDecodedText* decoded) {
  FrameId frameId = ml->frameId;
  // A text can be decoded more than once, after a scale change for example, so the previous result
  // is removed first.
  CutDecoded(ml);
  int32_t index = (int32_t)ml->text.Count();
  ml->decodedIndex = index;
  ml->text.Add(StrLen(decoded->text) + 1, decoded->text);
  if (ml->filter) {
    // The parent edits a separate array, which leaves the coded string and the offsets in text
    // untouched while it runs.
    CArray<wchar_t> copy;
    copy.Add(StrLen(ml->Decoded()) + 1, ml->Decoded());
    FrameNotify(frameId, CTL_TEXTML_NOTIFY_FILTER, 0, &copy);
    // The parent may have destroyed the control or set a new text.
    if (!FrameIsValid(frameId) || ml->decodedIndex != index)
      return;
    // The parent may return an empty or unterminated array; Decoded() needs a terminated string.
    if (!copy.Count() || copy[copy.Count() - 1])
      copy.Add(0);
    // Drops the unfiltered text but keeps the coded string, so a later refilter can start from the
    // source.
    ml->text.SetCount((uint32_t)index);
    ml->text.Add(copy.Count(), copy.Ptr());
  }
  Relayout(frameId);
  FrameNotify(frameId, CTL_TEXTML_NOTIFY_DECODED, decoded->slot, nullptr);
  // Validity is tested first because destroying the frame deletes ml, and reading decodedIndex
  // would then touch freed memory.
  if (!FrameIsValid(frameId) || ml->decodedIndex != index)
    return;
  if (FrameTestStyles(frameId, CTL_TEXTML_STYLE_HIDE_LINKS)) {
    FreeLinks(ml);
    RunPass(ml, PassState::COLLECT, MathRect{0, 0, 0, 0});
    // An empty list is passed as a null pointer with count 0. The texts stay owned by the control
    // and last until FreeLinks runs again.
    CtlTextMlLinks links = {ml->links.Count() ? ml->links.Ptr() : nullptr, ml->links.Count()};
    FrameNotify(frameId, CTL_TEXTML_NOTIFY_LINKS, 0, &links);
  }
}

// For the param query, copies the stored link text of the first matching anchor. Otherwise joins
// the button texts of the matching anchors, which puts a wrapped link back together. The buffer
// must hold query->length characters including the terminator, and becomes an empty string when
// nothing matches.
void LinkText(CtlTextMlInstance* ml, const CtlTextMlLinkQuery* query, wchar_t* buffer, bool param) {
  ASSERTMSG(ml->Decoded(), "decodedText");
  ASSERT(query && buffer && query->length);
  buffer[0] = 0;
  uint32_t used = 0;
  // The anchors are in child order.
  for (const Anchor& anchor : ml->anchors) {
    if (anchor.linkValue != query->linkValue || !FrameIsValid(anchor.child))
      continue;
    if (param) {
      StrCopy(buffer, anchor.linkText, query->length);
      return;
    }
    // Stops when just the terminator fits: with length 8 and 7 characters used, 7 + 1 >= 8.
    if (used + 1 >= query->length)
      break;
    // Writes over the previous terminator. After "Iron " used is 5, so "Sword" starts at index 5.
    CtlTextBtnGetText(anchor.child, buffer + used, query->length - used);
    used = StrLen(buffer);
  }
}

// Returns whether the value changed, so that setting the same colour again causes no layout.
bool SetColor(uint32_t* field, const void* data) {
  ASSERT(data);
  uint32_t value = *static_cast<const uint32_t*>(data);
  if (*field == value)
    return false;
  *field = value;
  return true;
}

// One bullet for the whole module, not one per control. It owns its material handle.
CtlTextMl::Bullet s_bullet;

}  // namespace

// Works in two steps: the first switch handles messages that need no existing instance or that
// create or delete it; the second runs once an instance is known to exist.
int CtlTextMlProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlTextMlInstance* ml = new CtlTextMlInstance;
      *hdr->param = reinterpret_cast<uintptr_t>(ml);
      // Needed before SetCoded below, which passes ml->frameId to the decoder.
      ml->frameId = frameId;
      ml->base = {};
      ml->base.linkValue = 0;
      ml->base.linkColor = 0xFF64BEEB;
      ml->base.textFormat = 0x100;
      ml->base.linkHoverColor = 0xFF78D2FF;
      ml->base.textStyle = -1;
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      // The creation parameter is an optional coded string; without it the control stays empty
      // until a text is set.
      if (const wchar_t* coded =
              reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam))
        SetCoded(ml, coded);
      return 0;
    }
    case FRAME_MSG_DESTROY: {
      CtlTextMlInstance* ml = Instance(hdr);
      // Link texts and material handles are released by hand before the delete, since the arrays
      // hold them as raw pointers and handles.
      FreeLinks(ml);
      ReleaseAll(&ml->images);
      ReleaseFileImages(ml);
      delete ml;
      *hdr->param = 0;
      return 0;
    }
    default:
      break;
  }
  CtlTextMlInstance* ml = Instance(hdr);
  if (!ml)
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (ml->Decoded() && (build->layers & LAYER_MASK_CONTENT))
        RunPass(ml, PassState::DRAW, MathRect{0, 0, build->clientWidth, build->clientHeight});
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
      if (rec->childCode == CHILD_LINK && rec->notifyId == CTL_TEXTBTN_NOTIFY_CLICK) {
        uint32_t index = FrameGetUserData(rec->childId);
        // The bound check keeps an index that no longer matches an anchor from being read.
        if (index < ml->anchors.Count())
          FrameNotify(frameId, CTL_TEXTML_NOTIFY_LINK_CLICK, ml->anchors[index].linkValue, rec->data);
      } else if (rec->childCode == CHILD_IMAGE && rec->notifyId == CTL_IMG_NOTIFY_PRESS) {
        FrameNotify(frameId, CTL_TEXTML_NOTIFY_LINK_CLICK, FrameGetUserData(rec->childId), rec->data);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      // Anchors and children are rebuilt together, because each link child's user data is an index
      // into this array.
      ml->anchors.Clear();
      FrameDestroyChildren(frameId);
      if (ml->Decoded())
        RunPass(ml, PassState::ARRANGE, MathRect{0, 0, arrange->clientWidth, arrange->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* measure = static_cast<const FrameMeasureRecord*>(data);
      measure->size[0] = measure->size[1] = 0;
      if (ml->Decoded()) {
        MathRect rect = RunPass(ml, PassState::MEASURE, MathRect{0, 0, measure->availWidth, measure->availHeight});
        // Empty bounds have x1 below x0 and leave the size at the zeros set above.
        if (rect.x0 <= rect.x1) {
          ASSERTMSG(MathRectIsValid(rect), "MathRectIsValid(rect)");
          measure->size[0] = rect.x1 - rect.x0;
          measure->size[1] = rect.y1 - rect.y0;
        }
      }
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidate(frameId);
      FrameInvalidateLayout(frameId);
      return 1;
    case FRAME_MSG_DECODED_TEXT:
      // With no coded string stored there is nothing for the decoded text to belong to, so it is
      // ignored.
      if (ml->text.Count())
        OnDecoded(ml, static_cast<const FrameDecodedText*>(data));
      return 1;
    case FRAME_MSG_SCALE_CHANGED:
      if (ml->text.Count()) {
        CutDecoded(ml);
        FrameDecodeText(frameId, ml->text.Ptr(), static_cast<const FrameScaleChangedRecord*>(data)->flag);
      }
      return 1;
    case CTL_TEXTML_MSG_REFILTER:
      // Decodes from the coded string again, because the filtered result has replaced the decoded
      // one.
      if (ml->filter && ml->Decoded()) {
        CutDecoded(ml);
        FrameDecodeText(frameId, ml->text.Ptr(), 0);
      }
      return 1;
    case CTL_TEXTML_MSG_GET_LINK_TEXT:
    case CTL_TEXTML_MSG_GET_LINK_PARAM:
      LinkText(ml, static_cast<const CtlTextMlLinkQuery*>(data), static_cast<wchar_t*>(result),
               hdr->msgId == CTL_TEXTML_MSG_GET_LINK_PARAM);
      return 1;
    case CTL_TEXTML_MSG_GET_DECODED_TEXT: {
      auto*          out = static_cast<CArray<wchar_t>*>(result);
      const wchar_t* text = ml->Decoded() ? ml->Decoded() : L"";
      out->Clear();
      out->Add(StrLen(text) + 1, text);
      return 1;
    }
    case CTL_TEXTML_MSG_GET_CODED_TEXT: {
      auto* out = static_cast<CArray<wchar_t>*>(result);
      out->Clear();
      // The decoded offset is also the length of the coded string with its terminator. Before
      // decoding, the whole array is the coded string.
      uint32_t end = ml->decodedIndex >= 0 ? (uint32_t)ml->decodedIndex : ml->text.Count();
      out->Add(end, ml->text.Ptr());
      // A control without text still returns a terminated empty string.
      if (!out->Count())
        out->Add(0);
      return 1;
    }
    case CTL_TEXTML_MSG_SET_LINK_COLOR:
    case CTL_TEXTML_MSG_SET_LINK_HOVER_COLOR:
    case CTL_TEXTML_MSG_SET_TEXT_COLOR: {
      uint32_t* field = hdr->msgId == CTL_TEXTML_MSG_SET_LINK_COLOR         ? &ml->base.linkColor
                        : hdr->msgId == CTL_TEXTML_MSG_SET_LINK_HOVER_COLOR ? &ml->base.linkHoverColor
                                                                            : &ml->base.textColor;
      if (SetColor(field, data))
        Relayout(frameId);
      return 1;
    }
    case CTL_TEXTML_MSG_SET_TEXT_FORMAT:
    case CTL_TEXTML_MSG_SET_EFFECTS: {
      uint32_t* field = hdr->msgId == CTL_TEXTML_MSG_SET_TEXT_FORMAT ? &ml->base.textFormat : &ml->base.effects;
      // The value travels in the data pointer itself, while the colour messages above pass a
      // pointer to the value.
      uint32_t  value = (uint32_t)(uintptr_t)data;
      if (*field != value) {
        *field = value;
        Relayout(frameId);
      }
      return 1;
    }
    case CTL_TEXTML_MSG_SET_FILTER:
      // Just stores the value; text already decoded stays as it is until the next decode.
      ml->filter = (uint32_t)(uintptr_t)data;
      return 1;
    case CTL_TEXTML_MSG_SET_CODED:
      // "<img=N>" numbers refer to the images set along with a text, so a text set alone starts
      // with none.
      ReleaseAll(&ml->images);
      SetCoded(ml, static_cast<const wchar_t*>(data));
      return 1;
    case CTL_TEXTML_MSG_SET_CODED_IMAGES: {
      const CtlTextMlCodedImages& msg = *static_cast<const CtlTextMlCodedImages*>(data);
      ASSERTMSG(msg.codedText, "msg.codedText");
      ASSERTMSG(!(msg.imageCount && !msg.imageFilenames), "!(msg.imageCount && !msg.imageFilenames)");
      // The new images are in place before SetCoded requests decoding, so the passes over the new
      // text find them.
      ReleaseAll(&ml->images);
      for (uint32_t i = 0; i < msg.imageCount; ++i) {
        ASSERTMSG(msg.imageFilenames[i], "filename");
        // A missing file leaves its index without an image.
        ml->images.Add(MakeMaterial(msg.imageFilenames[i], 410));
      }
      SetCoded(ml, msg.codedText);
      return 1;
    }
    default:
      return 0;
  }
}

void CtlTextMlSetCodedText(FrameId frameId, const wchar_t* codedText) {
  ASSERTMSG(codedText, "codedText");
  FrameSendMessage(frameId, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(codedText), nullptr);
}

// The buffer must have room for query.length characters; the same holds for the param query below.
void CtlTextMlGetLinkText(FrameId frameId, const CtlTextMlLinkQuery& query, wchar_t* buffer) {
  FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_LINK_TEXT, const_cast<CtlTextMlLinkQuery*>(&query), buffer);
}

void CtlTextMlGetLinkParam(FrameId frameId, const CtlTextMlLinkQuery& query, wchar_t* buffer) {
  FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_LINK_PARAM, const_cast<CtlTextMlLinkQuery*>(&query), buffer);
}

// A null file name removes the bullet. The old material is released and the record cleared before
// the new one is loaded, and the result is handed to the markup layout in both cases.
void CtlTextMlSetBulletImage(const wchar_t* fileName, const FramePoint& artSize, const FramePoint& viewPos,
                             const FramePoint& viewSize, const FramePoint& offset) {
  if (s_bullet.material)
    HandleRelease(s_bullet.material);
  s_bullet = {};
  if (fileName)
    s_bullet = {MakeMaterial(fileName, 18), artSize, viewPos, viewSize, offset};
  CtlTextMl::SetBullet(s_bullet);
}
