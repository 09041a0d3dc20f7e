// The rules both widget libraries share, on their own.
#include "platform/lumcontrols/ControlsCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace NSLumShell;
using namespace NSLumControls;
using namespace NSLumControlsCommon;

namespace {

TEST(ControlsCommon, SliderPositionsStayInTheRangeAndAPageIsATenth) {
  struct TCase {
    std::int32_t position, maximum, clamped, page;
  } const cases[] = {
      {50, 100, 50, 10},
      {-5, 100, 0, 10},
      {500, 100, 100, 10},
      {3, 5, 3, 1},
      // A negative maximum is an empty range, not a reversed one.
      {7, -20, 0, 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ClampSliderPosition(c.position, c.maximum), c.clamped) << c.position << " " << c.maximum;
    EXPECT_EQ(SliderPageStep(c.maximum), c.page) << c.maximum;
  }
}

TEST(ControlsCommon, AnEditIsTakenAsTheFilterLeavesIt) {
  TFilteredEdit edit;
  // The filter drops the digits and puts the caret at the end.
  const TEditFilter noDigits = [](char16_t* text, std::int32_t* start, std::int32_t* end) {
    std::u16string kept;
    for (const char16_t* c = text; *c; ++c)
      if (*c < u'0' || *c > u'9') kept += *c;
    std::copy(kept.begin(), kept.end(), text);
    text[kept.size()] = 0;
    *start = *end = 100;
    return true;
  };
  ASSERT_TRUE(FilterEdit(u"a1b2c", 2, 4, noDigits, &edit));
  EXPECT_EQ(edit.text, u"abc");
  EXPECT_EQ(edit.selection.start, 3);
  EXPECT_EQ(edit.selection.end, 3);

  // Without a filter the edit is cut to the field's capacity, the selection with it.
  const std::u16string tooLong(kTextUnits + 10, u'x');
  ASSERT_TRUE(FilterEdit(tooLong, static_cast<std::int32_t>(tooLong.size()), -4, {}, &edit));
  EXPECT_EQ(edit.text.size(), kTextUnits);
  EXPECT_EQ(edit.selection.start, static_cast<std::int32_t>(kTextUnits));
  EXPECT_EQ(edit.selection.end, static_cast<std::int32_t>(kTextUnits));

  // A filter whose call ended the field leaves nothing to take.
  EXPECT_FALSE(FilterEdit(
      u"abc", 0, 0, [](char16_t*, std::int32_t*, std::int32_t*) { return false; }, &edit));
}

class CItem final : public ILayoutable {
 public:
  TResult GetLayoutInfo(TLayoutInfo*) override { return kOK; }
  TResult SetFrame(const TFrame& frame) override {
    fFrame = frame;
    ++fPlaced;
    return fAnswer;
  }
  TFrame fFrame{};
  int fPlaced = 0;
  TResult fAnswer = kOK;
};

TEST(ControlsCommon, ToolbarRowsAnswerTheFirstFailureAndStopThereWhenAsked) {
  auto record = std::make_unique<TToolbarManagerRecord>();
  CItem items[3];
  items[0].fAnswer = kInvalidArgument;
  items[1].fAnswer = kIllegalCallSequence;
  record->count = 1;
  record->width = 100;
  record->entries[0].height = 20;
  record->entries[0].count = 3;
  for (int i = 0; i < 3; ++i) record->entries[0].items[i] = {&items[i], 10, 10, 0, 0};

  EXPECT_EQ(LayOutToolbarRows(*record, 100, true), kInvalidArgument);
  EXPECT_EQ(items[0].fPlaced, 1);
  EXPECT_EQ(items[1].fPlaced, 0);
  EXPECT_EQ(items[2].fPlaced, 0);

  EXPECT_EQ(LayOutToolbarRows(*record, 100, false), kInvalidArgument);
  EXPECT_EQ(items[2].fPlaced, 1);
  EXPECT_EQ(items[2].fFrame.left, 24);
  EXPECT_EQ(items[2].fFrame.top, 5);
}

}  // namespace
