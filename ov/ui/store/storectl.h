#pragma once
// The store's controls and price texts.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/store/storecart.h"

// A price as the price text and the price pages take it: one price per
// currency index, the currency shown, and a was price (0: none).
struct StorePriceRecord {
  float    prices[STORE_CURRENCIES];
  uint32_t currency;
  float    wasPrice;
};

enum : uint32_t {
  STORE_TEXT_AMOUNT       = 33142,  // any currency but 2 and 3; parameter 7
  STORE_TEXT_AMOUNT_CUR2  = 34889,
  STORE_TEXT_AMOUNT_CUR3  = 34891,
  STORE_TEXT_SALE         = 78936,  // was price 10, price 11
  STORE_TEXT_BOTH_JOINER  = 2,
};

// Coded text of one amount in the currency (scratch text).
const wchar_t* StoreFormatAmount(uint32_t currency, float amount);
// Coded text of a price record: the amount in its currency, with the was
// price beside it when there is one; currency 0 shows the amounts of
// currencies 2 and 3 together and no was price.
const wchar_t* StoreFormatPrice(const StorePriceRecord* record);

// The price text (a marked-up text control): created with a price record
// or none, it shows StoreFormatPrice of the record; control message 78 with
// a record shows that one instead.
enum : uint32_t { STORE_PRICE_MSG_SET = 78 };
int StorePriceTextProc(const FrameMsgHdr* hdr, void* data, void* result);

// The checkout's totals pane (a margin of half the font height): value children 0 to 4 (price texts) beside
// their labels 5 to 9 (texts 34893, 34885, 34880, 34883, 34881). Control
// message 70 with a purchase summary (a StorePurchaseReply) shows its five
// amounts in its currency: the first and fifth always, the second, third
// and fourth only above 0 (hidden with their labels otherwise); a summary
// in an unknown currency shows nothing new (logged).
enum : uint32_t { STORE_TOTALS_MSG_SET = 70 };
int StoreTotalsProc(const FrameMsgHdr* hdr, void* data, void* result);

// The quantity field's filter (a subclass of the edit control): the
// characters '<' and '>' never enter the text, typed, pasted or composed.
int StoreQuantityFilterProc(const FrameMsgHdr* hdr, void* data, void* result);

// The form pages' fields: a labelled edit of the frame styles (0x300; the
// link page's start disabled, 0x302) holding at most `chars` characters
// behind the quantity filter; 0 when it could not be made.
FrameId StoreCreateField(FrameId parent, int32_t code, uint32_t styles, uint32_t editStyles, uint32_t label,
                         uint32_t chars);
// The account pages' background (child 0): the game's framed panel filling
// the page behind its other children, taking no mouse input.
FrameId StoreCreatePanelBackground(FrameId page);
// Child `code`'s text into out (capacity `chars`, always terminated; empty
// without the child).
void StoreChildText(FrameId parent, int32_t code, wchar_t* out, uint32_t chars);
// Shows or hides child `code` where it exists.
void StoreShowChild(FrameId parent, int32_t code, bool shown);
// Child `code`'s measured size at `width` (0, 0 when absent or hidden).
FramePoint StoreMeasureChild(FrameId parent, int32_t code, float width);

// A store frame's own data, kept in its parameter slot: the data (null
// without a slot or before it is made), and its release on destroy (the slot
// cleared).
template <typename T>
T* StoreFrameData(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}
template <typename T>
void StoreFreeFrameData(const FrameMsgHdr* hdr) {
  if (hdr->param) {
    delete StoreFrameData<T>(hdr);
    *hdr->param = 0;
  }
}

// The archive name of an art file; false for 0 or an id past the names
// (nothing is drawn for it).
bool StoreArtName(uint32_t fileId, wchar_t name[3]);

// An image control showing part of an art file (uvWidth x uvHeight of its
// texture) at its natural size; nothing for an unknown file.
void StoreImageSetArt(FrameId image, uint32_t fileId, float uvWidth, float uvHeight, float width, float height);

// Plays the store's click (the UI click sound); every button, tile and row
// action of the store calls it.
void StorePlayClick();

// The open store window's cart, asked by broadcast (null without a window).
StoreCart* StoreGetCart();

// The status line beside a form field: a mark (32 x 32 of art 157942, one
// image list for the class) and the text of the create parameter's id.
// Control message 70 with a nonzero word shows the error mark (image 3),
// with 0 the plain one (image 1).
enum : uint32_t { STORE_ERROR_MSG_MARK = 70 };
int StoreErrorProc(const FrameMsgHdr* hdr, void* data, void* result);

// A subclass of an image control: while the mouse is over it, the 3 x 3
// grid art 296963 is drawn 4 units around it on layer 5.
int StoreHoverHighlightProc(const FrameMsgHdr* hdr, void* data, void* result);

// The badge: art 366331 over the frame with text 88096 (create parameter
// 0) or 80522 (1) filling it 5 units in; 128 x 128.
int StoreBadgeProc(const FrameMsgHdr* hdr, void* data, void* result);

// The store button: a square picture at the left or right edge (64 x 64
// images of a 128 x 128 art file: 0 normal, 1 under the mouse, 2 checked,
// 3 the glow) beside its caption (the create parameter, coded text). The
// shape comes from its style: 0x1000 (art 200541) and 0x10000 (200547) at
// the left, 0x4000 (200543), 0x2000 (200542) and 0x8000 (200544) at the
// right. A left press or message 70 checks it, notifies the parent 6 and
// plays the click; 71 switches its pulsing glow on or off, 72 sets checked.
enum : uint32_t {
  STORE_BUTTON_MSG_CLICK       = 70,
  STORE_BUTTON_MSG_GLOW        = 71,
  STORE_BUTTON_MSG_SET_CHECKED = 72,
};
int StoreButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
// The shape of a button of these styles: its image list (0 to 4) and
// whether the picture stands at the right.
void StoreButtonShape(uint32_t styles, uint32_t* list, bool* right);
// The image a button shows: 1 enabled under the mouse; 2 enabled, checked
// and of a left shape; else 0.
uint32_t StoreButtonImage(uint32_t styles, bool enabled, bool over, bool checked);

// The flying picture: a product's art that flies from one place to
// another in a loop round the straight path, growing or shrinking to a
// square, then fades out and goes away; it never takes the mouse.
struct StoreFlight {
  uint32_t fileId;
  float    startX, startY, startWidth, startHeight;
  float    endX, endY;
  uint32_t unused;
  float    endSize;
};
int StoreFlyingPictureProc(const FrameMsgHdr* hdr, void* data, void* result);
// Where the flight is at t (0 to 1): {x, y, x + width, y + height}.
MathRect StoreFlightPlace(const StoreFlight& flight, float t);

// A material of an art file for an image control (one layer, texture
// operation 7, flags 18, material flags 992); the caller releases it after
// handing it on. The modifiable form loads the texture so that it can be
// changed and queues the greying colour shift on it.
HGrMaterial StoreCreateArtMaterial(const wchar_t* artName, bool modifiable);

// The product tile: one product (create parameter: its code) of the store's
// lists with its picture (child 0 "ImgItem", the first art file of the
// product, under the hover highlight), its name (child 1) and, unless
// compact (style 0x2000), the store icon (child 3) and the selection frame
// (child 2) while the product is the one selected. A left press shows the
// product's category and selects it (broadcasts 0x2000000C and 0x20000007)
// and clicks. Message 70 answers the code; 71 selects a code.
enum : uint32_t {
  STORE_TILE_STYLE_COMPACT = 0x2000,
  STORE_TILE_STYLE_TALL    = 0x4000,  // a picture 200 high, else 128
  STORE_TILE_MSG_GET_CODE  = 70,
  STORE_TILE_MSG_SELECT    = 71,
};
int StoreProductTileProc(const FrameMsgHdr* hdr, void* data, void* result);
// The part of the product's 256 x 256 picture its tile shows.
void StoreTilePicturePart(uint32_t product, uint32_t kind, float* width, float* height);
