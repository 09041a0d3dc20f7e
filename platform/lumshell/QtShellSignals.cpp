// Quit requests from outside the program (SIGINT, SIGTERM).
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

// Quit requests from outside: the signal handler only writes a byte; the loop
// reads it and asks the application.

int gSignalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  if (gSignalPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  }
}

CSignalWatch::CSignalWatch() {
  if (::pipe(gSignalPipe) != 0) return;
  for (int fd : gSignalPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (int fd : gSignalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &fOldInt);
  ::sigaction(SIGTERM, &action, &fOldTerm);
}

CSignalWatch::~CSignalWatch() {
  if (gSignalPipe[0] < 0) return;
  ::sigaction(SIGINT, &fOldInt, nullptr);
  ::sigaction(SIGTERM, &fOldTerm, nullptr);
  for (int& fd : gSignalPipe) {
    ::close(fd);
    fd = -1;
  }
}

bool CSignalWatch::Drain() {
  bool any = false;
  char buffer[16];
  while (gSignalPipe[0] >= 0 && ::read(gSignalPipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace NSLumShellQtBackend
