// Runs the real program as a user's desktop would: a process of its own under
// the offscreen platform, with a test-made loop on its command line and its
// own configuration folder. A watch on the loop file tells when the program
// opened it (its first idle tick answers the launch's open); SIGTERM ends it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace NSProgramRun {

using TClock = std::chrono::steady_clock;

// A 16-bit PCM WAVE file of these frames (the channels' samples interleaved).
inline void WritePCM16WaveFile(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels,
                               const std::vector<std::int16_t>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const std::uint16_t frameBytes = static_cast<std::uint16_t>(channels * 2);
  std::vector<std::uint8_t> b;
  auto put32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&b](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&b](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(channels);
  put32(rate);
  put32(rate * frameBytes);
  put16(frameBytes);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (const std::int16_t sample : samples) put16(static_cast<std::uint16_t>(sample));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A short mono 16-bit WAVE file of a decaying tone.
inline void WriteWaveFile(const std::filesystem::path& path, std::uint32_t frames = 4410) {
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < frames; ++i)
    samples.push_back(static_cast<std::int16_t>(((i * 37) % 2000 - 1000) * (frames - i) / frames));
  WritePCM16WaveFile(path, 44100, 1, samples);
}

class CProgramRun {
 public:
  // Starts the program with the loop as its only argument; the loop is
  // watched from before the start.
  CProgramRun(const std::string& program, const std::filesystem::path& configFolder,
              const std::filesystem::path& loop)
      : CProgramRun(program, configFolder, {loop.string()}, loop) {}
  // Starts the program with these arguments; the file watched, when one is
  // named, tells when the program opened it.
  CProgramRun(const std::string& program, const std::filesystem::path& configFolder,
              std::vector<std::string> arguments, const std::filesystem::path& watched) {
    fWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fWatch >= 0 && !watched.empty()) inotify_add_watch(fWatch, watched.c_str(), IN_OPEN);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
          entry.rfind("SNIPORA_AUDIO_HARDWARE=", 0) == 0)
        continue;
      env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + configFolder.string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("SNIPORA_AUDIO_HARDWARE=0");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    fStart = TClock::now();
    if (posix_spawn(&fPid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) fPid = -1;
  }
  ~CProgramRun() {
    if (fPid > 0 && !fExited) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, nullptr, 0);
    }
    if (fWatch >= 0) ::close(fWatch);
  }
  CProgramRun(const CProgramRun&) = delete;
  CProgramRun& operator=(const CProgramRun&) = delete;

  bool Started() const { return fPid > 0; }

  // Waits until the program opened the loop; false after the time-out or
  // when the program ended first. The time from the start is kept.
  bool WaitForOpen(std::chrono::milliseconds timeout) {
    const auto end = TClock::now() + timeout;
    while (TClock::now() < end) {
      pollfd p{fWatch, POLLIN, 0};
      if (::poll(&p, 1, 5) > 0) {
        char buffer[4096];
        if (::read(fWatch, buffer, sizeof(buffer)) > 0) {
          fOpened = TClock::now();
          return true;
        }
      }
      if (HasExited()) return false;
    }
    return false;
  }

  // Whether the program still runs after this long.
  bool RunsAfter(std::chrono::milliseconds time) {
    const auto end = TClock::now() + time;
    while (TClock::now() < end) {
      if (HasExited()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !HasExited();
  }

  // Sends the signal (SIGTERM unless told) and waits for the end; the exit
  // status, or -1 after the time-out (the program is then killed).
  int Terminate(std::chrono::milliseconds timeout, int signal = SIGTERM) {
    fTerminated = TClock::now();
    ::kill(fPid, signal);
    const auto end = TClock::now() + timeout;
    while (TClock::now() < end) {
      if (HasExited()) return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : 128 + WTERMSIG(fStatus);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  double StartToOpenMs() const { return std::chrono::duration<double, std::milli>(fOpened - fStart).count(); }
  double TerminateToExitMs() const {
    return std::chrono::duration<double, std::milli>(fExitedAt - fTerminated).count();
  }

 private:
  bool HasExited() {
    if (fExited) return true;
    if (::waitpid(fPid, &fStatus, WNOHANG) == fPid) {
      fExited = true;
      fExitedAt = TClock::now();
    }
    return fExited;
  }

  pid_t fPid = -1;
  int fWatch = -1;
  int fStatus = 0;
  bool fExited = false;
  TClock::time_point fStart, fOpened, fTerminated, fExitedAt;
};

}  // namespace NSProgramRun
