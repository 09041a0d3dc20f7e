// Test-only builders of slice-loop file bytes: big-endian fields, chunks and
// groups, written independently of the readers under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/corvane/Media.h"

namespace NSSliceFileBytes {

using TBytes = std::vector<uint8_t>;

inline void U8(TBytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void U16(TBytes& b, uint32_t v) {
  U8(b, v >> 8);
  U8(b, v);
}
inline void U32(TBytes& b, uint32_t v) {
  U16(b, v >> 16);
  U16(b, v);
}
inline void Id(TBytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) U8(b, static_cast<uint8_t>(id[i]));
}
inline void Append(TBytes& b, const TBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Packed version: the short form for a plain final version.
inline TBytes Version(uint32_t major, uint32_t minor, uint32_t bugFix = 0) {
  return {0xBC, static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint8_t>(bugFix), 0};
}

inline TBytes Chunk(const char* id, const TBytes& data) {
  TBytes b;
  Id(b, id);
  U32(b, static_cast<uint32_t>(data.size()));
  Append(b, data);
  if (data.size() & 1) U8(b, 0);
  return b;
}

// A group of the given kind ("FORM", "CAT ") and type around its children,
// padded to an even length.
inline TBytes GroupOf(const char* kind, const char* type, const std::vector<TBytes>& children) {
  TBytes body;
  Id(body, type);
  for (const TBytes& c : children) Append(body, c);
  TBytes b;
  Id(b, kind);
  U32(b, static_cast<uint32_t>(body.size()));
  Append(b, body);
  if (body.size() & 1) U8(b, 0);
  return b;
}

inline NSCorvane::COwnedMemoryMedia Media(const TBytes& bytes) {
  NSCorvane::COwnedMemoryMedia media;
  if (!bytes.empty()) media.Write(static_cast<int64_t>(bytes.size()), bytes.data());
  media.SetPosition(0);
  return media;
}

}  // namespace NSSliceFileBytes
