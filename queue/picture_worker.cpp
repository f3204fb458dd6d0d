#include "queue/picture_worker.h"

#include <system_error>

namespace yj {
namespace {

PictureRequest RequestFor(const PictureJob& job) {
  PictureRequest request;
  request.address = job.address;
  request.target = job.target;
  request.connectTimeoutSeconds = job.timeoutSeconds;
  request.receiveTimeoutSeconds = job.timeoutSeconds;
  return request;
}

// The size of the complete picture already at the target, or -1.
int64_t ExistingSize(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(target, error)) return -1;
  const auto size = std::filesystem::file_size(target, error);
  return error ? -1 : static_cast<int64_t>(size);
}

}  // namespace

PictureTry TryPicture(PictureSession& session, TcpSocket& socket, const PictureJob& job,
                      DownloadProgress& progress, KeptConnection* kept) {
  PictureTry attempt;
  PictureRequest request = RequestFor(job);
  if (job.keepComplete) {
    const int64_t size = ExistingSize(job.target);
    if (size >= 0) {
      request.sizeOnly = true;
      const DownloadOutcome announced = FetchPicture(session, socket, request, progress, kept);
      // Only a size the server states and the file matches keeps the file; any
      // doubt (no answer, another size) fetches the picture as usual.
      if (announced.ok() && announced.bytes == size) {
        progress.Set(size, size);
        attempt.kept = true;
        attempt.outcome = announced;
        attempt.outcome.savedAs = job.target;
        return attempt;
      }
      request.sizeOnly = false;
    }
  }
  attempt.outcome = FetchPicture(session, socket, request, progress, kept);
  return attempt;
}

}  // namespace yj
