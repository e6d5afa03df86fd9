#pragma once
// Registers the level's own components with the template and scene reader: the sliceable
// targets with their markers and rotators, and the level map builder.

namespace carvex {
class ComponentTypes;
}

/// Registers KnifeTarget, KnifeTargetComboFirst, KnifeTargetComboLast, TargetRotator, TESTrOTAT
/// and MapMgr with their scene fields, the names of DropTypes, SlicePosTypes and ExplosionTypes,
/// and the mesh types their templates use. Running it twice is harmless.
void RegisterTargetAndLevelTypes(carvex::ComponentTypes& types);
