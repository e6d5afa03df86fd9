/*
 * Ties the text names used for UI data to the code: first the names of enum values, then each
 * component type with its fields as member pointers. The strings are independent of the C++
 * identifiers, so a member can be renamed while its string stays, but changing a string changes
 * what data must say. A new member or enumerator gets no name until it is added here.
 */
#include "engine/ui/ui_types.h"

#include "engine/serial/component_types.h"
#include "engine/serial/enum_names.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_trigger.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/texture_view.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

// Only the component types go into the registry passed in. RegisterEnumNames takes no registry, so
// the enum names are not tied to that object.
void RegisterUITypes(ComponentTypes& types) {
  // Each pair names its enumerator explicitly, so neither the order of the pairs nor the number
  // behind an enumerator decides which name belongs to which value.
  RegisterEnumNames<ImageType>({{"Simple", ImageType::Simple},
                                {"Sliced", ImageType::Sliced},
                                {"Filled", ImageType::Filled},
                                {"Cover", ImageType::Cover}});
  RegisterEnumNames<DrawShape>({{"Rect", DrawShape::Rect},
                                {"RoundedRect", DrawShape::RoundedRect},
                                {"Circle", DrawShape::Circle}});
  RegisterEnumNames<FillOrigin>({{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}});
  // The names do not depend on the enum's order, but HorizontalFactor and VerticalFactor do.
  // LowerCenter is 7: 7 % 3 is 1, giving 0.5 across, and 7 / 3 is 2, giving 0 for the bottom.
  // Reordering the enum would move texts although every name here still matched.
  RegisterEnumNames<TextAlignment>({{"UpperLeft", TextAlignment::UpperLeft},
                                    {"UpperCenter", TextAlignment::UpperCenter},
                                    {"UpperRight", TextAlignment::UpperRight},
                                    {"MiddleLeft", TextAlignment::MiddleLeft},
                                    {"MiddleCenter", TextAlignment::MiddleCenter},
                                    {"MiddleRight", TextAlignment::MiddleRight},
                                    {"LowerLeft", TextAlignment::LowerLeft},
                                    {"LowerCenter", TextAlignment::LowerCenter},
                                    {"LowerRight", TextAlignment::LowerRight}});
  RegisterEnumNames<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                      {"RightToLeft", SliderDirection::RightToLeft},
                                      {"BottomToTop", SliderDirection::BottomToTop},
                                      {"TopToBottom", SliderDirection::TopToBottom}});
  RegisterEnumNames<CanvasScaleMode>(
      {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
       {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
       {"Expand", CanvasScaleMode::Expand}});
  RegisterEnumNames<GridCorner>({{"UpperLeft", GridCorner::UpperLeft},
                                 {"UpperRight", GridCorner::UpperRight},
                                 {"LowerLeft", GridCorner::LowerLeft},
                                 {"LowerRight", GridCorner::LowerRight}});

  // These five are the inputs of the layout; the cached results are left out because they are
  // computed from them. The cache keeps a copy of the inputs it last saw, so values written
  // straight into the members are noticed without a setter call.
  types.Register<UIRect>("UIRect", [](Fields<UIRect>& f) {
    f.Field("anchorMin", &UIRect::anchorMin);
    f.Field("anchorMax", &UIRect::anchorMax);
    f.Field("pivot", &UIRect::pivot);
    f.Field("anchoredPosition", &UIRect::anchoredPosition);
    f.Field("sizeDelta", &UIRect::sizeDelta);
  });
  types.Register<Canvas>("Canvas", [](Fields<Canvas>& f) {
    f.Field("sortingOrder", &Canvas::sortingOrder);
    f.Field("overrideSorting", &Canvas::overrideSorting);
  });
  types.Register<CanvasScaler>("CanvasScaler", [](Fields<CanvasScaler>& f) {
    f.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    f.Field("scaleFactor", &CanvasScaler::scaleFactor);
    f.Field("referenceResolution", &CanvasScaler::referenceResolution);
    f.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  });
  types.Register<CanvasGroup>("CanvasGroup", [](Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha);
    f.Field("interactable", &CanvasGroup::interactable);
    f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  });
  // Image, TextureView and Text take these two fields over through Inherit, so a field added here
  // reaches all three and need not be repeated in their lists.
  types.Register<Graphic>("Graphic", [](Fields<Graphic>& f) {
    f.Field("color", &Graphic::color);
    f.Field("raycastTarget", &Graphic::raycastTarget);
  });
  types.Register<Image>("Image", [](Fields<Image>& f) {
    f.Inherit<Graphic>();
    f.Field("sprite", &Image::sprite);
    // The value names of imageType, shape and fillOrigin are in the tables at the top, so a new
    // enumerator needs its entry there and no change here.
    f.Field("imageType", &Image::imageType);
    f.Field("shape", &Image::shape);
    f.Field("cornerRadius", &Image::cornerRadius);
    f.Field("fillAmount", &Image::fillAmount);
    f.Field("fillOrigin", &Image::fillOrigin);
  });
  types.Register<TextureView>("TextureView", [](Fields<TextureView>& f) {
    f.Inherit<Graphic>();
    f.Field("texture", &TextureView::texture);
    // Shares the DrawShape names with Image, so "Circle" is written the same way for both.
    f.Field("shape", &TextureView::shape);
    f.Field("cornerRadius", &TextureView::cornerRadius);
  });
  types.Register<Text>("Text", [](Fields<Text>& f) {
    f.Inherit<Graphic>();
    f.Field("text", &Text::text);
    f.Field("key", &Text::key);
    f.Field("args", &Text::args);
    f.Field("font", &Text::font);
    f.Field("fontSize", &Text::fontSize);
    f.Field("alignment", &Text::alignment);
    f.Field("wrap", &Text::wrap);
    f.Field("lineSpacing", &Text::lineSpacing);
    f.Field("outlineWidth", &Text::outlineWidth);
    f.Field("outlineColor", &Text::outlineColor);
  });
  // The value is private (it is kept clamped); this function is its friend.
  types.Register<Slider>("Slider", [value = &Slider::value_](Fields<Slider>& f) {
    f.Field("fillRect", &Slider::fillRect);
    f.Field("handleRect", &Slider::handleRect);
    f.Field("direction", &Slider::direction);
    f.Field("interactable", &Slider::interactable);
    // The captured pointer leads to value_, while the name in data has no underscore. The pointer
    // is formed in the capture list, in the scope of the friend function; the other four members
    // are named directly in the body.
    f.Field("value", value);
  });
  types.Register<Button>("Button", [](Fields<Button>& f) {
    f.Field("interactable", &Button::interactable);
    // Names an action as UIActions does, by text and not by a link to a component. The target is
    // searched for when the action runs, from the calling object upwards, so the same button data
    // works under whichever form holds it.
    f.Field("onClick", &Button::onClick);
    f.Field("tintOnPress", &Button::tintOnPress);
    f.Field("pressedColor", &Button::pressedColor);
    f.Field("targetGraphic", &Button::targetGraphic);
  });
  types.Register<GridLayout>("GridLayout", [](Fields<GridLayout>& f) {
    f.Field("cellSize", &GridLayout::cellSize);
    f.Field("spacing", &GridLayout::spacing);
    f.Field("padding", &GridLayout::padding);
    f.Field("startCorner", &GridLayout::startCorner);
    f.Field("columns", &GridLayout::columns);
  });
  types.Register<PointerTrigger>("PointerTrigger", [](Fields<PointerTrigger>& f) {
    // The six fields match the six cases of the switch in SendPointerEvent. Another event type
    // would need a case there as well as a field here.
    f.Field("onPointerDown", &PointerTrigger::onPointerDown);
    f.Field("onPointerUp", &PointerTrigger::onPointerUp);
    f.Field("onClick", &PointerTrigger::onClick);
    f.Field("onBeginDrag", &PointerTrigger::onBeginDrag);
    f.Field("onDrag", &PointerTrigger::onDrag);
    f.Field("onEndDrag", &PointerTrigger::onEndDrag);
  });
}

}  // namespace carvex
