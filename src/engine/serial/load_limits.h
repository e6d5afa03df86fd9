#pragma once
// How far a template or scene file may go. Files are content, and content can be damaged or
// hostile: every loader that recurses has a depth limit and every count a bound, each far above
// what the game's own files use (their objects nest 4 deep, their JSON 11), so reaching one is a
// clear load error instead of a stack overflow or an allocation without end.

#include <cstddef>

namespace carvex {

/// JSON arrays and objects inside one another in one file.
inline constexpr int kMaxJsonDepth = 512;
/// Objects inside one another in one template or scene, nested template instances included.
inline constexpr int kMaxObjectDepth = 64;
/// Templates being read at once, each named by the one before (nested instances and template
/// fields).
inline constexpr size_t kMaxTemplateChain = 32;
/// Objects one template or scene makes, nested instances included.
inline constexpr size_t kMaxTemplateObjects = 100000;

}  // namespace carvex
