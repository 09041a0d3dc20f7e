// Shared by the raster library's Qt sources.
// Backend-private: nothing outside platform/ includes this.
#pragma once

namespace NSLumRasterQt {
// Makes the application object that pixel maps, fonts and the style need
// when the program has not made one (headless use without the shell).
void EnsureApplication();
}  // namespace NSLumRasterQt
