/*
 * Builds ZIP and gzip files for tests with minizip and zlib's deflate. WriteZip takes each entry
 * through open, write and close, then closes the archive, which writes its central directory.
 * WriteGzip compresses everything in memory before it touches the disk. Both throw
 * std::runtime_error when a step they check fails.
 */
#include "support/archive_writer.h"

#include <fstream>
#include <stdexcept>

#include <zip.h>
#include <zlib.h>

namespace zelvano::testing {

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("zipOpen64 failed for " + path);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
    // The traditional cipher puts part of the checksum into its header ahead of the data, so it is
    // needed before the entry is opened.
    const uLong crc = crc32(0, entry.bytes.data(), static_cast<uInt>(entry.bytes.size()));
    // Negative window bits ask for raw deflate, since ZIP entries carry no zlib header.
    if (zipOpenNewFileInZip3_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_BEST_COMPRESSION, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, entry.zip64 ? 1 : 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
      throw std::runtime_error("minizip could not write " + entry.name + " into " + path);
  }
  if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed for " + path);
}

void WriteGzip(const std::string& path, const std::vector<std::uint8_t>& bytes,
               const std::optional<std::string>& storedName) {
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes deflate write a gzip header and trailer instead of
  // zlib's.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  gz_header header{};
  // zlib keeps only a pointer to the header and its name, so both must live until deflate has run.
  std::string name = storedName.value_or("");
  header.name = storedName ? reinterpret_cast<Bytef*>(name.data()) : Z_NULL;
  header.os = 3;
  deflateSetHeader(&stream, &header);
  // A single deflate call must finish the stream, so the buffer is sized for the worst case and
  // trimmed afterwards.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64 + name.size());
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed for " + path);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace zelvano::testing
