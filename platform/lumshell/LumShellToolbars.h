// Window toolbars, native images of icons, the represented file.
#pragma once

#include "platform/lumshell/LumShellApplication.h"

// ---------------------------------------------------------------------------
// Window toolbars: one bar of controls across the top of a document window or
// modeless dialog. The bar belongs to the window's frame: the content keeps
// its size below it, and the window's conversions between content and frame
// rectangles count the bar's height. Items are addressed by their index in
// the list given at creation.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::int32_t kToolbarItemButton = 9862;
constexpr std::int32_t kToolbarItemSegmented = 9863;
constexpr std::int32_t kToolbarItemPopup = 9864;
constexpr std::int32_t kToolbarItemTextField = 9865;
constexpr std::int32_t kToolbarItemSpace = 9866;

// Styles: a button of style 0 is a plain image item, any other an on/off
// button. Segmented controls: 0 momentary, 1 any number on, 2 exactly one on
// (the first at the start).
constexpr std::int32_t kSegmentsMomentary = 0;
constexpr std::int32_t kSegmentsSelectAny = 1;
constexpr std::int32_t kSegmentsSelectOne = 2;

constexpr std::int32_t kToolbarKindSelectable = 8572;  // one item shown selected at a time
constexpr std::int32_t kToolbarKindPlain = 8573;
constexpr std::int32_t kToolbarSizeRegular = 234;
constexpr std::int32_t kToolbarSizeSmall = 235;

// 32-bit pixels, the bytes blue, green, red, alpha in memory order; an image
// without pixels leaves the control its text.
struct TToolbarImage {
  std::int32_t width, height;
  const std::uint32_t* pixels;
};

// Texts are zero-terminated UTF-16; arrays hold count entries (the segments of
// a segmented control, one for the other kinds, none for a space). A control
// without an image shows the first word of its tooltip.
struct TToolbarItemSpec {
  std::int32_t kind;
  std::int32_t style;
  std::int32_t count;
  const TToolbarImage* images;
  const char16_t* const* tooltips;
  const char16_t* label;
  const char16_t* text;  // a text field's text; the field is sized to it
  const char16_t* const* menuTexts;
  std::int32_t menuCount;
  std::int64_t selectedIndex;
};

// A platform image made of a shell icon (its largest size), for toolbars.
class INativeImage {
 public:
  // The pixels, valid while the image lives and is not changed.
  virtual TResult GetToolbarImage(TToolbarImage* outImage) = 0;
  // A template image is drawn in the colour of the text around it, its own
  // colours only giving the shape (their alpha).
  virtual TResult SetTemplate(std::int32_t on) = 0;
  virtual TResult Release() = 0;

 protected:
  ~INativeImage() = default;
};

class INativeImageService {
 public:
  virtual TResult CreateNativeImage(IIcon* icon, INativeImage** outImage) = 0;
  virtual TResult CreateImageFromNative(INativeImage* image, IIcon** outIcon) = 0;
  // Told when a toolbar's text field takes the keyboard focus (a record of
  // one word: the field); nothing here needs to follow it.
  virtual TResult ToolbarOperation(const void* record, std::size_t byteSize) = 0;

 protected:
  ~INativeImageService() = default;
};

class IWindowToolbarListener {
 public:
  // A button, or the segment that was clicked (its new state is already
  // shown), or the entry chosen in a pop-up, or Return in a text field.
  virtual TResult ItemActivated(std::int32_t item, std::int32_t value) = 0;
  // A text field's editing ended, or is committed by a press on another item
  // of the bar (before that item's activation).
  virtual TResult TextEditingEnded(std::int32_t item, const char16_t* text) = 0;
  // A text field got the keyboard focus.
  virtual TResult TextFieldFocused(std::int32_t item) = 0;

 protected:
  ~IWindowToolbarListener() = default;
};

class IWindowToolbar {
 public:
  virtual TResult EnableItem(std::int32_t item, std::int32_t enabled) = 0;
  virtual TResult SetButtonState(std::int32_t item, std::int32_t on) = 0;
  // Exactly-one controls turn the others off.
  virtual TResult SetSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t on) = 0;
  virtual TResult IsSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t* outOn) = 0;
  virtual TResult SelectPopupItem(std::int32_t item, std::int64_t index) = 0;
  virtual TResult GetSelectedPopupIndex(std::int32_t item, std::int64_t* outIndex) = 0;
  virtual TResult SetText(std::int32_t item, const char16_t* text) = 0;
  virtual TResult GetText(std::int32_t item, ITextGetter* getter) = 0;
  // The item shown selected (selectable bars); -1 none.
  virtual TResult SelectItem(std::int32_t item) = 0;
  virtual TResult GetSelectedItem(std::int32_t* outItem) = 0;
  virtual TResult IsTextFieldEditing(std::int32_t* outEditing) = 0;
  // The platform's control of the item (a QWidget* here), null for spaces.
  virtual TResult GetItemControl(std::int32_t item, void** outControl) = 0;
  virtual TResult GetHeight(std::int32_t* outHeight) = 0;
  // Takes the bar off the window; no call of the listener after this.
  virtual TResult Release() = 0;

 protected:
  ~IWindowToolbar() = default;
};

}  // namespace NSLumShell

// The window keeps its content size; the frame grows by the bar.
NSLumShell::TResult LumShell_CreateWindowToolbar(NSLumShell::IWindow* window, std::int32_t kind,
                                                 std::int32_t sizeCode, std::int32_t showLabels,
                                                 const NSLumShell::TToolbarItemSpec* items,
                                                 std::int32_t count, const char16_t* identifier,
                                                 NSLumShell::IWindowToolbarListener* listener,
                                                 NSLumShell::IWindowToolbar** outToolbar);
// The file a window shows (its path, UTF-8), or none.
NSLumShell::TResult LumShell_SetWindowRepresentedFile(NSLumShell::IWindow* window,
                                                      const char* utf8PathOrNull);
NSLumShell::TResult LumShell_GetWindowRepresentedFile(NSLumShell::IWindow* window,
                                                      NSLumShell::ITextGetter* getter);
