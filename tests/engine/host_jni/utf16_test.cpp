#include <gtest/gtest.h>

#include <string>

#include "engine/host/jni/utf16.h"

namespace carvex {
namespace {

using namespace std::string_literals;

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  AppendUtf16(s, out);
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  AppendUtf8(s, out);
  return out;
}

TEST(Utf16, WellFormedTextRoundTrips) {
  const std::string texts[] = {"", "ASCII", "全屏展示胜利", "😀", "a\0b"s, "\xF4\x8F\xBF\xBF",
                               "\xEF\xBF\xBF", "\xC2\x80", "\xED\x9F\xBF", "\xEE\x80\x80"};
  for (const std::string& t : texts) EXPECT_EQ(ToUtf8(ToUtf16(t)), t) << t;
  EXPECT_EQ(ToUtf16("😀"), u"\xD83D\xDE00");
  EXPECT_EQ(ToUtf16("\xF4\x8F\xBF\xBF"), u"\xDBFF\xDFFF");  // U+10FFFF, the last code point
}

TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"\xFF", u"\xFFFD"},
      {"\x80x", u"\xFFFD" u"x"},               // a stray continuation byte
      {"\xC0\xAF", u"\xFFFD\xFFFD"},            // overlong '/'
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},  // overlong, three bytes
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
      {"\xE4\xB8", u"\xFFFD"},                  // cut off at the end
      {"\xE4\xB8x", u"\xFFFD" u"x"},            // cut off before another character
      {"\xF0\x9F\x98", u"\xFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf16(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // the wrong order
}

}  // namespace
}  // namespace carvex
