// What Windows reads from the two program files themselves, read back as Windows reads it: the
// icon (each size the generator draws, 16 to 256 pixels), the version information Explorer shows
// under Properties > Details, the manifest, and the oldest Windows the PE header names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/wide_text.h"
#include "zelvano_version.h"

namespace zelvano::testing {
namespace {

namespace fs = std::filesystem;

// Each test runs once for each row of kPrograms and opens the program file by its path, without
// running it. The icon and the manifest come through ResourceFile, which maps the file as data and
// hands out copies of its resources. The version block comes from the Windows version calls, and
// the PE header from the raw bytes that Bytes reads. Expected values come from the build's own
// macros, so the drawn icons, the licence file and the version must belong to the same build as
// the programs.
struct Program {
  const char* file;
  const char* name;  // the file's name, as its version information gives it
  WORD subsystem;
};

// The order counts: the name generator at the end of the file calls index 0 "Editor" and every
// other index "CommandLine". A third row would give two tests the same name, which GoogleTest
// refuses.
const Program kPrograms[] = {
    {ZELVANO_EDITOR_PROGRAM, "zelvano_editor.exe", IMAGE_SUBSYSTEM_WINDOWS_GUI},
    {ZELVANO_TEAMS_PROGRAM, "zelvano-teams.exe", IMAGE_SUBSYSTEM_WINDOWS_CUI},
};

// Binary mode keeps line endings and the byte 0x1A as they are. A file that cannot be opened gives
// an empty string and no error, so callers check what they got.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Narrow(const wchar_t* wide) {
  // With -1 the length counts the closing null: "abc" gives 4, the string is made 3 long, and the
  // second call puts its null on the string's own terminator. A failed call gives 0 and so an
  // empty string.
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

// The program file opened as Windows opens one for its resources alone.
struct ResourceFile {
  // Opened as data, the file's code is not run and its imports are not loaded. A failure leaves
  // module null, so a test asserts on it before asking for a resource.
  explicit ResourceFile(const fs::path& path)
      : module(::LoadLibraryExW(path.wstring().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceFile() {
    if (module != nullptr) ::FreeLibrary(module);
  }
  // A copy would free the same module a second time.
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  // The bytes of one resource; empty when there is none.
  std::string Resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) return {};
    // The loaded resource is memory of the module and is not freed on its own. Copying it into a
    // string lets the result outlive this object.
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* data = static_cast<const char*>(::LockResource(loaded));
    return data != nullptr ? std::string(data, ::SizeofResource(module, found)) : std::string();
  }

  HMODULE module;
};

class WindowsResources : public ::testing::TestWithParam<Program> {
protected:
  fs::path File() const { return fs::path(GetParam().file); }
};

// The icon Qt gives the window's class (IDI_ICON1) holds every size the generator draws, each
// entry the generator's own PNG.
TEST_P(WindowsResources, CarryTheProjectsIconAtEverySize) {
  const ResourceFile file(File());
  ASSERT_NE(file.module, nullptr) << "Windows cannot open " << File().string();
  const std::string group = file.Resource(L"IDI_ICON1", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  // The group starts with a 6-byte header whose last two bytes, at offset 4, hold the number of
  // images.
  ASSERT_GE(group.size(), 6u) << "no icon named IDI_ICON1";
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, 2);
  // Each image has a 14-byte entry after the header, so seven sizes make 6 + 14 * 7 = 104 bytes.
  // The exact match keeps the loop below inside the group.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::map<int, std::string> entries;
  for (WORD i = 0; i < count; ++i) {
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(group.data()) + 6 + 14 * i;
    // Width and height are one byte each, which cannot hold 256; a 0 stands for it.
    const int width = entry[0] == 0 ? 256 : entry[0];
    EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], width);
    WORD id = 0;
    // The last two bytes of an entry are the id of the RT_ICON resource with the image itself.
    // memcpy reads them whatever their alignment.
    std::memcpy(&id, entry + 12, 2);
    entries[width] = file.Resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  }
  // The map is sorted by width, so the order of the entries in the program file does not matter
  // here.
  std::vector<int> sizes;
  for (const auto& [size, png] : entries) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  for (const auto& [size, png] : entries) {
    const fs::path drawn = fs::path(ZELVANO_ICON_FOLDER) / (std::to_string(size) + "x" + std::to_string(size)) /
                           "apps" / "org.zelvano.editor.png";
    // Checked apart from the comparison: Bytes gives an empty string for a missing drawing too,
    // and two empty strings would be equal.
    EXPECT_FALSE(png.empty()) << size;
    // EXPECT_TRUE on the comparison keeps the binary PNG data out of the failure message.
    EXPECT_TRUE(png == Bytes(drawn)) << size << " px differs from " << drawn.string();
  }
  // Windows itself makes an icon of it at the title bar's size.
  HANDLE small = ::LoadImageW(file.module, L"IDI_ICON1", IMAGE_ICON, 16, 16, 0);
  EXPECT_NE(small, nullptr);
  if (small != nullptr) ::DestroyIcon(static_cast<HICON>(small));
}

TEST_P(WindowsResources, CarryVersionInformationFromTheProjectsVersion) {
  const std::wstring path = File().wstring();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information";
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  // A missing or empty value reads as an empty string, so the comparisons below fail with a
  // readable message. The key names one string table by language and code page; a table under
  // another pair is not found. The value found points into block, and Narrow copies it.
  const auto text = [&](const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return std::string();
    return Narrow(static_cast<const wchar_t*>(value));
  };
  EXPECT_EQ(text(L"ProductName"), "Zelvano Editor");
  EXPECT_EQ(text(L"ProductVersion"), ZELVANO_VERSION);
  EXPECT_EQ(text(L"FileVersion"), ZELVANO_VERSION);
  EXPECT_EQ(text(L"OriginalFilename"), GetParam().name);
  EXPECT_NE(text(L"FileDescription"), "");
  // The licence's own copyright line.
  const std::string licence = Bytes(ZELVANO_LICENSE_FILE);
  const auto line = licence.find("Copyright ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(text(L"LegalCopyright"), licence.substr(line, licence.find('\n', line) - line));
  EXPECT_NE(text(L"Comments").find("MIT License"), std::string::npos) << text(L"Comments");

  void* fixed = nullptr;
  UINT length = 0;
  // The root query gives the fixed binary part of the version block, which is stored apart from
  // the strings checked above.
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", &fixed, &length));
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  const std::string version = ZELVANO_VERSION;
  const auto dot = version.find('.');
  // The major number goes in the upper 16 bits and the minor in the lower: a version 1.4 gives
  // 0x00010004. The version text needs a dot for this split.
  const DWORD expected = (static_cast<DWORD>(std::stoul(version.substr(0, dot))) << 16) |
                         static_cast<DWORD>(std::stoul(version.substr(dot + 1)));
  EXPECT_EQ(info->dwFileVersionMS, expected);
  EXPECT_EQ(info->dwProductVersionMS, expected);
}

TEST_P(WindowsResources, CarryAManifestForWindows10And11WithLongPathsAndPerMonitorDpi) {
  const ResourceFile file(File());
  ASSERT_NE(file.module, nullptr);
  const std::string manifest = file.Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  // These are plain text searches, so quoting and spacing in the manifest must match exactly.
  EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
  // Windows' own reader takes it: a manifest it cannot parse stops the program from starting.
  const std::wstring path = File().wstring();
  ACTCTXW context{};
  context.cbSize = sizeof context;
  // The flag says that lpResourceName is filled in, so the manifest with that id is taken from the
  // program file in lpSource.
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE activation = ::CreateActCtxW(&context);
  // CreateActCtxW reports failure with INVALID_HANDLE_VALUE, not with null.
  EXPECT_NE(activation, INVALID_HANDLE_VALUE) << "Windows error " << ::GetLastError();
  if (activation != INVALID_HANDLE_VALUE) ::ReleaseActCtx(activation);
}

TEST_P(WindowsResources, NameWindows10AsTheOldestSystemInThePeHeader) {
  const std::string image = Bytes(File());
  // The DOS header takes the first 0x40 bytes, and its field at 0x3C holds the offset of the PE
  // header.
  ASSERT_GT(image.size(), 0x40u);
  LONG at = 0;
  std::memcpy(&at, image.data() + 0x3C, sizeof at);
  // Checked before the copy, which would otherwise read past the end of a short file.
  ASSERT_LE(static_cast<std::size_t>(at) + sizeof(IMAGE_NT_HEADERS64), image.size());
  IMAGE_NT_HEADERS64 headers;
  std::memcpy(&headers, image.data() + at, sizeof headers);
  ASSERT_EQ(headers.Signature, IMAGE_NT_SIGNATURE);
  // A 32-bit program lays out its optional header differently, so this must hold before the fields
  // below mean anything.
  ASSERT_EQ(headers.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(headers.OptionalHeader.MajorOperatingSystemVersion, 10);
  EXPECT_EQ(headers.OptionalHeader.MinorOperatingSystemVersion, 0);
  EXPECT_EQ(headers.OptionalHeader.MajorSubsystemVersion, 10);
  EXPECT_EQ(headers.OptionalHeader.MinorSubsystemVersion, 0);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, GetParam().subsystem);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowsResources, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.index == 0 ? "Editor" : "CommandLine"; });

}  // namespace
}  // namespace zelvano::testing
