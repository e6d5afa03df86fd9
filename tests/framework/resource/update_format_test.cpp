// The formats a release is made of, read the way a hostile server could send them: the version
// list, the version reply, resource names and the checked unpacking of payloads.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "framework/resource/resource_codec.h"
#include "framework/resource/version_list.h"
#include "framework/resource/version_reply.h"

namespace carvex {
namespace {

// The span only views the string's characters, so the string has to outlive it. A temporary passed
// inline, as in Bytes(WriteVersionReply(r)), lasts until the end of the full expression, which
// covers the parse call around it.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Three of the four hashes have their top bit set, so a reader that took them through a signed or
// narrower type would not give them back. The second name holds spaces. The other list tests start
// from this list and change one thing in it or in its bytes.
VersionList SampleList() {
  VersionList list;
  list.internalResourceVersion = 7;
  list.resources = {{"Assets/Project/DataTables/LevelMapInfo.bytes", 1200, 0xdeadbeef, 400, 0x01020304},
                    {"Assets/Project/Sounds/Dagger Swing 3.wav", 5, 0x80000000, 13, 0xffffffff}};
  return list;
}

TEST(VersionList, ReadsBackWhatWasWritten) {
  const std::vector<uint8_t> bytes = WriteVersionList(SampleList());
  const VersionListParse parsed = ParseVersionList(bytes);
  ASSERT_TRUE(parsed.list) << parsed.error;
  EXPECT_EQ(parsed.list->internalResourceVersion, 7);
  ASSERT_EQ(parsed.list->resources.size(), 2u);
  // The second record is the one compared field by field: it comes out right only if the first,
  // with a name of another length, was consumed to exactly its last byte.
  const VersionListEntry& e = parsed.list->resources[1];
  EXPECT_EQ(e.name, "Assets/Project/Sounds/Dagger Swing 3.wav");
  EXPECT_EQ(e.length, 5u);
  EXPECT_EQ(e.hashCode, 0x80000000u);
  EXPECT_EQ(e.compressedLength, 13u);
  EXPECT_EQ(e.compressedHashCode, 0xffffffffu);
  // Find gives a pointer into the parsed list itself, not a copy, so the result is good only while
  // that list lives and its vector is unchanged.
  EXPECT_EQ(parsed.list->Find("Assets/Project/DataTables/LevelMapInfo.bytes"), &parsed.list->resources[0]);
}

TEST(VersionList, EveryCutOffOrPaddedListFailsWithAReason) {
  const std::vector<uint8_t> bytes = WriteVersionList(SampleList());
  // The cuts run from no bytes at all to everything but the last byte. The full length is left out
  // because it is the one that parses.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const VersionListParse parsed = ParseVersionList(std::span(bytes).first(n));
    EXPECT_FALSE(parsed.list) << "cut at " << n;
    EXPECT_FALSE(parsed.error.empty());
  }
  std::vector<uint8_t> padded = bytes;
  // One extra byte after a complete list is enough to refuse it: the parser has to account for
  // every byte, not stop once the counted records are read.
  padded.push_back(0);
  EXPECT_NE(ParseVersionList(padded).error.find("after its last resource"), std::string::npos);
}

// Each case starts from a good list and breaks one thing, so the reason found can only come from
// that change. The byte offsets used here are the header's layout and must move with it.
TEST(VersionList, RefusesBrokenHeadersCountsAndRepeats) {
  std::vector<uint8_t> bytes = WriteVersionList(SampleList());
  std::vector<uint8_t> magic = bytes;
  magic[0] = 'X';
  std::vector<uint8_t> format = bytes;
  // Byte 4 follows the four magic bytes. Setting it alone to 2 makes the parser report format 2,
  // so the low byte of the number is stored there.
  format[4] = 2;
  std::vector<uint8_t> count = bytes;
  count[12] = count[13] = count[14] = count[15] = 0xff;  // four billion records in a few bytes
  VersionList twice = SampleList();
  // The writer lets the repeated name through, so refusing it is the parser's work.
  twice.resources[1].name = twice.resources[0].name;
  const struct {
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {{magic, "CVXV"}, {format, "format 2"}, {count, "more than its bytes hold"},
               {WriteVersionList(twice), "listed twice"}};
  for (const auto& c : cases) {
    const VersionListParse parsed = ParseVersionList(c.bytes);
    EXPECT_FALSE(parsed.list);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(VersionList, NamesThatCouldLeaveTheWritableFolderAreRefused) {
  // Not all of these would leave the folder: "a/./b", "a//b" and "a/" are refused for their empty
  // or dot segments. Backslashes and drive letters are refused although Linux takes them as plain
  // characters. The NUL case passes its length of 3, since a bare literal would end at the NUL and
  // become "a".
  const std::string hostile[] = {"../../x", "/etc/passwd", "a/../../x", "..", "./a", "a/./b", "a//b", "a/", "",
                                 "a\\..\\..\\x", "..\\x", "C:/x", "C:x", "a\nb", std::string("a\0b", 3)};
  for (const std::string& bad : hostile) {
    std::string why;
    EXPECT_FALSE(IsSafeResourceName(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
    VersionList list = SampleList();
    // The same name goes through a whole list as well, which shows that the parser applies the
    // name check to its records and one bad name is enough to fail the list.
    list.resources[0].name = bad;
    EXPECT_NE(ParseVersionList(WriteVersionList(list)).error.find("refused"), std::string::npos) << bad;
  }
  // Dots are refused only as a whole segment, so "a..b" and ".hidden" pass, and so does a name in
  // non-ASCII UTF-8.
  for (const char* good : {"Assets/Project/a.txt", "a", "a..b/c", ".hidden/x", "Assets/Project/Fonts/字体.otf"})
    EXPECT_TRUE(IsSafeResourceName(good)) << good;
}

TEST(VersionReply, ReadsTheNineMembers) {
  // The two hashes cover both spellings: -559038737 is 0xdeadbeef read as signed (4294967296 -
  // 559038737 = 3735928559), and 4294967295 is the unsigned form. "Extra" is a member the reader
  // does not know and has to pass over.
  const std::string text = R"({"ForceUpdateGame": true, "LatestGameVersion": "1.2", "InternalGameVersion": 12,
      "InternalResourceVersion": 3, "UpdatePrefixUri": "http://cdn.example/res",
      "VersionListLength": 120, "VersionListHashCode": -559038737, "VersionListZipLength": 80,
      "VersionListZipHashCode": 4294967295, "Extra": [1, 2]})";
  const VersionReplyParse parsed = ParseVersionReply(Bytes(text));
  ASSERT_TRUE(parsed.reply) << parsed.error;
  const VersionReply& r = *parsed.reply;
  EXPECT_TRUE(r.ForceUpdateGame);
  EXPECT_EQ(r.LatestGameVersion, "1.2");
  EXPECT_EQ(r.InternalGameVersion, 12);
  EXPECT_EQ(r.InternalResourceVersion, 3);
  EXPECT_EQ(r.UpdatePrefixUri, "http://cdn.example/res");
  EXPECT_EQ(r.VersionListLength, 120);
  EXPECT_EQ(static_cast<uint32_t>(r.VersionListHashCode), 0xdeadbeefu);
  EXPECT_EQ(r.VersionListZipLength, 80);
  EXPECT_EQ(r.VersionListZipHashCode, -1);  // the unsigned spelling of a hash reads as its bit pattern

  const VersionReplyParse again = ParseVersionReply(Bytes(WriteVersionReply(r)));
  ASSERT_TRUE(again.reply);
  EXPECT_EQ(again.reply->VersionListHashCode, r.VersionListHashCode);
  EXPECT_EQ(again.reply->UpdatePrefixUri, r.UpdatePrefixUri);
}

TEST(VersionReply, UnfitRepliesFailWithAReason) {
  // The five members a case does not want to break, so that a case built with them fails for its
  // own member only.
  const std::string rest = R"("UpdatePrefixUri": "http://x/", "VersionListLength": 1, "VersionListHashCode": 1,
      "VersionListZipLength": 1, "VersionListZipHashCode": 1)";
  // Hashes and other numbers have different ranges: 4294967295 is accepted as a hash but refused
  // as a length, and a hash fails only from 4294967296 on. The last but one case also lacks the
  // list figures, yet must report the address that is not a string, so that member is judged
  // before the later ones are missed. The byte 0xff is never valid UTF-8, which JSON text must be.
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "not JSON"},
      {"{\"InternalResourceVersion\": 1,", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{" + rest + "}", "\"InternalResourceVersion\" is missing"},
      {R"({"InternalResourceVersion": "3", )" + rest + "}", "not an integer"},
      {R"({"InternalResourceVersion": 3.5, )" + rest + "}", "not an integer"},
      {R"({"InternalResourceVersion": 4294967296, )" + rest + "}", "32 bits"},
      {R"({"InternalResourceVersion": -2147483649, )" + rest + "}", "32 bits"},
      {"{}", "\"InternalResourceVersion\" is missing"},
      {R"({"InternalResourceVersion": 2147483648, )" + rest + "}", "(2147483648) does not fit in 32 bits"},
      {R"({"InternalResourceVersion": 1, "UpdatePrefixUri": "http://x/", "VersionListLength": 4294967295,
           "VersionListHashCode": 1, "VersionListZipLength": 1, "VersionListZipHashCode": 1})", "32 bits"},
      {R"({"InternalResourceVersion": 1, "UpdatePrefixUri": "http://x/", "VersionListLength": -1,
           "VersionListHashCode": 1, "VersionListZipLength": 1, "VersionListZipHashCode": 1})", "is negative"},
      {R"({"InternalResourceVersion": 1, "UpdatePrefixUri": "http://x/", "VersionListLength": 1,
           "VersionListHashCode": 4294967296, "VersionListZipLength": 1, "VersionListZipHashCode": 1})", "32 bits"},
      {R"({"InternalResourceVersion": 1, "UpdatePrefixUri": "http://x/", "VersionListLength": 1,
           "VersionListHashCode": 1, "VersionListZipLength": 1})", "\"VersionListZipHashCode\" is missing"},
      {R"({"ForceUpdateGame": 1, "InternalResourceVersion": 1, )" + rest + "}", "true or false"},
      {R"({"InternalResourceVersion": 1, "UpdatePrefixUri": 5})", "not a string"},
      {"{\"InternalResourceVersion\": 1, \"UpdatePrefixUri\": \"\xff\"}", "not JSON"},
  };
  for (const auto& c : cases) {
    const VersionReplyParse parsed = ParseVersionReply(Bytes(c.text));
    EXPECT_FALSE(parsed.reply) << c.text;
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.text << " -> " << parsed.error;
  }
}

TEST(ResourceCodec, AcceptsOnlyPayloadsThatMatchAllFourFigures) {
  const std::string text(5000, 'k');
  const std::vector<uint8_t> packed = Compress(Bytes(text));
  const uint32_t length = static_cast<uint32_t>(text.size()), hash = Crc32(Bytes(text));
  const uint32_t zipLength = static_cast<uint32_t>(packed.size()), zipHash = Crc32(packed);
  std::vector<uint8_t> out;
  std::string why;
  ASSERT_TRUE(UnpackChecked(packed, length, hash, zipLength, zipHash, out, why)) << why;
  EXPECT_EQ(std::string(out.begin(), out.end()), text);

  std::vector<uint8_t> flipped = packed;
  // One changed bit leaves the length as it was, so only the CRC-32 of the packed bytes can catch
  // it before unpacking.
  flipped[flipped.size() / 2] ^= 1;
  std::vector<uint8_t> longer = packed;
  longer.push_back(0);
  // The figures are adjusted so that each case gets past the earlier checks. The longer payload
  // fails on its length first; with zipLength + 1 and its own CRC-32 it passes both download
  // checks and is caught by the byte left behind the stream. The last case does the same for the
  // flipped payload, leaving the damage to be found while unpacking or after it.
  const struct {
    std::vector<uint8_t> packed;
    uint32_t length, hash, zipLength, zipHash;
    const char* says;
  } cases[] = {
      {flipped, length, hash, zipLength, zipHash, "download's CRC-32"},
      {longer, length, hash, zipLength, zipHash, "got"},
      {longer, length, hash, zipLength + 1, Crc32(longer), "after its zlib stream"},
      {packed, length - 1, hash, zipLength, zipHash, "more than"},  // a zip bomb stops at the listed length
      {packed, length + 1, hash, zipLength, zipHash, "unpacks to 5000"},
      {packed, length, hash ^ 1, zipLength, zipHash, "unpacked CRC-32"},
      {flipped, length, hash, zipLength, Crc32(flipped), ""},
  };
  // The buffer still holds the 5000 bytes of the good call when the first case runs, so finding it
  // empty shows that a failure clears it and does not merely leave it alone.
  for (const auto& c : cases) {
    why.clear();
    EXPECT_FALSE(UnpackChecked(c.packed, c.length, c.hash, c.zipLength, c.zipHash, out, why)) << c.says;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_TRUE(out.empty());
  }
}

// Lengths a list announces are checked before anything is sized by them: beyond what zlib can
// unpack from the compressed length, or beyond the absolute limit, the file is refused with the
// true numbers (2^32 - 1 was once cut to 0 by a cast and could never pass).
TEST(ResourceCodec, AnnouncedLengthsAreCappedByTheCompressedLengthAndALimit) {
  // zlib unpacks to at most about 1032 times its input, so 10 packed bytes allow 10320 and not
  // 10321. For 5000000 packed bytes that ratio would allow 5160000000, so there only the absolute
  // limit of 268435456 (256 MB) refuses. An empty file is valid: its zlib stream takes 8 bytes.
  const struct {
    uint64_t length, compressedLength;
    const char* says;  ///< empty: accepted
  } cases[] = {
      {10320, 10, ""},
      {10321, 10, "10321 bytes from 10 packed, more than zlib can unpack"},
      {4294967295u, 4294967295u, "4294967295 bytes packed, more than the 268435456"},
      {4294967295u, 5000000, "4294967295 bytes, more than the 268435456"},
      {2147483647u, 100, "2147483647 bytes"},
      {0, 8, ""},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(CheckAnnouncedLengths(c.length, c.compressedLength, why), *c.says == 0) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  std::vector<uint8_t> out;
  std::string why;
  const std::vector<uint8_t> packed = Compress(Bytes("knife"));
  // The packed length and CRC-32 are the true ones, and the reason must name the listed length, so
  // the refusal comes before the content hash of 0 is compared.
  EXPECT_FALSE(UnpackChecked(packed, 4294967295u, 0, static_cast<uint32_t>(packed.size()), Crc32(packed), out, why));
  EXPECT_NE(why.find("4294967295 bytes"), std::string::npos) << why;
}

// The highest resident size the process has had so far, which Linux gives in kilobytes. It never
// falls, so the difference of two readings shows only growth beyond the earlier peak.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ResourceCodec, AFalseLengthCostsOnlyWhatTheDataUnpacksTo) {
  std::vector<uint8_t> noise(300000);
  uint32_t state = 12345;
  // The state wraps at 32 bits, which is defined for unsigned numbers, and the fixed start gives
  // the same bytes on every run. The top byte is taken because the low bits of such a generator
  // repeat after short periods.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  const std::vector<uint8_t> packed = Compress(noise);
  // 262144000 bytes is under both caps: 300000 packed bytes could unpack to about 309600000, and
  // the absolute limit is 268435456. A promise like this cannot be refused from the figures alone,
  // only by unpacking.
  constexpr size_t kPromised = 250u << 20;  // within zlib's ratio of the 300 KB packed
  std::vector<uint8_t> out;
  std::string why;
  // Read after the noise and its packed form are built, so their memory is not counted as growth.
  const long before = PeakResidentKb();
  EXPECT_FALSE(Decompress(packed, kPromised, out, why));
  EXPECT_NE(why.find("unpacks to 300000 bytes, not the 262144000 listed"), std::string::npos) << why;
  // A buffer filled out to the promise would add about 256000 KB. The 65536 KB allowed here leaves
  // ample room for the 300000 real bytes and the way a growing buffer overshoots.
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << "the buffer grew with the data, not to the promise";
  // The same packed bytes pass with their true length, so the refusal above was due to the promise
  // alone.
  ASSERT_TRUE(Decompress(packed, noise.size(), out, why)) << why;
  EXPECT_EQ(out, noise);
}

}  // namespace
}  // namespace carvex
