// The window toolbar of a glue window: built from item descriptions, it turns
// clicks, pop-up choices and text edits into calls on its owner's handler,
// always by the program's own command ids, and offers small state operations
// by command id. The bar belongs to the window's frame, above its content.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <memory>
#include <vector>

// A toolbar image is a shell icon (the skin's); the bar shows it through the
// shell's native image service, so template icons keep their theme tint. An
// item without one shows its text instead.
using TToolbarIconRef = NSLumShellUtils::TIconRef;

struct TMacWindowToolbarItemSpec {
  static constexpr std::int32_t kButton = NSLumShell::kToolbarItemButton;
  static constexpr std::int32_t kSegmented = NSLumShell::kToolbarItemSegmented;
  static constexpr std::int32_t kPopup = NSLumShell::kToolbarItemPopup;
  static constexpr std::int32_t kTextField = NSLumShell::kToolbarItemTextField;
  static constexpr std::int32_t kSpace = NSLumShell::kToolbarItemSpace;

  TMacWindowToolbarItemSpec(std::int32_t kind, std::vector<std::int32_t> commandIDs,
                            std::vector<TToolbarIconRef> images, std::vector<TUTF16String> tooltips,
                            TUTF16String label, std::int32_t style, TUTF16String text,
                            std::vector<TUTF16String> menuTexts, std::int64_t selectedIndex);

  static TMacWindowToolbarItemSpec CreateButton(std::int32_t commandID, TToolbarIconRef image,
                                                const TUTF16String& tooltip, const TUTF16String& label,
                                                std::int32_t style);
  static TMacWindowToolbarItemSpec CreateSegmented(std::vector<std::int32_t> commandIDs,
                                                   std::vector<TToolbarIconRef> images,
                                                   std::vector<TUTF16String> tooltips,
                                                   const TUTF16String& label, std::int32_t style);
  static TMacWindowToolbarItemSpec CreatePopup(std::int32_t commandID, std::vector<TUTF16String> menuTexts,
                                               std::int64_t selectedIndex, const TUTF16String& tooltip,
                                               const TUTF16String& label);
  static TMacWindowToolbarItemSpec CreateTextField(std::int32_t commandID, const TUTF16String& text,
                                                   const TUTF16String& tooltip, const TUTF16String& label);
  static TMacWindowToolbarItemSpec CreateSpace();

  std::int32_t fKind;
  std::int32_t fStyle;
  std::vector<std::int32_t> fCommandIDs;
  std::vector<TToolbarIconRef> fImages;
  std::vector<TUTF16String> fTooltips;
  TUTF16String fLabel;
  TUTF16String fText;
  std::vector<TUTF16String> fMenuTexts;
  std::int64_t fSelectedIndex;
};

class IMacWindowToolbarHandler {
 public:
  // A button, or a segment of a segmented control (the id of the segment
  // that was clicked).
  virtual void ToolbarCommand(std::int32_t commandID) = 0;
  virtual void ToolbarPopupSelected(std::int32_t commandID, std::int64_t selectedIndex) = 0;
  // A text field's editing ended, or was committed by a click on another control.
  virtual void ToolbarTextChanged(std::int32_t commandID, const TUTF16String& text) = 0;
  // The user pressed Return in a text field.
  virtual void ToolbarTextFieldAction(std::int32_t commandID) = 0;

 protected:
  ~IMacWindowToolbarHandler() = default;
};

class CMacWindowToolbar final : private NSLumShell::IWindowToolbarListener {
 public:
  static constexpr std::int32_t kSelectableToolbar = NSLumShell::kToolbarKindSelectable;
  static constexpr std::int32_t kPlainToolbar = NSLumShell::kToolbarKindPlain;
  static constexpr std::int32_t kRegularSize = NSLumShell::kToolbarSizeRegular;
  static constexpr std::int32_t kSmallSize = NSLumShell::kToolbarSizeSmall;

  CMacWindowToolbar(NSLumShellGlue::CABCWindow& window, std::int32_t toolbarKind, std::int32_t sizeCode,
                    bool showLabels, const std::vector<TMacWindowToolbarItemSpec>& specs,
                    const TUTF16String& identifier, IMacWindowToolbarHandler& handler);
  ~CMacWindowToolbar();
  CMacWindowToolbar(const CMacWindowToolbar&) = delete;
  CMacWindowToolbar& operator=(const CMacWindowToolbar&) = delete;

  // The first spec that carries the id; XNotFound "bad command id" otherwise.
  std::size_t FindItemIndex(std::int32_t commandID) const;
  // The platform's control of the item (a widget).
  void* GetItemView(std::int32_t commandID) const;
  void* GetItemControl(std::int32_t commandID) const { return GetItemView(commandID); }
  void EnableItem(std::int32_t commandID, bool enabled);
  void SetButtonState(std::int32_t commandID, bool on);
  void SelectSegment(std::int32_t commandID);
  void SetSegmentSelected(std::int32_t commandID, bool selected);
  bool IsSegmentSelected(std::int32_t commandID) const;
  void SelectPopupItem(std::int32_t commandID, std::int64_t index);
  std::int64_t GetSelectedPopupIndex(std::int32_t commandID) const;
  void SetTextFieldText(std::int32_t commandID, const TUTF16String& text);
  TUTF16String GetTextFieldText(std::int32_t commandID) const;
  void SelectItem(std::int32_t commandID);
  bool IsTextFieldEditing() const;

  // Item identifiers: the toolbar's identifier, ".item." and the index.
  TUTF16String MakeItemIdentifier(std::size_t index) const;
  // The index in an item identifier; 0 when nothing parses.
  std::int64_t ParseItemIndex(const TUTF16String& itemIdentifier) const;
  // The identifiers of the items; spaces count only when asked for.
  std::vector<TUTF16String> GetItemIdentifiers(bool withSpaces) const;
  // What a selectable bar lets the user select (none for a plain bar).
  std::vector<TUTF16String> GetSelectableItemIdentifiers() const;

  std::int32_t GetToolbarKind() const noexcept { return fKind; }
  const std::vector<TMacWindowToolbarItemSpec>& GetItemSpecs() const noexcept { return fSpecs; }
  // The shell's bar, for test input.
  NSLumShell::IWindowToolbar* GetShellToolbar() const noexcept { return fToolbar; }

 private:
  NSLumShell::TResult ItemActivated(std::int32_t item, std::int32_t value) override;
  NSLumShell::TResult TextEditingEnded(std::int32_t item, const char16_t* text) override;
  NSLumShell::TResult TextFieldFocused(std::int32_t item) override;
  std::size_t FindSegment(std::size_t index, std::int32_t commandID) const;
  // The icon as the bar shows it, through the shell's native image service.
  NSLumShell::TToolbarImage NativeToolbarImage(NSLumShell::IIcon& icon);

  std::int32_t fKind;
  IMacWindowToolbarHandler& fHandler;
  std::vector<TMacWindowToolbarItemSpec> fSpecs;
  TUTF16String fIdentifier;
  // The native images of the items' icons: the bar's image records point
  // into them for its lifetime.
  std::vector<std::shared_ptr<NSLumShell::INativeImage>> fNativeImages;
  NSLumShell::IWindowToolbar* fToolbar = nullptr;
};

// The file a window stands for, shown with its title; none clears it.
void SetWindowRepresentedURL(NSLumShellGlue::CABCWindow& window, NSLumStore::IFileSpec& file);
void ClearWindowRepresentedURL(NSLumShellGlue::CABCWindow& window);
// The path a window stands for, empty for none.
TUTF16String GetWindowRepresentedPath(NSLumShellGlue::CABCWindow& window);
