// The application's part that the start and end call but that comes later:
// the skin. It keeps the interface its callers use and does the least.
#pragma once

namespace NSSniporaSkin {
void CreateSkin();
void DestroySkin() noexcept;
bool HasSkin() noexcept;
}  // namespace NSSniporaSkin
