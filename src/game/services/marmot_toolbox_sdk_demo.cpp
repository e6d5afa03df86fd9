/*
 * Exercises the Android toolbox with fixed sample input and writes log lines to follow it by. The
 * app details are printed without a request on the component's first frame, while vibration and
 * sharing wait for a caller. No state is kept between calls, so they may come in any order and be
 * repeated.
 */
#include "game/services/marmot_toolbox_sdk_demo.h"

#include <string>

#include "engine/core/log.h"
#include "game/services/marmot_toolbox_sdk_android.h"

void MarmotToolboxSDKDemo::printAllAppInfo() {
  carvex::Log::Info("[MarmotToolboxSDKDemo] printAllAppInfo:");
  // A getter without an answer prints as empty text.
  const std::string packageName = MarmotToolboxSDKAndroid::getPackageName().value_or("");
  const std::string versionName = MarmotToolboxSDKAndroid::getAppVersionName().value_or("");
  const std::string versionCode = MarmotToolboxSDKAndroid::getAppVersionCode().value_or("");
  // Carries a different tag from the heading line above, so a log filter on the component's own
  // name shows the heading without these values.
  carvex::Log::Info("[ViewController] packageName:" + packageName + ", appVersionName:" + versionName +
                    ", appVersionCode:" + versionCode);
}

// The log line is written before the toolbox is asked, so it records the request and not that the
// device vibrated.
void MarmotToolboxSDKDemo::vibrateHeavy() {
  carvex::Log::Info("[MarmotToolboxSDKDemo] vibrateHeavy.");
  MarmotToolboxSDKAndroid::vibrateHeavy();
}

void MarmotToolboxSDKDemo::vibrateMedium() {
  carvex::Log::Info("[MarmotToolboxSDKDemo] vibrateMedium.");
  MarmotToolboxSDKAndroid::vibrateMedium();
}

void MarmotToolboxSDKDemo::vibrateLight() {
  carvex::Log::Info("[MarmotToolboxSDKDemo] vibrateLight.");
  MarmotToolboxSDKAndroid::vibrateLight();
}

void MarmotToolboxSDKDemo::shareWithText() { MarmotToolboxSDKAndroid::shareWithText("测试分享文本内容。"); }

void MarmotToolboxSDKDemo::shareWithUrl() {
  // A string_view does not convert to std::string implicitly, hence the explicit copy.
  MarmotToolboxSDKAndroid::shareWithUrl(std::string(kPublisherUrl));
}

void MarmotToolboxSDKDemo::shareWithImage() { MarmotToolboxSDKAndroid::shareWithImage("share_test.png"); }

void MarmotToolboxSDKDemo::shareWithTitleAndUrl() {
  MarmotToolboxSDKAndroid::shareWithTitleAndUrl("测试分享标题", std::string(kPublisherUrl));
}
