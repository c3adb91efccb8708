// The account requests the creation wizard makes, recorded with the
// follow-up dialogs' doubles.
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/accountcreate.h"
#include "ov/ui/store/store.h"
#include "ov/ui/account/testing/followup_doubles.h"

void GcApiCreateAccount(const wchar_t* email, const wchar_t* password, const wchar_t*) {
  FollowupDoubles::Get().calls.push_back("create " + FollowupDoubles::Narrow(email) + " " +
                                         FollowupDoubles::Narrow(password));
}
void GcApiLogout() { FollowupDoubles::Get().calls.push_back("logout"); }

// The panel background passes every message on.
namespace {
int PanelPass(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
}  // namespace
FrameProc AccountPanelBackgroundProc(uint32_t) { return PanelPass; }

// Account management's requests and the login's account type.
uint32_t GcApiGetAccountType() { return FollowupDoubles::Get().accountType; }
void GcApiResetPassword(const wchar_t* email) {
  FollowupDoubles::Get().calls.push_back("reset " + FollowupDoubles::Narrow(email));
}
void GcApiChangePassword(const wchar_t* current, const wchar_t* next) {
  FollowupDoubles::Get().calls.push_back("password " + FollowupDoubles::Narrow(current) + " " +
                                         FollowupDoubles::Narrow(next));
}

// The store's wizard buttons: plain frames the tests notify.
int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result) { return PanelPass(hdr, data, result); }
int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result) { return PanelPass(hdr, data, result); }
int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result) { return PanelPass(hdr, data, result); }
