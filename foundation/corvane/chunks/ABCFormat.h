// Base of every class that is the payload of one chunk: the preferences
// chunks, the slice-loop chunks and the sampler-program chunks derive from it.
#pragma once

#include "foundation/corvane/Media.h"

namespace NSCorvane {

class CABCFormat {
 public:
  CABCFormat() = default;
  virtual ~CABCFormat();
  // Writes the payload at the medium's position.
  virtual void WriteTo(CMedia& media) const = 0;

 protected:
  CABCFormat(const CABCFormat&) = default;
  CABCFormat& operator=(const CABCFormat&) = default;
};

}  // namespace NSCorvane
