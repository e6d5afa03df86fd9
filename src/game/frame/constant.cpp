#include "game/frame/constant.h"

#include "engine/scene/layers.h"

namespace Kestrel::Definition {

// Asked of the engine's layer table when the program starts.
const int Constant::Layer::DefaultLayerId = carvex::Layers::NameToLayer(Constant::Layer::DefaultLayerName);
const int Constant::Layer::UILayerId = carvex::Layers::NameToLayer(Constant::Layer::UILayerName);

}  // namespace Kestrel::Definition
