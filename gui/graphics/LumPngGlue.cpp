/*
 * Lets the PNG framework read from a medium and write to a scan-line writer, with errors crossing
 * between them as codes. Decode hands two adapters to the framework, which calls them back; a
 * callback turns its exception into a result code, and Decode raises an exception from the
 * framework's final result. BeginImage must come before WriteScanLine, which relies on the pixel
 * format and width set there.
 */
#include "gui/graphics/LumPngGlue.h"

#include <cstdlib>

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

namespace {
NSLumPng::ILumPng* gLumPng = nullptr;
void ReleaseLumPng() {
  if (gLumPng != nullptr) gLumPng->Release();
  gLumPng = nullptr;
}

// The answer of a callback for the exception being handled.
NSLumPng::TResult TranslateCurrentException() {
  // Rethrows to find the type, so this may only be called while an exception is being handled;
  // elsewhere the bare throw would end the program.
  try {
    throw;
  } catch (const std::exception& e) {
    return TranslateExceptionToLumPngCode(e);
  } catch (...) {
    return kLumPngUnknownException;
  }
}
}  // namespace

NSLumPng::ILumPng* GetLumPng() {
  if (gLumPng != nullptr) return gLumPng;
  NSLumPng::TResult result = kLumPngSuccess;
  NSLumPng::ILumPng* root = LumPng_Create("ILumPng", &result);
  if (result != kLumPngSuccess || root == nullptr) {
    if (root != nullptr) root->Release();
    // A null root reported as success needs an error code put in its place, or nothing would be
    // raised and null would be stored.
    ThrowIfLumPngError(result == kLumPngSuccess ? NSLumPng::kResultRuntimeError : result);
  }
  gLumPng = root;
  // The static initializer registers the release only once, however often the root is opened.
  static const bool registered = (std::atexit(ReleaseLumPng), true);
  (void)registered;
  return gLumPng;
}

// The process-wide codecs, made before main.
namespace {
CLumPng gPNGImageLib;
CBMPLib gBMPImageLib;
}  // namespace

CImageLib& GetPNGImageLib() { return gPNGImageLib; }
CImageLib& GetBMPImageLib() { return gBMPImageLib; }

}  // namespace NSCorvane

void CLumPng::Decode(NSCorvane::CMedia& medium, NSCorvane::CABCScanLineWriter& writer) {
  NSLumPng::ILumPng* root = NSCorvane::GetLumPng();
  CPNGMediaByteReader reader(medium);
  CPNGScanLineWriterPixelWriter pixels(writer);
  const std::int64_t start = medium.GetPosition();
  ThrowIfLumPngError(root->Decode(&reader, medium.GetSize() - start, &pixels));
}

NSLumPng::TResult CPNGMediaByteReader::Read(std::int64_t offset, std::int64_t length, void* destination) {
  try {
    // With the picture starting at 100, offset 8 reads at 108.
    fMedia.ReadAt(fStart + offset, length, destination);
    return kLumPngSuccess;
  } catch (...) {
    return NSCorvane::TranslateCurrentException();
  }
}

NSLumPng::TResult CPNGScanLineWriterPixelWriter::BeginImage(std::int32_t width, std::int32_t height,
                                                            std::int32_t pixelFormat) {
  try {
    fPixelFormat = pixelFormat;
    // Checked before the casts, which would turn -1 into 4294967295.
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    fWriter.BeginImage(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return kLumPngSuccess;
  } catch (...) {
    return NSCorvane::TranslateCurrentException();
  }
}

NSLumPng::TResult CPNGScanLineWriterPixelWriter::WriteScanLine(std::int32_t row, const std::uint8_t* bytes) {
  try {
    const auto width = static_cast<std::int32_t>(fWriter.GetWidth());
    switch (fPixelFormat) {
      case NSLumPng::kPixelFormatRGB: fWriter.WriteRGB(row, width, bytes); break;
      case NSLumPng::kPixelFormatRGBA: fWriter.WriteRGBA(row, width, bytes); break;
      default: throw std::runtime_error("unknown pixel format");
    }
    return kLumPngSuccess;
  } catch (...) {
    return NSCorvane::TranslateCurrentException();
  }
}
