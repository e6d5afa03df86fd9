/*
 * Keeps the process-wide JSON helper behind a mutex; Installed returns a shared owner, so
 * replacing the helper cannot destroy one still in use.
 */
#include "framework/setting/json_helper.h"

#include <mutex>

namespace carvex {
namespace {

std::mutex g_helperMutex;
std::shared_ptr<const JsonHelper> g_helper;

}  // namespace

void JsonHelper::Install(std::shared_ptr<const JsonHelper> helper) {
  std::lock_guard lock(g_helperMutex);
  g_helper = std::move(helper);
}

std::shared_ptr<const JsonHelper> JsonHelper::Installed() {
  std::lock_guard lock(g_helperMutex);
  return g_helper;
}

}  // namespace carvex
