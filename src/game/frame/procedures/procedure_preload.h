#pragma once
// ProcedurePreload: starts the remote configuration fetch and loads the four data tables in
// their binary form; once every table reported success, whatever the order, the saved progress
// is initialised and the main scene is next. A table that fails is shown on a loading page
// with a retry that loads it again.

#include <map>
#include <string>
#include <vector>

#include "framework/procedure/procedure.h"
#include "game/frame/procedures/startup_page.h"

namespace carvex {
class EventArgs;
class Object;
}  // namespace carvex

namespace Kestrel::Procedure {

class ProcedurePreload : public carvex::Procedure {
 public:
  /// Asset name -> loaded, for every table asked for.
  const std::map<std::string, bool>& LoadedFlag() const { return m_LoadedFlag; }
  UI::Common::LoadingPage* FailurePage() const { return m_FailurePage.Existing(); }

 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;
  void OnLeave() override;

 private:
  void PreloadResources();
  void LoadDataTable(const std::string& dataTableName);
  void OnLoadConfigSuccess(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadConfigFailure(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadDataTableSuccess(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadDataTableFailure(carvex::Object* sender, const carvex::EventArgs& e);
  /// Loads every table that failed again.
  void RetryFailedTables();

  std::map<std::string, bool> m_LoadedFlag;
  /// Asset name -> table name, to load a failed table again.
  std::map<std::string, std::string> m_TableOfAsset;
  std::vector<std::string> m_FailedAssets;
  StartupPage m_FailurePage;
};

}  // namespace Kestrel::Procedure
