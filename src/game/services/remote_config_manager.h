#pragma once
// The remote configuration back-ends: a small key-value store meant to be filled from a remote
// source. The only back-end is EditorRemoteConfigManager, which serves built-in defaults.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Kestrel::Config {

/// An event without arguments: listeners are called in the order they were added.
class ConfigChangedEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void Invoke() const {
    for (const auto& l : listeners_) l();
  }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

class BaseRemoteConfigManager {
 public:
  virtual ~BaseRemoteConfigManager() = default;

  /// Raised after the back-end received new values.
  ConfigChangedEvent OnConfigChanged;

  virtual std::string getStringByKey(const std::string& key) = 0;
  virtual int32_t getIntByKey(const std::string& key) = 0;
  virtual double getDoubleByKey(const std::string& key) = 0;
  virtual bool getBooleanByKey(const std::string& key) = 0;
  /// Asks the remote source for new values; this base fetches nothing.
  virtual void fetchConfig() {}

 protected:
  /// Back-ends call their own initConfig at the end of their constructor (a C++ base
  /// constructor cannot call into the derived class).
  BaseRemoteConfigManager() = default;
  virtual void initConfig() = 0;
  /// Raises OnConfigChanged.
  void afterConfigChanged() { OnConfigChanged.Invoke(); }

  static constexpr const char* TAG = "Config";
};

class EditorRemoteConfigManager : public BaseRemoteConfigManager {
 public:
  using Value = std::variant<int32_t, double, bool, std::string>;

  EditorRemoteConfigManager();

  /// A value of the requested type; a missing key or a value of another type answers the type's
  /// zero value ("", 0, 0.0, false) with one log line.
  std::string getStringByKey(const std::string& key) override;
  int32_t getIntByKey(const std::string& key) override;
  double getDoubleByKey(const std::string& key) override;
  bool getBooleanByKey(const std::string& key) override;

 protected:
  /// Fills the built-in defaults: "adDelay" 100, "adCd" 100, "adMaxGames" 2.
  void initConfig() override;

 private:
  template <typename T> T Get(const std::string& key, const char* typeName);

  std::map<std::string, Value> defaultConfig;
};

}  // namespace Kestrel::Config
