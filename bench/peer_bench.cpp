// Whole-process speed against the peer programs, on the same files: the
// generated drum loop (tools/DrumLoop.h) at 60 and 600 seconds, each side a
// program of its own from start to exit, ours keeping its result in memory
// as the program does and the peer writing its output to /dev/null.
//   read and analyse a WAVE file   snipora_bench_tool analyze  vs aubioonset
//   decode a QLP2 file's VELQ data snipora_bench_tool decode   vs flac -d
//   read a WAVE or AIFF file       snipora_bench_tool read     vs libsndfile
//   open a WAVE file as a document document_open_tool         vs aubioonset
//   export 32 slice files to RAM   snipora_bench_tool export   vs sox, once as
//                                  one process (trim, newfile, restart) and
//                                  once as 32 runs of trim, one per slice
// The FLAC files are made at -8, flac's smallest. Each pair runs its two
// sides back to back, the side that goes first alternating from pair to
// pair; each line prints both medians with their quartiles and the median
// of the per-pair ratios, the peer's time over ours (above 1: ours is
// faster), with the quartiles of those ratios. The machine's load average
// is printed before and after, as other work on it moves every figure.
//   peer_bench [--runs N] [--long-runs N] [--only WORD] [--tools FOLDER]
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the command with stdout and stderr on /dev/null; the wall time in
// seconds, or a negative value when it failed.
double TimeCommand(const std::vector<std::string>& command) {
  std::vector<char*> args;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t lo = size_t(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// The load averages and the processors this process may run on.
std::string LoadText() {
  char load[64] = "?";
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%63[^\n]", load) != 1) load[0] = 0;
    std::fclose(f);
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  return std::string("load ") + load + ", " + std::to_string(count) + " processors";
}

struct TCase {
  std::string name;
  std::vector<std::string> ours;
  std::vector<std::vector<std::string>> peer;  // one after the other, timed as one
  int runs;
  double goal;
};

// The commands one after the other; the sum of their times, or negative.
double TimeCommands(const std::vector<std::vector<std::string>>& commands) {
  double sum = 0;
  for (const auto& c : commands) {
    const double t = TimeCommand(c);
    if (t < 0) return t;
    sum += t;
  }
  return sum;
}

void RunCase(const TCase& c) {
  if (TimeCommand(c.ours) < 0 || TimeCommands(c.peer) < 0) {  // also the warm-up
    std::printf("%-34s failed (is the peer installed?)\n", c.name.c_str());
    return;
  }
  std::vector<double> ours, peer, ratios;
  for (int i = 0; i < c.runs; ++i) {
    double a, b;
    if (i % 2 == 0) {
      a = TimeCommand(c.ours);
      b = TimeCommands(c.peer);
    } else {
      b = TimeCommands(c.peer);
      a = TimeCommand(c.ours);
    }
    if (a <= 0 || b <= 0) {
      std::printf("%-34s a run failed\n", c.name.c_str());
      return;
    }
    ours.push_back(a);
    peer.push_back(b);
    ratios.push_back(b / a);
  }
  const double ratio = Quantile(ratios, 0.5);
  std::printf(
      "%-34s ours %8.1f ms [%7.1f-%7.1f]  peer %8.1f ms [%7.1f-%7.1f]  ratio %5.2fx [%4.2f-%4.2f]  goal "
      "%.2fx (%3.0f%%)\n",
      c.name.c_str(), 1e3 * Quantile(ours, 0.5), 1e3 * Quantile(ours, 0.25), 1e3 * Quantile(ours, 0.75),
      1e3 * Quantile(peer, 0.5), 1e3 * Quantile(peer, 0.25), 1e3 * Quantile(peer, 0.75), ratio,
      Quantile(ratios, 0.25), Quantile(ratios, 0.75), c.goal, 100.0 * ratio / c.goal);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  int longRuns = 9;
  std::string only;
  std::string tools;  // where our programs are, when not beside this one
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--long-runs") == 0) longRuns = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--tools") == 0) tools = argv[i + 1];
  }
  const fs::path here = tools.empty() ? fs::canonical("/proc/self/exe").parent_path() : fs::path(tools);
  const std::string tool = (here / "snipora_bench_tool").string();
  const std::string sndfile = (here / "sndfile_read_tool").string();
  const std::string open = (here / "document_open_tool").string();
  std::string pattern = (fs::temp_directory_path() / "snipora_peer_bench_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path work = pattern;
  auto file = [&](const std::string& name) { return (work / name).string(); };

  std::printf("making the drum loops in %s\n", work.c_str());
  for (const char* seconds : {"60", "600"}) {
    for (const char* bits : {"16", "24"}) {
      const std::string base = std::string("loop") + seconds + "_" + bits;
      for (const char* kind : {"wave", "aiff", "qlp2"}) {
        const std::string ext = std::strcmp(kind, "wave") == 0   ? ".wav"
                                : std::strcmp(kind, "aiff") == 0 ? ".aif"
                                                                 : ".qlp2";
        if (TimeCommand({tool, std::string("make-") + kind, seconds, bits, file(base + ext)}) < 0) {
          std::printf("could not make %s%s\n", base.c_str(), ext.c_str());
          return 1;
        }
      }
      TimeCommand({"flac", "-8", "-s", "-f", "-o", file(base + ".flac"), file(base + ".wav")});
    }
  }
  std::vector<TCase> cases;
  for (const char* seconds : {"60", "600"}) {
    const int n = std::strcmp(seconds, "60") == 0 ? runs : longRuns;
    const std::string s = seconds;
    cases.push_back({"analyse WAVE " + s + " s vs aubioonset",
                     {tool, "analyze", file("loop" + s + "_16.wav")},
                     {{"aubioonset", "-i", file("loop" + s + "_16.wav")}},
                     n,
                     20.0});
    cases.push_back({"open WAVE " + s + " s vs aubioonset",
                     {open, file("loop" + s + "_16.wav")},
                     {{"aubioonset", "-i", file("loop" + s + "_16.wav")}},
                     n,
                     10.0});
    for (const char* bits : {"16", "24"}) {
      const std::string b = bits;
      const std::string base = "loop" + s + "_" + b;
      cases.push_back({"decode QLP2 " + b + "-bit " + s + " s vs flac -d",
                       {tool, "decode", file(base + ".qlp2")},
                       {{"flac", "-d", "-s", "-f", "-o", "/dev/null", file(base + ".flac")}},
                       n,
                       1.5});
      if (s == "60") {
        cases.push_back({"read WAVE " + b + "-bit " + s + " s vs libsndfile",
                         {tool, "read", file(base + ".wav")},
                         {{sndfile, file(base + ".wav")}},
                         n,
                         1.5});
        cases.push_back({"read AIFF " + b + "-bit " + s + " s vs libsndfile",
                         {tool, "read", file(base + ".aif")},
                         {{sndfile, file(base + ".aif")}},
                         n,
                         1.5});
      }
    }
  }
  // Cutting a 4-bar loop (8 s at 120 bpm) into 32 equal slice files on a RAM
  // disk: 11025 frames each.
  const fs::path ram = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string ramPattern = (ram / "snipora_peer_bench_XXXXXX").string();
  if (mkdtemp(ramPattern.data()) == nullptr) return 1;
  const fs::path slices = ramPattern;
  fs::create_directories(slices / "ours");
  fs::create_directories(slices / "sox");
  const std::string loop8 = file("loop8_16.wav");
  if (TimeCommand({tool, "make-wave", "8", "16", loop8}) < 0) return 1;
  constexpr int kSlices = 32;
  constexpr int kSliceFrames = 8 * 44100 / kSlices;
  std::vector<std::vector<std::string>> soxRuns;
  for (int i = 0; i < kSlices; ++i)
    soxRuns.push_back({"sox", loop8, (slices / "sox" / ("run" + std::to_string(i) + ".wav")).string(), "trim",
                       std::to_string(i * kSliceFrames) + "s", std::to_string(kSliceFrames) + "s"});
  const std::vector<std::string> exportOurs = {tool, "export", loop8, std::to_string(kSlices),
                                               (slices / "ours").string()};
  cases.push_back({"export 32 slices vs sox newfile",
                   exportOurs,
                   {{"sox", loop8, (slices / "sox" / "slice.wav").string(), "trim", "0",
                     std::to_string(kSliceFrames) + "s", ":", "newfile", ":", "restart"}},
                   runs,
                   5.0});
  cases.push_back({"export 32 slices vs 32 sox trims", exportOurs, soxRuns, runs, 5.0});

  std::printf("%d pairs (%d at 600 s), alternating order; medians [quartiles]; %s\n", runs, longRuns,
              LoadText().c_str());
  for (const TCase& c : cases)
    if (only.empty() || c.name.find(only) != std::string::npos) RunCase(c);
  std::printf("%s\n", LoadText().c_str());
  std::error_code error;
  fs::remove_all(work, error);
  fs::remove_all(slices, error);
  return 0;
}
