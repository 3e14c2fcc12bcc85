// Any bytes either decode to a whole bitmap within the size limit or are refused; never a crash.
#include <cstdint>
#include <cstdlib>

#include "editor/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QImage picture = zelvano::DecodeWholeBitmap(bytes);
  if (!picture.isNull() && (picture.width() > zelvano::kMaxBitmapSide || picture.height() > zelvano::kMaxBitmapSide))
    std::abort();
  return 0;
}
