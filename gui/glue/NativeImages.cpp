/*
 * Wraps an icon as a native image, marks that as a template and turns it back into a shell icon,
 * checking each result along the way.
 */
#include "gui/glue/NativeImages.h"

#include "foundation/corvane/shell/LumShellUtils.h"

#include <memory>

namespace NSCorvane {

NSLumShellUtils::TIconRef MakeTemplateImage(const NSLumShellUtils::TIconRef& icon) {
  using NSLumShellUtils::CheckLumShellResult;
  NSLumShell::INativeImageService* service = nullptr;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetNativeImageService(&service));
  NSLumShell::INativeImage* made = nullptr;
  CheckLumShellResult(service->CreateNativeImage(icon.get(), &made));
  const std::unique_ptr<NSLumShell::INativeImage, void (*)(NSLumShell::INativeImage*)> native(
      made, [](NSLumShell::INativeImage* image) { image->Release(); });
  CheckLumShellResult(native->SetTemplate(1));
  NSLumShell::IIcon* templated = nullptr;
  const NSLumShell::TResult result = service->CreateImageFromNative(native.get(), &templated);
  // Held before the result is checked, so an icon handed out along with a failing result is still
  // released when the check raises.
  const NSLumShellUtils::TIconRef held(templated, [](NSLumShell::IIcon* i) {
    if (i) i->Release();
  });
  CheckLumShellResult(result);
  return held;
}

}  // namespace NSCorvane
