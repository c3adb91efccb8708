// The account requests the creation wizard makes, recorded with the
// follow-up dialogs' doubles.
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/accountcreate.h"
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
