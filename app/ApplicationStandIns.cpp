#include "app/ApplicationStandIns.h"

namespace NSSniporaSkin {
namespace {
bool gSkin = false;
}  // namespace
void CreateSkin() { gSkin = true; }
void DestroySkin() noexcept { gSkin = false; }
bool HasSkin() noexcept { return gSkin; }
}  // namespace NSSniporaSkin
