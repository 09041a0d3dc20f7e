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
// What silent devices offer from the next time a driver asks: sample rates,
// buffer sizes (either may be empty) and clock-source names; a latency of 0
// or more replaces the one the buffer size gives, from the next start.
void SetSampleRates(const std::vector<uint32_t>& rates);
void SetBufferSizes(const std::vector<uint32_t>& sizes);
void SetClockSources(const std::vector<std::u16string>& names);
void SetLatencyMicroseconds(int64_t microseconds);
// How often a silent device started rendering since the last Reset.
uint32_t GetStartCount();

// Back to the default rates, sizes, clock source and latency and one default stereo device, no fault, no
// capture, threaded mode.
void Reset();

}  // namespace NSLumAudioPort2::NSSilentDriver
