#pragma once
// Leak checking of the desktop shell. The GL driver that SDL loads (Mesa's swrast_dri.so and its
// kin) keeps some memory for the life of the process, referenced from its own static data; SDL
// unloads the driver when video shuts down, and from then on LeakSanitizer sees those blocks as
// leaked from a module it can no longer name. Under AddressSanitizer the shell therefore keeps
// every library that is loaded at shutdown mapped until the process exits: the driver's blocks stay
// reachable through its statics, and anything a library really leaks is reported under the
// library's name (and can be suppressed by that name in scripts/lsan.supp). Nothing of ours is
// hidden by this: our code is in the executable, which is never unloaded.

namespace carvex {

/// In builds with AddressSanitizer, marks every shared library loaded now as never to be unloaded.
/// Does nothing in other builds. Call before the GL context and window go.
void KeepLoadedLibrariesForLeakCheck();

}  // namespace carvex
