#pragma once
// The language of the game's texts changed (the settings toggle, or a fixed translation arrived
// with a resource update). Texts that show a key re-resolve on it; code that builds words of
// its own listens too.

#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

class LanguageChangedEvent final : public TypedEventArgs<LanguageChangedEvent> {
 public:
  static LanguageChangedEvent* Create(std::string_view language) {
    LanguageChangedEvent* e = AcquireBlank();
    e->Language.assign(language);
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    Language.clear();
  }

  std::string Language;  ///< the language code now in use ("en", "zh")
};

}  // namespace carvex
