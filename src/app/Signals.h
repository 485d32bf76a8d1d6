#pragma once
// Ctrl-C and `kill` end a run the way a quit does: the frame loop sees the
// signal at its next frame, flushes the store and exits 128 + the signal.
namespace gk {

// SIGINT and SIGTERM set the stop flag; a second one kills at once.
void InstallStopSignals();
// A write past the file size limit (ulimit -f) then fails with an error the
// store handles, instead of killing the program.
void IgnoreFileSizeSignal();
// The signal that asked the run to stop, or 0.
int StopSignal();
// For tests: forget a caught signal.
void ClearStopSignal();

}  // namespace gk
