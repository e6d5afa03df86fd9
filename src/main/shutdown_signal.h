#pragma once
// SIGINT and SIGTERM end a run the way Esc or closing the window does: the frame loop stops
// after its frame, the game hears that it quits (and saves), the stores flush, and the process
// exits with status 128 + the signal's number (130, 143), as a shell reports a signal. A second
// signal while that runs ends the process at once.

namespace carvex {

/// Installs the handlers (before SDL starts, which then leaves these signals alone). A signal
/// the starting shell set to be ignored stays ignored.
void InstallShutdownSignals();
/// The signal that asked the run to end, or 0.
int ShutdownSignal();

}  // namespace carvex
