#pragma once
// Events of the resource updater, one resource file at a time: download started, progressed,
// succeeded, failed. They carry no user data (updates are not asked for by one requester).

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A resource file began downloading (again, after a retry).
class ResourceUpdateStartedEvent final : public TypedEventArgs<ResourceUpdateStartedEvent> {
 public:
  static ResourceUpdateStartedEvent* Create(std::string_view name, std::string_view downloadUri,
                                            int64_t currentLength, int64_t compressedLength,
                                            int retryCount) {
    ResourceUpdateStartedEvent* e = AcquireBlank();
    e->Name.assign(name);
    e->DownloadUri.assign(downloadUri);
    e->CurrentLength = currentLength;
    e->CompressedLength = compressedLength;
    e->RetryCount = retryCount;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    Name.clear();
    DownloadUri.clear();
    CurrentLength = CompressedLength = 0;
    RetryCount = 0;
  }

  std::string Name;              ///< the resource's name
  std::string DownloadUri;
  int64_t CurrentLength = 0;     ///< bytes already there (a resumed download)
  int64_t CompressedLength = 0;  ///< bytes to download in all
  int RetryCount = 0;            ///< how many times this resource was retried so far
};

/// More bytes of a resource file arrived.
class ResourceUpdateProgressEvent final : public TypedEventArgs<ResourceUpdateProgressEvent> {
 public:
  static ResourceUpdateProgressEvent* Create(std::string_view name, std::string_view downloadUri,
                                             int64_t currentLength) {
    ResourceUpdateProgressEvent* e = AcquireBlank();
    e->Name.assign(name);
    e->DownloadUri.assign(downloadUri);
    e->CurrentLength = currentLength;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    Name.clear();
    DownloadUri.clear();
    CurrentLength = 0;
  }

  std::string Name;
  std::string DownloadUri;
  int64_t CurrentLength = 0;  ///< bytes received so far
};

/// A resource file was downloaded and checked.
class ResourceUpdateSucceededEvent final : public TypedEventArgs<ResourceUpdateSucceededEvent> {
 public:
  static ResourceUpdateSucceededEvent* Create(std::string_view name, std::string_view downloadUri,
                                              int64_t length, int64_t compressedLength) {
    ResourceUpdateSucceededEvent* e = AcquireBlank();
    e->Name.assign(name);
    e->DownloadUri.assign(downloadUri);
    e->Length = length;
    e->CompressedLength = compressedLength;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    Name.clear();
    DownloadUri.clear();
    Length = CompressedLength = 0;
  }

  std::string Name;
  std::string DownloadUri;
  int64_t Length = 0;            ///< bytes of the resource once unpacked
  int64_t CompressedLength = 0;  ///< bytes downloaded
};

/// A resource file failed to download or to check; it may be retried.
class ResourceUpdateFailedEvent final : public TypedEventArgs<ResourceUpdateFailedEvent> {
 public:
  static ResourceUpdateFailedEvent* Create(std::string_view name, std::string_view downloadUri,
                                           int retryCount, int totalRetryCount,
                                           std::string_view errorMessage) {
    ResourceUpdateFailedEvent* e = AcquireBlank();
    e->Name.assign(name);
    e->DownloadUri.assign(downloadUri);
    e->RetryCount = retryCount;
    e->TotalRetryCount = totalRetryCount;
    e->ErrorMessage.assign(errorMessage);
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    Name.clear();
    DownloadUri.clear();
    RetryCount = TotalRetryCount = 0;
    ErrorMessage.clear();
  }

  std::string Name;
  std::string DownloadUri;
  int RetryCount = 0;       ///< retries used so far for this resource
  int TotalRetryCount = 0;  ///< retries allowed; reaching it means the resource is given up
  std::string ErrorMessage;
};

}  // namespace carvex
