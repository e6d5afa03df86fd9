/*
 * Keeps one process-wide table from "Type.Action" to a matcher and a handler, and runs its entries
 * by name. Add fills the table. Invoke looks a dotted name up directly and then searches for a
 * target, while a bare name walks the objects first and tests the table against each component.
 * Both walks go from the calling object up to its root, so the closest match wins.
 */
#include "engine/ui/ui_actions.h"

#include <map>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace carvex {
namespace {

struct Entry {
  std::string typeName;
  std::string action;
  UIActions::Matcher matches = nullptr;
  UIActions::Handler handler;
};

// Keyed by "Type.Action"; lookups by string_view need no allocation.
std::map<std::string, Entry, std::less<>>& Registry() {
  // Built on first use, so registrations made during static initialization find a ready map.
  static std::map<std::string, Entry, std::less<>> registry;
  return registry;
}

Component* FindTarget(const Entry& entry, SceneObject& from) {
  // Within one object the component order decides between several matches.
  for (SceneObject* o = &from; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->IsActiveAndEnabled() && entry.matches(*c)) return c.get();
  return nullptr;
}

}  // namespace

void UIActions::Add(std::string_view typeName, std::string_view action, Matcher matches,
                    Handler handler) {
  if (typeName.empty() || action.empty() || !matches || !handler) {
    Log::Error(
        Str("UI action '", typeName, ".", action, "' not registered: empty name or handler"));
    return;
  }
  std::string key = Str(typeName, ".", action);
  Registry()[key] = Entry{std::string(typeName), std::string(action), matches, std::move(handler)};
}

bool UIActions::IsRegistered(std::string_view name) {
  const auto& reg = Registry();
  // A dot marks a full key, which the map finds directly; a bare action is only part of the key
  // and needs a scan.
  if (name.find('.') != std::string_view::npos) return reg.find(name) != reg.end();
  for (const auto& [key, e] : reg)
    if (e.action == name) return true;
  return false;
}

bool UIActions::Invoke(std::string_view name, SceneObject& from, const PointerEvent& e) {
  const auto& reg = Registry();
  if (name.find('.') != std::string_view::npos) {
    auto it = reg.find(name);
    if (it == reg.end()) {
      Log::Warning(Str("UI action '", name, "' called from '", from.Name(), "' is not registered"));
      return false;
    }
    if (Component* target = FindTarget(it->second, from)) {
      // Copy the handler: it may register actions and so reshape the map while it runs.
      Handler h = it->second.handler;
      h(*target, e);
      return true;
    }
    Log::Warning(Str("UI action '", name, "': no active ", it->second.typeName, " on '",
                     from.Name(), "' or its parents"));
    return false;
  }
  // A bare action name: the nearest object that has a component registering it wins.
  for (SceneObject* o = &from; o; o = o->Parent())
    for (const auto& c : o->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      // Entries come in key order: if one component matches both "A.Open" and "B.Open", the bare
      // name "Open" runs the first.
      for (const auto& [key, entry] : reg)
        if (entry.action == name && entry.matches(*c)) {
          // Copied as above; returning right after the call also keeps the loops from going on
          // over containers the handler changed.
          Handler h = entry.handler;
          h(*c, e);
          return true;
        }
    }
  Log::Warning(Str("UI action '", name, "' called from '", from.Name(),
                   "' found no component that registered it"));
  return false;
}

}  // namespace carvex
