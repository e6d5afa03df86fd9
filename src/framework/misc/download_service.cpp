#include "framework/misc/download_service.h"

#include "engine/scene/world.h"

namespace carvex {

void DownloadService::ReportBytes(int64_t bytes) {
  if (bytes > 0) pendingBytes_.fetch_add(bytes, std::memory_order_relaxed);
}

void DownloadService::OnFrame(float dt) {
  (void)dt;
  windowBytes_ += pendingBytes_.exchange(0, std::memory_order_relaxed);
  windowTime_ += GetWorld().GetTime().RealDeltaTime();
  if (windowTime_ < kWindowSeconds) return;
  speed_ = static_cast<float>(static_cast<double>(windowBytes_) / windowTime_);
  windowBytes_ = 0;
  windowTime_ = 0.0;
}

}  // namespace carvex
