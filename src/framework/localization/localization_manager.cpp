/*
 * Picks the language of the game's texts and answers key lookups from string tables that are read
 * on first use. Configure lists the table files, chooses a code and re-resolves the keyed texts;
 * OnFirstFrame, SetLanguage and Lookup run it themselves if it has not happened yet. Every table
 * goes through Table, which relies on Find to admit just the codes found in the folder. A switch
 * or an updated table ends in Announce, whose event comes back to OnLanguageChanged and
 * re-resolves the texts.
 */
#include "framework/localization/localization_manager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/localization/language_events.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/resource_manager.h"
#include "framework/setting/setting_manager.h"

namespace carvex {
namespace {

std::string TablePath(std::string_view code) {
  return Str(LocalizationManager::kTableFolder, "/", code, ".txt");
}

// Takes 1 to 16 characters of lower-case letters, digits, '-' and '_', so "zh" and "zh_tw" pass
// while "EN" does not. With no '/' or '.' allowed, a code put into TablePath cannot leave the
// table folder.
bool IsLanguageCode(std::string_view code) {
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

LocalizationManager::LocalizationManager() = default;
LocalizationManager::~LocalizationManager() = default;

LocalizationManager* LocalizationManager::Current() {
  ComponentRegistry* registry = ComponentRegistry::Current();
  return registry ? registry->Get<LocalizationManager>() : nullptr;
}

// Stops at the first separator, so "zh_CN.UTF-8" gives "zh", and "C.UTF-8" becomes "c" and then
// "". Since the result holds letters only, a table named "zh_tw" can be picked by a forced or
// stored code but not by a system locale.
std::string LocalizationManager::LanguageOfLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return "";
    code += c;
  }
  if (code == "c" || code == "posix") return "";
  return code;
}

std::vector<std::string> LocalizationManager::DesktopSystemLanguages() {
  // The C library's own order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return {value};
  return {};
}

// With nothing forced, "fr" stored, a system list of "de_DE", "zh_CN" and tables "en" and "zh",
// the first three are passed over and "zh" wins. The fallback is returned without a check, so the
// result may be a code that has no table.
std::string LocalizationManager::ChooseLanguage(std::string_view forced, std::string_view stored,
                                                const std::vector<std::string>& system,
                                                const std::vector<std::string>& available) {
  const auto has = [&](std::string_view code) {
    return !code.empty() && std::find(available.begin(), available.end(), code) != available.end();
  };
  if (has(forced)) return std::string(forced);
  if (has(stored)) return std::string(stored);
  for (const std::string& locale : system)
    if (std::string code = LanguageOfLocale(locale); has(code)) return code;
  return kFallbackLanguage;
}

void LocalizationManager::OnRegistered() {
  if (UISystem* ui = UISystem::Of(GetWorld())) ui->SetTextSource(this);
}

void LocalizationManager::OnUnregistering() {
  // Another source may have been set since, so the pointer is cleared only if it is still this
  // object.
  if (UISystem* ui = UISystem::Of(GetWorld()); ui && ui->GetTextSource() == this) ui->SetTextSource(nullptr);
  if (subscribed_)
    if (EventPool* pool = ComponentRegistry::Of(GetWorld()).Get<EventPool>()) {
      pool->Unsubscribe(LanguageChangedEvent::EventId, EventHandler(this, &LocalizationManager::OnLanguageChanged));
      pool->Unsubscribe(ResourceUpdateSucceededEvent::EventId,
                        EventHandler(this, &LocalizationManager::OnResourceUpdated));
    }
}

void LocalizationManager::OnFirstFrame() {
  // Configuring a second time here would drop a language that was forced at boot.
  if (!configured_) Configure({});
  Subscribe();
}

void LocalizationManager::Subscribe() {
  if (subscribed_) return;
  EventPool* pool = ComponentRegistry::Of(GetWorld()).Get<EventPool>();
  // The flag stays false without a pool, so a later Announce tries again.
  if (!pool) return;
  pool->Subscribe(LanguageChangedEvent::EventId, EventHandler(this, &LocalizationManager::OnLanguageChanged));
  pool->Subscribe(ResourceUpdateSucceededEvent::EventId, EventHandler(this, &LocalizationManager::OnResourceUpdated));
  subscribed_ = true;
}

// Rebuilds codes_ from the file names. The error_code overloads keep a missing or unreadable
// folder from throwing; the loop then ends and the list may be empty. Sorting gives NextLanguage
// and the fallback search a fixed order, whatever order the directory is read in.
void LocalizationManager::FindLanguages() {
  codes_.clear();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(Paths::AssetRoot()) / kTableFolder;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() != ".txt") continue;
    if (const std::string code = p.stem().string(); IsLanguageCode(code)) codes_.push_back(code);
    if (codes_.size() >= 64) break;  // a folder of tables, not of everything
  }
  std::sort(codes_.begin(), codes_.end());
  if (codes_.empty()) Log::Error(Str("Texts: no string table in ", kTableFolder, "; texts show their keys"));
}

// Adds an unread entry the first time a listed code is asked for. Each code is added at most once,
// so tables_ never outgrows the capacity Configure reserved and pointers to its entries hold until
// the next Configure.
LocalizationManager::Loaded* LocalizationManager::Find(std::string_view code) {
  for (Loaded& l : tables_)
    if (l.code == code) return &l;
  if (std::find(codes_.begin(), codes_.end(), code) == codes_.end()) return nullptr;
  Loaded& l = tables_.emplace_back();
  l.code.assign(code);
  return &l;
}

const StringTable* LocalizationManager::Table(std::string_view code) {
  Loaded* l = Find(code);
  if (!l) return nullptr;
  if (!l->read) {
    // Set before the attempt, so a table that fails to load is not tried again on each lookup. The
    // caller then gets a table that is empty or still holds what an earlier read left.
    l->read = true;
    const std::string path = TablePath(code);
    std::error_code ec;
    const auto size = std::filesystem::file_size(Paths::ResolveAsset(path), ec);
    // The size is checked on disk first, so an oversized file is not loaded at all. If the size
    // cannot be had, the resource manager still gets its try.
    if (!ec && size > StringTable::kMaxFileBytes) {
      Log::Error(Str("Texts: ", path, " is ", size, " bytes, more than a string table may be; it is not read"));
      return &l->table;
    }
    ResourceManager* resources = ComponentRegistry::Of(GetWorld()).Get<ResourceManager>();
    if (!resources) {
      Log::Error(Str("Texts: no resource manager to read ", path, " with"));
      return &l->table;
    }
    const LoadedAsset asset = resources->LoadAssetNow(path, asset_kind::kText);
    if (const TextAsset* text = asset.As<TextAsset>()) l->table.Parse(text->text, path);
  }
  return &l->table;
}

void LocalizationManager::Configure(std::string_view forced, std::vector<std::string> system) {
  configured_ = true;
  tables_.clear();
  FindLanguages();
  tables_.reserve(codes_.size());  // views handed out point into the tables: never move them
  if (system.empty()) system = DesktopSystemLanguages();
  std::string stored;
  if (SettingManager* settings = ComponentRegistry::Of(GetWorld()).Get<SettingManager>())
    stored = settings->GetString(kStoredKey);
  const auto known = [&](std::string_view code) {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
  };
  // Only an unknown forced code is reported; a stored code without a table is passed over
  // silently.
  if (!forced.empty() && !known(forced))
    Log::Warning(Str("Texts: no table for the language '", Quote(forced), "'; choosing as if none was given"));
  language_ = ChooseLanguage(forced, stored, system, codes_);
  Log::Info(Str("Texts: language ", language_));
  Table(language_);
  warned_.clear();
  missingCount_ = 0;
  ResolveTexts();
}

const std::string& LocalizationManager::Language() const { return language_; }
const std::vector<std::string>& LocalizationManager::Languages() const { return codes_; }

// Wraps around: with "en" and "zh", "en" gives "zh" and "zh" gives "en". A current language that
// is not in the list gives the first code.
std::string LocalizationManager::NextLanguage() const {
  if (codes_.empty()) return language_;
  auto it = std::find(codes_.begin(), codes_.end(), language_);
  if (it == codes_.end() || ++it == codes_.end()) return codes_.front();
  return *it;
}

bool LocalizationManager::SetLanguage(std::string_view code, bool store) {
  if (!configured_) Configure({});
  if (!Find(code)) {
    Log::Warning(Str("Texts: no table for the language '", Quote(code), "'; the language stays ", language_));
    return false;
  }
  // Stored before the comparison below, so confirming a language that came from the system still
  // records it as the player's choice.
  if (store)
    if (SettingManager* settings = ComponentRegistry::Of(GetWorld()).Get<SettingManager>())
      settings->SetString(kStoredKey, code);
  if (code == language_) return true;
  language_.assign(code);
  Log::Info(Str("Texts: language ", language_));
  Table(language_);
  warned_.clear();
  Announce();
  return true;
}

void LocalizationManager::Announce() {
  // This object's own handler must be subscribed before the event is fired, since it is what
  // re-resolves the texts.
  Subscribe();
  if (EventPool* pool = ComponentRegistry::Of(GetWorld()).Get<EventPool>(); pool && subscribed_)
    pool->Fire(this, LanguageChangedEvent::Create(language_));
  else
    ResolveTexts();  // no event hub (a bare test world): the texts follow at once all the same
}

void LocalizationManager::ResolveTexts() {
  if (UISystem* ui = UISystem::Of(GetWorld())) {
    if (!ui->GetTextSource()) ui->SetTextSource(this);
    ui->ResolveKeyedTexts();
  }
}

void LocalizationManager::OnLanguageChanged(Object*, const EventArgs&) { ResolveTexts(); }

// The cast holds because this handler is subscribed to that one event id. Updates whose name lacks
// "Texts/" are ignored. Clearing the read flags leaves entries in place, so the current table is
// read again here and the others when Table is next asked for them. codes_ is not rebuilt, so a
// language whose file is new joins at the next Configure.
void LocalizationManager::OnResourceUpdated(Object*, const EventArgs& e) {
  const auto& updated = static_cast<const ResourceUpdateSucceededEvent&>(e);
  if (updated.Name.find("Texts/") == std::string::npos) return;
  // A fixed translation: read the tables again when next needed and show it now.
  for (Loaded& l : tables_) l.read = false;
  Table(language_);
  ResolveTexts();  // in this frame already; the announcement is for code with words of its own
  Announce();
}

// Being const, it loads nothing: a current table that has not been read yet gives false.
bool LocalizationManager::HasOwn(std::string_view key) const {
  for (const Loaded& l : tables_)
    if (l.code == language_) return l.table.Has(key);
  return false;
}

// With "zh" in use and tables "de", "en" and "zh", a key is sought in "zh", then "en", then "de".
// A miss in the current table can therefore read other files on the spot. The result is a view
// into a table or, if no table has the key, the caller's own key, so it must not outlive either.
std::string_view LocalizationManager::Lookup(std::string_view key) {
  if (!configured_) Configure({});
  if (const StringTable* own = Table(language_))
    if (const std::string* text = own->Find(key)) return *text;
  // The other languages: English first (the widest understood), then the rest in code order.
  const std::string* found = nullptr;
  std::string_view from;
  if (language_ != kFallbackLanguage)
    if (const StringTable* en = Table(kFallbackLanguage)) {
      found = en->Find(key);
      from = kFallbackLanguage;
    }
  for (size_t i = 0; !found && i < codes_.size(); ++i) {
    // Both were already searched above.
    if (codes_[i] == language_ || codes_[i] == kFallbackLanguage) continue;
    if (const StringTable* t = Table(codes_[i])) {
      found = t->Find(key);
      from = codes_[i];
    }
  }
  // A key found in another language is remembered too, so it warns once, but it does not raise the
  // missing count.
  if (!warned_.contains(std::string(key))) {
    if (warned_.size() < kMaxWarnedKeys) {
      warned_.emplace(key);
      if (found)
        Log::Warning(Str("Texts: the ", language_, " table has no '", Quote(key), "'; showing the ", from, " text"));
      else
        Log::Warning(Str("Texts: no table has '", Quote(key), "'; showing the key"));
    }
    if (!found) ++missingCount_;
  }
  return found ? std::string_view(*found) : key;
}

std::string LocalizationManager::Get(std::string_view key, std::initializer_list<std::string> args) {
  return FormatText(Lookup(key), std::span<const std::string>(args.begin(), args.size()));
}

}  // namespace carvex
