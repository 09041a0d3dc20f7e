/*
 * Turns the audio-device library's result codes and manually released objects into exceptions,
 * shared pointers and plain vectors. The library root is opened on first use and cached, so driver
 * lists, stored specifications and the client's driver come from the same object. Lists are cloned
 * or converted entry by entry and then released, and a failure on the way raises instead of giving
 * a partial result. CClient creates its driver on the null driver, sends selections and settings
 * down to it and passes its callbacks up to the renderer. The renderer is held as a plain pointer,
 * so it has to outlive the client.
 */
#include "engine/audio/AudioDeviceClient.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "foundation/corvane/DesktopServices.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSLumAudioPortUtils {

using namespace NSLumAudioPort2;
using NSTextPackageUtils::ApplicationEncodingToUTF16;
using NSTextPackageUtils::CompareUTF16IgnoringCase;

namespace {

// Owned by this file: set by the first successful GetAudioPortLibrary, given back and cleared by
// ReleaseAudioPortLibrary.
ILumAudioPort2* gLibrary = nullptr;
// Stays true for the rest of the process, so repeated failures to open the library raise each time
// but show one alert.
bool gFatalAlertShown = false;

[[noreturn]] void Raise(TResult code) { ThrowLumAudioPortError(code, NSVorlith::TExceptionBody()); }

// Anything but kResultSuccess raises, so callers that treat a code such as kResultRefused or
// kResultNotReady as normal have to test for it before coming here.
void Check(TResult code) {
  if (code != kResultSuccess) Raise(code);
}

// Shared by both setters that take a channel count, so a count that is too large gives the same
// exception type whether it comes from a caller, a device or a stored record.
[[noreturn]] void RaiseChannelCount() {
  NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                .SetException(NSVorlith::XFormatViolation(""))
                                .SetTargetObjectType("audio_driver"));
}

TDriverSpecRef Adopt(IDriverSpec* spec) {
  // A call may report success and still return no object; that case ends here as bad_alloc, so
  // callers don't test for null themselves.
  if (!spec) throw std::bad_alloc();
  try {
    return TDriverSpecRef(spec, [](IDriverSpec* s) { s->Release(); });
  } catch (...) {
    spec->Release();
    throw;
  }
}

// The library's list of every driver, entry 0 the null driver; the list
// object is released at once, also when copying fails.
TDriverSpecList GetAllDriverSpecs() {
  TResult result = kResultSuccess;
  IDriverSpecList* list = GetAudioPortLibrary()->GetDriverSpecs(&result);
  if (result != kResultSuccess || !list) {
    // A list may come back together with an error code, so it is released before raising. Success
    // without a list is reported as kResultNoObject, since raising a success code would say
    // nothing.
    if (list) list->Release();
    Raise(result == kResultSuccess ? kResultNoObject : result);
  }
  TDriverSpecList out;
  try {
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      // Starts as an error, so a Clone that returns without writing its result counts as failed.
      TResult cloneResult = kResultLogicError;
      IDriverSpec* clone = list->GetItems()[i]->Clone(&cloneResult);
      if (cloneResult != kResultSuccess) {
        if (clone) clone->Release();
        Raise(cloneResult);
      }
      out.push_back(Adopt(clone));
    }
  } catch (...) {
    list->Release();
    throw;
  }
  list->Release();
  return out;
}

// Takes over the list and releases it on every path. Entries are converted into a local vector
// while the list is still alive, and the caller's vector is swapped in last, so a failure leaves
// its old contents in place.
template <typename TList, typename TOut, typename TConvert>
void CopyList(TList* list, TResult result, std::vector<TOut>& out, TConvert convert) {
  if (result != kResultSuccess || !list) {
    if (list) list->Release();
    Raise(result == kResultSuccess ? kResultNoObject : result);
  }
  std::vector<TOut> entries;
  try {
    for (int32_t i = 0; i < list->GetCount(); ++i) entries.push_back(convert(list->GetData()[i]));
  } catch (...) {
    list->Release();
    throw;
  }
  list->Release();
  out.swap(entries);
}

// Reads a fixed-size text field: stops at the first zero unit or at the capacity, so a field
// filled to its end without a terminator is not read past.
TUTF16String Units(const char16_t* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return TUTF16String(text, n);
}

bool Equal(const TUTF16String& a, const TUTF16String& b) {
  return CompareUTF16IgnoringCase(a, b) == NSTextPackageUtils::kCompareEqual;
}

}  // namespace

// Returns the cached root or tries to open it. A failed attempt leaves gLibrary null, so the next
// call tries again; the caller gets XAbort each time, whether creation threw, returned an error
// code or returned no object.
ILumAudioPort2* GetAudioPortLibrary() {
  if (gLibrary) return gLibrary;
  ILumAudioPort2* root = nullptr;
  bool opened = false;
  try {
    int options = 0;
    TResult result = kResultSuccess;
    root = LumAudioPort_Create("ILumAudioPort2", &options, &result);
    opened = result == kResultSuccess && root;
  } catch (...) {
  }
  if (!opened) {
    // Creation may hand back an object along with an error code; it is not cached, so it is
    // released here.
    if (root) root->Release();
    if (!gFatalAlertShown) {
      gFatalAlertShown = true;
      NSCorvane::DisplayFatalAlert("Application", "Failed to open AudioCard support library",
                                   "Application can not run");
    }
    NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("Failed to open AudioCard support library");
  }
  gLibrary = root;
  return gLibrary;
}

// Does nothing when the library isn't open. Clearing the pointer lets a later GetAudioPortLibrary
// open it afresh.
void ReleaseAudioPortLibrary() {
  if (!gLibrary) return;
  gLibrary->Release();
  gLibrary = nullptr;
}

// Clones the library's whole driver list to take its first entry, so IsNullDriverSpec pays for a
// full listing on every call.
TDriverSpecRef GetNullDriverSpec() {
  TDriverSpecList all = GetAllDriverSpecs();
  if (all.empty()) Raise(kResultNoObject);
  return all.front();
}

bool IsNullDriverSpec(const TDriverSpecRef& spec) { return IsSameDriverSpec(spec, GetNullDriverSpec()); }

TDriverSpecList GetAvailableDriverSpecs() {
  TDriverSpecList all = GetAllDriverSpecs();
  TDriverSpecList available;
  // Starts at 1 because entry 0 is the null driver, which is not offered as a choice.
  for (size_t i = 1; i < all.size(); ++i)
    if (GetDriverSpecInfo(all[i]).available != 0) available.push_back(all[i]);
  return available;
}

TDriverSpecRef CloneDriverSpec(const TDriverSpecRef& spec) {
  // As in the listing above, the error start value makes an unwritten result a failure.
  TResult result = kResultLogicError;
  IDriverSpec* clone = spec->Clone(&result);
  if (result != kResultSuccess) {
    if (clone) clone->Release();
    Raise(result);
  }
  return Adopt(clone);
}

// The same pointer on both sides, two nulls included, is equal without asking the library; one
// null against a specification is different. Two separate objects, such as a specification and its
// clone, are compared by the library.
bool IsSameDriverSpec(const TDriverSpecRef& a, const TDriverSpecRef& b) {
  if (a.get() == b.get()) return true;
  if (!a || !b) return false;
  int32_t same = 0;
  Check(a->IsSameDriver(b.get(), &same));
  return same != 0;
}

TDriverInfo GetDriverSpecInfo(const TDriverSpecRef& spec) {
  TDriverInfo info;
  // Fields the library leaves unwritten read as zero, which means empty names and cleared flags.
  std::memset(&info, 0, sizeof(info));
  Check(spec->GetInfo(&info));
  return info;
}

TUTF16String GetDriverSpecName(const TDriverSpecRef& spec) {
  TDriverInfo info = GetDriverSpecInfo(spec);
  return Units(info.displayName, 512);
}

bool CanSelectOutputChannels(const TDriverSpecRef& spec) {
  return GetDriverSpecInfo(spec).canSelectOutputChannels != 0;
}

std::vector<TUTF16String> GetDriverSpecNames(const TDriverSpecList& list) {
  std::vector<TUTF16String> names;
  for (const auto& spec : list) names.push_back(GetDriverSpecName(spec));
  return names;
}

// Gives the index of the first match or -1. GetDriverSpecAt rejects -1, so passing a failed search
// on to it raises out_of_range.
int16_t FindDriverSpec(const TDriverSpecRef& spec, const TDriverSpecList& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (IsSameDriverSpec(spec, list[i])) return static_cast<int16_t>(i);
  return -1;
}

TDriverSpecRef GetDriverSpecAt(const TDriverSpecList& list, int16_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) throw std::out_of_range("driver index");
  return list[static_cast<size_t>(index)];
}

// The list receives a clone, not a second reference to the caller's object. The specification must
// not be null, because cloning calls a method on it.
void AddDriverSpecIfMissing(TDriverSpecList& list, const TDriverSpecRef& spec) {
  if (FindDriverSpec(spec, list) < 0) list.push_back(CloneDriverSpec(spec));
}

// Sorts by repeated stable partitions: next marks the end of the part already placed, and each
// pass pulls its matches to that point while the rest keep their order. Given other, plain ASIO,
// flagged ASIO, HAL and one of the maker's own, the result is own, HAL, flagged ASIO, plain ASIO,
// other. Work happens on a copy, so an exception leaves the caller's list as it was.
void SortDriverSpecs(TDriverSpecList& list) {
  TDriverSpecList work = list;
  // The maker's own drivers first; GetInfo's result does not matter here.
  auto ours = [](const TDriverSpecRef& spec) {
    // Zeroed because the result is ignored: if GetInfo fails without writing, both names are empty
    // and the driver simply isn't counted as the maker's own. Availability isn't tested here, so
    // an unavailable driver of the maker still moves to the front.
    TDriverInfo info;
    std::memset(&info, 0, sizeof(info));
    spec->GetInfo(&info);
    return Equal(Units(info.manufacturer, 256), u"Quenlark") ||
           Equal(Units(info.displayName, 512), u"Kestrun");
  };
  auto next = std::stable_partition(work.begin(), work.end(), ours);
  // The order of this array is the order of the groups. Drivers of a type not named here, and
  // unavailable ones, match no pass and stay at the end in their earlier order.
  for (const char* type : {"CoreAudio HAL", "ASIO", "DX", "MME", "SM"}) {
    if (next == work.end()) break;
    TUTF16String wide = ApplicationEncodingToUTF16(type);
    auto matches = [&](const TDriverSpecRef& spec, bool flagged) {
      // Unlike the first partition, this raises when the information can't be read, which abandons
      // the sort.
      TDriverInfo info = GetDriverSpecInfo(spec);
      return info.available != 0 && Equal(Units(info.type, 256), wide) && (info.orderFirst != 0) == flagged;
    };
    // Two passes per type put drivers with orderFirst set ahead of the others of the same type.
    next = std::stable_partition(next, work.end(), [&](const TDriverSpecRef& s) { return matches(s, true); });
    next =
        std::stable_partition(next, work.end(), [&](const TDriverSpecRef& s) { return matches(s, false); });
  }
  list.swap(work);
}

std::vector<uint8_t> SerializeDriverSpec(const TDriverSpecRef& spec) {
  std::vector<uint8_t> bytes;
  // The writer keeps a reference to bytes and appends to it, so the vector has to live at least as
  // long as the writer.
  ByteVectorByteWriter writer(bytes);
  int32_t value = 0;
  Check(GetAudioPortLibrary()->SerializeDriverSpec(spec.get(), &writer, &value));
  return bytes;
}

// Gives null instead of an exception for bytes the library can't turn into a specification, and
// also when opening the library or allocating fails. Callers have to test the result before using
// it.
TDriverSpecRef CreateDriverSpecFromBytes(const std::vector<uint8_t>& bytes) {
  try {
    ByteVectorByteReader reader(bytes);
    int32_t value = 0;
    TResult result = kResultSuccess;
    IDriverSpec* spec = GetAudioPortLibrary()->RecreateDriverSpec(&reader, &value, &result);
    if (result != kResultSuccess || !spec) {
      if (spec) spec->Release();
      return nullptr;
    }
    return Adopt(spec);
  } catch (...) {
    return nullptr;
  }
}

// --- settings ---

TDriverSettings::TDriverSettings() { std::memset(&fBlock, 0, sizeof(fBlock)); }

// Both counts are checked before either is stored, so a refused call changes nothing. 256 is
// accepted and 257 is refused. The flag arrays are left alone, so a larger count brings flags into
// view that were already in the block.
void TDriverSettings::SetChannelCounts(uint32_t secondary, uint32_t outputs) {
  if (secondary > kMaxChannels || outputs > kMaxChannels) RaiseChannelCount();
  fSecondaryCount = secondary;
  fOutputCount = outputs;
}

void TDriverSettings::SetActiveOutputChannels(const std::vector<bool>& active) {
  if (active.size() > kMaxChannels) RaiseChannelCount();
  fOutputCount = static_cast<uint32_t>(active.size());
  // The whole array is cleared, not just the new length. After {true, false, true, true}, setting
  // {true, false} leaves entries 2 and 3 at zero, so raising the count later doesn't bring old
  // flags back.
  std::memset(fBlock.activeOutputFlags, 0, sizeof(fBlock.activeOutputFlags));
  for (size_t i = 0; i < active.size(); ++i)
    if (active[i]) fBlock.activeOutputFlags[i] = 1;
}

std::vector<bool> TDriverSettings::GetActiveOutputChannels() const {
  std::vector<bool> active(fOutputCount);
  for (uint32_t i = 0; i < fOutputCount; ++i) active[i] = fBlock.activeOutputFlags[i] != 0;
  return active;
}

namespace {
// Used by both reader and writer, so they agree on the version. The reader compares just the major
// number, which means a change to the field order or widths needs a new major version.
const NSCorvane::TVersion& SettingsVersion() {
  static const NSCorvane::TVersion version(1, 0, 0);
  return version;
}
}  // namespace

// Reads the fields in exactly the order WriteDriverSettings stores them. Starting from the zeroing
// constructor gives parts of the block that aren't stored, such as the opaque bytes, the value
// zero.
TDriverSettings::TDriverSettings(NSCorvane::CMedia& media) : TDriverSettings() {
  NSCorvane::TVersion version(media);
  if (version.GetMajor() != SettingsVersion().GetMajor())
    NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("");
  fBlock.bufferSize = media.ReadBigEndian32();
  fBlock.clockSourceIndex = media.ReadBigEndian32();
  fBlock.sampleRate = media.ReadBigEndian32();
  uint32_t secondary = media.ReadBigEndian32();
  uint32_t outputs = media.ReadBigEndian32();
  // Has to come before the loops: the counts come from the medium and bound the indexes into both
  // flag arrays.
  SetChannelCounts(secondary, outputs);
  for (uint32_t i = 0; i < secondary; ++i)
    fBlock.secondaryChannelFlags[i] = static_cast<uint8_t>(media.ReadBigEndian32());
  for (uint32_t i = 0; i < outputs; ++i)
    fBlock.activeOutputFlags[i] = static_cast<uint8_t>(media.ReadBigEndian32());
  fBlock.lastWord = 0;
}

// Stores selected fields as 32-bit big-endian words after the version, one word per flag. With one
// secondary and two output channels that is five words and three flag words, 32 bytes beyond the
// version. The opaque bytes and lastWord are not stored.
void WriteDriverSettings(const TDriverSettings& settings, NSCorvane::CMedia& media) {
  SettingsVersion().WriteTo(media);
  const auto& block = settings.Block();
  media.WriteBigEndian32(block.bufferSize);
  media.WriteBigEndian32(block.clockSourceIndex);
  media.WriteBigEndian32(block.sampleRate);
  uint32_t secondary = std::min(settings.GetSecondaryChannelCount(), TDriverSettings::kMaxChannels);
  uint32_t outputs = std::min(settings.GetOutputChannelCount(), TDriverSettings::kMaxChannels);
  media.WriteBigEndian32(secondary);
  media.WriteBigEndian32(outputs);
  for (uint32_t i = 0; i < secondary; ++i) media.WriteBigEndian32(block.secondaryChannelFlags[i]);
  for (uint32_t i = 0; i < outputs; ++i) media.WriteBigEndian32(block.activeOutputFlags[i]);
}

uint32_t SnapToListedValue(uint32_t wanted, const std::vector<int32_t>& list) {
  uint32_t best = wanted;
  bool found = false;
  uint32_t bestDistance = 0;
  for (int32_t entry : list) {
    // Relies on unsigned wraparound. For 50000, entry 48000 is 2000 away, while 96000 wraps to
    // 4294921296 and loses. For 32000, the entries 44100, 48000 and 96000 all wrap, and the
    // largest entry gives the smallest distance, so 96000 is chosen.
    uint32_t distance = wanted - static_cast<uint32_t>(entry);
    if (!found || distance < bestDistance) {
      best = static_cast<uint32_t>(entry);
      bestDistance = distance;
      found = true;
    }
  }
  return best;
}

// --- byte vectors ---

TResult ByteVectorByteReader::Read(int64_t offset, int64_t length, void* buffer) {
  if (offset < 0 || length < 0 || !buffer || static_cast<uint64_t>(offset) > fBytes.size() ||
      static_cast<uint64_t>(length) > fBytes.size() - static_cast<uint64_t>(offset))
    return kResultInvalidArgument;
  // A zero-length read at a valid offset succeeds without memcpy, whose source pointer could be
  // null for an empty vector.
  if (length) std::memcpy(buffer, fBytes.data() + offset, static_cast<size_t>(length));
  return kResultSuccess;
}

TResult ByteVectorByteWriter::Write(int64_t position, int64_t count, const void* data) {
  // Append only: the position has to equal the current size, so gaps and overwrites are refused.
  // Null data is refused even for a count of zero.
  if (position != static_cast<int64_t>(fBytes.size()) || count < 0 || !data) return kResultInvalidArgument;
  try {
    auto* p = static_cast<const uint8_t*>(data);
    fBytes.insert(fBytes.end(), p, p + count);
  } catch (...) {
    // The library is the caller here, so a failed allocation goes back as a result code and not as
    // an exception.
    return TranslateExceptionToLumAudioPortCode(NSVorlith::TExceptionBody());
  }
  return kResultSuccess;
}

TResult ByteVectorByteWriter::GetSize(int64_t* size) {
  if (!size) return kResultInvalidArgument;
  *size = static_cast<int64_t>(fBytes.size());
  return kResultSuccess;
}

// --- client ---

CClient::CClient(NSLumAudioPort2::IRenderer* renderer, int32_t value) : fRenderer(renderer) {
  TDriverSpecRef nullSpec = GetNullDriverSpec();
  TResult result = kResultSuccess;
  fDriver = GetAudioPortLibrary()->CreateDriver(this, value, nullSpec.get(), &fDriverStatus, &result);
  if (result != kResultSuccess || !fDriver) {
    // The destructor doesn't run for an object whose constructor throws, so a driver returned
    // together with an error is released here.
    if (fDriver) fDriver->Release();
    fDriver = nullptr;
    Raise(result == kResultSuccess ? kResultNoObject : result);
  }
}

CClient::~CClient() {
  if (fDriver) fDriver->Release();
}

// The library reports the new status through fDriverStatus, the value IsDriverRunning compares
// with 1.
void CClient::StartDriver() { Check(fDriver->Start(&fDriverStatus)); }
void CClient::StopDriver() { Check(fDriver->Stop()); }

bool CClient::SelectDriver(const TDriverSpecRef& spec) {
  TResult result = fDriver->SelectDriver(spec.get(), &fDriverStatus);
  // A refusal is an ordinary answer and becomes false; other failures raise.
  if (result == kResultRefused) return false;
  Check(result);
  return true;
}

bool CClient::SelectDriverWithSettings(const TDriverSpecRef& spec, const TDriverSettings& settings) {
  // The library takes a pointer to a writable block, so it gets a copy and the caller's settings
  // stay unchanged.
  NSLumAudioPort2::TSettingsBlock copy = settings.Block();
  TResult result = fDriver->SelectDriverWithSettings(spec.get(), &copy, &fDriverStatus);
  if (result == kResultRefused) return false;
  Check(result);
  return true;
}

TDriverSpecRef CClient::GetCurrentDriverSpec() {
  TResult result = kResultSuccess;
  IDriverSpec* spec = fDriver->GetDriverSpec(&result);
  if (result != kResultSuccess) {
    if (spec) spec->Release();
    Raise(result);
  }
  return Adopt(spec);
}

void CClient::GetSampleRates(std::vector<int32_t>& rates) {
  TResult result = kResultSuccess;
  IIntegerList* list = fDriver->GetSampleRates(&result, 0);
  // The cast to signed is undone in SnapToListedValue, which casts back to unsigned before
  // subtracting.
  CopyList(list, result, rates, [](uint32_t v) { return static_cast<int32_t>(v); });
}

void CClient::GetBufferSizes(std::vector<int32_t>& sizes) {
  TResult result = kResultSuccess;
  IIntegerList* list = fDriver->GetBufferSizes(&result, 0);
  CopyList(list, result, sizes, [](uint32_t v) { return static_cast<int32_t>(v); });
}

void CClient::GetClockSourceNames(std::vector<TUTF16String>& names) {
  TResult result = kResultSuccess;
  IStringList* list = fDriver->GetClockSourceNames(&result, 0);
  CopyList(list, result, names, [](const char16_t* s) { return TUTF16String(s); });
}

void CClient::GetOutputChannelNames(std::vector<TUTF16String>& names) {
  TResult result = kResultSuccess;
  IStringList* list = fDriver->GetOutputChannelNames(&result, 0);
  CopyList(list, result, names, [](const char16_t* s) { return TUTF16String(s); });
}

void CClient::GetSecondaryChannelNames(std::vector<TUTF16String>& names) {
  TResult result = kResultSuccess;
  IStringList* list = fDriver->GetSecondaryChannelNames(&result, 0);
  CopyList(list, result, names, [](const char16_t* s) { return TUTF16String(s); });
}

// Combines the driver's block with channel counts taken from the lengths of the two name lists.
// The sizes are capped at UINT32_MAX before narrowing, so an enormous count can't wrap to a small
// one and pass the limit check.
TDriverSettings CClient::ReadSettings() {
  TDriverSettings settings;
  Check(fDriver->GetSettings(&settings.Block(), 0));
  std::vector<TUTF16String> secondary, outputs;
  GetSecondaryChannelNames(secondary);
  GetOutputChannelNames(outputs);
  // A device that reports more channels than the flag arrays hold is refused
  // before any count is kept.
  settings.SetChannelCounts(static_cast<uint32_t>(std::min<size_t>(secondary.size(), UINT32_MAX)),
                            static_cast<uint32_t>(std::min<size_t>(outputs.size(), UINT32_MAX)));
  // Cleared in the program's copy; ApplySettings puts the driver's own value back before
  // comparing.
  settings.Block().lastWord = 0;
  return settings;
}

// Fits the wanted values to what the current driver lists, then restarts it with them if they
// differ from what it has. The lists belong to the selected driver, so selection has to come
// first.
void CClient::ApplySettings(const TDriverSettings& settings) {
  NSLumAudioPort2::TSettingsBlock copy = settings.Block();
  std::vector<int32_t> rates, sizes;
  std::vector<TUTF16String> clocks;
  GetSampleRates(rates);
  GetBufferSizes(sizes);
  GetClockSourceNames(clocks);
  copy.sampleRate = SnapToListedValue(copy.sampleRate, rates);
  copy.bufferSize = SnapToListedValue(copy.bufferSize, sizes);
  // An index past the end becomes the last clock source: index 5 with one source becomes 0. With
  // an empty list the index stays as it was.
  if (!clocks.empty() && copy.clockSourceIndex >= clocks.size())
    copy.clockSourceIndex = static_cast<uint32_t>(clocks.size() - 1);
  // The settings it runs with already: a restart would only be a dropout.
  NSLumAudioPort2::TSettingsBlock current;
  Check(fDriver->GetSettings(&current, 0));
  // Without this, a block from ReadSettings, where the word is zero, could differ from the
  // driver's in that word alone and cause a needless restart.
  copy.lastWord = current.lastWord;
  if (std::memcmp(&copy, &current, sizeof(current)) == 0) return;
  Check(fDriver->ApplySettings(&copy, &fDriverStatus));
}

int64_t CClient::GetOutputLatency() {
  int64_t latency = 0;
  Check(fDriver->GetOutputLatency(&latency));
  return latency;
}

bool CClient::HasControlPanel() {
  int32_t flag = 0;
  Check(fDriver->HasControlPanel(&flag));
  // Exactly 1 counts as yes; another nonzero value is taken as no.
  return flag == 1;
}

void CClient::OpenControlPanel() { Check(fDriver->OpenControlPanel()); }

void CClient::Poll() {
  TResult result = fDriver->Service();
  // Not ready is an expected outcome of a poll and is ignored.
  if (result != kResultSuccess && result != kResultNotReady) Raise(result);
}

namespace {
// A callback of the library: inside an exception-body scope, and no exception
// gets back to the library.
template <typename F>
void Forward(F call) {
  try {
    // Built inside the try block, so an exception from setting up the scope is held back as well.
    NSVorlith::CExceptionBodyScope scope;
    call();
  } catch (...) {
  }
}
}  // namespace

void CClient::Render(int32_t value, uint32_t frameCount, const float* const* inputs, int32_t inputCount,
                     int64_t sampleTime, float* const* outputs, int32_t outputCount, uint32_t sampleRate) {
  Forward([&] {
    fRenderer->Render(value, frameCount, inputs, inputCount, sampleTime, outputs, outputCount, sampleRate);
  });
}

// Passes the failure on and leaves fDriverStatus alone; SetDriverStatus is the way to change it
// from outside.
void CClient::DriverFailed(int32_t value) {
  Forward([&] { fRenderer->DriverFailed(value); });
}

void CClient::SettingsChanged(int32_t value, const void* settingsBlock) {
  Forward([&] { fRenderer->SettingsChanged(value, settingsBlock); });
}

void CClient::DriverListChanged(int32_t value) {
  Forward([&] { fRenderer->DriverListChanged(value); });
}

}  // namespace NSLumAudioPortUtils
