#pragma once
// MarmotToolboxSDKDemo: a scene component that exercises the publisher toolbox. On its first frame
// it logs the app's package and version; its public operations are meant for demo buttons.

#include <string_view>

#include "engine/scene/component.h"

class MarmotToolboxSDKDemo : public carvex::Component {
 public:
  /// The address the share demos send.
  static constexpr std::string_view kPublisherUrl = "https://www.example.com/marmot";

  /// Logs the package name, version name and version code from the toolbox.
  void printAllAppInfo();

  void vibrateHeavy();
  void vibrateMedium();
  void vibrateLight();
  /// Shares "测试分享文本内容。".
  void shareWithText();
  /// Shares kPublisherUrl.
  void shareWithUrl();
  /// Shares "share_test.png" (not supported on Android: the toolbox only logs).
  void shareWithImage();
  /// Shares the title "测试分享标题" with kPublisherUrl.
  void shareWithTitleAndUrl();
  /// Tracking authorisation is iOS only: both do nothing here.
  void requestATT() {}
  void getATTStatus() {}

 protected:
  void OnFirstFrame() override { printAllAppInfo(); }
};
