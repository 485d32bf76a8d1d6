// Recording files, as --replay reads them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Recording.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gk::Log::SetStderrEnabled(false), true);
  (void)quiet;
  gk::Recording recording;
  std::string error;
  // The header is written back out just for recordings the parser accepts. The line is thrown
  // away, as the aim is to run the writer on unusual values, not to compare the text.
  if (gk::ParseRecording(std::string_view(reinterpret_cast<const char*>(data), size), recording, error))
    (void)gk::RecordingHeaderLine(recording.header);
  return 0;
}
