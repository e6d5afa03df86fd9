#pragma once
// Registration of the UI component types, their fields and their enum names, so that templates
// and scenes can describe UI trees:
//   {"type": "Button", "onClick": "WinForm.ClickAddCoin"}, {"type": "Image", "sprite": "..."}.

namespace carvex {

class ComponentTypes;

/// Registers UIRect, Canvas, CanvasScaler, CanvasGroup, Graphic (an invisible tap target),
/// Image, Text, Slider, Button, GridLayout and PointerTrigger. Safe to call more than once.
void RegisterUITypes(ComponentTypes& types);

}  // namespace carvex
