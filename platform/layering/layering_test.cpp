// The include rules of the tree. Only code under platform/ includes a
// toolkit's headers (Qt, PortAudio, ICU, libpng); what the rest includes of
// platform/ is toolkit-free all the way down and never a header its backend
// keeps to itself ("Backend-private" in its opening comment). And no include
// runs up the layers: platform < foundation < engine < document < gui <
// app, mainwindow < bench, tools, fuzz; resources/ sits below gui/ but may
// use the dialog and nib readers of gui/glue/. Tests are held to the same
// rules as the code beside them, and the build files outside platform/ name
// no toolkit's package or link target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A layer's height; code may include its own height and below.
int LayerOf(const std::string& top) {
  static const std::map<std::string, int> kLayers = {
      {"platform", 0}, {"foundation", 10}, {"engine", 20}, {"document", 30}, {"resources", 35}, {"gui", 40},
      {"app", 50},     {"mainwindow", 50}, {"bench", 60},  {"tools", 60},    {"fuzz", 60}};
  const auto found = kLayers.find(top);
  return found == kLayers.end() ? -1 : found->second;
}

std::string TopFolder(const std::string& relative) { return relative.substr(0, relative.find('/')); }

bool IsSource(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".cpp", ".cc", ".c", ".h", ".hpp", ".inl", ".mm"};
  return kExtensions.count(path.extension().string()) != 0;
}

bool IsToolkitHeader(const std::string& name) {
  static const std::regex kToolkit(
      R"(^(Q[A-Za-z0-9]*|Qt[A-Za-z]*/.*|q[a-z0-9_]*\.h|portaudio\.h|pa_[a-z_]+\.h|unicode/.*|png\.h|pngconf\.h|pnglibconf\.h)$)");
  return std::regex_match(name, kToolkit);
}

struct TInclude {
  int line;
  bool angled;
  std::string name;
};

struct TFile {
  std::vector<TInclude> includes;
  bool backendPrivate = false;
  bool build = false;                       // a CMake file
  std::vector<std::string> toolkitTargets;  // its lines that name a toolkit, "line: text"
};

bool IsBuildFile(const fs::path& path) {
  return path.filename() == "CMakeLists.txt" || path.extension() == ".cmake";
}

// Every source and build file of the tree by its path from the root; build
// folders (build*, or any folder CMake configured) and hidden ones are left
// out.
std::map<std::string, TFile> ReadTree(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  // The toolkits' packages and link targets as CMake names them.
  static const std::regex kToolkitTarget(
      R"(\bQt6\b|PkgConfig::(PORTAUDIO|SNIPORA_ICU)\b|\bICU::|\bPNG::|find_package\((PNG|ICU)\b)");
  std::map<std::string, TFile> files;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && ((it.depth() == 0 && (name.rfind("build", 0) == 0 || name[0] == '.')) ||
                               fs::exists(it->path() / "CMakeCache.txt"))) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !(IsSource(it->path()) || IsBuildFile(it->path()))) continue;
    TFile& file = files[fs::relative(it->path(), root).generic_string()];
    file.build = IsBuildFile(it->path());
    std::ifstream in(it->path());
    std::string text;
    bool opening = true;  // still in the file's opening comment
    for (int line = 1; std::getline(in, text); ++line) {
      if (file.build) {
        if (std::regex_search(text.substr(0, text.find('#')), kToolkitTarget))
          file.toolkitTargets.push_back(std::to_string(line) + ": " + text);
        continue;
      }
      std::smatch match;
      if (std::regex_search(text, match, kInclude))
        file.includes.push_back({line, match[1] == "<", match[2].str()});
      opening = opening && text.rfind("//", 0) == 0;
      if (opening && text.find("Backend-private") != std::string::npos) file.backendPrivate = true;
    }
  }
  return files;
}

// The tree file a quoted include names: from the root, else beside the
// includer; empty for a file outside the tree (generated, or missing).
std::string Resolve(const std::map<std::string, TFile>& files, const std::string& from,
                    const std::string& name) {
  if (files.count(name)) return name;
  const std::string beside = (fs::path(from).parent_path() / name).lexically_normal().generic_string();
  return files.count(beside) ? beside : std::string();
}

// The first toolkit header the file reaches through the tree's includes, or
// empty.
std::string ReachedToolkit(const std::map<std::string, TFile>& files, const std::string& start) {
  std::set<std::string> seen{start};
  std::vector<std::string> todo{start};
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    for (const TInclude& include : files.at(path).includes) {
      if (include.angled) {
        if (IsToolkitHeader(include.name)) return path + " includes <" + include.name + ">";
        continue;
      }
      const std::string next = Resolve(files, path, include.name);
      if (!next.empty() && seen.insert(next).second) todo.push_back(next);
    }
  }
  return {};
}

std::vector<std::string> FindViolations(const fs::path& root) {
  const std::map<std::string, TFile> files = ReadTree(root);
  std::vector<std::string> found;
  for (const auto& [path, file] : files) {
    const std::string top = TopFolder(path);
    const int layer = LayerOf(top);
    if (layer < 0) {
      if (path.find('/') != std::string::npos && !file.build)
        found.push_back(path + ": code outside every layer");
      continue;
    }
    const bool inPlatform = top == "platform";
    if (!inPlatform)
      for (const std::string& line : file.toolkitTargets)
        found.push_back(path + ":" + line + " (names a toolkit)");
    for (const TInclude& include : file.includes) {
      const std::string where = path + ":" + std::to_string(include.line) + ": ";
      if (include.angled) {
        if (!inPlatform && IsToolkitHeader(include.name))
          found.push_back(where + "includes the toolkit header <" + include.name + ">");
        continue;
      }
      const std::string target = Resolve(files, path, include.name);
      if (target.empty()) continue;
      const std::string targetTop = TopFolder(target);
      const bool readerOfResources = top == "resources" && target.rfind("gui/glue/", 0) == 0;
      if (LayerOf(targetTop) > layer && !readerOfResources)
        found.push_back(where + "includes " + target + " from a higher layer");
      if (inPlatform || targetTop != "platform") continue;
      if (files.at(target).backendPrivate)
        found.push_back(where + "includes " + target + ", which its backend keeps to itself");
      const std::string toolkit = ReachedToolkit(files, target);
      if (!toolkit.empty())
        found.push_back(where + "includes " + target + ", which reaches a toolkit: " + toolkit);
    }
  }
  return found;
}

// A small tree in a temporary folder.
class CFixtureTree {
 public:
  CFixtureTree() {
    fRoot = fs::temp_directory_path() /
            ("snipora-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(fRoot);
  }
  ~CFixtureTree() {
    std::error_code ignored;
    fs::remove_all(fRoot, ignored);
  }
  void Write(const std::string& path, const std::string& text) const {
    fs::create_directories((fRoot / path).parent_path());
    std::ofstream(fRoot / path) << text;
  }
  const fs::path& Root() const { return fRoot; }

 private:
  fs::path fRoot;
};

TEST(Layering, TheCheckFindsEachKindOfFaultAndPassesWhatIsAllowed) {
  CFixtureTree tree;
  tree.Write("platform/shell/Shell.h", "#pragma once\n#include <cstdint>\n");
  tree.Write("platform/shell/ShellTesting.h", "#include \"platform/shell/Shell.h\"\n");
  tree.Write("platform/shell/QtAccess.h", "// Backend-private: the Qt side.\n#include <QWidget>\n");
  tree.Write("platform/shell/Reaches.h", "#include \"Hidden.h\"\n");
  tree.Write("platform/shell/Hidden.h", "#include <unicode/ucnv.h>\n");
  tree.Write("platform/shell/QtShell.cpp",
             "#include <QApplication>\n#include \"platform/shell/QtAccess.h\"\n");
  tree.Write("foundation/A.h", "#include \"platform/shell/Shell.h\"\n#include <vector>\n");
  tree.Write("engine/B.h", "#include \"foundation/A.h\"\n");
  tree.Write("gui/glue/Reader.h", "#include \"engine/B.h\"\n");
  tree.Write("gui/graphics/Picture.h", "#pragma once\n");
  tree.Write("app/App.h", "#include \"gui/glue/Reader.h\"\n");
  tree.Write("mainwindow/Window.h", "#include \"app/App.h\"\n");
  tree.Write("app/Uses.cpp", "#include \"mainwindow/Window.h\"\n");
  tree.Write("bench/b.cpp", "#include \"mainwindow/Window.h\"\n#include \"platform/shell/ShellTesting.h\"\n");
  tree.Write("resources/tests/r.cpp",
             "#include \"gui/glue/Reader.h\"\n#include \"gui/graphics/Picture.h\"\n");
  tree.Write("engine/tests/up_test.cpp", "#include \"document/D.h\"\n");
  tree.Write("document/D.h", "#include \"app/App.h\"\n");
  tree.Write("gui/glue/tests/qt_test.cpp", "#  include <QTest>\n#include <portaudio.h>\n#include <png.h>\n");
  tree.Write("mainwindow/tests/w_test.cpp",
             "#include \"platform/shell/QtAccess.h\"\n#include \"platform/shell/Reaches.h\"\n");
  tree.Write("cmake/Generated.cpp", "int x;\n");
  tree.Write("build/x/Moc.cpp", "#include <QObject>\n");
  tree.Write("gui/out/CMakeCache.txt", "");
  tree.Write("gui/out/moc/Moc.cpp", "#include <QObject>\n");
  tree.Write("tools/t/T.cpp", "#include \"Missing.h\"\n");
  tree.Write("platform/shell/CMakeLists.txt",
             "find_package(Qt6 REQUIRED)\ntarget_link_libraries(s Qt6::Widgets)\n");
  tree.Write("cmake/Helpers.cmake", "find_package(Qt6 REQUIRED)\n");
  tree.Write("app/CMakeLists.txt",
             "# Qt6 stays beneath us\ntarget_link_libraries(a lum_shell)\n"
             "target_link_libraries(b PkgConfig::PORTAUDIO)\n");
  tree.Write("bench/peers.cmake", "find_package(PNG)\ntarget_link_libraries(c PkgConfig::SNDFILE)\n");

  const std::vector<std::string> expected = {
      "app/CMakeLists.txt:3: target_link_libraries(b PkgConfig::PORTAUDIO) (names a toolkit)",
      "bench/peers.cmake:1: find_package(PNG) (names a toolkit)",
      "cmake/Generated.cpp: code outside every layer",
      "document/D.h:1: includes app/App.h from a higher layer",
      "engine/tests/up_test.cpp:1: includes document/D.h from a higher layer",
      "gui/glue/tests/qt_test.cpp:1: includes the toolkit header <QTest>",
      "gui/glue/tests/qt_test.cpp:2: includes the toolkit header <portaudio.h>",
      "gui/glue/tests/qt_test.cpp:3: includes the toolkit header <png.h>",
      "mainwindow/tests/w_test.cpp:1: includes platform/shell/QtAccess.h, which its backend keeps to itself",
      "mainwindow/tests/w_test.cpp:1: includes platform/shell/QtAccess.h, which reaches a toolkit: "
      "platform/shell/QtAccess.h includes <QWidget>",
      "mainwindow/tests/w_test.cpp:2: includes platform/shell/Reaches.h, which reaches a toolkit: "
      "platform/shell/Hidden.h includes <unicode/ucnv.h>",
      "resources/tests/r.cpp:2: includes gui/graphics/Picture.h from a higher layer",
  };
  EXPECT_EQ(FindViolations(tree.Root()), expected);
}

TEST(Layering, NoFileOfTheTreeBreaksTheRules) {
  for (const std::string& violation : FindViolations(SNIPORA_SOURCE_DIR)) ADD_FAILURE() << violation;
}

}  // namespace
