#pragma once
// What an asynchronous asset load reports, and to whom. The resource manager calls exactly one
// of the two callbacks, on the main thread, during its frame update in a frame later than the
// one the load was asked in; never inside the call that asked.

#include <any>
#include <functional>
#include <string_view>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "framework/resource/loaded_asset.h"

namespace carvex {

/// Why a load failed.
enum class LoadAssetStatus {
  NotExist = 1,    ///< no file at the asset path
  AssetError = 2,  ///< the file is there but cannot be read, parsed or decoded
};

/// A load that succeeded. Valid only during the callback.
struct LoadAssetSuccess {
  std::string_view assetName;  ///< the asset path asked for
  const LoadedAsset& asset;
  float duration;              ///< real seconds from the request to this callback
  const std::any& userData;    ///< as given with the request
};

/// A load that failed. Valid only during the callback.
struct LoadAssetFailure {
  std::string_view assetName;
  LoadAssetStatus status;
  std::string_view errorMessage;  ///< names the asset and the problem
  const std::any& userData;
};

struct LoadAssetCallbacks {
  std::function<void(const LoadAssetSuccess&)> onSuccess;
  /// May be empty: the failure is logged by the resource manager in any case.
  std::function<void(const LoadAssetFailure&)> onFailure;
  /// When set, neither callback runs once this object is gone or destroyed (a component that
  /// asked and was destroyed meanwhile). An owner already gone when the load is asked counts as
  /// none.
  Ref<Object> owner;
};

}  // namespace carvex
