// The mapping between names on disk (bytes) and 16-bit text.
//
// Valid UTF-8 becomes UTF-16; every byte that is not part of a valid UTF-8
// sequence becomes the lone unit 0xDC00 + byte (U+DC80..U+DCFF), and such
// units turn back into their byte, so any name found on disk can be handed
// back to open the same file.
#pragma once

#include <string>
#include <string_view>

#include "platform/lumstore/LumStore.h"

namespace NSLumStore {

std::u16string DiskNameToText(std::string_view bytes);

// kLumStoreInvalidArgument for text that has no unique name on disk: a lone
// surrogate other than an escaped byte, or escaped bytes that would read back
// as a different text.
TResult TextToDiskName(std::u16string_view text, std::string& bytes);

// A single path component: not empty, no "/" and no 0, not "." or "..".
bool IsValidComponent(std::string_view bytes);

// Maps an errno value to a result; writeSide chooses between the read and
// the write error for plain I/O errors.
TResult ResultFromErrno(int error, bool writeSide = false);

}  // namespace NSLumStore
