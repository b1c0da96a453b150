// Aspects: the content of notifications. The class of an aspect says what
// happened, its fields the details; observers register for aspect classes,
// and a registration for a class also receives every class derived from it.
#pragma once

#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/object.h"

namespace vx {

// Action codes carried by request and action aspects.
enum : int32_t {
  kActionClose = -21,
  kActionMove = -22,
  kActionSize = -23,
  kActionMaximize = -24,
  kActionMinimize = -25,
  kActionCancel = -30,
  kActionPrevious = -31,
  kActionNext = -32,
};

class TXCustomAspect : public TXObject {
  VX_CLASS(TXCustomAspect, TXObject)
};

// Declares an aspect class without fields of its own.
#define VX_ASPECT(Self, Parent) \
  class Self : public Parent {  \
    VX_CLASS(Self, Parent)      \
  }

// Application and system events.
VX_ASPECT(TXAppTerminateAspect, TXCustomAspect);
VX_ASPECT(TXAppTerminatedAspect, TXCustomAspect);

class TXAppCustomActivateAspect : public TXCustomAspect {
  VX_CLASS(TXAppCustomActivateAspect, TXCustomAspect)
  int32_t Value = 0;
};

class TXAppOpenAspect : public TXCustomAspect {
  VX_CLASS(TXAppOpenAspect, TXCustomAspect)
  int32_t Value = 0;
};

VX_ASPECT(TXSystemAspect, TXCustomAspect);
VX_ASPECT(TXSystemTimeChangedAspect, TXSystemAspect);

// User actions that may be refused, and the actions that happened.
class TXRequestActionAspect : public TXCustomAspect {
  VX_CLASS(TXRequestActionAspect, TXCustomAspect)
  int32_t Action = 0;
  int32_t Param = 0;
  bool Refused = false;
};

class TXRequestActionCancelAspect : public TXRequestActionAspect {
  VX_CLASS(TXRequestActionCancelAspect, TXRequestActionAspect)
  TXObject* Initialize() override {
    Action = kActionCancel;
    return Inherited::Initialize();
  }
};

class TXActionAspect : public TXCustomAspect {
  VX_CLASS(TXActionAspect, TXCustomAspect)
  int32_t Action = 0;
  int32_t Param = 0;
};

// The action classes that carry a fixed code. No descriptor of its own: the
// classes built on it have TXActionAspect as their parent class.
template <int32_t kCode>
class TXFixedActionAspect : public TXActionAspect {
 public:
  using TXActionAspect::TXActionAspect;
  TXObject* Initialize() override {
    Action = kCode;
    return TXActionAspect::Initialize();
  }
};

class TXActionCancelAspect : public TXFixedActionAspect<kActionCancel> {
  VX_CLASS(TXActionCancelAspect, TXFixedActionAspect<kActionCancel>)
};
class TXActionPreviousAspect : public TXFixedActionAspect<kActionPrevious> {
  VX_CLASS(TXActionPreviousAspect, TXFixedActionAspect<kActionPrevious>)
};
class TXActionNextAspect : public TXFixedActionAspect<kActionNext> {
  VX_CLASS(TXActionNextAspect, TXFixedActionAspect<kActionNext>)
};

// Changes of state.
VX_ASPECT(TXChangedAspect, TXCustomAspect);
VX_ASPECT(TXSizeChangedAspect, TXChangedAspect);
VX_ASPECT(TXMovingAspect, TXChangedAspect);
VX_ASPECT(TXMovedAspect, TXChangedAspect);
VX_ASPECT(TXShownAspect, TXChangedAspect);
VX_ASPECT(TXHiddenAspect, TXChangedAspect);
VX_ASPECT(TXFocusChangedAspect, TXChangedAspect);

// A change of an object of type T, which the aspect does not own.
template <class T>
class TXDataChangedAspect : public TXChangedAspect {
  VX_CLASS(TXDataChangedAspect, TXChangedAspect)
  T* Data = nullptr;
};

// Operations, their results and their progress.
VX_ASPECT(TXOperationAspect, TXCustomAspect);

class TXCustomOperationTerminatedAspect : public TXOperationAspect {
  VX_CLASS(TXCustomOperationTerminatedAspect, TXOperationAspect)
  std::string Message;
  TXErrorData Error;
};

VX_ASPECT(TXOperationTerminatedAspect, TXCustomOperationTerminatedAspect);
VX_ASPECT(TXProgressAspect, TXOperationAspect);

class TXProgressChangedAspect : public TXProgressAspect {
  VX_CLASS(TXProgressChangedAspect, TXProgressAspect)
  int32_t Value = 0;  // the new position, 0 .. 1000
};

VX_ASPECT(TXTaskTerminatedAspect, TXCustomAspect);

// Dialog data exchange.
VX_ASPECT(TXDialogInitDataAspect, TXCustomAspect);
VX_ASPECT(TXDialogInitPageDataAspect, TXDialogInitDataAspect);
VX_ASPECT(TXDialogUpdateDataAspect, TXCustomAspect);
VX_ASPECT(TXDialogUpdatePageDataAspect, TXDialogUpdateDataAspect);

// Wizard pages, header and controls.
VX_ASPECT(TXWizardPageChangedAspect, TXChangedAspect);

// The page change with the identifier of the page now shown (the wizard's
// page enumeration as TPage).
template <class TPage>
class TXWizardPageChangedAspectOf : public TXWizardPageChangedAspect {
  VX_CLASS(TXWizardPageChangedAspectOf, TXWizardPageChangedAspect)
  TPage Page{};
};

VX_ASPECT(TXWizardHeaderShowAspect, TXChangedAspect);
VX_ASPECT(TXWizardHeaderHideAspect, TXChangedAspect);

class TXWizardHeaderChangedAspect : public TXChangedAspect {
  VX_CLASS(TXWizardHeaderChangedAspect, TXChangedAspect)
  std::string Title;
  std::string Subtitle;
  bool Flag = false;
};

class TXWizardControlChangedAspect : public TXChangedAspect {
  VX_CLASS(TXWizardControlChangedAspect, TXChangedAspect)
  std::string ControlName;
  std::string Caption;
  bool Visible = false;
  bool Enabled = false;
};

VX_ASPECT(TXWizardButtonChangedAspect, TXWizardControlChangedAspect);

// The button changes that name their button; like TXFixedActionAspect it has
// no descriptor of its own.
template <const char* kControl>
class TXNamedButtonChangedAspect : public TXWizardButtonChangedAspect {
 public:
  using TXWizardButtonChangedAspect::TXWizardButtonChangedAspect;
  TXObject* Initialize() override {
    ControlName = kControl;
    return TXWizardButtonChangedAspect::Initialize();
  }
};

inline constexpr char kButtonPrev[] = "Prev";
inline constexpr char kButtonNext[] = "Next";
inline constexpr char kButtonCancel[] = "Cancel";

class TXWizardPreviousButtonChangedAspect : public TXNamedButtonChangedAspect<kButtonPrev> {
  VX_CLASS(TXWizardPreviousButtonChangedAspect, TXNamedButtonChangedAspect<kButtonPrev>)
};
class TXWizardNextButtonChangedAspect : public TXNamedButtonChangedAspect<kButtonNext> {
  VX_CLASS(TXWizardNextButtonChangedAspect, TXNamedButtonChangedAspect<kButtonNext>)
};
class TXWizardCancelButtonChangedAspect : public TXNamedButtonChangedAspect<kButtonCancel> {
  VX_CLASS(TXWizardCancelButtonChangedAspect, TXNamedButtonChangedAspect<kButtonCancel>)
};

// The setup's own events.
VX_ASPECT(TXInstallInitAspect, TXCustomAspect);
VX_ASPECT(TXCustomInstallAspect, TXCustomAspect);
VX_ASPECT(TXInstallActionDownload, TXCustomInstallAspect);
VX_ASPECT(TXInstallAction, TXCustomInstallAspect);
VX_ASPECT(TXInstallRetryAspect, TXCustomInstallAspect);
VX_ASPECT(TXDownloadCompletedAspect, TXCustomInstallAspect);
VX_ASPECT(TXInstallCompletedAspect, TXCustomInstallAspect);

#undef VX_ASPECT

}  // namespace vx
