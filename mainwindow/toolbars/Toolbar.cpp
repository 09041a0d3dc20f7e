#include "mainwindow/toolbars/Toolbar.h"

#include <algorithm>
#include <cmath>

#include "gui/graphics/DrawContext.h"

namespace NSSnipora {
namespace {

class CToolbarRowView final : public NSLumShellGlue::CABCView {
 public:
  CToolbarRowView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, int row)
      : CABCView(parent, frame, "CToolbarRowView"), fRow(row) {}

  void Draw(NSLumShell::IDrawTools* tools) override {
    NSCorvane::CDrawContext context(tools);
    const NSCorvane::TRect bounds = GetBounds();
    const std::uint8_t shade = fRow % 2 == 0 ? 0xE4 : 0xDC;
    context.FillRect(bounds, NSCorvane::TRGBAColor{shade, shade, shade, 0xFF});
    const auto bottom = static_cast<std::int32_t>(bounds.bottom) - 1;
    context.DrawLine(NSCorvane::TRGBAColor{0xB8, 0xB8, 0xB8, 0xFF}, 1.0f,
                     static_cast<std::int32_t>(bounds.left), bottom, static_cast<std::int32_t>(bounds.right),
                     bottom);
  }

 private:
  int fRow;
};

}  // namespace

CToolbar::CToolbar(NSLumShellGlue::CABCView& root, CSniporaDocument& document)
    : fRoot(root), fDocument(document) {
  const float height = std::trunc(GetToolbarHeight());
  for (int row = 0; row < kRowCount; ++row) {
    const NSCorvane::TRect frame(0.0f, height * static_cast<float>(row), 740.0f,
                                 height * static_cast<float>(row + 1));
    fRows.push_back(NSLumShellGlue::MakeSharedView(new CToolbarRowView(root, frame, row)));
  }
}

CToolbar::~CToolbar() = default;

void CToolbar::SetPosition(const NSCorvane::TRect& position) {
  const float height = std::trunc(GetToolbarHeight());
  // The rows are as wide as the content that the position spans.
  const float width = std::max(position.right - position.left, 740.0f);
  for (std::size_t row = 0; row < fRows.size(); ++row) {
    const float top = position.top + height * static_cast<float>(row);
    fRows[row]->MoveAndResize(NSCorvane::TRect(position.left, top, position.left + width, top + height));
  }
}

float CToolbar::GetHeight() const {
  return std::trunc(GetToolbarHeight()) * static_cast<float>(fRows.size());
}

}  // namespace NSSnipora
