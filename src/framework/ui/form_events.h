#pragma once
// Events of the form manager: a form opened, could not be opened, or closed. The open events
// carry the user data given with the open request, the close event the one given with the close.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A form opened: its logic's OnOpen has run.
class FormOpenedEvent final : public TypedEventArgs<FormOpenedEvent> {
 public:
  static FormOpenedEvent* Create(int serialId, std::string_view uiFormAssetName, std::string_view uiGroupName,
                                 float duration, const std::any& userData) {
    FormOpenedEvent* e = AcquireBlank();
    e->SerialId = serialId;
    e->UIFormAssetName.assign(uiFormAssetName);
    e->UIGroupName.assign(uiGroupName);
    e->Duration = duration;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SerialId = 0;
    UIFormAssetName.clear();
    UIGroupName.clear();
    Duration = 0.0f;
  }

  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
  float Duration = 0.0f;  ///< real seconds from the open request
};

/// A form could not be opened (its template did not load, or carries no form logic).
class FormOpenFailedEvent final : public TypedEventArgs<FormOpenFailedEvent> {
 public:
  static FormOpenFailedEvent* Create(int serialId, std::string_view uiFormAssetName, std::string_view uiGroupName,
                                     std::string_view errorMessage, const std::any& userData) {
    FormOpenFailedEvent* e = AcquireBlank();
    e->SerialId = serialId;
    e->UIFormAssetName.assign(uiFormAssetName);
    e->UIGroupName.assign(uiGroupName);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SerialId = 0;
    UIFormAssetName.clear();
    UIGroupName.clear();
    ErrorMessage.clear();
  }

  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
  std::string ErrorMessage;  ///< names the asset and the problem
};

/// A form closed: its logic's OnClose has run and its object is hidden.
class FormClosedEvent final : public TypedEventArgs<FormClosedEvent> {
 public:
  static FormClosedEvent* Create(int serialId, std::string_view uiFormAssetName, std::string_view uiGroupName,
                                 const std::any& userData) {
    FormClosedEvent* e = AcquireBlank();
    e->SerialId = serialId;
    e->UIFormAssetName.assign(uiFormAssetName);
    e->UIGroupName.assign(uiGroupName);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SerialId = 0;
    UIFormAssetName.clear();
    UIGroupName.clear();
  }

  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
};

}  // namespace carvex
