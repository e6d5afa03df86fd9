#pragma once
// The startup procedures as the launch scene names them ("Kestrel.Procedure.ProcedureLaunch",
// ...), in the order of the chain.

#include <array>

namespace Kestrel::Procedure {

inline constexpr std::array<const char*, 10> kGameProcedureNames = {
    "Kestrel.Procedure.ProcedureLaunch",         "Kestrel.Procedure.ProcedureSplash",
    "Kestrel.Procedure.ProcedureInitResources",  "Kestrel.Procedure.ProcedureCheckVersion",
    "Kestrel.Procedure.ProcedureUpdateVersion",  "Kestrel.Procedure.ProcedureCheckResources",
    "Kestrel.Procedure.ProcedureUpdateResources", "Kestrel.Procedure.ProcedurePreload",
    "Kestrel.Procedure.ProcedureChangeScene",    "Kestrel.Procedure.ProcedureMain",
};

/// Makes the ten procedures known to the procedure factory under those names.
void RegisterGameProcedures();

}  // namespace Kestrel::Procedure
