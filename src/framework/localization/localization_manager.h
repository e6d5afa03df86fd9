#pragma once
// LocalizationManager: the game's words in the player's language. Each language is one string
// table, Assets/Project/Texts/<code>.txt (format in string_table.h), read through the resource
// manager, so a resource update can fix a translation. Adding a language is adding its table.
//
// The language, in this order: the one the command line forces (`--lang`), the one the player
// chose in the settings (stored as "Setting.Language"), the system's (the desktop's LC_ALL,
// LC_MESSAGES or LANG, the browser's navigator.languages: the first whose language part has a
// table, so any "zh*" gives Chinese), else English.
//
// A key the current table lacks comes from English, then from any other table, then shows as the
// key itself, with one warning per key. The manager is the world's TextSource: Text widgets that
// show a key look it up here. A change of language is announced as a LanguageChangedEvent; on
// it, every keyed text of the world looks its key up again, so open forms re-lay at once.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/ui/text_source.h"
#include "framework/localization/string_table.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class EventArgs;
class Object;

class LocalizationManager : public FrameworkComponent, public TextSource {
 public:
  static constexpr const char* kTableFolder = "Assets/Project/Texts";
  static constexpr const char* kStoredKey = "Setting.Language";
  static constexpr const char* kFallbackLanguage = "en";
  /// Keys warned about at most; later missing keys are only counted.
  static constexpr size_t kMaxWarnedKeys = 256;

  LocalizationManager();
  ~LocalizationManager() override;

  /// The manager of the running world (ComponentRegistry::Current), or nullptr.
  static LocalizationManager* Current();

  /// Picks the language: `forced` (empty: none) first, then the stored choice, then `system`
  /// (locale names, most wanted first; empty: the desktop's environment). Loads the tables and
  /// re-resolves every keyed text. The boot calls this once, before the first frame.
  void Configure(std::string_view forced, std::vector<std::string> system = {});

  /// The language in use ("en", "zh").
  const std::string& Language() const;
  /// The codes that have a table, sorted.
  const std::vector<std::string>& Languages() const;
  /// The language after the current one in Languages() (the settings toggle's next choice).
  std::string NextLanguage() const;
  /// Switches to `code`, stores it as the player's choice when `store`, and announces it. False
  /// (one warning) when there is no table for it.
  bool SetLanguage(std::string_view code, bool store = true);

  /// TextSource: the words of `key` (see the fallbacks above).
  std::string_view Lookup(std::string_view key) override;
  /// The words of `key` with `args` in its placeholders.
  std::string Get(std::string_view key, std::initializer_list<std::string> args = {});
  /// True when the current language's own table has `key`.
  bool HasOwn(std::string_view key) const;
  /// The table of a language (loaded on demand), or nullptr when it has none.
  const StringTable* Table(std::string_view code);
  /// Keys looked up that no table has, counted once each.
  size_t MissingKeyCount() const { return missingCount_; }

  /// The language part of a locale name, lower case: "zh_CN.UTF-8" and "zh-Hant" give "zh",
  /// "en-US" gives "en"; "C", "POSIX" and empty give "".
  static std::string LanguageOfLocale(std::string_view locale);
  /// The desktop's wish: the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
  static std::vector<std::string> DesktopSystemLanguages();
  /// The order of choice itself: `forced`, `stored`, then each of `system` by its language
  /// part; the first that is in `available` wins, else `kFallbackLanguage`.
  static std::string ChooseLanguage(std::string_view forced, std::string_view stored,
                                    const std::vector<std::string>& system,
                                    const std::vector<std::string>& available);

 protected:
  void OnRegistered() override;
  void OnUnregistering() override;
  void OnFirstFrame() override;

 private:
  struct Loaded {
    std::string code;
    StringTable table;
    bool read = false;
  };

  void FindLanguages();
  Loaded* Find(std::string_view code);
  void Announce();
  void ResolveTexts();
  void Subscribe();
  void OnLanguageChanged(Object* sender, const EventArgs& e);
  void OnResourceUpdated(Object* sender, const EventArgs& e);

  std::vector<Loaded> tables_;
  std::vector<std::string> codes_;
  std::string language_;
  bool configured_ = false;
  bool subscribed_ = false;
  std::unordered_set<std::string> warned_;
  size_t missingCount_ = 0;
};

}  // namespace carvex
