/*
 * Gives the payload base class its destructor out of line.
 */
#include "foundation/corvane/chunks/ABCFormat.h"

namespace NSCorvane {

CABCFormat::~CABCFormat() = default;

}  // namespace NSCorvane
