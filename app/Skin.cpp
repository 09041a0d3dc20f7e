/*
 * Supplies the navigator's bitmap ids and insets, the toolbar icons and the frame rectangles of
 * the knob strip. Two caches work separately: the navigator's ids sit in a function-local static
 * that does not depend on the skin object, while the icons sit in the skin and go with it. A
 * toolbar getter passes its slot to Icon, which looks up the name and reaches the cache through
 * GetSkin, so CreateSkin must have run. GetToolbarIconIfAny wraps such a getter for callers that
 * can do without the icon.
 */
#include "app/Skin.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/vorlith/Exceptions.h"
#include "gui/glue/NativeImages.h"
#include "gui/graphics/ImageCache.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace NSSniporaSkin {

namespace {

std::unique_ptr<CSniporaSkin> gSkin;

constexpr std::int32_t kKnobFrameCount = 64;

// The navigator's pictures, in the order of the horizontal operations: the
// ids are made together on the first use of any and kept until exit.
constexpr const char* kNavigatorPictures[] = {
    "NavigatorGrip_HorizZoomLeft",
    "NavigatorGrip_HorizZoomRight",
    "NavigatorGrip_HorizZoomTop",
    "NavigatorGrip_HorizZoomBottom",
    "NavigatorGrip_HorizZoomTopLeft",
    "NavigatorGrip_HorizZoomTopRight",
    "NavigatorGrip_HorizZoomBottomLeft",
    "NavigatorGrip_HorizZoomBottomRight",
    "NavigatorCurtains_Fill",
    "NavigatorCurtains_Edge",
    "NavigatorShadow_Left",
    "NavigatorShadow_LeftTop",
    "NavigatorShadow_Top",
};
// The static is filled once, by the first call that succeeds; if making an id raises, it stays
// uninitialised and the next call starts over. An index past the table raises std::out_of_range.
NSCorvane::TBitmapID NavigatorPicture(std::size_t index) {
  static const std::vector<NSCorvane::TBitmapID> ids = [] {
    std::vector<NSCorvane::TBitmapID> made;
    for (const char* name : kNavigatorPictures) made.push_back(NSCorvane::MakePNGBitmapID(std::string(name)));
    return made;
  }();
  return ids.at(index);
}

// The parameter is a reference to an array of exactly three, so a table of another size does not
// compile.
NSCorvane::TRect ByOrientation(std::int32_t orientation, const NSCorvane::TRect (&rects)[3]) {
  return orientation >= 0 && orientation < 3 ? rects[orientation] : NSCorvane::TRect();
}

struct TIconEntry {
  const char* name;
  bool isTemplate;
};
// The position in this table is the slot, both for the getters below, which pass it as a plain
// number, and for fIcons. A new icon needs kIconCount raised as well; an entry left out would
// leave a null name, from which no std::string can be made.
constexpr TIconEntry kIcons[CSniporaSkin::kIconCount] = {
    {"TBEditArrow", false},
    {"TBEditHide", false},
    {"TBEditLock", false},
    {"TBEditPen", false},
    {"TBEffectOn", true},
    {"TBPlayPreviewPlay", false},
    {"TBSilenceSelected", false},
    {"TBPlayCurrent_Mac", true},
    {"TBPlayLoop_Mac", true},
    {"TBPlayNext_Mac", true},
    {"TBPlayPrevious_Mac", true},
    {"TBPlayStop_Mac", true},
    {"PreferencesPage-General", false},
    {"PreferencesPage-Audio", false},
};

TIconRef Icon(std::size_t slot) {
  return GetSkin().GetCachedToolbarImage(slot, kIcons[slot].name, kIcons[slot].isTemplate);
}

}  // namespace

}  // namespace NSSniporaSkin

namespace NSSniporaSkin {

NSCorvane::TBitmapID CSniporaSkin::GetXYGripLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripRight() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripTop() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripBottom() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripTopLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripTopRight() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripBottomLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetXYGripBottomRight() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripRight() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripTop() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripBottom() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripTopLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripTopRight() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripBottomLeft() const { return {}; }
NSCorvane::TBitmapID CSniporaSkin::GetVertZoomGripBottomRight() const { return {}; }
// The numbers are positions in kNavigatorPictures: 0 to 7 the grips, 8 and 9 the curtains, 10 to
// 12 the shadows. Inserting a name in the middle of that table shifts the pictures of the getters
// after it.
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripLeft() const { return NavigatorPicture(0); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripRight() const { return NavigatorPicture(1); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripTop() const { return NavigatorPicture(2); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripBottom() const { return NavigatorPicture(3); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripTopLeft() const { return NavigatorPicture(4); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripTopRight() const { return NavigatorPicture(5); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripBottomLeft() const { return NavigatorPicture(6); }
NSCorvane::TBitmapID CSniporaSkin::GetHorizZoomGripBottomRight() const { return NavigatorPicture(7); }
NSCorvane::TBitmapID CSniporaSkin::GetCurtainsFill() const { return NavigatorPicture(8); }
NSCorvane::TBitmapID CSniporaSkin::GetCurtainsEdge() const { return NavigatorPicture(9); }
NSCorvane::TBitmapID CSniporaSkin::GetShadowLeft() const { return NavigatorPicture(10); }
NSCorvane::TBitmapID CSniporaSkin::GetShadowLeftTop() const { return NavigatorPicture(11); }
NSCorvane::TBitmapID CSniporaSkin::GetShadowTop() const { return NavigatorPicture(12); }

// Here and in the three methods below, a TRect carries four margins, not a place on the screen.
// They stand in the order left, top, right, bottom, as GetKnobFrameRect fills one.
NSCorvane::TRect CSniporaSkin::GetGripBorderInsets(std::int32_t orientation) const {
  static constexpr NSCorvane::TRect kRects[3] = {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}};
  return ByOrientation(orientation, kRects);
}
// Orientation 0 has its larger margin, 6, at the bottom, whereas GetGripMinimumInsets has it at
// the top.
NSCorvane::TRect CSniporaSkin::GetFrameInsets(std::int32_t orientation) const {
  static constexpr NSCorvane::TRect kRects[3] = {{3, 3, 3, 6}, {4, 4, 6, 6}, {4, 4, 4, 4}};
  return ByOrientation(orientation, kRects);
}
NSCorvane::TRect CSniporaSkin::GetGripMinimumInsets(std::int32_t orientation) const {
  static constexpr NSCorvane::TRect kRects[3] = {{3, 6, 3, 3}, {6, 6, 4, 4}, {6, 6, 6, 6}};
  return ByOrientation(orientation, kRects);
}
// Orientation 0 has margins of 11 at the left and right only, orientation 1 of 5 at the top and
// bottom only, and orientation 2 none.
NSCorvane::TRect CSniporaSkin::GetHandleInsets(std::int32_t orientation) const {
  static constexpr NSCorvane::TRect kRects[3] = {{11, 0, 11, 0}, {0, 5, 0, 5}, {0, 0, 0, 0}};
  return ByOrientation(orientation, kRects);
}

// The slot alone is the key: once it is filled, name and isTemplate are ignored, so a slot must
// always be asked for with the same pair. A slot of 14 or more raises std::out_of_range.
TIconRef CSniporaSkin::GetCachedToolbarImage(std::size_t slot, const char* name, bool isTemplate) {
  TIconRef& cached = fIcons.at(slot);
  if (cached == nullptr) {
    // The icon is held in a local until the template step is done, so an exception there cannot
    // leave a plain icon cached in a template's slot.
    TIconRef icon = NSLumShellUtils::CreateIconFromBitmapID(NSCorvane::MakePNGBitmapID(std::string(name)));
    cached = isTemplate ? NSCorvane::MakeTemplateImage(icon) : icon;
  }
  return cached;
}

// A second call replaces the skin and drops its cached icons; references from an earlier GetSkin
// are then invalid.
void CreateSkin() { gSkin = std::make_unique<CSniporaSkin>(); }

CSniporaSkin& GetSkin() {
  if (gSkin == nullptr) throw NSVorlith::XIllegalCallSequence("no skin");
  return *gSkin;
}

void DestroySkin() noexcept { gSkin.reset(); }
bool HasSkin() noexcept { return gSkin != nullptr; }

// Takes the getter rather than its result, so that the icon is made inside the try block and
// nothing escapes this noexcept function.
TIconRef GetToolbarIconIfAny(TIconRef (*getter)()) noexcept {
  if (!HasSkin()) return nullptr;
  try {
    return getter();
  } catch (...) {
    return nullptr;
  }
}

// Each number below is a position in kIcons and has to move with its entry there.
TIconRef GetEditArrowToolbarIcon() { return Icon(0); }
TIconRef GetEditHideToolbarIcon() { return Icon(1); }
TIconRef GetEditLockToolbarIcon() { return Icon(2); }
TIconRef GetEditPenToolbarIcon() { return Icon(3); }
TIconRef GetEffectOnIcon() { return Icon(4); }
TIconRef GetPreviewPlayToolbarIcon() { return Icon(5); }
TIconRef GetSilenceSelectedToolbarIcon() { return Icon(6); }
TIconRef GetPlayCurrentToolbarIcon() { return Icon(7); }
TIconRef GetPlayLoopToolbarIcon() { return Icon(8); }
TIconRef GetPlayNextToolbarIcon() { return Icon(9); }
TIconRef GetPlayPreviousToolbarIcon() { return Icon(10); }
TIconRef GetPlayStopToolbarIcon() { return Icon(11); }
TIconRef GetGeneralPageToolbarIcon() { return Icon(12); }
TIconRef GetAudioPageToolbarIcon() { return Icon(13); }

std::int32_t GetKnobFrameCount() { return kKnobFrameCount; }

NSCorvane::TRect GetKnobFrameRect(std::int32_t frame) {
  const NSCorvane::TPixelSize size = NSCorvane::GetBitmapSize(NSSnipora::GetSkinBitmapID("EffectKnob"));
  // The last frame has no gap after it, so adding 1 makes the height a whole number of pitches.
  // With frames 40 pixels high the strip has 64 * 40 + 63 = 2623 pixels, and 2624 / 64 gives a
  // pitch of 41.
  const std::int32_t pitch = std::max(1, (size.height + 1) / kKnobFrameCount);
  const std::int32_t top = std::clamp(frame, 0, kKnobFrameCount - 1) * pitch;
  // The bottom leaves out the gap pixel. With a pitch of 41, frame 2 runs from 82 to 122, and
  // frame 63 from 2583 to 2623, the end of the strip. At the smallest pitch, 1, the rectangle has
  // no height.
  return NSCorvane::TRect(0, static_cast<float>(top), static_cast<float>(size.width),
                          static_cast<float>(top + pitch - 1));
}

}  // namespace NSSniporaSkin
