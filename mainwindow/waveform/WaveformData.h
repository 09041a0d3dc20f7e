// The float values and the 256-frame peak table that every waveform view
// draws from, built once per sample from the document's wave sample.
#pragma once

#include "engine/WaveSample.h"
#include "mainwindow/waveform/WaveformDrawing.h"

namespace NSSnipora {

// Mono: one value per frame; stereo: left, right pairs frame by frame.
void BuildSampleValues(const CABCWaveSample& sample, TSampleValues& outValues);
// Per block of 256 frames (the last one shorter) the minimum and maximum;
// stereo alternates left and right pairs.
void BuildPeakTable(const TSampleValues& values, bool stereo, TPeakTable& outTable);
// Both in one pass over the sample, while each block is still at hand.
void BuildSampleValuesAndPeaks(const CABCWaveSample& sample, TSampleValues& outValues, TPeakTable& outTable);

}  // namespace NSSnipora
