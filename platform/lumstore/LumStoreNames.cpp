/*
 * Converts file names between the bytes on disk and 16-bit text without loss, checks single path
 * components, and turns errno values into result codes. Reading a name accepts whatever bytes it
 * gets, while writing one back can refuse. The two directions depend on each other: the way back
 * to bytes runs the forward conversion on its own output to prove that the name round-trips.
 */
#include "platform/lumstore/LumStoreNames.h"

#include "platform/lumcommon/LumUTF8.h"

#include <cerrno>
#include <cstdint>

namespace NSLumStore {

std::u16string DiskNameToText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    const std::size_t length = NSLumUTF8::DecodeSequence(
        reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i, c);
    if (length == 0) {
      // Consumes just one byte, so decoding resumes at the very next one: "a", 0xFF gives u'a',
      // 0xDCFF.
      text += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
      ++i;
      continue;
    }
    NSLumUTF8::AppendUTF16(text, c);
    i += length;
  }
  return text;
}

TResult TextToDiskName(std::u16string_view text, std::string& bytes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // For example 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        NSLumUTF8::AppendUTF8(out,
                              0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
        ++i;
        continue;
      }
      return kLumStoreInvalidArgument;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // Units below 0xDC80 would stand for ASCII bytes, which are valid UTF-8 and so have no
      // escape.
      if (unit < 0xDC80 || unit > 0xDCFF) return kLumStoreInvalidArgument;
      out += static_cast<char>(unit - 0xDC00);
      continue;
    }
    NSLumUTF8::AppendUTF8(out, unit);
  }
  // Escaped bytes that happen to form valid UTF-8 would name a file whose
  // name reads back as another text; such a text has no name of its own.
  if (DiskNameToText(out) != text) return kLumStoreInvalidArgument;
  // Assigned only on success; a refused text leaves the caller's string as it was.
  bytes = std::move(out);
  return kLumStoreSuccess;
}

bool IsValidComponent(std::string_view bytes) {
  if (bytes.empty() || bytes == "." || bytes == "..") return false;
  for (const char c : bytes) {
    if (c == '/' || c == '\0') return false;
  }
  return true;
}

TResult ResultFromErrno(int error, bool writeSide) {
  switch (error) {
    case 0: return kLumStoreSuccess;
    case ENOENT:
    case ENOTDIR: return kLumStoreNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kLumStoreDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kLumStorePermission;
    case EEXIST:
    case EISDIR: return kLumStoreCannotCreate;
    case EBUSY:
    case ETXTBSY: return kLumStoreLocked;
    case EAGAIN: return kLumStoreNotReady;
    case EMFILE:
    case ENFILE: return kLumStoreTooManyOpenFiles;
    case ENOMEM: return kLumStoreOutOfMemory;
    case EINVAL:
    case ENAMETOOLONG:
    case EBADF: return kLumStoreInvalidArgument;
    case ELOOP: return kLumStoreCannotResolve;
    case EFBIG: return kLumStoreWriteError;
    // The one error for which writeSide matters.
    case EIO: return writeSide ? kLumStoreWriteError : kLumStoreReadError;
    default: return kLumStoreRuntimeError;
  }
}

}  // namespace NSLumStore
