/*
 * Compares items recursively; the kind flag tells empty text from an empty list.
 */
#include "game/level/data_object.h"

namespace Kestrel {

bool operator==(const DataObject& a, const DataObject& b) {
  return a.isList_ == b.isList_ && a.text_ == b.text_ && a.list_ == b.list_;
}

}  // namespace Kestrel
