/*
 * Turns resource ids into files of the main bundle, reads them whole into memory, and works out a
 * bundle's version from its info dictionary. A numbered id becomes a path under the texts folder,
 * while a named one is looked up by the bundle itself; both ways end in ReadWholeFile. Which
 * bundle is used depends on shared state: the first code module constructed registers itself, and
 * GetMainBundle prefers its bundle while it lives.
 */
#include "foundation/corvane/files/CodeModule.h"

#include "foundation/corvane/Media.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"
#include "platform/lumstore/LumStoreNames.h"

namespace NSCorvane {

namespace {

// Not owned: the registered module's own destructor clears it, and until a module registers it is
// null.
CABCCodeModule* gMainModule = nullptr;

// inFile adds the file target, which is how a handler tells a missing named resource from a
// missing numbered one.
[[noreturn]] void RaiseNotFound(bool inFile) {
  NSVorlith::CExceptionBuilder builder{NSVorlith::TExceptionBody()};
  builder.SetException(NSVorlith::XNotFound(""));
  if (inFile) builder.SetTargetObjectType(NSVorlith::MakeFileTargetType());
  NSVorlith::RaiseException(builder);
}

// A code's four characters as they name a folder; none for a code whose
// characters could not name one (or would leave the texts folder).
std::optional<std::string> CodeAsFolderName(std::uint32_t code) {
  // The highest byte comes first: 0x54455854 yields 0x54, 0x45, 0x58, 0x54, thus "TEXT".
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    // Printable ASCII only, and no '/', which would add a folder level to the path. Code 0 already
    // fails at its first byte.
    if (c < 0x20 || c > 0x7E || c == '/') return std::nullopt;
    name += c;
  }
  if (name.find_first_not_of('.') == std::string::npos) return std::nullopt;
  return name;
}

// The open file is released on return, and also when building the media throws, so the result must
// not refer to it.
std::unique_ptr<COwnedMemoryMedia> ReadWholeFile(NSLumStore::IFileSpec& file) {
  NSLumStoreSupport::COpenFile opened(file);
  return std::make_unique<COwnedMemoryMedia>(opened);
}

// The dot stays: ".txt;.text" gives ".txt". Without a semicolon find answers npos and substr takes
// the whole list; an empty list gives an empty extension.
TUTF16String FirstExtension(const TFileType& fileType) {
  const TUTF16String& list = fileType.GetExtensions();
  return list.substr(0, list.find(u';'));
}

std::unique_ptr<COwnedMemoryMedia> LoadNumbered(const TResourceID& id) {
  const TBundleRef bundle = GetMainBundle();
  const std::optional<std::string> code = CodeAsFolderName(id.GetFileType().GetCode());
  if (bundle == nullptr || !code) RaiseNotFound(false);
  // With code "TEXT", group 12, number 3 and extension ".txt" the path ends in
  // texts/TEXT/12/3.txt; an id without a number gives texts/TEXT/12.txt.
  std::string path = bundle->GetFolderPath() + "/texts/" + *code + "/" + std::to_string(id.GetGroup());
  if (id.GetKind() == TResourceID::kNumbered) path += "/" + std::to_string(id.GetNumber());
  std::string extension;
  // 5000 is the success result. A '/' in the extension would make the path point into another
  // folder, so it counts as not found too.
  if (NSLumStore::TextToDiskName(FirstExtension(id.GetFileType()), extension) != 5000 ||
      extension.find('/') != std::string::npos)
    RaiseNotFound(false);
  path += extension;
  NSLumStoreSupport::TFileSpecRef file;
  try {
    file = NSLumStoreSupport::CreateFileSpecFromPath(path);
  } catch (const NSVorlith::XNotFound&) {
    // Raised anew so that it carries no file target. Other exceptions pass unchanged, as do those
    // of ReadWholeFile, which stands outside the try.
    RaiseNotFound(false);
  }
  return ReadWholeFile(*file);
}

std::unique_ptr<COwnedMemoryMedia> LoadNamed(const TResourceID& id) {
  const std::optional<std::string> path = CopyBundleResourceURL(id.GetFileType(), id.GetContainerName());
  // No bundle, a name that has no disk form and an absent file all arrive here as the same empty
  // optional.
  if (!path) RaiseNotFound(true);
  const NSLumStoreSupport::TFileSpecRef file = NSLumStoreSupport::CreateFileSpecFromPath(*path);
  return ReadWholeFile(*file);
}

}  // namespace

TVersion ReadBundleVersion(const NSLumSystem::TBundleInfo& info) {
  const auto lookUp = [&](const char* key) -> const NSLumSystem::TBundleValue* {
    const auto found = info.find(key);
    return found == info.end() ? nullptr : &found->second;
  };
  std::uint32_t build = 0;
  if (const NSLumSystem::TBundleValue* value = lookUp(NSLumSystem::kBundleBuildNumberKey)) {
    if (const auto* text = std::get_if<std::string>(value)) {
      std::int64_t parsed = 0;
      // Empty text, "n/a" and text that does not parse all leave the build number at 0.
      if (!text->empty() && *text != "n/a" &&
          NSTextPackageUtils::ParseLocalizedInt64(NSTextPackageUtils::UTF8ToUTF16(*text), parsed))
        build = static_cast<std::uint32_t>(parsed);
    } else {
      // Keeps the low 32 bits: 4294967301 becomes 5 and -1 becomes 4294967295.
      build = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::get<std::int64_t>(*value)));
    }
  }
  TVersion version;
  if (const NSLumSystem::TBundleValue* value = lookUp(NSLumSystem::kBundleVersionKey)) {
    // Text may hold all parts of a version, while a plain number such as 7 becomes TVersion(7, 0).
    if (const auto* text = std::get_if<std::string>(value))
      version = TVersion::ParseVersion(*text);
    else
      version =
          TVersion(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::get<std::int64_t>(*value))), 0);
  }
  // The build number always comes from its own key; one that the parsed version might hold is not
  // carried over.
  return TVersion(version.GetMajor(), version.GetMinor(), version.GetBugFix(), version.GetStage(),
                  version.GetStageNumber(), build);
}

TVersion GetBundleVersion(const TBundleRef& bundle) {
  return bundle != nullptr ? ReadBundleVersion(bundle->GetInfoDictionary()) : TVersion();
}

TBundleRef GetMainBundle() {
  // A module whose folder was not found has no bundle, so the system's main bundle stands in for
  // it.
  if (gMainModule != nullptr && gMainModule->GetBundle() != nullptr) return gMainModule->GetBundle();
  return NSLumSystem::CBundle::GetMainBundle();
}

std::optional<std::string> CopyBundleResourceURL(const TFileType& fileType, const TUTF16String& name) {
  const TBundleRef bundle = GetMainBundle();
  if (bundle == nullptr) return std::nullopt;
  const TUTF16String& extensions = fileType.GetExtensions();
  std::string diskName;
  std::string type;
  // The type goes to the bundle without its leading dot, ".txt" as "txt". The empty test is needed
  // because substr(1) on an empty string throws.
  if (NSLumStore::TextToDiskName(name, diskName) != 5000 ||
      NSLumStore::TextToDiskName(extensions.empty() ? extensions : extensions.substr(1), type) != 5000)
    return std::nullopt;
  return bundle->CopyResourcePath(diskName, type);
}

CABCCodeModule::CABCCodeModule(const TCodeModuleInfo& info) : fInfo(info) {
  // With no parent folder, no name or no such folder, fBundle stays null and construction still
  // succeeds.
  if (fInfo.parentFolder != nullptr && !fInfo.bundleFileName.empty() &&
      NSLumStoreSupport::SubDirExists(*fInfo.parentFolder, fInfo.bundleFileName)) {
    const NSLumStoreSupport::TDirSpecRef folder =
        NSLumStoreSupport::CreateSubDirSpec(*fInfo.parentFolder, fInfo.bundleFileName);
    fBundle = NSLumSystem::CBundle::Create(NSLumStoreSupport::CreatePathFromDirSpec(*folder));
  }
  // Registered last, so a constructor that throws above leaves no pointer to a half-built module.
  // Later modules do not replace the first.
  if (gMainModule == nullptr) gMainModule = this;
}

CABCCodeModule::~CABCCodeModule() {
  // Another module still alive is not promoted; the next one constructed takes the place.
  if (gMainModule == this) gMainModule = nullptr;
}

CABCCodeModule* CABCCodeModule::GetMainModule() { return gMainModule; }

TVersion CABCCodeModule::GetVersion() const { return GetBundleVersion(fBundle); }

std::unique_ptr<COwnedMemoryMedia> COpenResourceFile::LoadResource(const TResourceID& id) {
  if (id.IsNumbered()) return LoadNumbered(id);
  if (id.IsNamed()) return LoadNamed(id);
  return nullptr;
}

void CopyHelpWindowTargetName(NSVorlith::TTargetTypeName& name) {
  name = NSVorlith::TTargetTypeName("help_window");
}

}  // namespace NSCorvane
