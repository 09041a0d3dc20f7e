// The base library: the exception family with its shared failure bodies, the
// per-thread body storage and callback scopes, and the translation of the
// frameworks' result codes. Include this header for all of it.
//
// Raising a failure with a target type: make an empty TExceptionBody; make the
// exception that says what failed, nearly always with an empty message
// (XNotFound("")); build a CExceptionBuilder from the record, SetException,
// SetTargetObjectType (MakeFileTargetType() or "audio_driver"); RaiseException.
//   NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
//       .SetException(NSVorlith::XNotFound("")).SetTargetObjectType("file"));
// A handler asks CExceptionBodyRef(e).HasTargetObjectType("file"); passing a caught
// e to SetException of a new builder raises it again with more context.
#pragma once

#include "foundation/vorlith/ExceptionBodies.h"
#include "foundation/vorlith/ExceptionBodyStorage.h"
#include "foundation/vorlith/Exceptions.h"
#include "foundation/vorlith/FailureRecords.h"
#include "foundation/vorlith/ResultCodes.h"
