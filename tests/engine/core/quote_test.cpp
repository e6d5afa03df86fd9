// Quote: outside text in a log line is short, on one line, and never cut inside a character.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/quote.h"

namespace {

using carvex::Quote;

TEST(Quote, ShortTextStaysAndControlCharactersAreEscaped) {
  struct Case { std::string text; std::string quoted; };
  const Case cases[] = {
      {"", ""},
      {"8#1#奖励", "8#1#奖励"},
      {"two\nlines\r\tand\x01", "two\\nlines\\r\\tand\\x01"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.text;
}

TEST(Quote, LongTextKeepsAtMostTheLimitAndSaysHowLongItWas) {
  const std::string huge(200000, 'a');
  EXPECT_EQ(Quote(huge), std::string(carvex::kMaxQuotedBytes, 'a') + "... (200000 bytes)");
  // "奖" is three bytes: a limit of 4 keeps one whole character, not one and a third.
  EXPECT_EQ(Quote("奖励奖励", 4), "奖... (12 bytes)");
  EXPECT_EQ(Quote("奖励", 6), "奖励");
}

TEST(Quote, BytesThatAreNotUtf8AreEscapedSoTheLogStaysUtf8) {
  struct Case { std::string text; std::string quoted; };
  const Case cases[] = {
      {"Assets/\xff\xfe.png", "Assets/\\xff\\xfe.png"},
      {"caf\xe9", "caf\\xe9"},                  // Latin-1
      {"\xe5\xa5", "\\xe5\\xa5"},              // a character cut off
      {"\xc0\xaf", "\\xc0\\xaf"},              // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xf0\x9f\x94\xaa ok", "\xf0\x9f\x94\xaa ok"},   // a knife emoji stays
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted);
}

}  // namespace
