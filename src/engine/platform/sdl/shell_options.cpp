/*
 * Turns window sizes and graphics API names given as text into values, with nullopt for text it
 * does not accept, and maps an API back to a name that its own parser reads.
 */
#include "engine/platform/sdl/shell_options.h"

#include <charconv>

namespace carvex {
namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

std::optional<int> ParseSide(std::string_view digits) {
  int value = 0;
  if (digits.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is not part of the number and still reports
  // success, so the end check is what refuses "960x2", the right side of "540x960x2".
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < kMinSide || value > kMaxSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseSide(text.substr(0, x));
  const auto h = ParseSide(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return WindowSize{*w, *h};
}

const char* GraphicsApiName(GraphicsApi api) {
  return api == GraphicsApi::OpenGL33 ? "gl33" : "gles30";
}

std::optional<GraphicsApi> ParseGraphicsApi(std::string_view name) {
  if (name == "gl33" || name == "gl") return GraphicsApi::OpenGL33;
  if (name == "gles30" || name == "gles") return GraphicsApi::OpenGLES30;
  return std::nullopt;
}

}  // namespace carvex
