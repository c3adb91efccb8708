// The install-folder dialog: a path field and the shell's folder tree,
// filled as the player opens folders.
#include <windows.h>
#include <initializer_list>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/os/codepage.h"
#include "base/os/install.h"
#include "base/os/window.h"
#include "base/rtl/err.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "ininstall.h"

namespace {

// Shows a modal dialog in which the player types an install folder or picks one from the shell's
// tree. InFolderChooseDialog builds the dialog template in memory and passes a path buffer through
// DialogProc to Init, which adds the top level of the tree. Opening an item runs Expand, which
// adds that item's children once; selecting one rewrites the path field. OK closes the dialog
// after InFolderValidate accepts the path. The dialog's state lives from WM_INITDIALOG to
// WM_DESTROY, and tree items own their shell data until the tree deletes them.
enum : int { ID_PATH_LABEL = 101, ID_TREE_LABEL = 102, ID_PATH = 103, ID_TREE = 104 };

// Zeroed on creation, so desktop and malloc are null until Init gets them, and users check for
// that.
struct DialogState {
  HWND dialog, tree, edit;
  HFONT font;
  // Set for a font made by CreateFontW, which must be deleted; the stock font must not be.
  bool ownFont;
  wchar_t* path;  // MAX_PATH characters: the initial path, then the answer
  // Put back into the field when the selected item has no file path.
  wchar_t initial[MAX_PATH];
  IMalloc* malloc;
  IShellFolder* desktop;
};

// Stored as a tree item's lParam. full is the ID list from the desktop down, allocated with the
// shell's allocator, and parent is a counted reference. TVN_DELETEITEM releases both.
struct ItemData {
  LPITEMIDLIST full;
  IShellFolder* parent;
};

// Writes a dialog template word by word. It does not check the buffer's end, so the caller must
// give enough room.
class TemplateWriter {
 public:
  explicit TemplateWriter(WORD* at) : m_start(at), m_at(at) {}
  void Word(WORD v) { *m_at++ = v; }
  void Dword(DWORD v) {
    Word(LOWORD(v));
    Word(HIWORD(v));
  }
  void Text(const wchar_t* t) {
    // The loop tests after writing, so the terminating zero is written too and an empty text takes
    // one word.
    do
      Word((WORD)*t);
    while (*t++);
  }
  void Align() {
    // Positions are whole words, so one word of padding is enough. Alignment is counted from the
    // start, which must itself lie on a 4-byte boundary.
    if ((reinterpret_cast<uintptr_t>(m_at) - reinterpret_cast<uintptr_t>(m_start)) & 3)
      Word(0);
  }

 private:
  WORD* m_start;
  WORD* m_at;
};

void Control(TemplateWriter* w, DWORD style, short x, short y, short cx, short cy, int id, const wchar_t* className,
             WORD atom) {
  // Windows expects every control entry to start on a 4-byte boundary. The fields after that must
  // keep the order of the extended dialog template.
  w->Align();
  w->Dword(0);
  w->Dword(0);
  w->Dword(style);
  w->Word((WORD)x);
  w->Word((WORD)y);
  w->Word((WORD)cx);
  w->Word((WORD)cy);
  w->Dword((DWORD)id);
  if (className) {
    w->Text(className);
  } else {
    // 0xFFFF says that a predefined class number follows in place of a class name.
    w->Word(0xFFFF);
    w->Word(atom);
  }
  w->Word(0);
  w->Word(0);
}

// The header takes 33 words, padded to 34; five controls take 16 words each and the tree 28, so
// 142 of the caller's 512 are used.
void BuildTemplate(WORD* buffer) {
  TemplateWriter w(buffer);
  w.Word(1);
  w.Word(0xFFFF);
  w.Dword(0);
  w.Dword(0);
  w.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  // The number of controls; it must match the Control calls below.
  w.Word(6);
  w.Word(0);
  w.Word(0);
  w.Word(313);
  w.Word(178);
  w.Word(0);
  w.Word(0);
  w.Word(0);
  // The font fields are present because the style has DS_SETFONT; without that flag they would
  // have to go.
  w.Word(8);
  w.Word(FW_NORMAL);
  w.Word(0);
  w.Text(L"MS Sans Serif");
  const DWORD child = WS_CHILD | WS_VISIBLE;
  Control(&w, child | SS_LEFT, 6, 6, 244, 8, ID_PATH_LABEL, nullptr, 0x82);
  Control(&w, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 17, 244, 14, ID_PATH, nullptr, 0x81);
  Control(&w, child | SS_LEFT, 6, 36, 244, 8, ID_TREE_LABEL, nullptr, 0x82);
  Control(&w, 0x50830097, 6, 47, 244, 127, ID_TREE, WC_TREEVIEWW, 0);
  Control(&w, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 257, 4, 50, 14, IDOK, nullptr, 0x80);
  Control(&w, child | WS_TABSTOP | BS_PUSHBUTTON, 257, 22, 50, 14, IDCANCEL, nullptr, 0x80);
}

// Joins two ID lists into a new one, which the caller frees with the same allocator. Each loop
// adds up item sizes until the zero-size end. Lists of 50 and 24 bytes give 76, with 2 for the new
// end mark. A null list counts as empty; null is returned when the allocation fails.
LPITEMIDLIST Combine(DialogState* s, LPCITEMIDLIST parent, LPCITEMIDLIST child) {
  UINT a = 0, b = 0;
  for (LPCITEMIDLIST p = parent; p && p->mkid.cb; p = (LPCITEMIDLIST)((const BYTE*)p + p->mkid.cb))
    a += p->mkid.cb;
  for (LPCITEMIDLIST p = child; p && p->mkid.cb; p = (LPCITEMIDLIST)((const BYTE*)p + p->mkid.cb))
    b += p->mkid.cb;
  auto* full = static_cast<BYTE*>(s->malloc->Alloc(a + b + 2));
  if (!full)
    return nullptr;
  if (a)
    memcpy(full, parent, a);
  if (b)
    memcpy(full + a, child, b);
  full[a + b] = full[a + b + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(full);
}

// The text of any STRRET form; a returned string is freed.
bool FromStrRet(STRRET* name, LPCITEMIDLIST child, wchar_t* text) {
  switch (name->uType) {
    case STRRET_WSTR:
      if (!name->pOleStr)
        return false;
      StrCopy(text, name->pOleStr, MAX_PATH);
      CoTaskMemFree(name->pOleStr);
      return true;
    case STRRET_OFFSET:
      // In this form the text lies inside the child's own ID, so child must still be valid.
      OsStrToWide(text, reinterpret_cast<const char*>(child) + name->uOffset, MAX_PATH);
      return true;
    case STRRET_CSTR:
      OsStrToWide(text, name->cStr, MAX_PATH);
      return true;
  }
  return false;
}

void AddChild(DialogState* s, HTREEITEM parentItem, IShellFolder* folder, LPCITEMIDLIST parentFull,
              LPCITEMIDLIST child) {
  // The bits to ask for. They must include every bit tested later, SFGAO_LINK, SFGAO_FOLDER and
  // SFGAO_HASSUBFOLDER among them.
  SFGAOF attributes = 0xF4090000;
  if (FAILED(folder->GetAttributesOf(1, &child, &attributes)))
    return;
  // An item is shown when it has none of the first mask's bits and at least one of the second's.
  if ((attributes & 0x04080000) || !(attributes & 0x50000000))
    return;
  SHDESCRIPTIONID description{};
  // Description ids from 5 to 17 are left out, except 8, 11 and 12. If the query fails the item
  // stays.
  if (SUCCEEDED(SHGetDataFromIDListW(folder, child, SHGDFIL_DESCRIPTIONID, &description, sizeof(description)))) {
    DWORD id = description.dwDescriptionId;
    if (id >= 5 && id <= 17 && id != 8 && id != 11 && id != 12)
      return;
  }
  STRRET name;
  wchar_t text[MAX_PATH];
  if (FAILED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &name)) ||
      !FromStrRet(&name, child, text))
    return;
  LPITEMIDLIST full = Combine(s, parentFull, child);
  if (!full)
    return;
  auto* data = new ItemData{full, folder};
  // The caller releases its own reference after filling the level, so the item needs one of its
  // own.
  folder->AddRef();
  SHFILEINFOW info{};
  UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | ((attributes & SFGAO_LINK) ? SHGFI_LINKOVERLAY : 0);
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(full), 0, &info, sizeof(info), flags);
  // Saved now, because the call for the open icon overwrites info. An item that is no folder uses
  // the same icon for both states.
  int image = info.iIcon;
  if (attributes & SFGAO_FOLDER)
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(full), 0, &info, sizeof(info), flags | SHGFI_OPENICON);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parentItem;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = text;
  insert.item.iImage = image;
  insert.item.iSelectedImage = info.iIcon;
  insert.item.lParam = reinterpret_cast<LPARAM>(data);
  // A 1 makes the tree draw an expand button although no children exist yet; Expand adds them on
  // demand.
  insert.item.cChildren = (attributes & SFGAO_FOLDER) && (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
  // The tree did not take the item, so no delete notification will come and its data is released
  // here.
  if (!SendMessageW(s->tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))) {
    s->malloc->Free(full);
    folder->Release();
    delete data;
  }
}

unsigned AddChildren(DialogState* s, HTREEITEM item, IShellFolder* folder, LPCITEMIDLIST full) {
  IEnumIDList* list = nullptr;
  if (folder->EnumObjects(s->dialog, SHCONTF_FOLDERS, &list) != S_OK || !list)
    return 0;
  unsigned added = 0;
  LPITEMIDLIST child = nullptr;
  ULONG got = 0;
  while (list->Next(1, &child, &got) == S_OK && got) {
    AddChild(s, item, folder, full, child);
    // Counts the objects listed, including those AddChild left out.
    ++added;
    s->malloc->Free(child);
  }
  list->Release();
  return added;
}

// Sorts by the shell's own order. The folder compares IDs relative to itself, so the last ID of
// each full list is picked out first.
int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM param) {
  auto* folder = reinterpret_cast<IShellFolder*>(param);
  auto last = [](LPCITEMIDLIST p) {
    LPCITEMIDLIST at = p;
    while (p->mkid.cb) {
      at = p;
      p = (LPCITEMIDLIST)((const BYTE*)p + p->mkid.cb);
    }
    return at;
  };
  HRESULT result = folder->CompareIDs(0, last(reinterpret_cast<ItemData*>(a)->full),
                                      last(reinterpret_cast<ItemData*>(b)->full));
  if (FAILED(result))
    return 0;
  // The order is in the low 16 bits as a signed number: the cast turns 0xFFFF into -1.
  return (short)HRESULT_CODE(result);
}

void Expand(DialogState* s, const NMTREEVIEWW* view) {
  HTREEITEM item = view->itemNew.hItem;
  // Children are already there, so the level was filled earlier.
  if (SendMessageW(s->tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)))
    return;
  auto* data = reinterpret_cast<ItemData*>(view->itemNew.lParam);
  IShellFolder* folder = nullptr;
  // The full list starts at the desktop, so the desktop folder must resolve it.
  if (!data || FAILED(s->desktop->BindToObject(data->full, nullptr, IID_IShellFolder,
                                               reinterpret_cast<void**>(&folder))))
    return;
  unsigned added = AddChildren(s, item, folder, data->full);
  // Asks the tree instead of trusting the count, since every listed child may have been left out.
  if (SendMessageW(s->tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))) {
    TVSORTCB sort{item, CompareItems, reinterpret_cast<LPARAM>(folder)};
    SendMessageW(s->tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  } else {
    (void)added;
    // The zeroed cChildren removes the expand button from an item that turned out to have no
    // children.
    TVITEMW change{};
    change.mask = TVIF_CHILDREN;
    change.hItem = item;
    SendMessageW(s->tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
  }
  folder->Release();
}

void Selected(DialogState* s, const NMTREEVIEWW* view) {
  auto* data = reinterpret_cast<ItemData*>(view->itemNew.lParam);
  wchar_t path[MAX_PATH * 2];
  // Fails for shell items without a place in the file system; the field then returns to the
  // initial path.
  if (data && SHGetPathFromIDListW(data->full, path) && path[0]) {
    PathCombine(path, path, IInStrGetLocalizedGameName(), MAX_PATH);
    SetWindowTextW(s->edit, path);
  } else {
    SetWindowTextW(s->edit, s->initial);
  }
}

void Init(HWND dialog, DialogState* s) {
  OsWindowCenter(dialog);
  s->dialog = dialog;
  s->tree = GetDlgItem(dialog, ID_TREE);
  s->edit = GetDlgItem(dialog, ID_PATH);
  const uint8_t ids[] = {0, ID_PATH_LABEL, ID_TREE_LABEL, IDOK, IDCANCEL};
  const uint8_t indices[] = {IN_STR_DIALOG_CAPTION, IN_STR_PATH_LABEL, IN_STR_TREE_LABEL, IN_STR_OK, IN_STR_CANCEL};
  InStrSetDialogTexts(dialog, 5, ids, indices);
  if (OsIsAnsiMode()) {
    s->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  } else {
    s->font = CreateFontW(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 7, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS Shell Dlg");
    s->ownFont = s->font != nullptr;
  }
  for (int id : {(int)ID_PATH, (int)ID_PATH_LABEL, (int)ID_TREE_LABEL, IDOK, IDCANCEL})
    SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
  SetWindowTextW(s->edit, s->initial);
  if (FAILED(SHGetDesktopFolder(&s->desktop)) || FAILED(SHGetMalloc(&s->malloc))) {
    if (s->desktop)
      s->desktop->Release();
    // Cleared so that WM_DESTROY does not release it again and the tree is not expanded. The
    // dialog stays usable through the path field.
    s->desktop = nullptr;
    return;
  }
  LPITEMIDLIST root = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &root)) && root) {
    SHFILEINFOW info{};
    // This is the system's shared image list, which the icon indices in AddChild refer to; it must
    // not be destroyed here.
    auto images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(root), 0, &info, sizeof(info),
                                                              SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    SendMessageW(s->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    s->malloc->Free(root);
  }
  // A zero-size ID is an empty list and stands for the desktop itself, so the children's full
  // lists are just their own IDs.
  SHITEMID empty{};
  AddChildren(s, TVI_ROOT, s->desktop, reinterpret_cast<LPCITEMIDLIST>(&empty));
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_INITDIALOG and after WM_DESTROY, which is why the cases below check it.
  auto* s = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = new DialogState{};
      s->path = reinterpret_cast<wchar_t*>(lParam);
      StrCopy(s->initial, s->path, MAX_PATH);
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      Init(dialog, s);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!s || header->idFrom != ID_TREE)
        break;
      auto* view = reinterpret_cast<NMTREEVIEWW*>(lParam);
      // This notification comes before the item opens, so its children are in place when it does.
      if (header->code == TVN_ITEMEXPANDINGW && view->action == TVE_EXPAND && s->desktop)
        Expand(s, view);
      else if (header->code == TVN_SELCHANGEDW)
        Selected(s, view);
      else if (header->code == TVN_DELETEITEMW) {
        auto* data = reinterpret_cast<ItemData*>(view->itemOld.lParam);
        if (data) {
          if (s->malloc)
            s->malloc->Free(data->full);
          data->parent->Release();
          delete data;
        }
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (!s)
        break;
      if (LOWORD(wParam) == IDOK) {
        wchar_t path[MAX_PATH];
        if (!GetWindowTextW(s->edit, path, MAX_PATH))
          path[0] = 0;
        // On failure the player has already been told why, and the dialog stays open for another
        // try.
        if (InFolderValidate(dialog, MAX_PATH, path)) {
          StrCopy(s->path, path, MAX_PATH);
          EndDialog(dialog, 1);
        }
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      if (s) {
        // Must come first: deleting the items sends TVN_DELETEITEM back to this procedure, which
        // still needs the state and the allocator.
        SendMessageW(s->tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        if (s->ownFont)
          DeleteObject(s->font);
        if (s->malloc)
          s->malloc->Release();
        if (s->desktop)
          s->desktop->Release();
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        delete s;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// path supplies the initial folder and is written when the player accepts, returning 1. Cancel
// returns 0 and leaves it unchanged. chars limits the answer alone.
unsigned InFolderChooseDialog(unsigned chars, wchar_t* path) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  wchar_t buffer[MAX_PATH];
  StrCopy(buffer, path, MAX_PATH);
  // Aligned because Windows requires it and TemplateWriter pads relative to the start.
  alignas(4) WORD templ[512] = {};
  BuildTemplate(templ);
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(templ),
                                           static_cast<HWND>(OsWindowGetMain()), DialogProc,
                                           reinterpret_cast<LPARAM>(buffer));
  ASSERTMSG(result != -1, "result != -1");
  if (result != 1)
    return 0;
  StrCopy(path, buffer, chars);
  return 1;
}
