#pragma once
// One item of a brace-and-comma nested list read by DataTableExtension::ParseObject: either a
// piece of text (kept as written, spaces included) or a nested list of items.

#include <string>
#include <vector>

namespace Kestrel {

class DataObject {
 public:
  /// A text item.
  explicit DataObject(std::string text) : text_(std::move(text)) {}
  /// A nested list.
  explicit DataObject(std::vector<DataObject> list) : isList_(true), list_(std::move(list)) {}

  bool IsList() const { return isList_; }
  /// The text of a text item; empty for a list.
  const std::string& Text() const { return text_; }
  /// The items of a nested list; empty for a text item.
  const std::vector<DataObject>& List() const { return list_; }

  friend bool operator==(const DataObject& a, const DataObject& b);

 private:
  bool isList_ = false;
  std::string text_;
  std::vector<DataObject> list_;
};

}  // namespace Kestrel
