#pragma once
// The common base of scene objects and components: a life token that weak references watch.

#include <memory>

namespace carvex {

class Object;

/// Shared between an object and every Ref to it; cleared when the object is really removed.
struct LifeToken {
  Object* target = nullptr;
};

class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
  virtual ~Object() { token_->target = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// The token Refs hold; reads an empty target once this object is gone.
  const std::shared_ptr<LifeToken>& Token() const { return token_; }

 private:
  std::shared_ptr<LifeToken> token_;
};

}  // namespace carvex
