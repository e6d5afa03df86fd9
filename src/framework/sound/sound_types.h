#pragma once
// Registration of the sound module's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `SoundManager` as "SoundManager" with its field "groups": a list of
/// {"name", "agentCount", "muted", "volume", "music"} objects (members left out keep their
/// defaults). Safe to call more than once.
void RegisterSoundTypes(ComponentTypes& types);

}  // namespace carvex
