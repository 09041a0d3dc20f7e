// The failure machinery's part of start-up and shut-down, in the order the
// application entry runs it: register the application's target names, create
// and install the exception-body storage, open the scope of the whole run;
// on the way out close the scope, uninstall and destroy the storage. Whatever
// was installed before (nothing, in the application) is put back at the end,
// so a test may nest one inside the test program's own.
#pragma once

#include <memory>
#include <optional>

#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {

class CExceptionStartUp {
 public:
  CExceptionStartUp();
  CExceptionStartUp(const CExceptionStartUp&) = delete;
  CExceptionStartUp& operator=(const CExceptionStartUp&) = delete;
  ~CExceptionStartUp();

  CThreadSafeExceptionBodyStorage& GetStorage() const noexcept { return *fStorage; }

 private:
  NSVorlith::IExceptionBodyStorage* fPreviousStorage = nullptr;
  NSVorlith::TTargetTypeNameTable fPreviousNames;
  std::unique_ptr<CThreadSafeExceptionBodyStorage> fStorage;
  std::optional<NSVorlith::CExceptionBodyScope> fRunScope;
};

}  // namespace NSSnipora
