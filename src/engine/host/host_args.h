#pragma once
// The arguments of one call into the host: Java ints, Java Strings and the host's activity, in
// order. The list lives inline (no heap), and text is borrowed only for the duration of the call,
// so calling the host every frame costs no allocation.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace carvex {

/// Stands for the host's current activity (Android: the activity in front) as an argument; the
/// JNI host passes its Java object, the other hosts ignore it.
struct HostActivity {
  friend bool operator==(HostActivity, HostActivity) { return true; }
};

/// One argument: a Java int, a Java String (UTF-8 here, borrowed) or the activity.
using HostArg = std::variant<int, std::string_view, HostActivity>;

/// What a host method gives back: nothing (Java void), a String, or any object read through its
/// toString().
enum class HostReturn { None, String, Object };

/// Up to kMaxCount arguments of one host call.
class HostArgs {
 public:
  static constexpr size_t kMaxCount = 8;

  HostArgs() = default;
  HostArgs(std::initializer_list<HostArg> args) {
    for (const HostArg& a : args) Add(a);
  }

  /// Appends an argument. Past kMaxCount it is dropped and the list reads as overflowed; hosts
  /// refuse such a call with a log line rather than call a method with the wrong arguments.
  void Add(const HostArg& arg) {
    if (count_ == kMaxCount) {
      overflowed_ = true;
      return;
    }
    items_[count_++] = arg;
  }

  size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  bool Overflowed() const { return overflowed_; }
  const HostArg& operator[](size_t i) const { return items_[i]; }
  const HostArg* begin() const { return items_.data(); }
  const HostArg* end() const { return items_.data() + count_; }

  /// The int at `i`, or nullptr when there is none or it is not an int.
  const int* IntAt(size_t i) const { return i < count_ ? std::get_if<int>(&items_[i]) : nullptr; }
  /// The text at `i`, or nullptr when there is none or it is not a string.
  const std::string_view* TextAt(size_t i) const {
    return i < count_ ? std::get_if<std::string_view>(&items_[i]) : nullptr;
  }

 private:
  std::array<HostArg, kMaxCount> items_{};
  size_t count_ = 0;
  bool overflowed_ = false;
};

}  // namespace carvex
