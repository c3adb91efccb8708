// Text Services Framework client: the program's text store with its own
// document, the sinks for user-interface elements, profile activation and
// text edits, and the life cycle. Candidate lists and reading strings are
// drawn by the game; their data goes to the OS input layer as the same
// private notices the IMM32 back end produces.

#include <algorithm>
#include <cstring>

#include "base/os/input.h"
#include "base/os/win32/ime/ctfint.h"
#include "base/os/win32/ime/imeint.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

const GUID TSF_IID_CANDIDATE_LIST_ELEMENT = {
    0xEA1EA138, 0x19DF, 0x11D7, {0xA6, 0xD2, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};
const GUID TSF_IID_CANDIDATE_LIST_BEHAVIOR = {
    0x85FAD185, 0x58CE, 0x497A, {0x94, 0x60, 0x35, 0x53, 0x66, 0xB6, 0x4B, 0x9A}};
const GUID TSF_IID_READING_ELEMENT = {0xEA1EA139, 0x19DF, 0x11D7, {0xA6, 0xD2, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};

namespace {

const GUID GUID_MODE_BIAS = {0x372E0716, 0x974F, 0x40AC, {0xA0, 0x88, 0x08, 0xCD, 0xC9, 0x2E, 0xBF, 0xBC}};
const GUID GUID_TEXT_ORIENTATION = {0x6BAB707F, 0x8785, 0x4C39, {0x8B, 0x52, 0x96, 0xF8, 0x78, 0x30, 0x3F, 0xFB}};
const GUID GUID_VERTICAL_WRITING = {0x6BBA8195, 0x046F, 0x4EA9, {0xB3, 0x11, 0x97, 0xFD, 0x66, 0xC4, 0x27, 0x4B}};
// The profile whose candidate lists keep the layout flag 0.
const GUID GUID_LAYOUT_FLAG_PROFILE = {0x037B2C25, 0x480C, 0x4D7F, {0xB0, 0x27, 0xD6, 0xCA, 0x6B, 0x69, 0x78, 0x8A}};
// Candidate elements drawn horizontally under simplified Chinese.
const GUID GUID_HORIZONTAL_ELEMENT = {0x414AC301, 0x8D95, 0x43C8, {0x99, 0xD0, 0x3F, 0x25, 0xE4, 0x07, 0x69, 0x45}};

// Module holds pointers to these classes, whose methods in turn read the module's state.
class TsfTextStore;
class TsfUiElementSink;
class TsfProfileSink;
class TsfTextEditSink;

// The one state shared by the sinks, the text store and the public functions. All zero means not
// started: TsfInitialize begins from that state and TsfShutdown returns to it, and the public
// functions test the pointers or flags they need before use.
struct Module {
  bool comInitialised;
  // Set only after Start has succeeded; TsfAttachWindow does nothing without it.
  bool available;
  // Records a successful activation, which TsfShutdown must pair with Deactivate.
  bool activated;
  // True while contextDoc has the focus. State and selection notices are posted only then.
  bool focused;
  // Set as the first step of TsfShutdown, because the release steps can call back into the sinks,
  // which must no longer post to the window.
  bool shuttingDown;
  // When true, the element sink leaves drawing to the text service and posts nothing. It is the
  // inverse of the flag given to TsfSetProgramDrawsUi.
  bool imeDrawsUi;
  // Goes into the header of each candidate notice: 1 by default, 0 while GUID_LAYOUT_FLAG_PROFILE
  // is the active input processor.
  uint32_t layoutFlag;
  HWND window;
  ITfThreadMgr* tm;
  TfClientId clientId;
  ITfKeystrokeMgr* keys;
  ITfMessagePump* pump;
  ITfCategoryMgr* categories;
  ITfDisplayAttributeMgr* displayAttributes;
  ITfInputProcessorProfiles* profiles;
  // Never gets a context, so focusing it leaves the text services nothing to write into.
  ITfDocumentMgr* emptyDoc;
  // Carries the context built on our text store; focusing it turns text input on.
  ITfDocumentMgr* contextDoc;
  ITfContext* context;
  TfEditCookie editCookie;
  TsfTextStore* store;
  TsfUiElementSink* uiSink;
  TsfProfileSink* profileSink;
  TsfTextEditSink* editSink;
  TsfCompartmentWatcher* watcher;
} m;

// Clears the pointer as well, so a second call does nothing and TsfShutdown can run after a
// partial start.
template <typename T>
void SafeRelease(T** p) {
  if (*p) {
    (*p)->Release();
    *p = nullptr;
  }
}

// Advises a sink on the source of a framework object; on success *held keeps
// a reference to the object for the unadvise.
template <typename T>
HRESULT SinkAdvise(T* host, REFIID iid, IUnknown* sink, DWORD* cookie, T** held) {
  ITfSource* source = nullptr;
  HRESULT    hr = host->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(&source));
  if (SUCCEEDED(hr) && source) {
    hr = source->AdviseSink(iid, sink, cookie);
    // The source can go at once: SinkUnadvise queries the kept host for it again.
    source->Release();
    // After a failure *held stays as it was, normally null, and the later SinkUnadvise then has
    // nothing to do.
    if (SUCCEEDED(hr)) {
      *held = host;
      host->AddRef();
    }
  }
  return hr;
}

// Drops the host reference even when the source cannot be had, so *held is null afterwards, as the
// sinks' destructors assert.
template <typename T>
void SinkUnadvise(T** held, DWORD cookie) {
  if (!*held)
    return;
  ITfSource* source = nullptr;
  if (SUCCEEDED((*held)->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(&source))) && source) {
    source->UnadviseSink(cookie);
    source->Release();
  }
  SafeRelease(held);
}

// Returns 0 when there are no profiles yet or the language cannot be read.
LANGID CurrentLanguage() {
  LANGID lang = 0;
  if (!m.profiles || FAILED(m.profiles->GetCurrentLanguage(&lang)))
    return 0;
  return lang;
}

// Looks the compartment up on the thread manager. The caller releases the result, which is null
// when any step fails.
ITfCompartment* Compartment(REFGUID guid) {
  ITfCompartmentMgr* manager = nullptr;
  ITfCompartment* compartment = nullptr;
  if (m.tm && SUCCEEDED(m.tm->QueryInterface(IID_ITfCompartmentMgr, reinterpret_cast<void**>(&manager))) &&
      manager) {
    manager->GetCompartment(guid, &compartment);
    manager->Release();
  }
  return compartment;
}

// Korean, primary language 0x12 as in 0x0412, keeps its state in the conversion compartment, other
// languages in the open/close one. The flag passed on tells TsfCompartmentIsOpen which kind of
// value it reads.
bool ReadOpen(LANGID lang) {
  const bool korean = ImePrimaryLang(lang) == 0x12;
  ITfCompartment* compartment =
      Compartment(korean ? TSF_COMPARTMENT_KOREAN_CONVERSION : GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
  const bool open = TsfCompartmentIsOpen(compartment, korean);
  SafeRelease(&compartment);
  return open;
}

// Tells the input layer whether the input method is open and for which language. Without focus
// nothing is sent; TsfFocusContext makes up for that by posting the state when the focus comes.
void PostState(LANGID lang) {
  if (!m.focused || m.shuttingDown)
    return;
  OsInputRecord* record = static_cast<OsInputRecord*>(ALLOCZERO(sizeof(OsInputRecord)));
  record->kind = OS_INPUT_IME_STATE;
  record->x = 1;
  record->a = ReadOpen(lang) ? 1 : 0;
  record->b = ImeLanguageOf(lang);
  // The record is not freed here but handed over with the notice.
  ImePostNotice(m.window, OS_MSG_IME_RECORD, record);
}

void TerminateComposition() {
  ITfContextOwnerCompositionServices* services = nullptr;
  if (m.context && SUCCEEDED(m.context->QueryInterface(IID_ITfContextOwnerCompositionServices,
                                                       reinterpret_cast<void**>(&services))) &&
      services) {
    // A null view ends all compositions of the context.
    services->TerminateComposition(nullptr);
    services->Release();
  }
}

// Gives the range as a character position and a length. Both are 0 on failure, so callers may read
// them even when the result is false.
bool RangeExtent(ITfRange* range, LONG* start, LONG* length) {
  *start = *length = 0;
  ITfRangeACP* acp = nullptr;
  if (!range || FAILED(range->QueryInterface(IID_ITfRangeACP, reinterpret_cast<void**>(&acp))) || !acp)
    return false;
  const bool ok = SUCCEEDED(acp->GetExtent(start, length));
  acp->Release();
  return ok;
}

// As RangeExtent, for the range a composition covers; a null view also gives 0 and 0.
bool ViewExtent(ITfCompositionView* view, LONG* start, LONG* length) {
  *start = *length = 0;
  ITfRange* range = nullptr;
  if (!view || FAILED(view->GetRange(&range)))
    return false;
  const bool ok = RangeExtent(range, start, length);
  SafeRelease(&range);
  return ok;
}

// ---- Text store ----

struct AttrSlot {
  // Set by MarkSlots and cleared again by RetrieveRequestedAttrs, as the framework asks for
  // attributes in one call and collects them in another.
  bool requested;
  GUID id;
  VARIANT value;
};

// The document as the text services see it, backed by an ImeStore. The framework reads and edits
// it inside a lock granted by RequestLock; the program's controls change it between HoldWriteLock
// and ReleaseLock. Positions run from 0 to length - 1, since length counts one unit past the last
// valid position: with length 4 the positions 0 to 3 are valid.
class TsfTextStore : public ITextStoreACP, public ITfContextOwnerCompositionSink {
 public:
  explicit TsfTextStore(HWND window) : m_window(window) {
    ImeStoreInit(&m_text);
    // The mode bias is given as a category atom, here the one for GUID_NULL. Without a category
    // manager it stays 0.
    TfGuidAtom atom = 0;
    if (m.categories)
      m.categories->RegisterGUID(GUID_NULL, &atom);
    m_slots[0].id = GUID_MODE_BIAS;
    m_slots[0].value.vt = VT_I4;
    m_slots[0].value.lVal = (LONG)atom;
    m_slots[1].id = GUID_TEXT_ORIENTATION;
    m_slots[1].value.vt = VT_I4;
    m_slots[1].value.lVal = 0;
    m_slots[2].id = GUID_VERTICAL_WRITING;
    m_slots[2].value.vt = VT_BOOL;
    m_slots[2].value.boolVal = VARIANT_FALSE;
  }

  ImeStore& Text() { return m_text; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_INVALIDARG;
    // The class has two IUnknown bases. COM requires the same pointer for each IUnknown query, so
    // it is always taken from ITextStoreACP.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextStoreACP)) {
      *object = static_cast<ITextStoreACP*>(this);
    } else if (IsEqualIID(iid, IID_ITfContextOwnerCompositionSink)) {
      *object = static_cast<ITfContextOwnerCompositionSink*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  TSF_REFCOUNT

  HRESULT STDMETHODCALLTYPE AdviseSink(REFIID iid, IUnknown* sink, DWORD mask) override {
    if (!sink)
      return E_INVALIDARG;
    // Interface pointers of one object may differ, but its IUnknown pointer does not, so sinks are
    // compared by that.
    IUnknown* identity = nullptr;
    sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    const bool same = identity && identity == m_sinkIdentity;
    SafeRelease(&identity);
    // Advising the same sink again only changes its mask and takes no further references.
    if (same) {
      m_mask = mask;
      return S_OK;
    }
    // The store serves one sink at a time; a different one must wait for UnadviseSink.
    if (m_sink)
      return CONNECT_E_ADVISELIMIT;
    if (!IsEqualIID(iid, IID_ITextStoreACPSink))
      return E_INVALIDARG;
    if (FAILED(sink->QueryInterface(IID_ITextStoreACPSink, reinterpret_cast<void**>(&m_sink))) || !m_sink)
      return E_NOINTERFACE;
    sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_sinkIdentity));
    m_mask = mask;
    m_sink->QueryInterface(IID_ITextStoreACPServices, reinterpret_cast<void**>(&m_services));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE UnadviseSink(IUnknown* sink) override {
    IUnknown* identity = nullptr;
    if (sink)
      sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    // A null sink leaves the identity null and so never matches, even when no sink is advised.
    const bool same = identity && identity == m_sinkIdentity;
    SafeRelease(&identity);
    if (!same)
      return CONNECT_E_NOCONNECTION;
    SafeRelease(&m_sink);
    SafeRelease(&m_sinkIdentity);
    SafeRelease(&m_services);
    m_mask = 0;
    return S_OK;
  }

  // With no lock held, grants one at once by calling the sink and releases it before returning.
  // While a lock is held, a synchronous request is refused through *session, a write request
  // during a read lock is queued for ReleaseLock, and any other request fails.
  HRESULT STDMETHODCALLTYPE RequestLock(DWORD flags, HRESULT* session) override {
    if (!m_sink)
      return E_UNEXPECTED;
    if (!session)
      return E_INVALIDARG;
    if (!m_lock) {
      // Drops TS_LF_SYNC and keeps the access bits: a synchronous read-write request of 7 is
      // stored as 6. The nonzero value also marks the store as locked for nested requests.
      m_lock = flags & TS_LF_READWRITE;
      // The sink may unadvise during the grant: keep it and the store alive
      // until the release steps are done.
      ITextStoreACPSink* sink = m_sink;
      sink->AddRef();
      AddRef();
      *session = sink->OnLockGranted(m_lock);
      // Also grants a queued write, so that second session runs before the first RequestLock
      // returns.
      ReleaseLock();
      sink->Release();
      Release();
      return S_OK;
    }
    // A lock cannot be granted at once inside another one. The refusal is the session's result,
    // while the call itself succeeds.
    if (flags & TS_LF_SYNC) {
      *session = TS_E_SYNCHRONOUS;
      return S_OK;
    }
    // TS_LF_READWRITE (6) contains the bit of TS_LF_READ (2), so both sides are masked and
    // compared for equality; testing a single bit would not tell the two locks apart.
    if ((m_lock & TS_LF_READWRITE) == TS_LF_READ && (flags & TS_LF_READWRITE) == TS_LF_READWRITE) {
      m_queuedWrite = true;
      *session = TS_S_ASYNC;
      return S_OK;
    }
    return E_FAIL;
  }

  HRESULT STDMETHODCALLTYPE GetStatus(TS_STATUS* status) override {
    if (!status)
      return E_INVALIDARG;
    status->dwDynamicFlags = 0;
    status->dwStaticFlags = TS_SS_REGIONS;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInsert(LONG start, LONG end, ULONG, LONG* resultStart, LONG* resultEnd) override {
    // Any range within the text is accepted and returned unchanged, whatever the length of the
    // text to insert.
    if (!resultStart || !resultEnd || start < 0 || start > end || end > (LONG)m_text.length - 1)
      return E_INVALIDARG;
    *resultStart = start;
    *resultEnd = end;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection,
                                         ULONG* fetched) override {
    if (!selection || !fetched)
      return E_INVALIDARG;
    *fetched = 0;
    if (!(m_lock & TS_LF_READ))
      return TS_E_NOLOCK;
    if (index != (ULONG)TS_DEFAULT_SELECTION && index > 1)
      return E_INVALIDARG;
    if (!count)
      return S_OK;
    selection->acpStart = m_text.selStart;
    selection->acpEnd = m_text.selEnd;
    // Interim text has no active end. For an empty selection with the active end at the same
    // position, the start wins.
    selection->style.ase = m_text.interim                          ? TS_AE_NONE
                           : m_text.activeEnd == m_text.selStart ? TS_AE_START
                                                                  : TS_AE_END;
    selection->style.fInterimChar = m_text.interim;
    *fetched = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSelection(ULONG count, const TS_SELECTION_ACP* selection) override {
    if (count > 1 || (count && !selection))
      return E_INVALIDARG;
    if (!m_lock)
      return TS_E_NOLOCK;
    if (!count)
      return S_OK;
    ImeStoreSetSelection(&m_text, selection->acpStart, selection->acpEnd, selection->style.ase == TS_AE_START,
                         selection->style.fInterimChar != FALSE);
    // Tells the controls about a selection moved by a text service. During a composition no such
    // notice goes out; OnEndEdit posts the composition block after the edit.
    if (!m_text.composing && m.focused && !m.shuttingDown) {
      OsInputRecord* record = static_cast<OsInputRecord*>(ALLOCZERO(sizeof(OsInputRecord)));
      record->kind = OS_INPUT_IME_SELECTION;
      record->x = m_text.activeEnd;
      record->a = (uint32_t)m_text.selStart;
      record->b = (uint32_t)m_text.selEnd;
      ImePostNotice(m_window, OS_MSG_IME_RECORD, record);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetText(LONG start, LONG end, WCHAR* plain, ULONG plainCount, ULONG* plainFetched,
                                    TS_RUNINFO* runs, ULONG runCount, ULONG* runsFetched, LONG* next) override {
    if (!plainFetched || !runsFetched || !next)
      return E_INVALIDARG;
    *plainFetched = *runsFetched = 0;
    if (!(m_lock & TS_LF_READ))
      return TS_E_NOLOCK;
    uint32_t copied = 0;
    int32_t after = start;
    // A null buffer is passed on with room for 0 characters, whatever count the caller gave.
    if (ImeStoreGetText(&m_text, start, end, reinterpret_cast<uint16_t*>(plain), plain ? plainCount : 0, &copied,
                        &after) != IME_STORE_OK)
      return TS_E_INVALIDPOS;
    *plainFetched = copied;
    *next = after;
    // The store has no hidden text, so one plain run covers everything copied.
    if (runs && runCount) {
      runs[0].uCount = copied;
      runs[0].type = TS_RT_PLAIN;
      *runsFetched = 1;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetText(DWORD, LONG start, LONG end, const WCHAR* text, ULONG count,
                                    TS_TEXTCHANGE* change) override {
    if ((m_lock & TS_LF_READWRITE) != TS_LF_READWRITE)
      return TS_E_NOLOCK;
    if (!text && count)
      return E_INVALIDARG;
    // The range to replace becomes the selection, and Insert then works on that. Positions outside
    // the text are clamped, not refused.
    m_text.selStart = ImeStoreClamp(&m_text, start);
    m_text.selEnd = ImeStoreClamp(&m_text, end);
    m_text.interim = false;
    Insert(text, count, nullptr, nullptr, change);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetFormattedText(LONG start, LONG end, IDataObject** object) override {
    if (!object)
      return E_INVALIDARG;
    *object = nullptr;
    if (!(m_lock & TS_LF_READ))
      return TS_E_NOLOCK;
    const int32_t from = ImeStoreClamp(&m_text, start);
    // An end before the start, such as -1, means up to the end of the text: with length 4 that is
    // position 3.
    const int32_t to = end < from ? (int32_t)m_text.length - 1 : ImeStoreClamp(&m_text, end);
    *object = TsfCreateTextDataObject(m_text.text + from, (uint32_t)(to - from));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryInsertEmbedded(const GUID*, const FORMATETC*, WINBOOL* insertable) override {
    if (!insertable)
      return E_INVALIDARG;
    *insertable = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG count, LONG* start,
                                                  LONG* end, TS_TEXTCHANGE* change) override {
    // TS_IAS_NOQUERY needs text to insert and contradicts TS_IAS_QUERYONLY.
    if (((flags & TS_IAS_NOQUERY) && !text) || (flags & (TS_IAS_NOQUERY | TS_IAS_QUERYONLY)) ==
                                                   (TS_IAS_NOQUERY | TS_IAS_QUERYONLY))
      return E_INVALIDARG;
    if ((m_lock & TS_LF_READWRITE) != TS_LF_READWRITE)
      return TS_E_NOLOCK;
    // A query reports the selection an insertion would apply to and leaves the text alone.
    if (flags & TS_IAS_QUERYONLY) {
      if (start)
        *start = m_text.selStart;
      if (end)
        *end = m_text.selEnd;
      return S_OK;
    }
    if (!text && count)
      return E_INVALIDARG;
    // With TS_IAS_NOQUERY the caller's start and end stay untouched, while change is still filled
    // in.
    const bool report = !(flags & TS_IAS_NOQUERY);
    Insert(text, count, report ? start : nullptr, report ? end : nullptr, change);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*, TS_TEXTCHANGE*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE RequestSupportedAttrs(DWORD, ULONG count, const TS_ATTRID* ids) override {
    // Ids other than the three in m_slots are ignored without an error.
    MarkSlots(count, ids);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RequestAttrsAtPosition(LONG position, ULONG count, const TS_ATTRID* ids,
                                                   DWORD) override {
    if (position < 0 || position > (LONG)m_text.length - 1)
      return TS_E_INVALIDPOS;
    MarkSlots(count, ids);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindNextAttrTransition(LONG, LONG, ULONG, const TS_ATTRID*, DWORD, LONG*, WINBOOL*,
                                                   LONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values, ULONG* fetched) override {
    if (!fetched || (count && !values))
      return E_INVALIDARG;
    ULONG n = 0;
    for (AttrSlot& slot : m_slots) {
      if (!slot.requested)
        continue;
      if (n < count) {
        values[n].idAttr = slot.id;
        values[n].dwOverlapId = 0;
        // The caller's array may be uninitialised, and VariantCopy clears its target first, so the
        // target must be a valid empty variant.
        VariantInit(&values[n].varValue);
        VariantCopy(&values[n].varValue, &slot.value);
        ++n;
      }
      // A request holds for one retrieval; the next round starts with no slot marked.
      slot.requested = false;
    }
    *fetched = n;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetEndACP(LONG* acp) override {
    if (!acp)
      return E_INVALIDARG;
    if (!m_lock)
      return TS_E_NOLOCK;
    *acp = m_text.selEnd;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetActiveView(TsViewCookie* view) override {
    // The store has a single view with cookie 0, and the methods taking a view refuse other
    // values.
    if (!view)
      return E_INVALIDARG;
    *view = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) override { return E_NOTIMPL; }

  // Returns the rectangle last given to SetRect for any range of text, as the store knows no
  // positions of single characters.
  HRESULT STDMETHODCALLTYPE GetTextExt(TsViewCookie view, LONG, LONG, RECT* rect, WINBOOL* clipped) override {
    if (view != 0 || !rect || !clipped)
      return E_INVALIDARG;
    if (!m_window)
      return TS_E_NOLAYOUT;
    if (!(m_lock & TS_LF_READ))
      return TS_E_NOLOCK;
    // Clipping is judged while both rectangles are in client coordinates; only the result is
    // turned into screen coordinates.
    RECT client = {};
    GetClientRect(m_window, &client);
    *clipped = m_rect.left < client.left || m_rect.top < client.top || m_rect.right > client.right ||
               m_rect.bottom > client.bottom;
    *rect = m_rect;
    // The rectangle is mapped as two points, its top left and bottom right corners; the null
    // window stands for the screen.
    MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetScreenExt(TsViewCookie view, RECT* rect) override {
    if (view != 0 || !rect)
      return E_INVALIDARG;
    if (!m_window)
      return TS_E_NOLAYOUT;
    GetClientRect(m_window, rect);
    MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetWnd(TsViewCookie view, HWND* window) override {
    if (view != 0 || !window)
      return E_INVALIDARG;
    *window = m_window;
    return S_OK;
  }

  // ITfContextOwnerCompositionSink
  HRESULT STDMETHODCALLTYPE OnStartComposition(ITfCompositionView*, WINBOOL* ok) override {
    if (ok)
      *ok = TRUE;
    // A second start during a running composition keeps the state gathered so far.
    if (!m_text.composing) {
      m_text.composing = true;
      m_text.attrsChanged = false;
      m_text.interim = false;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnUpdateComposition(ITfCompositionView* view, ITfRange* range) override {
    LONG oldStart, oldLength, newStart, newLength;
    // If the view gives no range, the old extent counts as 0 and 0; without a new range there is
    // nothing to update.
    ViewExtent(view, &oldStart, &oldLength);
    if (!RangeExtent(range, &newStart, &newLength))
      return S_OK;
    ImeStoreUpdateComposition(&m_text, oldStart, oldLength, newStart, newLength);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEndComposition(ITfCompositionView* view) override {
    LONG start, length;
    ViewExtent(view, &start, &length);
    ImeStoreEndComposition(&m_text, start, length);
    return S_OK;
  }

  // The controls' text and selection, under a read-write lock of our own.
  bool HoldWriteLock() {
    // Does not wait: it fails while a text service holds the lock, for instance in a call made
    // from within OnLockGranted. After true the caller must call ReleaseLock.
    if (m_lock)
      return false;
    m_lock = TS_LF_READWRITE;
    return true;
  }
  // Ends a lock and does the work put off while it was held: first a queued write session, then
  // the layout notice. The lock is cleared first, as RequestLock would otherwise find it still
  // held.
  void ReleaseLock() {
    m_lock = 0;
    if (m_queuedWrite && m_sink) {
      // Cleared before the request, because the granted session ends in ReleaseLock again and
      // would otherwise start the same write over and over.
      m_queuedWrite = false;
      HRESULT session;
      RequestLock(TS_LF_READWRITE, &session);
    }
    m_queuedWrite = false;
    // The nested session may already have sent the notice and cleared the flag, so the sink hears
    // of the change once.
    if (m_layoutChanged && m_sink) {
      m_layoutChanged = false;
      ITextStoreACPSink* sink = m_sink;
      // The sink may unadvise itself during the call; this reference keeps it alive until the call
      // returns.
      sink->AddRef();
      sink->OnLayoutChange(TS_LC_CHANGE, 0);
      sink->Release();
    }
  }
  void SetRect(const RECT& rect) { m_rect = rect; }

 private:
  // Private, so that the store's lifetime goes by its reference count, shared between the module
  // and the framework.
  virtual ~TsfTextStore() {
    SafeRelease(&m_sink);
    SafeRelease(&m_sinkIdentity);
    SafeRelease(&m_services);
    ImeStoreFree(&m_text);
  }

  // Puts the text at the selection and reports the change by its start, old end and new end:
  // replacing 2 to 5 with one character gives 2, 5 and 3. The caller must hold the write lock and
  // pass null for results it does not want.
  void Insert(const WCHAR* text, ULONG count, LONG* start, LONG* end, TS_TEXTCHANGE* change) {
    int32_t from, oldEnd, newEnd;
    ImeStoreInsert(&m_text, reinterpret_cast<const uint16_t*>(text), text ? count : 0, &from, &oldEnd, &newEnd);
    if (start)
      *start = from;
    if (end)
      *end = newEnd;
    if (change) {
      change->acpStart = from;
      change->acpOldEnd = oldEnd;
      change->acpNewEnd = newEnd;
    }
    // Only noted here: the sink is told in ReleaseLock, once the lock is free again.
    m_layoutChanged = true;
  }

  void MarkSlots(ULONG count, const TS_ATTRID* ids) {
    // A null id array is treated like an empty one.
    for (ULONG i = 0; ids && i < count; ++i) {
      for (AttrSlot& slot : m_slots) {
        if (IsEqualGUID(slot.id, ids[i]))
          slot.requested = true;
      }
    }
  }

  HWND m_window;
  // Null while nobody is advised; RequestLock then fails.
  ITextStoreACPSink* m_sink = nullptr;
  IUnknown* m_sinkIdentity = nullptr;
  ITextStoreACPServices* m_services = nullptr;
  DWORD m_mask = 0;
  // The access bits of the current lock, 0 when free.
  DWORD m_lock = 0;
  bool m_queuedWrite = false;
  bool m_layoutChanged = false;
  AttrSlot m_slots[3] = {};
  ImeStore m_text;
  // In client coordinates of m_window; empty until the controls set it.
  RECT m_rect = {};
};

// ---- Text edits: the composition's display attributes ----

uint32_t AttributeOf(const VARIANT& value) {
  // Follows the value from atom to GUID to display attribute. The result is 6 when a step fails,
  // also for an empty variant, which a range without the property has.
  if (value.vt != VT_I4 || !m.categories || !m.displayAttributes)
    return 6;
  GUID guid;
  if (FAILED(m.categories->GetGUID((TfGuidAtom)value.lVal, &guid)))
    return 6;
  ITfDisplayAttributeInfo* info = nullptr;
  TF_DISPLAYATTRIBUTE attribute = {};
  uint32_t result = 6;
  if (SUCCEEDED(m.displayAttributes->GetDisplayAttributeInfo(guid, &info, nullptr)) && info &&
      SUCCEEDED(info->GetAttributeInfo(&attribute)))
    result = ImeAttribute((uint32_t)attribute.bAttr);
  SafeRelease(&info);
  return result;
}

// Runs after each edit of the context. It walks the ranges whose display attribute changed, splits
// each into parts of one value and writes these into the store. The composition block is posted
// afterwards even if no attribute changed, since the text itself may have.
void OnEndEdit(void* user, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) {
  TsfTextStore* store = static_cast<TsfTextStore*>(user);
  if (!store || !record)
    return;
  ImeStore& text = store->Text();
  const GUID* props[] = {&GUID_PROP_ATTRIBUTE};
  IEnumTfRanges* changed = nullptr;
  ITfProperty* property = nullptr;
  if (SUCCEEDED(record->GetTextAndPropertyUpdates(0, props, 1, &changed)) && changed &&
      SUCCEEDED(context->GetProperty(GUID_PROP_ATTRIBUTE, &property)) && property) {
    ITfRange* range = nullptr;
    // Next gives S_FALSE at the end, which SUCCEEDED would accept, so the result is compared with
    // S_OK.
    while (changed->Next(1, &range, nullptr) == S_OK && range) {
      IEnumTfRanges* values = nullptr;
      if (SUCCEEDED(property->EnumRanges(cookie, &values, range)) && values) {
        ITfRange* part = nullptr;
        while (values->Next(1, &part, nullptr) == S_OK && part) {
          VARIANT value;
          VariantInit(&value);
          LONG start, length;
          // GetValue can return S_FALSE for a part without a value; that passes here and the part
          // gets attribute 6.
          if (SUCCEEDED(property->GetValue(cookie, part, &value)) && RangeExtent(part, &start, &length) &&
              length >= 0 && start >= 0)
            ImeStoreSetAttribute(&text, start, start + length, AttributeOf(value));
          VariantClear(&value);
          SafeRelease(&part);
        }
        values->Release();
      }
      SafeRelease(&range);
    }
  }
  SafeRelease(&property);
  SafeRelease(&changed);
  if (!m.shuttingDown)
    ImePostNotice(m.window, OS_MSG_IME_COMPOSITION, ImeStoreBlock(&text));
}

// Forwards the end of each edit to a plain callback. The sink does not own the user pointer, so
// TsfShutdown unadvises it before releasing the store behind that pointer.
class TsfTextEditSink : public ITfTextEditSink {
 public:
  typedef void (*Callback)(void* user, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record);
  TsfTextEditSink(Callback callback, void* user) : m_callback(callback), m_user(user) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextEditSink)) {
      *object = static_cast<ITfTextEditSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  TSF_REFCOUNT
  HRESULT STDMETHODCALLTYPE OnEndEdit(ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) override {
    if (m_callback)
      m_callback(m_user, context, cookie, record);
    return S_OK;
  }
  HRESULT Advise(ITfContext* context) {
    // One context at a time: a second Advise would overwrite the reference and cookie needed to
    // undo the first.
    ASSERTMSG(!m_pic, "m_pic == NULL");
    return SinkAdvise(context, IID_ITfTextEditSink, static_cast<ITfTextEditSink*>(this), &m_cookie, &m_pic);
  }
  void Unadvise() { SinkUnadvise(&m_pic, m_cookie); }

 private:
  // Unadvise must come before the last release; it alone clears m_pic.
  virtual ~TsfTextEditSink() { ASSERTMSG(!m_pic, "m_pic == NULL"); }
  Callback m_callback;
  void* m_user;
  ITfContext* m_pic = nullptr;
  // Only meaningful while m_pic is set.
  DWORD m_cookie = TF_INVALID_COOKIE;
};

// ---- User-interface elements ----

struct PageStrings {
  // Borrowed from UpdateCandidates, which keeps the element alive while the block is built.
  TsfCandidateListElement* element;
  // The string handed out last, owned here until the next ElementString call or the final free in
  // UpdateCandidates.
  BSTR current;
};

// Supplies ImeCandidateBlock with one candidate at a time. The characters stay valid only until
// the next call, which frees them; a string that cannot be read counts as empty. The last one is
// left for the caller to free.
uint32_t ElementString(void* data, uint32_t index, const uint16_t** chars) {
  PageStrings* p = static_cast<PageStrings*>(data);
  if (p->current) {
    SysFreeString(p->current);
    p->current = nullptr;
  }
  *chars = nullptr;
  if (FAILED(p->element->GetString(index, &p->current)) || !p->current)
    return 0;
  *chars = reinterpret_cast<const uint16_t*>(p->current);
  return SysStringLen(p->current);
}

// Follows the interface elements of the text services. BeginUIElement decides who draws an
// element, UpdateUIElement reads its content and posts it, and EndUIElement posts the close
// notice. Only candidate lists and reading strings are taken over.
class TsfUiElementSink : public ITfUIElementSink {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfUIElementSink)) {
      *object = static_cast<ITfUIElementSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  TSF_REFCOUNT

  HRESULT STDMETHODCALLTYPE BeginUIElement(DWORD id, WINBOOL* show) override {
    if (!show)
      return E_INVALIDARG;
    *show = TRUE;
    // Leaves *show at TRUE, so the text service draws its own window.
    if (m.imeDrawsUi)
      return S_OK;
    ITfUIElement* element = Element(id);
    if (!element)
      return S_OK;
    m_currentId = id;
    TsfCandidateListElement* list = nullptr;
    TsfReadingElement* reading = nullptr;
    if (SUCCEEDED(element->QueryInterface(TSF_IID_CANDIDATE_LIST_ELEMENT, reinterpret_cast<void**>(&list))) &&
        list) {
      *show = FALSE;
      m_candidateId = id;
      ++m_beginCount;
      // Decided once at the start and reused in the header of each later update.
      m_vertical = Vertical(element);
      list->Release();
    } else if (SUCCEEDED(element->QueryInterface(TSF_IID_READING_ELEMENT, reinterpret_cast<void**>(&reading))) &&
               reading) {
      *show = FALSE;
      m_readingId = id;
      m_readingShown = true;
      reading->Release();
    }
    element->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE UpdateUIElement(DWORD id) override {
    if (m.imeDrawsUi)
      return S_OK;
    ITfUIElement* element = Element(id);
    if (!element)
      return S_OK;
    TsfCandidateListElement* list = nullptr;
    TsfReadingElement* reading = nullptr;
    if (SUCCEEDED(element->QueryInterface(TSF_IID_CANDIDATE_LIST_ELEMENT, reinterpret_cast<void**>(&list))) &&
        list) {
      m_currentId = id;
      // The first update after the start is what opens the list for the program; BeginUIElement
      // posts nothing.
      UpdateCandidates(list);
      list->Release();
    } else if (SUCCEEDED(element->QueryInterface(TSF_IID_READING_ELEMENT, reinterpret_cast<void**>(&reading))) &&
               reading) {
      UpdateReading(reading);
      reading->Release();
    }
    element->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE EndUIElement(DWORD id) override {
    if (m.imeDrawsUi)
      return S_OK;
    if (id == m_candidateId && m_beginCount) {
      // Lists can begin more than once before they end, and only the last end closes: two begins
      // and two ends give one close notice.
      if (--m_beginCount == 0) {
        // Makes the next update post an open notice instead of a change.
        m_shown = false;
        m_candidateId = TF_INVALID_UIELEMENTID;
        if (!m.shuttingDown)
          ImePostNotice(m.window, OS_MSG_IME_CANDIDATES_CLOSE, nullptr);
      }
    } else if (id == m_readingId) {
      m_readingShown = false;
      m_readingId = TF_INVALID_UIELEMENTID;
      if (!m.shuttingDown)
        ImePostNotice(m.window, OS_MSG_IME_READING_CLOSE, nullptr);
    }
    return S_OK;
  }

  HRESULT Advise(ITfThreadMgr* tm) {
    return SinkAdvise(tm, IID_ITfUIElementSink, static_cast<ITfUIElementSink*>(this), &m_cookie, &m_ptm);
  }
  void Unadvise() { SinkUnadvise(&m_ptm, m_cookie); }

  // The candidate list being shown, for the controls' requests.
  TsfCandidateListBehavior* CurrentBehavior() {
    // The caller releases the result. It is null when no list is shown or the list does not offer
    // the behaviour interface.
    if (m_candidateId == TF_INVALID_UIELEMENTID)
      return nullptr;
    ITfUIElement* element = Element(m_candidateId);
    TsfCandidateListBehavior* behavior = nullptr;
    if (element) {
      element->QueryInterface(TSF_IID_CANDIDATE_LIST_BEHAVIOR, reinterpret_cast<void**>(&behavior));
      element->Release();
    }
    return behavior;
  }

 private:
  virtual ~TsfUiElementSink() { ASSERTMSG(!m_ptm, "m_ptm == NULL"); }

  // Gives the element with a reference for the caller to release, or null when the id is not
  // known.
  ITfUIElement* Element(DWORD id) {
    ITfUIElementMgr* manager = nullptr;
    ITfUIElement* element = nullptr;
    if (m.tm && SUCCEEDED(m.tm->QueryInterface(IID_ITfUIElementMgr, reinterpret_cast<void**>(&manager))) &&
        manager) {
      if (FAILED(manager->GetUIElement(id, &element)))
        element = nullptr;
      manager->Release();
    }
    return element;
  }

  // Returns 1 for a vertical candidate list: for Japanese (0x11) and for Chinese (0x04) save one
  // element, and 0 for other languages.
  uint32_t Vertical(ITfUIElement* element) {
    const LANGID lang = CurrentLanguage();
    switch (ImePrimaryLang(lang)) {
      case 0x04: {
        // The range holds language ids with sublanguage 2: 0x0804 lies inside and goes on to the
        // element test, while 0x0404 lies below and is always vertical.
        if (lang < 0x0800 || lang > 0x0BFF)
          return 1;
        GUID guid = GUID_NULL;
        element->GetGUID(&guid);
        return IsEqualGUID(guid, GUID_HORIZONTAL_ELEMENT) ? 0 : 1;
      }
      case 0x11: return 1;
      default: return 0;
    }
  }

  // The capacity of the page arrays in UpdateCandidates; Pages relies on its callers allocating
  // this much.
  static constexpr uint32_t MAX_PAGES = 4096;

  // The element's page index array; false when it cannot be read.
  static bool Pages(TsfCandidateListElement* list, UINT* pages, UINT* pageCount) {
    *pageCount = 0;
    UINT n = 0;
    // The first call, without a buffer, only asks for the number of pages.
    if (FAILED(list->GetPageIndex(nullptr, 0, &n)))
      return false;
    // Keeps the second call within the caller's array when an element reports more pages.
    n = std::min<UINT>(n, MAX_PAGES);
    // This call overwrites n with the element's own count, so it is limited once more below.
    if (n && FAILED(list->GetPageIndex(pages, n, &n)))
      return false;
    *pageCount = std::min<UINT>(n, MAX_PAGES);
    return true;
  }

  // Cuts the pages anew when they changed, finds the page to show and posts its strings with a
  // header about the whole list. Only the strings of the current page are read.
  void UpdateCandidates(TsfCandidateListElement* list) {
    DWORD flags = 0;
    list->GetUpdatedFlags(&flags);
    UINT count = 0;
    list->GetCount(&count);
    UINT* pages = static_cast<UINT*>(ALLOC(MAX_PAGES * sizeof(UINT)));
    UINT pageCount = 0;
    // Done only when the element reports new page borders. The new cut is handed back to it, so
    // that its own paging agrees with what the program draws.
    if ((flags & TF_CLUF_PAGEINDEX) && Pages(list, pages, &pageCount)) {
      uint32_t* cut = static_cast<uint32_t*>(ALLOC(MAX_PAGES * sizeof(uint32_t)));
      const uint32_t n = ImeRecutPages(pages, pageCount, count, cut, MAX_PAGES);
      list->SetPageIndex(reinterpret_cast<UINT*>(cut), n);
      FREE(cut);
    }
    UINT selection = 0;
    // -1 stands for no selection.
    const int32_t selected = SUCCEEDED(list->GetSelection(&selection)) ? (int32_t)selection : -1;
    UINT current = 0;
    list->GetCurrentPage(&current);
    // Read again, because SetPageIndex may just have replaced the borders.
    if (!Pages(list, pages, &pageCount))
      pageCount = 0;
    uint32_t start, size;
    ImePageOf(pages, pageCount, count, current, &start, &size);
    FREE(pages);
    if (!m.shuttingDown) {
      // The header's page size is at least 9 even when fewer strings follow: a last page of 4
      // candidates is sent with size 9 and 4 strings.
      const ImeCandidateHeader header = {m_vertical, count, m.layoutFlag, selected, start, std::max(size, 9u)};
      PageStrings strings = {list, nullptr};
      void* block = ImeCandidateBlock(header, start, size, ElementString, &strings);
      // ElementString frees a string only on its next call, so the last one is still held here.
      if (strings.current)
        SysFreeString(strings.current);
      ImePostNotice(m.window, m_shown ? OS_MSG_IME_CANDIDATES_CHANGE : OS_MSG_IME_CANDIDATES_OPEN, block);
    }
    m_shown = true;
  }

  void UpdateReading(TsfReadingElement* reading) {
    BSTR text = nullptr;
    if (FAILED(reading->GetString(&text)))
      text = nullptr;
    BOOL vertical = FALSE;
    reading->IsVerticalOrderPreferred(&vertical);
    UINT error = 0;
    // -1 stands for a reading without an error position.
    const int32_t errorIndex = SUCCEEDED(reading->GetErrorIndex(&error)) ? (int32_t)error : -1;
    // The block takes a horizontal flag, hence the negation; a missing text goes in as null with
    // length 0.
    if (!m.shuttingDown)
      ImePostNotice(m.window, OS_MSG_IME_READING,
                    ImeReadingBlock(!vertical, reinterpret_cast<const uint16_t*>(text),
                                    text ? SysStringLen(text) : 0, errorIndex));
    if (text)
      SysFreeString(text);
  }

  ITfThreadMgr* m_ptm = nullptr;
  DWORD m_cookie = TF_INVALID_COOKIE;
  DWORD m_currentId = TF_INVALID_UIELEMENTID;
  DWORD m_candidateId = TF_INVALID_UIELEMENTID;
  DWORD m_readingId = TF_INVALID_UIELEMENTID;
  // Whether an open notice is due or already sent; chooses between open and change in
  // UpdateCandidates.
  bool m_shown = false;
  // Begins of candidate lists not yet matched by an end.
  uint32_t m_beginCount = 0;
  uint32_t m_vertical = 0;
  bool m_readingShown = false;
};

// ---- Profiles and compartments ----

void OnCompartmentChange(void*, REFGUID compartment) {
  const LANGID lang = CurrentLanguage();
  // Under Korean, ReadOpen looks only at the conversion compartment, so a change of the open/close
  // one says nothing new.
  if (ImePrimaryLang(lang) == 0x12 && !IsEqualGUID(compartment, TSF_COMPARTMENT_KOREAN_CONVERSION))
    return;
  PostState(lang);
}

// Hears of switches between keyboards and input processors, and keeps the layout flag and
// compartment watches in step with the active one.
class TsfProfileSink : public ITfInputProcessorProfileActivationSink {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfInputProcessorProfileActivationSink)) {
      *object = static_cast<ITfInputProcessorProfileActivationSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  TSF_REFCOUNT
  HRESULT STDMETHODCALLTYPE OnActivated(DWORD type, LANGID lang, REFCLSID, REFGUID category, REFGUID profile, HKL,
                                        DWORD flags) override {
    // Skips deactivations and profiles of other categories, such as speech or handwriting.
    if (!(flags & TF_IPSINK_FLAG_ACTIVE) || !IsEqualGUID(category, GUID_TFCAT_TIP_KEYBOARD))
      return S_OK;
    // A plain keyboard layout has no input processor, so the state is posted with language 0 and
    // the layout flag keeps its value.
    if (type != TF_PROFILETYPE_INPUTPROCESSOR) {
      PostState(0);
      return S_OK;
    }
    PostState(lang);
    m.layoutFlag = IsEqualGUID(profile, GUID_LAYOUT_FLAG_PROFILE) ? 0 : 1;
    if (m.watcher) {
      // Dropped before being set again, so that no compartment is advised twice.
      m.watcher->UnadviseAll();
      m.watcher->AdviseAll();
    }
    return S_OK;
  }
  HRESULT Advise(ITfThreadMgr* tm) {
    return SinkAdvise(tm, IID_ITfInputProcessorProfileActivationSink,
                      static_cast<ITfInputProcessorProfileActivationSink*>(this), &m_cookie, &m_ptm);
  }
  void Unadvise() { SinkUnadvise(&m_ptm, m_cookie); }

 private:
  virtual ~TsfProfileSink() { ASSERTMSG(!m_ptm, "m_ptm == NULL"); }
  ITfThreadMgr* m_ptm = nullptr;
  DWORD m_cookie = TF_INVALID_COOKIE;
};

// Nulls *object on failure, so that TsfShutdown's release steps skip it.
bool Create(REFCLSID clsid, REFIID iid, void** object, const char* what) {
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
  if (FAILED(hr) || !*object) {
    LogMsg(3, "Ime: text services: no %s (%08lx)", what, (unsigned long)hr);
    *object = nullptr;
    return false;
  }
  return true;
}

// Creates the framework objects in the order they depend on each other and stops at the first
// failure. What exists by then stays in m for TsfInitialize to release through TsfShutdown.
bool Start() {
  if (!Create(CLSID_TF_ThreadMgr, IID_ITfThreadMgr, reinterpret_cast<void**>(&m.tm), "thread manager") ||
      !Create(CLSID_TF_CategoryMgr, IID_ITfCategoryMgr, reinterpret_cast<void**>(&m.categories),
              "category manager"))
    return false;
  if (FAILED(m.tm->QueryInterface(IID_ITfKeystrokeMgr, reinterpret_cast<void**>(&m.keys))) ||
      FAILED(m.tm->QueryInterface(IID_ITfMessagePump, reinterpret_cast<void**>(&m.pump))) || !m.keys || !m.pump) {
    LogMsg(3, "Ime: text services: no keystroke manager or message pump");
    return false;
  }
  if (!Create(CLSID_TF_DisplayAttributeMgr, IID_ITfDisplayAttributeMgr,
              reinterpret_cast<void**>(&m.displayAttributes), "display-attribute manager"))
    return false;
  if (FAILED(m.tm->CreateDocumentMgr(&m.emptyDoc)) || FAILED(m.tm->CreateDocumentMgr(&m.contextDoc))) {
    LogMsg(3, "Ime: text services: no document manager");
    return false;
  }
  m.uiSink = new TsfUiElementSink;
  // A failed Advise leaves the sink without a host, and its Unadvise in TsfShutdown then does
  // nothing.
  if (FAILED(m.uiSink->Advise(m.tm))) {
    LogMsg(3, "Ime: text services: user-interface elements not offered");
    return false;
  }
  if (!Create(CLSID_TF_InputProcessorProfiles, IID_ITfInputProcessorProfiles, reinterpret_cast<void**>(&m.profiles),
              "input-processor profiles"))
    return false;
  m.profileSink = new TsfProfileSink;
  if (FAILED(m.profileSink->Advise(m.tm))) {
    LogMsg(3, "Ime: text services: profile activations not offered");
    return false;
  }
  return true;
}

}  // namespace

// The mode bias is taken from m.categories in the constructor, so a store created before
// TsfInitialize gets atom 0.
ITextStoreACP* TsfCreateTextStore(HWND window) { return new TsfTextStore(window); }

// COM is initialised for the calling thread, so TsfShutdown must run on the same thread. After a
// failure everything is released again and the public functions find an empty state.
bool TsfInitialize() {
  m = Module{};
  m.layoutFlag = 1;
  const HRESULT hr = CoInitialize(nullptr);
  // Only a successful initialise is paired with an uninitialise.
  m.comInitialised = hr == S_OK || hr == S_FALSE;
  if (!m.comInitialised) {
    LogMsg(3, "Ime: text services: COM not initialised (%08lx)", (unsigned long)hr);
    return false;
  }
  if (!Start()) {
    TsfShutdown();
    return false;
  }
  m.available = true;
  return true;
}

// Connects the window: activates the thread manager, builds the context on the text store and
// advises the remaining sinks. It is meant to run once per TsfInitialize, since the context, edit
// sink and watcher are created anew here.
void TsfAttachWindow(HWND window) {
  if (!m.available)
    return;
  m.window = window;
  ITfThreadMgrEx* ex = nullptr;
  HRESULT hr;
  if (SUCCEEDED(m.tm->QueryInterface(IID_ITfThreadMgrEx, reinterpret_cast<void**>(&ex))) && ex) {
    // Activates only text services that can leave the drawing of their elements to the program.
    // Without the extended interface the plain activation has to do.
    hr = ex->ActivateEx(&m.clientId, TF_TMAE_UIELEMENTENABLEDONLY);
    ex->Release();
  } else {
    hr = m.tm->Activate(&m.clientId);
  }
  m.activated = SUCCEEDED(hr);
  if (!m.store)
    m.store = new TsfTextStore(window);
  // Needs the client id from the activation above, so the order matters.
  if (SUCCEEDED(m.contextDoc->CreateContext(m.clientId, 0, static_cast<ITextStoreACP*>(m.store), &m.context,
                                            &m.editCookie)) &&
      m.context) {
    m.contextDoc->Push(m.context);
    m.editSink = new TsfTextEditSink(OnEndEdit, m.store);
    m.editSink->Advise(m.context);
  }
  m.watcher = new TsfCompartmentWatcher(OnCompartmentChange, nullptr);
  ITfCompartmentMgr* manager = nullptr;
  if (SUCCEEDED(m.tm->QueryInterface(IID_ITfCompartmentMgr, reinterpret_cast<void**>(&manager))) && manager) {
    // The compartments are registered first and advised together by AdviseAll, which OnActivated
    // later repeats for the same set.
    m.watcher->Watch(manager, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
    m.watcher->Watch(manager, TSF_COMPARTMENT_KOREAN_CONVERSION);
    manager->Release();
  }
  m.watcher->AdviseAll();
  // Text input starts switched off, until TsfFocusContext is called.
  m.tm->SetFocus(m.emptyDoc);
}

// Undoes TsfInitialize and TsfAttachWindow. It also runs after a partial start, so each step copes
// with members that are still null.
void TsfShutdown() {
  m.shuttingDown = true;
  if (m.editSink) {
    // Comes first, because the sink's callback uses the store released below.
    m.editSink->Unadvise();
    SafeRelease(&m.editSink);
  }
  SafeRelease(&m.context);
  SafeRelease(&m.store);
  SafeRelease(&m.displayAttributes);
  SafeRelease(&m.emptyDoc);
  if (m.contextDoc)
    m.contextDoc->Pop(TF_POPF_ALL);
  SafeRelease(&m.contextDoc);
  SafeRelease(&m.pump);
  SafeRelease(&m.keys);
  SafeRelease(&m.categories);
  if (m.uiSink) {
    m.uiSink->Unadvise();
    SafeRelease(&m.uiSink);
  }
  if (m.profileSink) {
    m.profileSink->Unadvise();
    SafeRelease(&m.profileSink);
  }
  if (m.watcher) {
    m.watcher->UnadviseAll();
    SafeRelease(&m.watcher);
  }
  SafeRelease(&m.profiles);
  // Must follow the unadvise steps and precede the release of the thread manager.
  if (m.tm && m.activated)
    m.tm->Deactivate();
  SafeRelease(&m.tm);
  // Must come after the last interface is released, as COM may unload its libraries here.
  if (m.comInitialised)
    CoUninitialize();
  // Clears the flags and window too, so a later TsfInitialize or a stray call finds the state of a
  // module not started.
  m = Module{};
}

// From here on PostState and the selection notices stay silent.
void TsfFocusEmpty() {
  if (!m.tm)
    return;
  m.tm->SetFocus(m.emptyDoc);
  m.focused = false;
}

void TsfFocusContext() {
  if (!m.tm)
    return;
  m.tm->SetFocus(m.contextDoc);
  m.focused = true;
  // Changes made while unfocused were not posted, so the controls get the current state now.
  // PostState checks the focus flag, which is why that is set first.
  PostState(CurrentLanguage());
}

void TsfPostState() { PostState(CurrentLanguage()); }

// Replaces the store's text with that of the controls. If a text service holds the lock, the call
// has no effect.
void TsfSetText(const uint16_t* chars, uint32_t count) {
  if (!m.store || !m.store->HoldWriteLock())
    return;
  ImeStoreSetText(&m.store->Text(), chars, count);
  m.store->ReleaseLock();
}

void TsfSetSelection(int32_t caret, int32_t a, int32_t b) {
  if (!m.store || !m.store->HoldWriteLock())
    return;
  ImeStore& text = m.store->Text();
  // The ends may come in either order: caret 2 with a = 7 and b = 2 gives the selection 2 to 7
  // with its active end at 2.
  text.selStart = ImeStoreClamp(&text, std::min(a, b));
  text.selEnd = ImeStoreClamp(&text, std::max(a, b));
  text.activeEnd = ImeStoreClamp(&text, caret);
  m.store->ReleaseLock();
}

// Takes client coordinates; GetTextExt turns them into screen coordinates when a text service
// asks.
void TsfSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m.store)
    m.store->SetRect(RECT{left, top, right, bottom});
}

void TsfSelectCandidate(uint32_t index) {
  if (!m.uiSink)
    return;
  if (TsfCandidateListBehavior* behavior = m.uiSink->CurrentBehavior()) {
    // Marks the candidate first, as Finalize commits the current selection.
    behavior->SetSelection(index);
    behavior->Finalize();
    behavior->Release();
  }
}

void TsfCloseCandidates() {
  if (!m.uiSink)
    return;
  if (TsfCandidateListBehavior* behavior = m.uiSink->CurrentBehavior()) {
    // Closes the list without committing a candidate.
    behavior->Abort();
    behavior->Release();
  }
}

void TsfCancelComposition() {
  // Cleared first, so that calls arriving while the composition ends already find none running in
  // the store.
  if (m.store)
    m.store->Text().composing = false;
  TerminateComposition();
}

void TsfHideToolbar() {
  // Sets the focus again to the document that should have it, which leaves the focus state
  // unchanged.
  if (m.tm)
    m.tm->SetFocus(m.focused ? m.contextDoc : m.emptyDoc);
}

void TsfSetProgramDrawsUi(bool flag) {
  // Without a change of mode a running composition is left alone.
  if (m.imeDrawsUi == !flag)
    return;
  if (m.store)
    m.store->Text().composing = false;
  TerminateComposition();
  // Switched last, so that elements closing with the composition are still handled under the old
  // mode.
  m.imeDrawsUi = !flag;
}

// Fetches through the framework's message pump when there is one. A failure gives -1, as
// GetMessageW does, so callers must not treat the result as a plain truth value.
BOOL TsfPumpGetMessage(MSG* msg) {
  if (!m.pump)
    return GetMessageW(msg, nullptr, 0, 0);
  BOOL result = FALSE;
  if (FAILED(m.pump->GetMessageW(msg, nullptr, 0, 0, &result)))
    return -1;
  return result;
}

// Only looks and leaves the message in the queue. A failing pump counts as no message.
BOOL TsfPumpPeekMessage(MSG* msg) {
  if (!m.pump)
    return PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE);
  BOOL result = FALSE;
  if (FAILED(m.pump->PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE, &result)))
    return FALSE;
  return result;
}

// Asks first whether a text service wants the key and only then delivers it. True means the key
// was used up and the caller should not handle it further.
bool TsfKeyDown(WPARAM wParam, LPARAM lParam) {
  BOOL eaten = FALSE;
  if (!m.keys || FAILED(m.keys->TestKeyDown(wParam, lParam, &eaten)) || !eaten)
    return false;
  // Reset so that the answer of the test cannot pass for that of the delivery.
  eaten = FALSE;
  return SUCCEEDED(m.keys->KeyDown(wParam, lParam, &eaten)) && eaten;
}

// The counterpart of TsfKeyDown: a release is offered in the same two steps, whatever became of
// the press.
bool TsfKeyUp(WPARAM wParam, LPARAM lParam) {
  BOOL eaten = FALSE;
  if (!m.keys || FAILED(m.keys->TestKeyUp(wParam, lParam, &eaten)) || !eaten)
    return false;
  eaten = FALSE;
  return SUCCEEDED(m.keys->KeyUp(wParam, lParam, &eaten)) && eaten;
}
