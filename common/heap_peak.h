// For benchmarks: how much heap a piece of work takes at its peak. Linking this replaces the global operator
// new and delete of the program with counting ones (malloc underneath), so link it into benchmark programs
// only.
#pragma once

namespace orvane::bench {

// Starts a measurement at the heap's current level.
void ResetPeak();
// The heap's peak since the last ResetPeak, above the level it started from, in MiB.
double PeakMiB();

}  // namespace orvane::bench
