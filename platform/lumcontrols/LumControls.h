// The widget library: standard controls placed in shell views. Opened with
// LumControls_Create over an open shell; every operation answers a result
// code, 12000 on success. State records are read and written whole.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <cstdint>

namespace NSLumControls {

using NSLumShell::TResult;

// Size codes, button roles, static-text alignment and font codes.
constexpr std::int32_t kSizeNormal = 87;
constexpr std::int32_t kSizeSmall = 88;
constexpr std::int32_t kSizeMini = 89;
constexpr std::int32_t kRoleButton = 97;
constexpr std::int32_t kRoleOK = 98;
constexpr std::int32_t kRoleCancel = 99;
constexpr std::int32_t kAlignLeft = 7;
constexpr std::int32_t kAlignRight = 8;
constexpr std::int32_t kAlignCenter = 9;
constexpr std::int32_t kFontSmallSystem = 334;
constexpr std::int32_t kFontSmallBold = 335;
constexpr std::int32_t kFontMini = 336;
constexpr std::int32_t kFontSystem = 337;
// Answer of QueryTrack: track the press as an ordinary click.
constexpr std::int32_t kTrackClick = 77;

struct TFrame {
  std::int32_t left, top, right, bottom;
};

struct TPushButtonState {
  TFrame frame;
  char16_t title[256];
  std::uint64_t userValue;
  std::int32_t enabled;
  std::int32_t reserved;
  char16_t tooltip[1024];
};
static_assert(sizeof(TPushButtonState) == 2592);
static_assert(offsetof(TPushButtonState, userValue) == 528);
static_assert(offsetof(TPushButtonState, enabled) == 536);
static_assert(offsetof(TPushButtonState, tooltip) == 544);

struct TStaticTextState {
  TFrame frame;
  char16_t text[1024];
  std::int32_t alignment;
  std::int32_t font;
  std::int32_t style;  // 97
  std::int32_t enabled;
  char16_t tooltip[1024];
};
static_assert(sizeof(TStaticTextState) == 4128);
static_assert(offsetof(TStaticTextState, alignment) == 2064);
static_assert(offsetof(TStaticTextState, tooltip) == 2080);

struct TProgressState {
  TFrame frame;
  std::int32_t value;  // per mille
  std::int32_t enabled;
  char16_t tooltip[1024];
};
static_assert(sizeof(TProgressState) == 2072);

class IPushButtonView;

class IPushButtonViewHandler {
 public:
  virtual TResult Notify(IPushButtonView* button, std::int32_t what) = 0;
  virtual TResult QueryTrack(IPushButtonView* button, std::int32_t* outTrack) = 0;
  virtual TResult Clicked(IPushButtonView* button) = 0;

 protected:
  ~IPushButtonViewHandler() = default;
};

class IPushButtonView {
 public:
  virtual TResult GetState(TPushButtonState* outState) = 0;
  virtual TResult SetState(const TPushButtonState& state) = 0;
  virtual TResult GetIView(NSLumShell::IView** outView) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IPushButtonView() = default;
};

class IStaticTextView {
 public:
  virtual TResult GetState(TStaticTextState* outState) = 0;
  virtual TResult SetState(const TStaticTextState& state) = 0;
  virtual TResult GetIView(NSLumShell::IView** outView) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IStaticTextView() = default;
};

class IProgressView {
 public:
  virtual TResult GetState(TProgressState* outState) = 0;
  virtual TResult SetState(const TProgressState& state) = 0;
  virtual TResult GetIView(NSLumShell::IView** outView) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IProgressView() = default;
};

class ILumControls {
 public:
  virtual IPushButtonView* CreatePushButtonView(NSLumShell::IView* parent, IPushButtonViewHandler* handler,
                                                const TPushButtonState& state, std::int32_t role,
                                                std::int32_t sizeCode, std::int32_t layout1,
                                                std::int32_t layout2, std::int32_t layout3, const char* name,
                                                TResult* outResult) = 0;
  virtual IStaticTextView* CreateStaticTextView(NSLumShell::IView* parent, const TStaticTextState& state,
                                                std::int32_t value, const char* name, TResult* outResult) = 0;
  virtual IProgressView* CreateProgressView(NSLumShell::IView* parent, const TProgressState& state,
                                            std::int32_t sizeCode, std::int32_t value, const char* name,
                                            TResult* outResult) = 0;
  virtual TResult Release() = 0;

 protected:
  ~ILumControls() = default;
};

}  // namespace NSLumControls

// interfaceName must be "ILumControls"; the shell must be open.
NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult);
