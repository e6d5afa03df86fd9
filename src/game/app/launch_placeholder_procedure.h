#pragma once
// LaunchPlaceholderProcedure: stands in for the first step of the startup chain until the real
// procedures exist. The launch scene names it as its entrance ("Kestrel.Procedure.ProcedureLaunch");
// on enter it checks that every GameEntry member is filled and logs one line saying so. The real
// ProcedureLaunch replaces it under the same name.

#include <string>
#include <vector>

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class LaunchPlaceholderProcedure : public carvex::Procedure {
 public:
  /// The name the launch scene's procedure list uses.
  static constexpr const char* kTypeName = "Kestrel.Procedure.ProcedureLaunch";

  /// Whether the machine has entered it.
  bool Entered() const { return entered_; }
  /// The GameEntry members that were empty when it was entered, in declaration order.
  const std::vector<std::string>& MissingOnEnter() const { return missingOnEnter_; }

  /// The GameEntry members that are empty now ("Base", ..., "RemoteConfig"), in declaration order.
  static std::vector<std::string> MissingGameEntryMembers();

 protected:
  void OnEnter() override;

 private:
  bool entered_ = false;
  std::vector<std::string> missingOnEnter_;
};

/// Makes the startup procedures known to the procedure factory (today: the placeholder launch).
void RegisterGameProcedures();

}  // namespace Kestrel::Procedure
