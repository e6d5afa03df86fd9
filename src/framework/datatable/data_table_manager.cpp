/*
 * Holds the tables and runs their reads. ReadData starts a byte load whose callbacks find the
 * table again by address and serial, and then end in Succeed or Fail, which announce the outcome
 * through the event pool. A read refused at once is queued instead, and OnFrame reports it in a
 * later frame. Tables may be destroyed while a read is under way, so nothing kept across frames
 * may rely on a table still being there.
 */
#include "framework/datatable/data_table_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/registry/type_name.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/resource_manager.h"

namespace carvex {

DataTableManager::DataTableManager() {
  // This sets capacity only; both lists can grow past it.
  tables_.reserve(8);
  refused_.reserve(4);
}

DataTableManager::~DataTableManager() = default;

const DataRowClass* DataTableManager::FindRowClass(std::type_index rowType) const {
  // Both misses return nullptr, but separate log lines tell a manager without a registry from a
  // row class that was not registered.
  if (!rowRegistry_) {
    Log::Error(Str("[DataTable] no row registry is set; cannot create a table of ", ReadableTypeName(rowType)));
    return nullptr;
  }
  const DataRowClass* rowClass = rowRegistry_->FindByType(rowType);
  if (!rowClass) Log::Error(Str("[DataTable] ", ReadableTypeName(rowType), " is not a registered row class"));
  return rowClass;
}

DataTableBase* DataTableManager::CreateDataTable(const DataRowClass& rowClass, std::string_view name) {
  // Row type and own name together form the key, so one row class can have an unnamed table and
  // several named ones.
  if (GetDataTable(rowClass.type, name)) {
    Log::Error(Str("[DataTable] a table of ", rowClass.name, name.empty() ? "" : " named '", name,
                   name.empty() ? "" : "'", " exists already; not created again"));
    return nullptr;
  }
  Held held;
  held.table = rowClass.CreateTable(std::string(name));
  // Serials start at 1, which leaves 0 free to mean "whichever table is at this address" in
  // FindHeld.
  held.serial = nextSerial_++;
  // The table is a separate heap object, so this pointer stays valid when the list grows and its
  // Held entry moves.
  DataTableBase* table = held.table.get();
  tables_.push_back(std::move(held));
  return table;
}

DataTableBase* DataTableManager::GetDataTable(std::type_index rowType, std::string_view name) const {
  for (const Held& h : tables_)
    if (h.table->RowType() == rowType && h.table->Name() == name) return h.table.get();
  return nullptr;
}

std::vector<DataTableBase*> DataTableManager::GetAllDataTables() const {
  std::vector<DataTableBase*> all;
  all.reserve(tables_.size());
  for (const Held& h : tables_) all.push_back(h.table.get());
  return all;
}

bool DataTableManager::IsLoading(const DataTableBase& table) const {
  // A table this manager does not hold counts as not loading.
  for (const Held& h : tables_)
    if (h.table.get() == &table) return h.loading > 0;
  return false;
}

bool DataTableManager::DestroyDataTable(std::type_index rowType, std::string_view name) {
  const DataTableBase* table = GetDataTable(rowType, name);
  return table && DestroyDataTable(*table);
}

bool DataTableManager::DestroyDataTable(const DataTableBase& table) {
  // After a true result the `table` reference is dangling. Reads under way are not cancelled here;
  // their callbacks later find no entry and report the failure.
  return std::erase_if(tables_, [&](const Held& h) { return h.table.get() == &table; }) > 0;
}

// The address is only compared, so a destroyed table may be asked for. The serial matters because
// memory can be reused: if table 3 is destroyed and table 4 lands at its address, a callback
// carrying 3 finds nothing. The returned pointer goes into the list, so it is good only until a
// table is added or removed.
DataTableManager::Held* DataTableManager::FindHeld(const DataTableBase* table, int serial) {
  for (Held& h : tables_)
    if (h.table.get() == table && (serial == 0 || h.serial == serial)) return &h;
  return nullptr;
}

void DataTableManager::ReadData(DataTableBase& table, std::string_view dataTableAssetName, int priority,
                                const std::any& userData) {
  Held* held = FindHeld(&table, 0);
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  ResourceManager* resources = registry ? registry->Get<ResourceManager>() : nullptr;
  std::string refusal;
  if (!held) refusal = Str("the table '", table.FullName(), "' is not held by this data table manager");
  else if (dataTableAssetName.empty()) refusal = Str("no asset name given for '", table.FullName(), "'");
  else if (!resources) refusal = "there is no resource manager to read it with";
  if (!refusal.empty()) {
    Log::Error(Str("[DataTable] cannot load '", dataTableAssetName, "': ", refusal));
    // The frame is stored so that OnFrame can hold the report back until a later one.
    refused_.push_back({GetWorld().GetTime().FrameCount(), std::string(dataTableAssetName), std::move(refusal), userData});
    return;
  }

  // A count rather than a flag, since reads of one table can overlap: with two under way,
  // IsLoading stays true until both have ended.
  ++held->loading;
  DataTableBase* target = &table;
  const int serial = held->serial;
  LoadAssetCallbacks callbacks;
  callbacks.owner = Ref<Object>(static_cast<Component*>(this));
  // Captures the address and serial, not the Held pointer, because the list may move or lose the
  // entry before the data arrives.
  callbacks.onSuccess = [this, target, serial](const LoadAssetSuccess& loaded) {
    Held* h = FindHeld(target, serial);
    if (!h) {
      Fail(loaded.assetName, "the table was destroyed before its data arrived", loaded.userData);
      return;
    }
    // Lowered before the outcome is announced, so this read no longer counts in IsLoading when the
    // event is fired, whether the data fits or not.
    --h->loading;
    const BytesAsset* file = loaded.asset.As<BytesAsset>();
    if (!file) {
      Fail(loaded.assetName, Str("'", loaded.assetName, "' did not arrive as bytes"), loaded.userData);
      return;
    }
    Succeed(*h, loaded.assetName, file->bytes, loaded.duration, loaded.userData);
  };
  callbacks.onFailure = [this, target, serial](const LoadAssetFailure& failed) {
    // The count is lowered only if the table is still held, but the failure is reported either
    // way.
    if (Held* h = FindHeld(target, serial)) --h->loading;
    Fail(failed.assetName, failed.errorMessage, failed.userData);
  };
  resources->LoadBytes(dataTableAssetName, priority, std::move(callbacks), userData);
}

void DataTableManager::Succeed(Held& held, std::string_view assetName, const std::vector<uint8_t>& bytes,
                               float duration, const std::any& userData) {
  // ParseData logs the row and the problem when the asset does not fit.
  if (!held.table->ParseData(assetName, bytes, userData)) {
    Fail(assetName, Str("'", assetName, "' does not fit the rows of '", held.table->FullName(), "'"), userData);
    return;
  }
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  EventPool* events = registry ? registry->Get<EventPool>() : nullptr;
  // The rows are already in the table at this point; only the announcement is missing.
  if (!events) {
    Log::Info(Str("[DataTable] '", assetName, "' loaded into '", held.table->FullName(),
                  "'; there is no event pool to announce it"));
    return;
  }
  events->Fire(this, DataTableLoadedEvent::Create(assetName, duration, userData));
}

// The common end of each failed read: refused, rejected by the loader, not bytes, not fitting the
// rows, or left without its table. The message is logged here only when no event pool can carry
// it.
void DataTableManager::Fail(std::string_view assetName, std::string_view errorMessage, const std::any& userData) {
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  EventPool* events = registry ? registry->Get<EventPool>() : nullptr;
  if (!events) {
    Log::Warning(Str("[DataTable] '", assetName, "' failed to load (", errorMessage,
                     "); there is no event pool to announce it"));
    return;
  }
  events->Fire(this, DataTableLoadFailedEvent::Create(assetName, errorMessage, userData));
}

void DataTableManager::OnFrame(float dt) {
  (void)dt;
  if (refused_.empty()) return;
  const uint64_t frame = GetWorld().GetTime().FrameCount();
  for (size_t i = 0; i < refused_.size();) {
    // A refusal queued in frame 10 waits through frame 10 and is reported from frame 11 on.
    if (refused_[i].frame >= frame) {
      ++i;
      continue;
    }
    // Moved out and erased before Fail, so the list is not being relied on if an event handler
    // calls ReadData and queues another refusal. The index stays put because the next entry slides
    // into its place.
    Refused r = std::move(refused_[i]);
    refused_.erase(refused_.begin() + static_cast<std::ptrdiff_t>(i));
    Fail(r.assetName, r.errorMessage, r.userData);
  }
}

// Refusals still queued are dropped without an event. A read callback that arrives after this
// finds no table and ends in Fail.
void DataTableManager::OnUnregistering() {
  refused_.clear();
  tables_.clear();
}

}  // namespace carvex
