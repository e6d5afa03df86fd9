#pragma once
// Registration of the form manager's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `FormManager` as "FormManager" with its fields "groups" (a list of
/// {"name": "Popup", "depth": 2}), "groupHelperType", "instanceRoot" and "instanceCapacity";
/// `FormGroupHelper` as "FormGroupHelper"; and `FormLogic` as "FormLogic" (a form without logic
/// of its own). Safe to call more than once.
void RegisterFormTypes(ComponentTypes& types);

}  // namespace carvex
