// Our patch maker as a program of its own, so that it is timed the way the other patcher is: a
// process that reads two files and writes the patch. Usage: make_patch ips|bps SOURCE TARGET OUT
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "patch/patch_kind.h"
#include "host/standard_descriptors.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A whole file, in a buffer left uninitialised until it is read into.
struct Contents {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  zelvano::patch::ByteView view() const { return {bytes.get(), size}; }
};

Contents Slurp(const char* path) {
  File in(std::fopen(path, "rb"), &std::fclose);
  if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) throw std::runtime_error(std::string("cannot read ") + path);
  Contents contents;
  contents.size = static_cast<std::size_t>(std::ftell(in.get()));
  contents.bytes.reset(new std::uint8_t[contents.size]);
  std::rewind(in.get());
  if (std::fread(contents.bytes.get(), 1, contents.size, in.get()) != contents.size)
    throw std::runtime_error(std::string("cannot read ") + path);
  return contents;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    zelvano::OpenStandardDescriptors();
    const auto kind = argc == 5 ? zelvano::patch::KindNamed(argv[1]) : std::nullopt;
    if (!kind) {
      std::cerr << "usage: make_patch ips|bps SOURCE TARGET OUT\n";
      return 2;
    }
    const zelvano::patch::Bytes patch = zelvano::patch::MakePatch(*kind, Slurp(argv[2]).view(), Slurp(argv[3]).view());
    File out(std::fopen(argv[4], "wb"), &std::fclose);
    if (!out || std::fwrite(patch.data(), 1, patch.size(), out.get()) != patch.size() ||
        std::fclose(out.release()) != 0)
      throw std::runtime_error(std::string("cannot write ") + argv[4]);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "make_patch: " << error.what() << '\n';
    return 1;
  }
}
