#pragma once
// ProcedureUpdateResources: downloads every resource the check found, with a loading page that
// shows the files done, the bytes so far, the share and the download speed. On a mobile carrier
// data network it asks first, naming the size ("下载" starts, "退出" quits); a failed update is
// shown with a retry. Once every resource is up to date, the tables are preloaded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "framework/procedure/procedure.h"

namespace carvex {
class EventArgs;
class Object;
}  // namespace carvex

namespace Kestrel::UI::Common {
class LoadingPage;
}

namespace Kestrel::Procedure {

class ProcedureUpdateResources : public carvex::Procedure {
 public:
  /// The bytes of one resource counted so far.
  class UpdateLengthData {
   public:
    explicit UpdateLengthData(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }
    int32_t Length = 0;

   private:
    std::string m_Name;
  };

  /// "1023 Bytes", "1.00 KB", "1.50 KB", "1.00 MB" ... up to "EB": below 1024 the whole number
  /// of bytes, else the size in the largest unit below it with two decimals.
  static std::string GetByteLengthString(int64_t byteLength);

  const std::vector<UpdateLengthData>& LengthData() const { return m_UpdateLengthData; }
  int32_t UpdateSuccessCount() const { return m_UpdateSuccessCount; }
  UI::Common::LoadingPage* Page() const { return loadingPage.Get(); }

 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;
  void OnLeave() override;

 private:
  void StartUpdateResources();
  void OnUpdateResourcesComplete(std::string_view resourceGroupName, bool result);
  void OnResourceUpdateStart(carvex::Object* sender, const carvex::EventArgs& e);
  void OnResourceUpdateChanged(carvex::Object* sender, const carvex::EventArgs& e);
  void OnResourceUpdateSuccess(carvex::Object* sender, const carvex::EventArgs& e);
  void OnResourceUpdateFailure(carvex::Object* sender, const carvex::EventArgs& e);
  void RefreshProgress();
  UpdateLengthData* Find(std::string_view name);
  /// The page, made from the launch set-up's template when there is none yet.
  UI::Common::LoadingPage* EnsurePage();
  /// Before a download over a carrier data network: asks, naming the size.
  void AskToDownload();

  bool m_UpdateResourcesComplete = false;
  int32_t m_UpdateCount = 0;
  int64_t m_UpdateTotalZipLength = 0;
  int32_t m_UpdateSuccessCount = 0;
  std::vector<UpdateLengthData> m_UpdateLengthData;
  carvex::Ref<UI::Common::LoadingPage> loadingPage;
};

}  // namespace Kestrel::Procedure
