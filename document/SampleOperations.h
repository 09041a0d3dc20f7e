// The operations that rewrite a document's audio: Remove DC, Crop Loop,
// Convert Sample Format, Convert to Mono and Normalize. Each builds a whole
// new sample beside the current one under a lengthy operation with a Stop
// button and commits it as one undo step; stopping or failing leaves the
// document as it was. Only Normalize keeps playback silent while it works;
// the others build while playback goes on, and the document swaps the sample
// under the audio lock. Main thread only.
#pragma once

#include <cstdint>

#include "document/SniporaDocument.h"

namespace NSSnipora {
class CSniporaLengthyOperation;
}

namespace NSSnipora::NSDocumentUndoableAK {

// Mix modes of Convert to Mono.
inline constexpr int32_t kMonoLeft = 754;
inline constexpr int32_t kMonoRight = 755;
inline constexpr int32_t kMonoAverage = 756;

void RemoveDC(CSniporaDocument& document);
void CropLoop(CSniporaDocument& document);
// A bit depth of 24 gives a 24-bit sample, anything else a 16-bit one.
void ConvertSampleFormat(CSniporaDocument& document, int32_t sampleRateHz, int32_t bitDepth);
// A mono sample has nothing to mix and is left alone.
void ConvertToMono(CSniporaDocument& document, int32_t mixMode);
// Asks whether to normalise the whole sample or each slice on its own.
void Normalize(CSniporaDocument& document);
// Copies count frames from first on into the target, scaled to full level
// when the range is below it; true when it was below.
bool NormalizeRange(const CABCWaveSample& source, CABCWaveSample& target, int32_t firstFrame,
                    int32_t frameCount, CSniporaLengthyOperation& operation, int32_t progressStart,
                    int32_t progressEnd);

// Tests stand in for the making of the new sample, to make it fail; null
// restores CreateWaveSample.
using TWaveSampleCreator = CABCWaveSample* (*)(uint32_t sampleRateHz, int32_t frameCount, bool stereo,
                                               uint32_t bitDepth);
void SetWaveSampleCreatorForTesting(TWaveSampleCreator creator);

}  // namespace NSSnipora::NSDocumentUndoableAK
