/*
 * Checks at startup that GameEntry has been filled, and reports the result in the log. Entering
 * the procedure takes a snapshot of the empty members, which MissingOnEnter later returns
 * unchanged even if they are filled afterwards. Missing members cause a warning and do not stop
 * the procedure.
 */
#include "game/app/launch_placeholder_procedure.h"

#include <utility>

#include "engine/core/log.h"
#include "framework/procedure/procedure_factory.h"
#include "game/frame/game_entry.h"

namespace Kestrel::Procedure {

std::vector<std::string> LaunchPlaceholderProcedure::MissingGameEntryMembers() {
  // Converting every pointer to const void* lets unrelated types share one table, as the null test
  // is all that is needed. The table is built anew on each call, so the answer reflects the
  // current state. A new GameEntry member needs a row here to be checked.
  const std::pair<const char*, const void*> members[] = {
      {"Base", GameEntry::Base()},
      {"Config", GameEntry::Config()},
      {"DataNode", GameEntry::DataNode()},
      {"DataTable", GameEntry::DataTable()},
      {"Debugger", GameEntry::Debugger()},
      {"Download", GameEntry::Download()},
      {"Entity", GameEntry::Entity()},
      {"Event", GameEntry::Event()},
      {"Fsm", GameEntry::Fsm()},
      {"Network", GameEntry::Network()},
      {"ObjectPool", GameEntry::ObjectPool()},
      {"Procedure", GameEntry::Procedure()},
      {"Resource", GameEntry::Resource()},
      {"Scene", GameEntry::Scene()},
      {"Setting", GameEntry::Setting()},
      {"Sound", GameEntry::Sound()},
      {"UI", GameEntry::UI()},
      {"WebRequest", GameEntry::WebRequest()},
      {"UICamera", GameEntry::UICamera()},
      {"BuiltinData", GameEntry::BuiltinData()},
      {"Ad", GameEntry::Ad()},
      {"RemoteConfig", GameEntry::RemoteConfig},
  };
  std::vector<std::string> missing;
  for (const auto& [name, value] : members)
    if (!value) missing.emplace_back(name);
  return missing;
}

void LaunchPlaceholderProcedure::OnEnter() {
  carvex::Procedure::OnEnter();
  entered_ = true;
  missingOnEnter_ = MissingGameEntryMembers();
  if (missingOnEnter_.empty()) {
    carvex::Log::Info("ProcedureLaunch (placeholder): entered; every GameEntry member is filled");
    return;
  }
  std::string list;
  // The separator is added once the list has text, so "Sound" and "Ad" give "Sound, Ad" with no
  // comma at either end.
  for (const std::string& name : missingOnEnter_) list += (list.empty() ? "" : ", ") + name;
  carvex::Log::Warning(carvex::Str("ProcedureLaunch (placeholder): entered; GameEntry lacks ", list));
}

void RegisterGameProcedures() {
  carvex::ProcedureFactory::Register<LaunchPlaceholderProcedure>(LaunchPlaceholderProcedure::kTypeName);
}

}  // namespace Kestrel::Procedure
