// The application bundle as the framework sees it: the code module the
// program runs from, the bundle's version and build number, and loading of
// the application's resources (texts by number, files by name) into memory.
//
// The resources live in the bundle's folder: a named resource is the file
// "<container name>.<extension>" there; a numbered one is the text file
// texts/<code>/<group>/<number><extension> (texts/<code>/<group><extension>
// for an id without a number), the same path by which the shell finds its
// texts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/vorlith/FailureRecords.h"
#include "platform/system/Bundle.h"

namespace NSCorvane {

class COwnedMemoryMedia;
class TFileType;
class TResourceID;

using TBundleRef = std::shared_ptr<NSLumSystem::CBundle>;

// The version of the bundle's "CFBundleVersion" with the build number of its
// "QuenlarkBuildNumber"; keys that are missing leave zeros.
TVersion ReadBundleVersion(const NSLumSystem::TBundleInfo& info);
// The zero version when there is no bundle.
TVersion GetBundleVersion(const TBundleRef& bundle);

// The path of the resource of that name whose type is the file type's
// extension list without its dot, in the main bundle; none when there is no
// such resource.
std::optional<std::string> CopyBundleResourceURL(const TFileType& fileType, const TUTF16String& name);

// Describes a code module: the folder that holds the bundle, the bundle's
// name in it, and the application's name.
struct TCodeModuleInfo {
  NSLumStoreSupport::TDirSpecRef parentFolder;
  TUTF16String bundleFileName;
  TUTF16String moduleName;
};

// The bundle the program runs from. The first one made is the process-wide
// main module; its bundle is the main bundle.
class CABCCodeModule {
 public:
  explicit CABCCodeModule(const TCodeModuleInfo& info);
  virtual ~CABCCodeModule();
  CABCCodeModule(const CABCCodeModule&) = delete;
  CABCCodeModule& operator=(const CABCCodeModule&) = delete;

  static CABCCodeModule* GetMainModule();

  // None when the bundle's folder was not found.
  const TBundleRef& GetBundle() const { return fBundle; }
  TUTF16String GetName() const { return fInfo.moduleName; }
  TVersion GetVersion() const;
  const TCodeModuleInfo& GetInfo() const { return fInfo; }

 private:
  TCodeModuleInfo fInfo;
  TBundleRef fBundle;
};

// The bundle that resources are loaded from: the main module's, else the one
// found beside the executable.
TBundleRef GetMainBundle();

// Loads resources of the application. There is no separate resource file to
// open here, so every load goes to the main bundle.
class COpenResourceFile {
 public:
  COpenResourceFile() = default;
  ~COpenResourceFile() { Close(); }
  COpenResourceFile(const COpenResourceFile&) = delete;
  COpenResourceFile& operator=(const COpenResourceFile&) = delete;

  // The resource's bytes, or none for an id that names no resource (the
  // empty id). A missing numbered resource raises XNotFound; a missing
  // named one XNotFound with the target "file".
  std::unique_ptr<COwnedMemoryMedia> LoadResource(const TResourceID& id);
  void Close() {}
};

// Failures of the help window carry this target type.
void CopyHelpWindowTargetName(NSVorlith::TTargetTypeName& name);

}  // namespace NSCorvane
