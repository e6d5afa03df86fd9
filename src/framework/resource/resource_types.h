#pragma once
// Registration of the resource module's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `ResourceManager` as "ResourceManager" with its fields "resourceMode" (written
/// "Unspecified", "Package", "Updatable" or "UpdatableWhilePlaying") and "loadsPerFrame". Safe to
/// call more than once.
void RegisterResourceTypes(ComponentTypes& types);

}  // namespace carvex
