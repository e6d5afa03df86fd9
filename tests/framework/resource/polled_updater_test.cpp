// The polled updater (the browser build's) holds every try to its time limit: a transfer that
// never answers, or trickles, fails once the allowance and its size at the minimum speed are
// used up, and is given up to the transport.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/resource/polled_resource_updater.h"

namespace carvex {
namespace {

// A transport whose transfers never finish.
class SilentTransport : public WebTransport {
 public:
  std::vector<int>* begun;
  std::vector<int>* aborted;
  SilentTransport(std::vector<int>* b, std::vector<int>* a) : begun(b), aborted(a) {}
  void Begin(int serialId, std::string_view, std::span<const uint8_t>) override { begun->push_back(serialId); }
  bool Poll(int, WebResponse&) override { return false; }
  void Abort(int serialId) override { aborted->push_back(serialId); }
};

TEST(PolledUpdater, ATransferThatNeverEndsFailsAtItsTimeLimit) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("carvex-polled-" + std::to_string(::getpid()));
  std::vector<int> begun, aborted;
  PolledResourceUpdater::Options options;
  options.readWritePath = data;
  options.retryCount = 1;
  options.retryDelay = 0.0f;
  options.timeAllowance = 1.0;
  options.minimumSpeed = 4096.0;
  PolledResourceUpdater updater(options, std::make_unique<SilentTransport>(&begun, &aborted));
  std::string failure;
  VersionListInfo info{4096, 1, 2048, 2};  // half a second more at 4 KB/s: 1.5 s a try
  updater.UpdateVersionList(info, "http://127.0.0.1:1/", {{}, [&](std::string_view, std::string_view why) {
                                                             failure.assign(why);
                                                           }});
  double seconds = 0.0;
  while (failure.empty() && seconds < 10.0) {
    updater.Update(0.1f);
    seconds += 0.1;
  }
  EXPECT_NE(failure.find("the download took longer than 1.5 s"), std::string::npos) << failure;
  EXPECT_NEAR(seconds, 3.0, 0.35) << "two tries of 1.5 s";
  EXPECT_EQ(begun.size(), 2u);
  EXPECT_EQ(aborted, begun) << "each try given up to the transport";
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace carvex
