/*
 * Owns a set of procedures, keeps one of them current and moves between them on request. A request
 * only records its target in pending_, and ApplyPending carries it out once no procedure callback
 * is on the stack, which callbackDepth_ tracks. Start, Update and an outside ChangeState all end
 * in ApplyPending, so leaving, switching and entering happen in one place. Changes are accepted
 * only between Start and Shutdown.
 */
#include "framework/procedure/procedure_machine.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "framework/registry/type_name.h"

namespace carvex {
namespace {
// Procedures that change state from OnEnter can chain; a longer chain than this is a loop.
constexpr int kMaxChainedChanges = 64;
}  // namespace

bool Procedure::ChangeStateTo(std::type_index type) {
  if (!machine_) {
    Log::Error(Str("procedure ", typeName_, " asked for a change but belongs to no machine"));
    return false;
  }
  return machine_->ChangeState(type);
}

// Needs the machine pointer that ProcedureMachine::Add sets, so it cannot be used in a procedure's
// constructor.
ProcedureData& Procedure::Data() const { return machine_->Data(); }

ProcedureMachine::ProcedureMachine() = default;
ProcedureMachine::~ProcedureMachine() = default;

// Every procedure callback goes through here, so a depth above zero means procedure code is still
// running. A ChangeState inside OnUpdate sees depth 1 and only sets pending_; Update applies it
// once the depth is back to 0.
template <typename F>
void ProcedureMachine::Call(F&& callback) {
  ++callbackDepth_;
  callback();
  --callbackDepth_;
}

bool ProcedureMachine::Add(std::unique_ptr<Procedure> procedure, std::string typeName) {
  if (!procedure) {
    Log::Error("ProcedureMachine: a null procedure cannot be added");
    return false;
  }
  const Procedure& added = *procedure;
  // The type of the object itself, not of the base class. Get<T> relies on this when it casts the
  // result of Find statically.
  const std::type_index type(typeid(added));
  if (typeName.empty()) typeName = ReadableTypeName(typeid(added));
  if (Find(type)) {
    Log::Error(Str("ProcedureMachine: procedure ", typeName, " is already in the machine"));
    return false;
  }
  procedure->machine_ = this;
  procedure->typeName_ = std::move(typeName);
  // Refers to the heap object, so it stays valid after the pointer is moved and if OnInit adds
  // procedures and the vector reallocates.
  Procedure& entry = *procedure;
  procedures_.push_back({type, std::move(procedure)});
  if (initialised_) Call([&] { entry.OnInit(); });
  return true;
}

void ProcedureMachine::Init() {
  if (initialised_) return;
  // Set before the loop so that an Add made from OnInit initialises its own procedure. With two
  // procedures, where the first adds a third, the loop still ends after the second and the third
  // is not initialised twice.
  initialised_ = true;
  // OnInit may add procedures; those run their OnInit inside Add.
  const size_t count = procedures_.size();
  for (size_t i = 0; i < count; ++i) {
    Procedure& p = *procedures_[i].procedure;
    Call([&] { p.OnInit(); });
  }
}

Procedure* ProcedureMachine::Find(std::type_index type) const {
  for (const Entry& e : procedures_)
    if (e.type == type) return e.procedure.get();
  return nullptr;
}

Procedure* ProcedureMachine::Find(std::string_view typeName) const {
  for (const Entry& e : procedures_)
    if (e.procedure->TypeName() == typeName) return e.procedure.get();
  return nullptr;
}

bool ProcedureMachine::StartAt(Procedure* entrance) {
  if (!entrance) {
    Log::Error("ProcedureMachine: the entrance procedure is not in the machine; nothing runs");
    return false;
  }
  if (current_) {
    Log::Error(Str("ProcedureMachine: already running ", current_->TypeName(), "; Start ignored"));
    return false;
  }
  Init();
  // Set before OnEnter, since ChangeState refuses requests while there is no current procedure.
  current_ = entrance;
  currentTime_ = 0.0f;
  pending_ = nullptr;
  Trace::Emit("procedure", {{"name", current_->TypeName()}});
  Call([&] { current_->OnEnter(); });
  ApplyPending();
  return true;
}

void ProcedureMachine::Update(float elapsed, float realElapsed) {
  if (!current_) return;
  // Added before the callback, so OnUpdate sees a time that includes this frame. A procedure
  // entered by the change below starts at 0 and gets its first OnUpdate on the next call.
  currentTime_ += elapsed;
  Call([&] { current_->OnUpdate(elapsed, realElapsed); });
  ApplyPending();
}

void ProcedureMachine::Shutdown() {
  pending_ = nullptr;
  if (!current_) return;
  Procedure* leaving = current_;
  Call([&] { leaving->OnLeave(); });
  current_ = nullptr;
  // OnLeave can still ask for a change because current_ is set while it runs; that request is
  // dropped here.
  pending_ = nullptr;
}

bool ProcedureMachine::ChangeState(std::type_index type) {
  Procedure* next = Find(type);
  if (!next) {
    Log::Error(Str("ProcedureMachine: no procedure of type ", ReadableTypeName(type),
                   " in the machine; the change is ignored"));
    return false;
  }
  if (!current_) {
    Log::Error(Str("ProcedureMachine: change to ", next->TypeName(),
                   " asked before the machine started; ignored"));
    return false;
  }
  // The last request wins, and repeating the same target is silent. The current procedure is a
  // valid target too: it is left and entered again.
  if (pending_ && pending_ != next) {
    Log::Warning(Str("ProcedureMachine: change to ", pending_->TypeName(), " replaced by ",
                     next->TypeName(), " before it took effect"));
  }
  pending_ = next;
  // Asked from outside any procedure callback (an event handler, a timer): nothing is running
  // that the change could cut short, so it happens now.
  if (callbackDepth_ == 0) ApplyPending();
  return true;
}

void ProcedureMachine::ApplyPending() {
  if (callbackDepth_ != 0) return;
  // The request is cleared before OnLeave runs, so one made in OnLeave or OnEnter is kept for the
  // next pass. If OnLeave asks for another procedure, the one already chosen is still entered
  // first.
  for (int chain = 0; pending_ && current_; ++chain) {
    // Passes 0 to 63 make 64 changes; a request still waiting after them is dropped and the
    // procedure entered last stays current.
    if (chain == kMaxChainedChanges) {
      Log::Error(Str("ProcedureMachine: procedures changed state ", kMaxChainedChanges,
                     " times in a row; stopping at ", current_->TypeName()));
      pending_ = nullptr;
      return;
    }
    Procedure* next = pending_;
    pending_ = nullptr;
    Procedure* leaving = current_;
    Call([&] { leaving->OnLeave(); });
    current_ = next;
    currentTime_ = 0.0f;
    Trace::Emit("procedure", {{"name", current_->TypeName()}});
    Call([&] { current_->OnEnter(); });
  }
}

}  // namespace carvex
