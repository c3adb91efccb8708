#pragma once
// Shared set-up of the UI shell's host tests: the frame system on the
// recording doubles, coded text in a property context of its own.
#include <string>

#include "base/rtl/propctx.h"

#include "engine/controls/ctltest.h"
#include "engine/text/text.h"
#include "ov/ui/testing/uierror_doubles.h"

class UiFixture : public CtlFixture {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    UiErrorDoubles::Reset();
    CtlFixture::SetUp();
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
};
