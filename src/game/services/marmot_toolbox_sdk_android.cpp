/*
 * Turns toolbox calls into calls on static Java methods of the host; image sharing stops at the
 * log. Toolbox() chooses the target on each forwarded call, so no set-up order is needed: a handle
 * bound through BindHost comes first, then the one resolved for the current registry. Both handles
 * and the activity are static, so a BindHost call affects all later callers at once.
 */
#include "game/services/marmot_toolbox_sdk_android.h"

#include "engine/core/log.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_system.h"
#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"

// Replaces just the explicit binding. The handle resolved for the running world stays as it is, so
// after a null bridge the next call can use it again while the registry's serial is unchanged.
void MarmotToolboxSDKAndroid::BindHost(carvex::HostBridge* bridge) {
  marmotToolboxSDK = bridge ? Kestrel::Utils::HostClassHandle(bridge, carvex::HostToolboxClass())
                            : Kestrel::Utils::HostClassHandle();
}

Kestrel::Utils::HostClassHandle MarmotToolboxSDKAndroid::Toolbox() {
  if (marmotToolboxSDK) return marmotToolboxSDK;
  // Resolved once for the running world (the world of the current framework registry) and kept;
  // a new world (a test, a restart of the shell) resolves its own host again.
  carvex::ComponentRegistry* registry = carvex::ComponentRegistry::Current();
  // Leaves resolvedFor untouched, so a call made before the world exists does not stop a later one
  // from resolving.
  if (!registry || !registry->GetWorld()) return {};
  // With resolvedFor at 0, a registry of serial 1 resolves the host; further calls find 1 equal to
  // 1 and skip this block, until a registry of serial 2 resolves again.
  if (resolvedFor != registry->Serial()) {
    auto* host = registry->GetWorld()->GetSystem<carvex::HostMessageSystem>();
    resolvedToolbox = host ? Kestrel::Utils::HostClassHandle(&host->Bridge(), carvex::HostToolboxClass())
                           : Kestrel::Utils::HostClassHandle();
    // Recorded even when no host system was found, so the unbound handle is also kept until the
    // serial changes.
    resolvedFor = registry->Serial();
  }
  return resolvedToolbox;
}

void MarmotToolboxSDKAndroid::vibrateHeavy() {
  Toolbox().CallStatic("vibrateHeavy", {currentActivity});
}

void MarmotToolboxSDKAndroid::vibrateMedium() {
  Toolbox().CallStatic("vibrateMedium", {currentActivity});
}

void MarmotToolboxSDKAndroid::vibrateLight() {
  Toolbox().CallStatic("vibrateLight", {currentActivity});
}

void MarmotToolboxSDKAndroid::shareWithText(const std::string& text) {
  carvex::Log::Info("[MarmotToolboxAndroid] shareWithText, text:" + text);
  Toolbox().CallStatic("shareWithText", {currentActivity, text});
}

void MarmotToolboxSDKAndroid::shareWithUrl(const std::string& url) {
  carvex::Log::Info("[MarmotToolboxAndroid] shareWithUrl, url:" + url);
  Toolbox().CallStatic("shareWithUrl", {currentActivity, url});
}

void MarmotToolboxSDKAndroid::shareWithImage(const std::string& imagePath) {
  carvex::Log::Info("[MarmotToolboxAndroid] shareWithImage, imagePath:" + imagePath);
  carvex::Log::Info("[MarmotToolboxAndroid] shareWithImage: Currently, this function is not supported.");
}

void MarmotToolboxSDKAndroid::shareWithTitleAndUrl(const std::string& title, const std::string& url) {
  carvex::Log::Info("[MarmotToolboxAndroid] shareWithTitleAndUrl, title:" + title + ", url:" + url);
  Toolbox().CallStatic("shareWithTitleAndUrl", {currentActivity, title, url});
}

std::optional<std::string> MarmotToolboxSDKAndroid::getPackageName() {
  return Toolbox().CallStaticObject("getPackageName", {currentActivity});
}

std::optional<std::string> MarmotToolboxSDKAndroid::getAppVersionName() {
  return Toolbox().CallStaticObject("getAppVersionName", {currentActivity});
}

std::optional<std::string> MarmotToolboxSDKAndroid::getAppVersionCode() {
  return Toolbox().CallStaticObject("getAppVersionCode", {currentActivity});
}
