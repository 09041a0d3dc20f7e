#include "platform/system/WebLink.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#if defined(__has_include)
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif
#endif

namespace NSLumSystem {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// PATH is searched here, before fork, because the child may only make
// async-signal-safe calls.
std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return {};
  }
  const std::string list(path);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) {
      end = list.size();
    }
    const std::string dir = list.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return {};
}

void WriteErrnoAndExit(int fd, int error) {
  ssize_t ignored = write(fd, &error, sizeof(error));
  (void)ignored;
  _exit(127);
}

// Runs in the child: its own session, a clean signal state and no
// descriptors of ours leaking into the browser, except the report pipe until
// exec.
[[noreturn]] void ExecOpener(const char* program, char* const argv[], int reportFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  setsid();
#if defined(CLOSE_RANGE_CLOEXEC)
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
  execv(program, argv);
  WriteErrnoAndExit(reportFd, errno);
  _exit(127);
}

}  // namespace

bool IsOpenableLink(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size() || !IsAlpha(url[0])) {
    return false;
  }
  for (size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      return false;
    }
  }
  return true;
}

CWebLinkOpening::CWebLinkOpening(const std::string& url) {
  if (!IsOpenableLink(url)) {
    return;
  }
  // The desktop's opener, else GLib's ("gio open LINK").
  std::string opener = FindProgram("xdg-open");
  const bool useGio = opener.empty();
  if (useGio) {
    opener = FindProgram("gio");
  }
  if (opener.empty()) {
    return;
  }
  const auto terminated = [](const std::string& text) {
    std::vector<char> chars(text.begin(), text.end());
    chars.push_back('\0');
    return chars;
  };
  std::vector<char> programName = terminated(opener);
  std::vector<char> argument = terminated(url);
  std::vector<char> argv0 = terminated(useGio ? "gio" : "xdg-open");
  std::vector<char> open = terminated("open");
  char* const xdgArgv[] = {argv0.data(), argument.data(), nullptr};
  char* const gioArgv[] = {argv0.data(), open.data(), argument.data(), nullptr};
  char* const* argv = useGio ? gioArgv : xdgArgv;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return;
  }
  // The opener is our child, so that its exit status tells whether the link
  // opened; Poll reaps it.
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  if (child == 0) {
    close(report[0]);
    ExecOpener(programName.data(), argv, report[1]);
  }
  close(report[1]);

  // The pipe closes at exec (started) or carries the errno of a failed start.
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof(error));
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got != 0) {
    // Not started: the child has ended already and is reaped here.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return;
  }
  fProcess = child;
  fState = EState::kRunning;
}

CWebLinkOpening::~CWebLinkOpening() {
  // A running opener becomes init's when the program ends.
  if (fState == EState::kRunning) {
    Poll();
  }
}

CWebLinkOpening::EState CWebLinkOpening::Poll() {
  if (fState != EState::kRunning) {
    return fState;
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(fProcess, &status, WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited == 0) {
    return fState;
  }
  if (waited == fProcess) {
    fState = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EState::kOpened : EState::kFailed;
  } else {
    // Reaped elsewhere (children ignored): started is all we know.
    fState = EState::kOpened;
  }
  fProcess = -1;
  return fState;
}

}  // namespace NSLumSystem
