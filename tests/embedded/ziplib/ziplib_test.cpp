// The embedded zip library, mapped by the loader and called the way the workbook writer calls it.
#include <elf.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/embedded_zip_library.h"
#include "embedded/ziplib/embedded_ziplib.h"
#include "embedded/ziplib/ziplib_api.h"
#include "platform/loader/dll_loader.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

// Uses the application's own loading function, so the tests run against the module the program
// would use.
const LoadedModule* zip_module() { return load_embedded_zip_library(); }

// Calls an export of the zip library through call_dll_function, as its users do.
std::intptr_t call(const char* name, std::initializer_list<std::optional<std::intptr_t>> args) {
  const void* function = find_dll_export(zip_module(), name);
  EXPECT_NE(function, nullptr) << name;
  // The exports checked here answer with 0, 1 or a handle, so -1 marks a result that was not
  // filled in.
  std::intptr_t result = -1;
  EXPECT_TRUE(call_dll_function(function, &result, args));
  return result;
}

// Only the address is passed on, so the string has to outlive the call. A temporary such as
// archive.string() inside the argument list qualifies, because it lives until the end of the full
// expression.
std::intptr_t text(const std::string& s) { return reinterpret_cast<std::intptr_t>(s.c_str()); }
std::intptr_t text(const char* s) { return reinterpret_cast<std::intptr_t>(s); }

void write_file(const fs::path& path, const std::string& content) {
  test_support::write_bytes(path.string(), content);
}

std::string file_text(const fs::path& path) { return test_support::read_bytes(path.string()); }

struct Entry {
  std::string name;
  std::string content;
};

// Every entry of an archive in stored order, read with minizip's own reader (CRCs checked).
std::vector<Entry> read_archive(const fs::path& path) {
  std::vector<Entry> entries;
  unzFile zip = unzOpen64(path.c_str());
  // An archive that does not open gives an empty list, which is why callers assert the number of
  // entries before they index.
  if (!zip) return entries;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    // The content is sized from the directory's uncompressed size first, then read in place; a
    // short read fails the comparison below.
    Entry entry{name, std::string(info.uncompressed_size, '\0')};
    EXPECT_EQ(info.compression_method, Z_DEFLATED) << name;
    // Bit 11 of the zip flags marks the name as UTF-8. Without it a reader may take a name such as
    // "说明/空.txt" for text in an old code page.
    EXPECT_NE(info.flag & 0x800, 0u) << "UTF-8 name flag on " << name;
    unzOpenCurrentFile(zip);
    EXPECT_EQ(unzReadCurrentFile(zip, entry.content.data(), entry.content.size()),
              static_cast<int>(entry.content.size()));
    // minizip reports a CRC mismatch when the entry is closed, and only after it has been read to
    // its end, so this check has to follow the full read.
    EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name;
    entries.push_back(entry);
  }
  unzClose(zip);
  return entries;
}

// 40000 nearly identical cells, for example A2 holding 14, give a text that is long and compresses
// well.
std::string big_text() {
  std::string s;
  for (int i = 0; i < 40000; ++i)
    s += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
  return s;
}

class ZipLibrary : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls into a module
  // that did not load.
  void SetUp() override { ASSERT_NE(zip_module(), nullptr); }
  // Members are initialised in the order of declaration and folder_ is taken from temp_, so temp_
  // has to stay first.
  test_support::TempFolder temp_;
  const fs::path folder_ = temp_.path();
};

TEST_F(ZipLibrary, TheEmbeddedImageIsTheBuiltLibrary) {
  ASSERT_GT(embedded_ziplib_size(), 0u);
  // The first four bytes of any ELF file: 7F, then "ELF".
  EXPECT_EQ(std::memcmp(embedded_ziplib_bytes(), ELFMAG, SELFMAG), 0);
  for (const char* name : {"zOpenZipFile", "zExtractAll", "zCloseZipFile", "zCreateNewZip",
                           "zOrderFile", "zCompressFiles"})
    EXPECT_NE(find_dll_export(zip_module(), name), nullptr) << name;
  EXPECT_EQ(find_dll_export(zip_module(), "zipOpen64"), nullptr);        // an import, not an export
  EXPECT_EQ(find_dll_export(zip_module(), "safe_entry_name"), nullptr);  // internal
  // A second start-up step keeps the module it has.
  const LoadedModule* before = zip_module();
  EXPECT_NE(before, nullptr);
  EXPECT_EQ(load_embedded_zip_library(), before);
}

TEST_F(ZipLibrary, WritesAnArchiveFromMemoryAndFromFiles) {
  const fs::path archive = folder_ / "book.xlsx";
  const std::string types = "<?xml version=\"1.0\"?><Types/>";
  const std::string sheet = big_text();
  write_file(folder_ / "styles.xml", "<styleSheet/>");
  write_file(folder_ / "empty.txt", "");

  std::intptr_t zip = call("zCreateNewZip", {text(archive.string())});
  ASSERT_NE(zip, 0);
  EXPECT_EQ(call("zOrderFile", {zip, text("[Content_Types].xml"), text(types.c_str()),
                                static_cast<std::intptr_t>(types.size())}),
            1);
  EXPECT_EQ(call("zOrderFile", {zip, text("xl/worksheets/sheet1.xml"), text(sheet.c_str()),
                                static_cast<std::intptr_t>(sheet.size())}),
            1);
  // No data with length 0 is accepted as an empty entry; the refusal test below passes no data
  // with length 5 and gets 0.
  EXPECT_EQ(call("zOrderFile", {zip, text("说明/空.txt"), 0, 0}), 1);
  const std::string styles_path = (folder_ / "styles.xml").string();
  const std::string empty_path = (folder_ / "empty.txt").string();
  // Paths and names are parallel arrays, and the last argument of zCompressFiles is the number of
  // pairs. With a count of 1 the first call uses only styles.xml. The second starts at paths + 1
  // and passes no names at all, so empty.txt is stored under its own file name.
  const char* paths[] = {styles_path.c_str(), empty_path.c_str()};
  const char* names[] = {"xl/styles.xml", nullptr};
  EXPECT_EQ(call("zCompressFiles", {zip, reinterpret_cast<std::intptr_t>(paths),
                                    reinterpret_cast<std::intptr_t>(names), 1}),
            1);
  EXPECT_EQ(call("zCompressFiles", {zip, reinterpret_cast<std::intptr_t>(paths + 1), 0, 1}), 1);
  // The archive must be closed before it is read, since a zip file's central directory is written
  // at its end.
  EXPECT_EQ(call("zCloseZipFile", {zip}), 1);

  std::vector<Entry> entries = read_archive(archive);
  // Three entries from memory and two from files, in the order in which they were added.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "[Content_Types].xml");
  EXPECT_EQ(entries[0].content, types);
  EXPECT_EQ(entries[1].name, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(entries[1].content, sheet);
  EXPECT_LT(fs::file_size(archive), sheet.size() / 4);  // deflated
  EXPECT_EQ(entries[2].name, "说明/空.txt");
  EXPECT_EQ(entries[2].content, "");
  EXPECT_EQ(entries[3].name, "xl/styles.xml");
  EXPECT_EQ(entries[3].content, "<styleSheet/>");
  EXPECT_EQ(entries[4].name, "empty.txt");  // the file's own name

  // A second, independent reader agrees (it checks every CRC).
  std::string command = "/usr/bin/python3 -m zipfile -t '" + archive.string() + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ZipLibrary, RefusesBadNamesHandlesAndFiles) {
  const fs::path archive = folder_ / "refusals.zip";
  std::intptr_t zip = call("zCreateNewZip", {text(archive.string())});
  ASSERT_NE(zip, 0);
  // Refused are an empty name, an absolute path, a backslash, and names that leave the folder.
  // "a/../../up.txt" starts inside but goes down one level and up two, so it ends outside.
  for (const char* name : {"", "/etc/passwd", "../up.txt", "a/../../up.txt", "a\\b.txt", ".."})
    EXPECT_EQ(call("zOrderFile", {zip, text(name), text("x"), 1}), 0) << name;
  // Next come a missing name, missing bytes with a positive length, and a negative length, all on
  // a handle that is otherwise usable.
  EXPECT_EQ(call("zOrderFile", {zip, 0, text("x"), 1}), 0);
  EXPECT_EQ(call("zOrderFile", {zip, text("a.txt"), 0, 5}), 0);  // no bytes
  EXPECT_EQ(call("zOrderFile", {zip, text("a.txt"), text("x"), -1}), 0);
  const std::string missing = (folder_ / "missing.txt").string();
  const std::string folder = folder_.string();
  for (const std::string& path : {missing, folder}) {  // neither one is a readable file
    const char* paths[] = {path.c_str()};
    // The entry name is acceptable here, so the refusal can only come from the path.
    const char* names[] = {"x.txt"};
    EXPECT_EQ(call("zCompressFiles", {zip, reinterpret_cast<std::intptr_t>(paths),
                                      reinterpret_cast<std::intptr_t>(names), 1}),
              0)
        << path;
  }
  // The handle still works after all the refusals, and the archive then holds this entry alone, so
  // the refused calls left no partial entries behind.
  EXPECT_EQ(call("zOrderFile", {zip, text("ok.txt"), text("ok"), 2}), 1);
  EXPECT_EQ(call("zExtractAll", {zip, text(folder)}), 0);  // a writer cannot extract
  EXPECT_EQ(call("zCloseZipFile", {zip}), 1);
  std::vector<Entry> entries = read_archive(archive);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ok.txt");

  // Handle 0 is what a failed open returns, and closing it gives 0 again.
  EXPECT_EQ(call("zCloseZipFile", {0}), 0);
  // The library does not create the folders above a new archive, so this fails like the opening of
  // an absent or malformed archive below.
  EXPECT_EQ(call("zCreateNewZip", {text((folder_ / "no/such/folder/a.zip").string())}), 0);
  EXPECT_EQ(call("zOpenZipFile", {text((folder_ / "missing.zip").string())}), 0);
  write_file(folder_ / "not.zip", "this is not an archive");
  EXPECT_EQ(call("zOpenZipFile", {text((folder_ / "not.zip").string())}), 0);
}

TEST_F(ZipLibrary, ExtractsAnArchiveItWrote) {
  const fs::path archive = folder_ / "pack.zip";
  std::intptr_t zip = call("zCreateNewZip", {text(archive.string())});
  ASSERT_NE(zip, 0);
  // The names cover a plain file, a file two folders deep and a name outside ASCII; the large text
  // makes extraction handle more than a few bytes.
  const std::map<std::string, std::string> files = {
      {"top.txt", "top"}, {"sub/deeper/inner.xml", big_text()}, {"中文.txt", "内容"}};
  for (const auto& [name, content] : files)
    ASSERT_EQ(call("zOrderFile", {zip, text(name), text(content.c_str()),
                                  static_cast<std::intptr_t>(content.size())}),
              1);
  ASSERT_EQ(call("zCloseZipFile", {zip}), 1);

  // Neither this folder nor sub/deeper exists yet; extraction has to create them for the files to
  // be found below.
  const fs::path target = folder_ / "out";
  std::intptr_t reader = call("zOpenZipFile", {text(archive.string())});
  ASSERT_NE(reader, 0);
  EXPECT_EQ(call("zOrderFile", {reader, text("a.txt"), text("x"), 1}), 0);  // a reader cannot add
  EXPECT_EQ(call("zExtractAll", {reader, text(target.string())}), 1);
  EXPECT_EQ(call("zCloseZipFile", {reader}), 1);
  for (const auto& [name, content] : files) EXPECT_EQ(file_text(target / name), content) << name;
}

// An archive from elsewhere with an entry that climbs out of the folder.
TEST_F(ZipLibrary, ExtractionStaysInsideItsFolder) {
  const fs::path archive = folder_ / "evil.zip";
  // Written with minizip directly, because zOrderFile refuses a name that starts with "../" and
  // could not produce this archive.
  zipFile writer = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(writer, nullptr);
  // The harmless entry comes first, so it is reached before the one that climbs out.
  for (const char* name : {"fine.txt", "../escaped.txt"}) {
    ASSERT_EQ(zipOpenNewFileInZip64(writer, name, nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    zipWriteInFileInZip(writer, "data", 4);
    zipCloseFileInZip(writer);
  }
  zipClose(writer, nullptr);

  const fs::path target = folder_ / "inside";
  std::intptr_t reader = call("zOpenZipFile", {text(archive.string())});
  ASSERT_NE(reader, 0);
  // One refused entry makes the whole call return 0, yet fine.txt, extracted before it, stays on
  // disk. The handle also remains valid and closes with 1.
  EXPECT_EQ(call("zExtractAll", {reader, text(target.string())}), 0);
  EXPECT_EQ(call("zCloseZipFile", {reader}), 1);
  EXPECT_EQ(file_text(target / "fine.txt"), "data");
  // This is where "../escaped.txt" would land when resolved from the folder "inside".
  EXPECT_FALSE(fs::exists(folder_ / "escaped.txt"));
}

}  // namespace
}  // namespace vn
