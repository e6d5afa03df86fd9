#include "game/frame/constant.h"

namespace Kestrel::Definition {

// The engine names its layers in a fixed table in which "Default" is 0 and "UI" is 5.
const int Constant::Layer::DefaultLayerId = 0;
const int Constant::Layer::UILayerId = 5;

}  // namespace Kestrel::Definition
