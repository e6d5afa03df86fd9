#pragma once
// SerialError: why a template, scene or field value could not be read, and where. SerialResult:
// a value or the error that stopped it (loads never throw and never crash on bad data).

#include <string>
#include <utility>
#include <variant>

namespace carvex {

struct SerialError {
  /// Asset path of the file ("Assets/Project/Prefabs/Knife.prefab"); empty for in-memory JSON.
  std::string file;
  /// JSON pointer of the bad member ("/children/2/components/0/force"); empty for the document.
  std::string pointer;
  /// 1-based line and column (in characters) in the file; 0 when unknown.
  int line = 0;
  int column = 0;
  /// What is wrong, e.g. "unknown component type 'PlayerControll'".
  std::string problem;

  /// "file:line:col (pointer): problem", leaving out the parts that are unknown.
  std::string ToString() const;
};

template <typename T>
class SerialResult {
 public:
  SerialResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  SerialResult(SerialError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool Ok() const { return v_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  /// The value; only when Ok().
  T& Value() { return std::get<0>(v_); }
  const T& Value() const { return std::get<0>(v_); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  /// The error; only when !Ok().
  const SerialError& Error() const { return std::get<1>(v_); }

 private:
  std::variant<T, SerialError> v_;
};

}  // namespace carvex
