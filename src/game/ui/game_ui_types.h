#pragma once
// Registration of the game's UI component types with the template and scene reader.

namespace carvex {
class ComponentTypes;
}

namespace Kestrel::UI {

/// Registers `UGuiGroupHelper` as "UGuiGroupHelper" (the launch scene's form manager names it as
/// its "groupHelperType"), every form of the game and its cell components under their class
/// names, and the forms' button handlers with UIActions ("WinForm.ClickAddCoin"). Safe to call
/// more than once.
void RegisterGameUITypes(carvex::ComponentTypes& types);

}  // namespace Kestrel::UI
