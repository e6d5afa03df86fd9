#pragma once
// Registration of the entity module's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `EntityManager` as "EntityManager" with its field "groups": a list of
/// {"name", "instanceCapacity"} objects. Safe to call more than once.
void RegisterEntityTypes(ComponentTypes& types);

}  // namespace carvex
