/*
 * Translates between the shell's plain records and the types the program works with: events, menu
 * items, screens, rectangles, version texts and icons. Shell failures are raised, and counted
 * shell objects come back in shared pointers that release them. The menu item setters change only
 * the caller's vector, so the list still has to be written to the menu. An icon made from a bitmap
 * passes through three stages: its pixels are reordered, copied into one area of an empty canvas,
 * and the canvas is given to the shell.
 */
#include "gui/glue/ShellUtilities.h"

#include "gui/graphics/Bitmap.h"
#include "gui/graphics/ImageCache.h"

#include "foundation/corvane/shell/LumShellUtils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

namespace NSLumShellUtils {

using NSLumShell::TMouseEvent;

// The numbers in these names count bits from zero, so bit 1 is the value 2, bit 2 is 4 and bit 4
// is 16.
bool IsModifierBit1Down(std::uint32_t modifiers) noexcept { return (modifiers & 2u) != 0; }
bool IsModifierBit2Down(std::uint32_t modifiers) noexcept { return (modifiers & 4u) != 0; }
bool IsModifierBit4Down(std::uint32_t modifiers) noexcept { return (modifiers & 16u) != 0; }

// The click count must match exactly, so the third press of a triple click is neither single nor
// double.
bool IsSingleClick(const TMouseEvent& press) noexcept {
  return press.kind == NSLumShell::kMousePress && press.clickCount == 1;
}
bool IsDoubleClick(const TMouseEvent& press) noexcept {
  return press.kind == NSLumShell::kMousePress && press.clickCount == 2;
}
bool IsSingleClickRelease(const TMouseEvent& release) noexcept { return IsSingleClick(release); }
bool IsDoubleClickRelease(const TMouseEvent& release) noexcept { return IsDoubleClick(release); }
bool IsPrimaryClick(const TMouseEvent& press) noexcept {
  return (press.kind == NSLumShell::kMousePress || press.kind == NSLumShell::kMouseOtherPress) &&
         press.clickCount == 1;
}
bool IsContextClick(const TMouseEvent& press) noexcept {
  return press.kind == NSLumShell::kMouseContextPress;
}

bool IsCharKeyEvent(const NSLumShell::TKeyEvent& event, char16_t character) {
  return IsKeyPressEvent(event, character, 0);
}

// Form 1 marks the shortcut's first unit as a key code, where MakeShortcut uses form 0 for a
// character. Only the low 16 bits of the code are kept, and the shell itself decides whether the
// event matches.
bool IsKeyCodeEvent(const NSLumShell::TKeyEvent& event, std::uint32_t keyCode) {
  NSLumShell::TShortcut shortcut{};
  shortcut.keyText[0] = static_cast<char16_t>(keyCode);
  shortcut.form = 1;
  std::int32_t matches = 0;
  CheckLumShellResult(GetLumShell().EventMatchesShortcut(event, shortcut, &matches));
  return matches != 0;
}

float GetWheelScrollStep() noexcept { return 20.0f; }

std::shared_ptr<NSLumShell::ICursor> GetCursor(std::int32_t cursorID) {
  NSLumShell::ICursor* cursor = nullptr;
  const NSLumShell::TResult result = GetLumShell().GetCursor(cursorID, &cursor);
  // A result of 0 that is not success would carry no error code, so it is raised as kLogicError.
  if (result != kLumShellSuccess) ThrowLumShellError(result == 0 ? NSLumShell::kLogicError : result);
  // The pointer takes over the reference and gives it back through Release, not delete. A shared
  // pointer with its own deleter runs it for a null pointer too, hence the test.
  return std::shared_ptr<NSLumShell::ICursor>(cursor, [](NSLumShell::ICursor* c) {
    if (c) c->Release();
  });
}

void EndMouseCapture(const TMouseEvent& event) { CheckLumShellResult(GetLumShell().EndMouseCapture(event)); }

namespace {
// Gives the first match, as a pointer into the vector that holds only until the vector grows or
// shrinks.
NSLumShell::TMenuItem* FindItem(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID) {
  const auto found = std::find_if(items.begin(), items.end(), [commandID](const NSLumShell::TMenuItem& item) {
    return item.commandID == commandID;
  });
  return found == items.end() ? nullptr : &*found;
}
// A command that is not in the list is passed over silently, so callers can use one set of calls
// for differing menus. Other bits stay: flags 5 with bit 4 turned off become 1.
void SetFlag(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID, std::uint32_t bit, bool on) {
  if (NSLumShell::TMenuItem* item = FindItem(items, commandID))
    item->flags = on ? (item->flags | bit) : (item->flags & ~bit);
}
}  // namespace

void SetMenuItemEnabled(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID, bool enabled) {
  SetFlag(items, commandID, NSLumShell::kMenuItemEnabled, enabled);
}

void SetMenuItemChecked(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID, bool checked) {
  SetFlag(items, commandID, NSLumShell::kMenuItemChecked, checked);
}

void SetMenuItemTitle(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID,
                      const TUTF16String& title) {
  NSLumShell::TMenuItem* item = FindItem(items, commandID);
  if (item == nullptr) return;
  // Titles are cut at 255 units. Clearing the whole field first leaves nothing of a longer earlier
  // title behind the new one.
  const std::size_t units = std::min<std::size_t>(title.size(), 255);
  std::memset(item->title, 0, sizeof item->title);
  std::memcpy(item->title, title.data(), units * sizeof(char16_t));
}

NSLumShell::TScreenList GetScreenList() {
  NSLumShell::TScreenList screens{};
  CheckLumShellResult(GetLumShell().GetScreens(&screens));
  return screens;
}

// The conversion is exact up to 16777216 either side of zero; beyond that a float rounds, so
// 16777217 becomes 16777216.
NSCorvane::TRect ToFloatRect(const NSLumShell::TIntRect& r) noexcept {
  return ToFloatBox(r.left, r.top, r.right, r.bottom);
}
NSCorvane::TRect ToFloatBox(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) noexcept {
  return NSCorvane::TRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                          static_cast<float>(bottom));
}
NSCorvane::TPoint ToFloatPoint(std::int32_t x, std::int32_t y) noexcept {
  return NSCorvane::TPoint(static_cast<float>(x), static_cast<float>(y));
}
NSCorvane::TSize ToFloatSize(std::int32_t width, std::int32_t height) noexcept {
  return NSCorvane::TSize(static_cast<float>(width), static_cast<float>(height));
}

namespace {
TUTF16String VersionString(std::uint16_t number) {
  return GetResourceString(NSCorvane::MakeStringResourceID(1997, number));
}
TUTF16String Number(std::uint32_t value) { return NSTextPackageUtils::FormatLocalizedInt64(value, 7481); }
}  // namespace

// Builds the text from the inside out: each step hands the text so far to the next pattern as its
// first value. Version 1.2.3 beta 4, build 56, fills string 202 with 1, 2 and 3, then 203 with
// that text, word 207 and 4, then 204 with the result and 56.
TUTF16String FormatVersionText(const NSCorvane::TVersion& version) {
  using NSCorvane::TVersion;
  // A version with nothing set has a text of its own, string 200, instead of being shown as zeros.
  if (version.GetMajor() == 0 && version.GetMinor() == 0 && version.GetBugFix() == 0 &&
      version.GetStage() == TVersion::kStageFinal && version.GetStageNumber() == 0 && version.GetBuild() == 0)
    return VersionString(200);
  // A bug fix number of 0 is left out, so 1.2.0 uses the two-number pattern.
  TUTF16String text = version.GetBugFix() != 0
                          ? NSTextPackageUtils::ReplacePlaceholders(
                                VersionString(202), {Number(version.GetMajor()), Number(version.GetMinor()),
                                                     Number(version.GetBugFix())})
                          : NSTextPackageUtils::ReplacePlaceholders(
                                VersionString(201), {Number(version.GetMajor()), Number(version.GetMinor())});
  // A plain final version gets no stage. One with a stage number does, with word 208, and a stage
  // that is none of the three named takes word 205.
  if (version.GetStage() != TVersion::kStageFinal || version.GetStageNumber() != 0) {
    const std::uint16_t stageWord = version.GetStage() == TVersion::kStageAlpha   ? 206
                                    : version.GetStage() == TVersion::kStageBeta  ? 207
                                    : version.GetStage() == TVersion::kStageFinal ? 208
                                                                                  : 205;
    text = NSTextPackageUtils::ReplacePlaceholders(
        VersionString(203), {text, VersionString(stageWord), Number(version.GetStageNumber())});
  }
  if (version.GetBuild() != 0)
    text = NSTextPackageUtils::ReplacePlaceholders(VersionString(204), {text, Number(version.GetBuild())});
  return text;
}

// ---------------------------------------------------------------------------
// Icons

TIconPlacement PlaceIconImage(std::int32_t width, std::int32_t height) noexcept {
  struct TArea {
    std::int32_t upTo, side, centreX, centreY;
  };
  constexpr TArea kAreas[] = {{16, 16, 140, 95}, {32, 32, 148, 68}, {48, 48, 156, 25}, {128, 128, 65, 65}};
  // The width alone picks the area, the first one wide enough, and the image is centred on that
  // area's centre. A 24 by 24 image takes the 32 area and lands at left 148 - 12 = 136 and top 68
  // - 12 = 56, with side 32.
  for (const TArea& area : kAreas)
    if (width <= area.upTo)
      return TIconPlacement{area.centreX - width / 2, area.centreY - height / 2, area.side};
  return TIconPlacement{};
}

void CopyBitmapIntoIconCanvas(const TIconImage& image, std::uint8_t* canvas) {
  // An image with fewer pixels than its size claims is refused and the canvas stays as it was. The
  // factors are widened before multiplying, so a large size cannot wrap round and pass.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4)
    return;
  const TIconPlacement place = PlaceIconImage(image.width, image.height);
  // The area's square from the image's top-left, but never beyond the image
  // or the canvas: an image smaller than its area, or a tall narrow one,
  // would otherwise be read past its end and written past the canvas.
  const std::int32_t columns = std::min(place.side, image.width);
  const std::int32_t rows = std::min(place.side, image.height);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::int32_t canvasY = place.top + y;
    // Rows off the canvas are skipped, not shifted. An image 16 wide and 200 high has top 95 - 100
    // = -5, so its first 5 rows are dropped and the other 11 of its 16 land on rows 0 to 10.
    if (canvasY < 0 || canvasY >= NSLumShell::kIconCanvasHeight) continue;
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::int32_t canvasX = place.left + x;
      if (canvasX < 0 || canvasX >= NSLumShell::kIconCanvasWidth) continue;
      // Copies all four bytes, alpha included, without blending. The canvas must hold the full
      // canvas width times height at 4 bytes a pixel.
      std::memcpy(canvas + (std::size_t(canvasY) * NSLumShell::kIconCanvasWidth + canvasX) * 4,
                  image.pixels.data() + (std::size_t(y) * image.width + x) * 4, 4);
    }
  }
}

namespace {

// Takes over the caller's reference, so the icon must not be released elsewhere for it.
TIconRef HoldIcon(NSLumShell::IIcon* icon) {
  return TIconRef(icon, [](NSLumShell::IIcon* i) {
    if (i) i->Release();
  });
}

}  // namespace

namespace {

// The image's pixels as the icon canvas takes them: R, G, B, A per pixel.
TIconImage ReadIconImage(NSCorvane::CVRAMBitmap& bitmap) {
  // Declared before the lock so that it is destroyed after it: a converted bitmap has to outlive
  // the lock on its pixels.
  std::shared_ptr<NSCorvane::CVRAMBitmap> converted;
  NSCorvane::CVRAMBitmap* source = &bitmap;
  // The loop below reads four bytes per pixel, so any other depth is converted first.
  if (bitmap.GetInfo().depth != 32) {
    converted = NSCorvane::CreateBitmapWithAlpha(bitmap, 255);
    source = converted.get();
  }
  NSCorvane::CBitmapPixelLock lock(*source);
  TIconImage image;
  image.width = static_cast<std::int32_t>(lock.GetInfo().width);
  image.height = static_cast<std::int32_t>(lock.GetInfo().height);
  image.pixels.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
  std::uint8_t* out = image.pixels.data();
  for (std::int32_t y = 0; y < image.height; ++y) {
    // Each row's start is asked for anew because a bitmap's rows may be padded, while the output
    // is packed without gaps.
    const std::uint8_t* in = lock.GetRow(static_cast<std::uint32_t>(y));
    for (std::int32_t x = 0; x < image.width; ++x, in += 4, out += 4) {
      // Red and blue change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  return image;
}

}  // namespace

TIconRef CreateIconFromBitmapID(const NSCorvane::TBitmapID& bitmapID) {
  const NSCorvane::TImageRef fetched = NSCorvane::FetchBitmap(bitmapID);
  // The raw pointer is good only while the fetched reference is held, which is to the end of this
  // function. An image of another type, or none, raises bad_cast.
  auto* bitmap = dynamic_cast<NSCorvane::CVRAMBitmap*>(fetched.get());
  if (bitmap == nullptr) throw std::bad_cast();
  const TIconImage image = ReadIconImage(*bitmap);
  // Zeroed first, so the pixels outside the one area that gets filled stay fully transparent.
  std::vector<std::uint8_t> canvas(NSLumShell::kIconCanvasBytes, 0);
  CopyBitmapIntoIconCanvas(image, canvas.data());
  NSLumShell::IIcon* icon = nullptr;
  NSLumShell::TResult result = NSLumShell::kLogicError;
  result = GetLumShell().CreateIconFromImages(canvas.data(), &icon);
  if (result != kLumShellSuccess) ThrowLumShellError(result);
  return HoldIcon(icon);
}

TIconRef CreateIconFromResource(const NSCorvane::TResourceID& resourceID) {
  // The shell looks icons up by text, so a number is written in decimal, 128 as "128", and a name
  // goes over in UTF-8. The string has to live until the call below returns.
  std::string text;
  if (resourceID.GetKind() == NSCorvane::TResourceID::kNumbered) {
    text = std::to_string(resourceID.GetNumber());
  } else if (resourceID.IsNamed()) {
    text = NSTextPackageUtils::UTF16ToUTF8(resourceID.GetItemName());
  }
  NSLumShell::IIcon* icon = nullptr;
  const NSLumShell::TResult result = GetLumShell().CreateIconFromResource(text.c_str(), &icon);
  if (result != kLumShellSuccess) ThrowLumShellError(result);
  return HoldIcon(icon);
}

}  // namespace NSLumShellUtils
