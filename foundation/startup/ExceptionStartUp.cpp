/*
 * Swaps process-wide names and exception-body storage in on construction and puts the saved
 * earlier ones back on destruction, so nested objects must end in reverse order.
 */
#include "foundation/startup/ExceptionStartUp.h"

#include "foundation/startup/ApplicationTargetNames.h"

namespace NSSnipora {

CExceptionStartUp::CExceptionStartUp()
    : fPreviousStorage(NSVorlith::GetExceptionBodyStorageOrNull()),
      fPreviousNames(NSVorlith::GetApplicationTargetTypeNames()) {
  const NSVorlith::TTargetTypeNameTable names = GetApplicationTargetNames();
  NSVorlith::SetApplicationTargetTypeNames(names.fFirst, names.fCount);
  // A constructor that throws gets no destructor call, so the handler undoes both installations
  // itself.
  try {
    fStorage.reset(CThreadSafeExceptionBodyStorage::Create());
    NSVorlith::SetExceptionBodyStorage(fStorage.get());
    fRunScope.emplace();
  } catch (...) {
    NSVorlith::SetExceptionBodyStorage(fPreviousStorage);
    NSVorlith::SetApplicationTargetTypeNames(fPreviousNames.fFirst, fPreviousNames.fCount);
    throw;
  }
}

CExceptionStartUp::~CExceptionStartUp() {
  // The scope closes while its storage is still installed, and the storage is uninstalled before
  // it is destroyed.
  fRunScope.reset();
  NSVorlith::SetExceptionBodyStorage(fPreviousStorage);
  fStorage.reset();
  NSVorlith::SetApplicationTargetTypeNames(fPreviousNames.fFirst, fPreviousNames.fCount);
}

}  // namespace NSSnipora
