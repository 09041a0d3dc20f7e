// A body id that the holder owns one reference of, released on every way out
// unless it is taken. Used inside the base library only.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/vorlith/ExceptionBodies.h"

namespace NSVorlith {
namespace NSVorlithDetails {

class CHeldExceptionBodyId {
 public:
  explicit CHeldExceptionBodyId(std::uint32_t bodyId) noexcept : fBodyId(bodyId) {}
  CHeldExceptionBodyId(const CHeldExceptionBodyId&) = delete;
  CHeldExceptionBodyId& operator=(const CHeldExceptionBodyId&) = delete;
  ~CHeldExceptionBodyId() { ReleaseExceptionBody(fBodyId); }

  std::uint32_t Get() const noexcept { return fBodyId; }
  // Hands the reference to the caller.
  std::uint32_t Take() noexcept { return std::exchange(fBodyId, kNoExceptionBodyId); }

 private:
  std::uint32_t fBodyId;
};

}  // namespace NSVorlithDetails
}  // namespace NSVorlith
