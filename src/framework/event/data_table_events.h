#pragma once
// Events of the data table manager: a table asset finished loading, or failed to. Both carry the
// user data given with the load request.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A data table asset was read into its table.
class DataTableLoadedEvent final : public TypedEventArgs<DataTableLoadedEvent> {
 public:
  static DataTableLoadedEvent* Create(std::string_view dataTableAssetName, float duration,
                                      const std::any& userData) {
    DataTableLoadedEvent* e = AcquireBlank();
    e->DataTableAssetName.assign(dataTableAssetName);
    e->Duration = duration;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    DataTableAssetName.clear();
    Duration = 0.0f;
  }

  std::string DataTableAssetName;  ///< the asset path the load was asked for
  float Duration = 0.0f;           ///< seconds the load took
};

/// A data table asset could not be loaded or did not parse.
class DataTableLoadFailedEvent final : public TypedEventArgs<DataTableLoadFailedEvent> {
 public:
  static DataTableLoadFailedEvent* Create(std::string_view dataTableAssetName,
                                          std::string_view errorMessage, const std::any& userData) {
    DataTableLoadFailedEvent* e = AcquireBlank();
    e->DataTableAssetName.assign(dataTableAssetName);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    DataTableAssetName.clear();
    ErrorMessage.clear();
  }

  std::string DataTableAssetName;
  std::string ErrorMessage;
};

}  // namespace carvex
