// The checkout's billing address panel: street, city, postal code, the
// country list and, by country, the United States' state list, a state
// name or a region name. It tells the checkout page after every change
// whether the address is complete (notification 6) and fills the address
// fields of the checkout record (control message 70).

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storeform.h"

namespace {

// The six edits come first, as codes 0 to 5. The notification handler takes any code above
// ADDR_POSTAL that is not one of the two lists as none of its concern, so a new edit must be
// numbered below that limit.
enum : int32_t {
  ADDR_STREET1      = 0,
  ADDR_STREET2      = 1,
  ADDR_CITY         = 2,
  ADDR_STATE_NAME   = 3,
  ADDR_REGION       = 4,
  ADDR_POSTAL       = 5,
  ADDR_HEADING      = 6,
  ADDR_COUNTRY_TEXT = 7,
  ADDR_STATE_TEXT   = 8,
  ADDR_COUNTRIES    = 9,
  ADDR_STATES       = 10,
};

// State of one address panel, allocated in Create, kept in the frame word and freed on the destroy
// message. The code strings are borrowed, not owned.
struct Address {
  const wchar_t* country;  // the constant table's code, or null
  const wchar_t* state;
};

// Gives the panel's state or null; the procedure tests for null before using it.
Address* Panel(const FrameMsgHdr* hdr) { return StoreFrameData<Address>(hdr); }

// The panel's fields, read bounded (each buffer holds its edit's limit and
// the terminator).
struct Fields {
  wchar_t street1[STORE_ADDRESS_STREET_CHARS + 1], street2[STORE_ADDRESS_STREET_CHARS + 1];
  wchar_t city[STORE_ADDRESS_CITY_CHARS + 1], stateName[STORE_ADDRESS_NAME_CHARS + 1];
  wchar_t region[STORE_ADDRESS_NAME_CHARS + 1], postal[STORE_ADDRESS_POSTAL_CHARS + 1];
  // Holds pointers into the buffers above, so a copied Fields would still point at the original's
  // text. It may be used only while the Fields it belongs to exists.
  StoreAddressInput in;
};
// Takes one picture of the whole panel, so that checking and filling work from identical input.
void Read(FrameId panel, const Address* a, Fields* f) {
  StoreChildText(panel, ADDR_STREET1, f->street1, STORE_ADDRESS_STREET_CHARS + 1);
  StoreChildText(panel, ADDR_STREET2, f->street2, STORE_ADDRESS_STREET_CHARS + 1);
  StoreChildText(panel, ADDR_CITY, f->city, STORE_ADDRESS_CITY_CHARS + 1);
  StoreChildText(panel, ADDR_STATE_NAME, f->stateName, STORE_ADDRESS_NAME_CHARS + 1);
  StoreChildText(panel, ADDR_REGION, f->region, STORE_ADDRESS_NAME_CHARS + 1);
  StoreChildText(panel, ADDR_POSTAL, f->postal, STORE_ADDRESS_POSTAL_CHARS + 1);
  // A code that is still null is replaced with "__" for the country and "Ot" for the state.
  // ApplyVisibility uses the same substitutes, so the visible fields and the completeness check
  // are based on the same pair.
  f->in = {f->street1, f->street2, f->city, f->stateName, f->region, f->postal,
           a->country ? a->country : L"__", a->state ? a->state : L"Ot"};
}

// Reads the whole panel again for each change and does not track single fields. That is why,
// unlike the new account page, it keeps no flags.
void Validate(FrameId panel, const Address* a) {
  Fields f;
  Read(panel, a, &f);
  FrameNotify(panel, 6, StoreAddressIsComplete(&f.in) ? 1 : 0, nullptr);
}

// Region name for "Ot", the state list for "US", the state name for "US"
// with the state "Ot".
void ApplyVisibility(FrameId panel, const Address* a) {
  // StoreAddressShownFor makes the decision from the two codes alone. The state list and its label
  // share one result, so they appear and vanish together.
  const StoreAddressShown s = StoreAddressShownFor(a->country ? a->country : L"__", a->state ? a->state : L"Ot");
  StoreShowChild(panel, ADDR_REGION, s.region);
  StoreShowChild(panel, ADDR_STATES, s.stateList);
  StoreShowChild(panel, ADDR_STATE_TEXT, s.stateList);
  StoreShowChild(panel, ADDR_STATE_NAME, s.stateName);
  // The set of visible rows may have changed, so the panel has to be laid out again.
  FrameInvalidateLayout(panel);
}

// Stores the state in the frame word before creating children, then builds the edits, labels and
// lists. Visibility is settled last, because it needs the children in place.
void Create(const FrameMsgHdr* hdr) {
  const FrameId panel = hdr->frameId;
  Address*      a     = new Address{nullptr, nullptr};
  *hdr->param         = reinterpret_cast<uintptr_t>(a);
  StoreCreateField(panel, ADDR_STREET1, 0x300, 0x20000, 34872, STORE_ADDRESS_STREET_CHARS);
  StoreCreateField(panel, ADDR_STREET2, 0x300, 0x20000, 1, STORE_ADDRESS_STREET_CHARS);
  StoreCreateField(panel, ADDR_CITY, 0x300, 0x20000, 36095, STORE_ADDRESS_CITY_CHARS);
  StoreCreateField(panel, ADDR_STATE_NAME, 0x300, 0x20000, 40399, STORE_ADDRESS_NAME_CHARS);
  StoreCreateField(panel, ADDR_REGION, 0x300, 0x20000, 40399, STORE_ADDRESS_NAME_CHARS);
  StoreCreateField(panel, ADDR_POSTAL, 0x300, 0, 34887, STORE_ADDRESS_POSTAL_CHARS);
  if (FrameId heading = FrameCreate(panel, 0x300, ADDR_HEADING, CtlTextProc, (uintptr_t)TextEncode(40461), nullptr))
    FrameSetTextStyle(heading, 7);
  FrameCreate(panel, 0x8300, ADDR_COUNTRY_TEXT, CtlTextProc, (uintptr_t)TextEncode(36097), nullptr);
  FrameCreate(panel, 0x8300, ADDR_STATE_TEXT, CtlTextProc, (uintptr_t)TextEncode(36096), nullptr);
  StoreCreateCountryList(panel, ADDR_COUNTRIES, 0x1300);
  // The state code is taken from the new list at once, before ApplyVisibility uses it.
  a->state = StoreListCode(StoreCreateStateList(panel, ADDR_STATES, 0x1301), false);
  ApplyVisibility(panel, a);
  // Needed for the scale change case in the procedure, which refills both lists.
  FrameRegisterMessage(panel, FRAME_MSG_SCALE_CHANGED);
}

// The panel's rows from the top: heading, street lines, country, region,
// state list, state name, city, postal code; a list beside its label.
const StoreCheckoutRow kRows[] = {{-1, ADDR_HEADING, -1},
                                 {-1, ADDR_STREET1, -1},
                                 {-1, ADDR_STREET2, -1},
                                 {ADDR_COUNTRY_TEXT, ADDR_COUNTRIES, -1},
                                 {-1, ADDR_REGION, -1},
                                 {ADDR_STATE_TEXT, ADDR_STATES, -1},
                                 {-1, ADDR_STATE_NAME, -1},
                                 {-1, ADDR_CITY, -1},
                                 {-1, ADDR_POSTAL, -1}};

}  // namespace

// Routes the panel's messages. A change updates the stored code if a list caused it, then the
// visible fields, and ends in Validate, which tells the checkout page.
int StoreCheckoutAddressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId panel = hdr->frameId;
  // Fetched before the switch, so during creation it does not yet show the state that Create
  // allocates; that case passes hdr instead.
  Address*      a     = Panel(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Address>(hdr); break;
    case 70:
      // Fills the record from a fresh reading of the edits, complete or not. Without state or a
      // target record nothing is written, yet the message is still answered with 1.
      if (a && result) {
        Fields f;
        Read(panel, a, &f);
        StoreAddressFill(&f.in, static_cast<StoreCheckoutRecord*>(result));
      }
      return 1;
    case FRAME_MSG_ENABLE: {
      // The next procedure runs first. When the panel has been enabled, visibility is applied
      // again on top of that, so fields the country does not call for stay hidden.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (a && data && *static_cast<const uint32_t*>(data) == 1)
        ApplyVisibility(panel, a);
      return rc;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // Both lists are refilled with the stored codes passed by address, and the layout is then
      // renewed to suit the new scale.
      if (a) {
        StoreRefillList(FrameGetChild(panel, ADDR_COUNTRIES), true, false, &a->country);
        StoreRefillList(FrameGetChild(panel, ADDR_STATES), false, false, &a->state);
        FrameInvalidateLayout(panel);
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!a || !n || n->notifyId != 6)
        break;
      // Only the two lists influence which fields show. A change in an edit skips both branches
      // and goes straight to Validate.
      if (n->childCode == ADDR_COUNTRIES) {
        a->country = StoreListCode(FrameGetChild(panel, ADDR_COUNTRIES), true);
        ApplyVisibility(panel, a);
      } else if (n->childCode == ADDR_STATES) {
        a->state = StoreListCode(FrameGetChild(panel, ADDR_STATES), false);
        ApplyVisibility(panel, a);
      } else if (n->childCode > ADDR_POSTAL) {
        // Headings and labels end up here and leave the completeness report alone.
        break;
      }
      // Runs after ApplyVisibility and with the new code already stored, so the report matches the
      // fields now on screen.
      Validate(panel, a);
      return 1;
    }
    case FRAME_MSG_MEASURE:
    // One row table serves both messages, which keeps the measured height in step with the rows as
    // placed.
    case FRAME_MSG_ARRANGE: return StoreCheckoutLayoutMessage(hdr, data, kRows, sizeof(kRows) / sizeof(kRows[0]));
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
