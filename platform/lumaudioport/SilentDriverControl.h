// Test controls of the silent driver: a capture of what it rendered, a pump
// mode in which the test drives the render calls itself, injected faults, and
// silent devices that come and go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NSLumAudioPort2::NSSilentDriver {

constexpr const char16_t* kDriverType = u"Silent";
constexpr const char16_t* kDefaultDeviceName = u"Silent Output";

enum class EFault { kNone, kRefuseSelect, kNotReadyOnStart };

// Hardware drivers are left out of the driver list (tests, CI without sound).
void SetHardwareDriversEnabled(bool enabled);

// In pump mode a started silent driver runs no thread; Pump renders on the
// caller's thread, and stopping or releasing the driver waits for a Pump in
// progress. Set it before the driver starts.
void SetPumpMode(bool pump);
// Renders frameCount frames in callbacks of the current buffer size (the last
// one shorter); false when no silent driver is running.
bool Pump(uint32_t frameCount);

// The frames rendered since the last clear, interleaved over all output
// channels (inactive channels are zeros).
void SetCaptureEnabled(bool enabled);
std::vector<float> TakeCapture();
uint32_t GetCaptureChannelCount();

void SetFault(EFault fault);
// The running silent driver fails as a device would: it stops rendering and
// reports the failure from the next Service.
void FailRunningDriver();

// Devices beside the default one; adding or removing one is reported to every
// driver as a driver-list change. A running driver whose device is removed fails.
void AddDevice(const std::u16string& name, uint32_t outputChannels);
void RemoveDevice(const std::u16string& name);
void SetDefaultDeviceChannels(uint32_t outputChannels);
// Back to one default stereo device, no fault, no capture, threaded mode.
void Reset();

}  // namespace NSLumAudioPort2::NSSilentDriver
