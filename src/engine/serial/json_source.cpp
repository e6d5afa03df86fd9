#include "engine/serial/json_source.h"

#include <charconv>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/serial/load_limits.h"

namespace carvex {
namespace {

// Walks valid JSON text (with comments) just far enough to find where a member starts; the
// parser keeps no positions, so this is how wrong values get a line and column.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  size_t Pos() const { return p_; }
  bool AtEnd() const { return p_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[p_]; }
  void Advance() { ++p_; }

  void SkipSpace() {
    while (!AtEnd()) {
      char c = s_[p_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        while (!AtEnd() && s_[p_] != '\n') ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '*') {
        size_t end = s_.find("*/", p_ + 2);
        p_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // At an opening quote: returns the literal including its quotes.
  std::string_view SkipString() {
    size_t start = p_++;
    while (!AtEnd()) {
      char c = s_[p_++];
      if (c == '\\') ++p_;
      else if (c == '"') break;
    }
    if (p_ > s_.size()) p_ = s_.size();
    return s_.substr(start, p_ - start);
  }

  void SkipValue() {
    SkipSpace();
    char c = Peek();
    if (c == '"') {
      SkipString();
    } else if (c == '{' || c == '[') {
      int depth = 0;
      do {
        SkipSpace();
        char d = Peek();
        if (d == '"') {
          SkipString();
          continue;
        }
        if (d == '{' || d == '[') ++depth;
        else if (d == '}' || d == ']') --depth;
        Advance();
      } while (depth > 0 && !AtEnd());
    } else {
      while (!AtEnd()) {
        char d = s_[p_];
        if (d == ',' || d == ']' || d == '}' || d == ' ' || d == '\t' || d == '\n' || d == '\r' ||
            d == '/')
          break;
        ++p_;
      }
    }
  }

 private:
  std::string_view s_;
  size_t p_ = 0;
};

std::string DecodeKey(std::string_view literal) {
  Json parsed = Json::parse(literal, nullptr, false);
  if (parsed.is_string()) return parsed.get<std::string>();
  if (literal.size() >= 2) return std::string(literal.substr(1, literal.size() - 2));
  return std::string(literal);
}

std::vector<std::string> SplitPointer(std::string_view pointer) {
  std::vector<std::string> tokens;
  if (pointer.empty()) return tokens;
  size_t i = pointer.front() == '/' ? 1 : 0;
  std::string token;
  for (; i <= pointer.size(); ++i) {
    if (i == pointer.size() || pointer[i] == '/') {
      tokens.push_back(std::move(token));
      token.clear();
    } else if (pointer[i] == '~' && i + 1 < pointer.size()) {
      token += pointer[i + 1] == '1' ? '/' : '~';
      ++i;
    } else {
      token += pointer[i];
    }
  }
  return tokens;
}

// The parser's message without its "[json.exception...] parse error at line L, column C: "
// prefix, which we replace with our own file:line:col. The message repeats the text it was
// reading ("last read: '...'"), which can be a whole file's worth of an unclosed string or
// comment: that part is quoted short like any other outside text.
std::string ParserComplaint(const std::string& what) {
  std::string complaint = what;
  size_t column = what.find("column ");
  size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
  if (colon != std::string::npos) {
    complaint = what.substr(colon + 2);
  } else if (size_t bracket = what.find("] "); bracket != std::string::npos) {
    complaint = what.substr(bracket + 2);
  }
  static constexpr std::string_view kLastRead = "; last read: '";
  const size_t start = complaint.find(kLastRead);
  if (start == std::string::npos) return complaint;
  const size_t from = start + kLastRead.size();
  // The text read runs to the final quote, or to the quote before "; expected <what>" when the
  // parser says what it expected (the text itself may hold those words: only an ending as short
  // as the parser's own counts, so what follows the quote is never long).
  size_t end = complaint.size();
  if (size_t expected = complaint.rfind("'; expected "); expected != std::string::npos &&
      expected >= from && complaint.size() - expected <= 48) {
    end = expected;
  } else if (complaint.back() == '\'' && complaint.size() - 1 >= from) {
    end = complaint.size() - 1;
  }
  return complaint.substr(0, from) + Quote(std::string_view(complaint).substr(from, end - from)) +
         complaint.substr(end);
}

// Where the text first nests arrays and objects deeper than `limit`, or npos. Strings and
// comments are skipped as the parser skips them; the text need not be valid.
size_t NestingTooDeepAt(std::string_view t, int limit) {
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
      while (i < t.size() && t[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
      const size_t end = t.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;
      i = end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string EscapePointerToken(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (char c : token) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string ChildPointer(std::string_view parent, std::string_view token) {
  std::string out;
  out.reserve(parent.size() + token.size() + 1);
  out.append(parent);
  out += '/';
  out += EscapePointerToken(token);
  return out;
}

bool JsonSource::Parse(Json& out, SerialError& error) const {
  // The parser itself does not recurse, but much of what reads a parsed document does.
  if (size_t at = NestingTooDeepAt(text_, kMaxJsonDepth); at != std::string_view::npos) {
    TextPosition p = PositionOfOffset(at);
    error = SerialError{file_, {}, p.line, p.column,
                        Str("arrays and objects nested more than ", kMaxJsonDepth, " deep")};
    return false;
  }
  try {
    out = Json::parse(text_, nullptr, true, true);
    return true;
  } catch (const Json::parse_error& e) {
    // `byte` counts from 1 and names the last character read, where the parser gave up.
    size_t offset = e.byte > 0 ? e.byte - 1 : 0;
    if (offset > text_.size()) offset = text_.size();
    TextPosition at = PositionOfOffset(offset);
    error = SerialError{file_, {}, at.line, at.column, "syntax error: " + ParserComplaint(e.what())};
    return false;
  } catch (const Json::exception& e) {
    error = SerialError{file_, {}, 0, 0, e.what()};
    return false;
  }
}

TextPosition JsonSource::PositionOf(std::string_view pointer) const {
  Scanner scan(text_);
  scan.SkipSpace();
  size_t best = scan.Pos();
  for (const std::string& token : SplitPointer(pointer)) {
    scan.SkipSpace();
    bool found = false;
    if (scan.Peek() == '{') {
      scan.Advance();
      while (true) {
        scan.SkipSpace();
        if (scan.Peek() != '"') break;
        std::string key = DecodeKey(scan.SkipString());
        scan.SkipSpace();
        if (scan.Peek() != ':') break;
        scan.Advance();
        scan.SkipSpace();
        if (key == token) {
          found = true;
          break;
        }
        scan.SkipValue();
        scan.SkipSpace();
        if (scan.Peek() != ',') break;
        scan.Advance();
      }
    } else if (scan.Peek() == '[') {
      size_t index = 0;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
      if (ec != std::errc() || end != token.data() + token.size()) break;
      scan.Advance();
      for (size_t i = 0;; ++i) {
        scan.SkipSpace();
        if (scan.Peek() == ']' || scan.AtEnd()) break;
        if (i == index) {
          found = true;
          break;
        }
        scan.SkipValue();
        scan.SkipSpace();
        if (scan.Peek() != ',') break;
        scan.Advance();
      }
    }
    if (!found) break;
    best = scan.Pos();
  }
  return PositionOfOffset(best);
}

TextPosition JsonSource::PositionOfOffset(size_t offset) const {
  if (offset > text_.size()) offset = text_.size();
  TextPosition at{1, 1};
  for (size_t i = 0; i < offset; ++i) {
    unsigned char c = static_cast<unsigned char>(text_[i]);
    if (c == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the previous character
      ++at.column;
    }
  }
  return at;
}

SerialError JsonSource::ErrorAt(std::string pointer, std::string problem) const {
  TextPosition at = PositionOf(pointer);
  return SerialError{file_, std::move(pointer), at.line, at.column, std::move(problem)};
}

}  // namespace carvex
