// Unpacking real zip archives into temporary folders, hostile entries included.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/text/text.h"
#include "platform/zip/unzip_archive.h"
#include "support/file_checks.h"
#include "support/zip_maker.h"

namespace vn {
namespace {

using test_support::exists;
using test_support::make_zip;
using test_support::read_bytes;
using test_support::TempFolder;
using test_support::write_bytes;

// A path is refused as soon as one of its components is "..", even for "a/..", which would not
// leave the folder. Backslashes count as separators, "." and empty components are dropped, and
// dots within a longer name such as "..a" are harmless. Absolute paths and drive letters are
// refused.
TEST(ArchiveEntryPath, KeepsEntriesInsideTheFolder) {
  struct Case {
    const char* name;
    // nullopt means refused, while an empty path is accepted and stands for the target folder
    // itself, as for "./".
    std::optional<std::string> path;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"dir/b.txt", "dir/b.txt"},
      {"dir\\b.txt", "dir/b.txt"},
      {"./c.txt", "c.txt"},
      {"a//b/./c", "a/b/c"},
      {"dir/", "dir"},
      {"./", ""},
      {"..a/b..", "..a/b.."},
      {"", std::nullopt},
      {"../x", std::nullopt},
      {"a/../../x", std::nullopt},
      {"a/..", std::nullopt},
      {"a\\..\\..\\x", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\windows\\x", std::nullopt},
      {"C:\\x.exe", std::nullopt},
      {"c:x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(archive_entry_path(c.name), c.path) << c.name;
}

TEST(UnzipArchive, WritesSafeEntriesAndRefusesTheRest) {
  TempFolder temp;
  const std::string archive = temp.file("new.zip");
  ASSERT_TRUE(make_zip(archive, {
                                    {"top.txt", "top"},
                                    {"sub/", ""},
                                    {"sub/inner.txt", "inner"},
                                    {"../escape.txt", "out"},
                                    {"/abs.txt", "abs"},
                                    {"sub/../../up.txt", "up"},
                                    {"link", "/etc", true, S_IFLNK | 0777},
                                    {"run.sh", "#!/bin/sh\n", true, S_IFREG | 0755},
                                }));
  // Lying two levels down, the target leaves room for climbing entries to land inside the
  // temporary folder, where the checks below would find them.
  const std::string out = temp.file("deep/out");  // created with its parent
  UnzipReport report;
  ASSERT_TRUE(unzip_archive(archive, out, &report));
  EXPECT_EQ(read_bytes(out + "/top.txt"), "top");
  EXPECT_EQ(read_bytes(out + "/sub/inner.txt"), "inner");
  EXPECT_FALSE(exists(temp.file("deep/escape.txt")));
  EXPECT_FALSE(exists(temp.file("escape.txt")));
  EXPECT_FALSE(exists(temp.file("deep/up.txt")));
  EXPECT_FALSE(exists(out + "/link"));
  // The mode 0755 stored in the archive must reach the file on disk.
  EXPECT_EQ(::access((out + "/run.sh").c_str(), X_OK), 0);
  // The files written are top.txt, sub/inner.txt and run.sh; the folder entry counts in neither
  // total. Refused are the two climbing names, the absolute one and the symbolic link.
  EXPECT_EQ(report.written, 3);
  EXPECT_EQ(report.refused, 4);
}

TEST(UnzipArchive, ReplacesFilesButNeverWritesThroughALink) {
  TempFolder temp;
  const std::string out = temp.file("out");
  const std::string outside = temp.file("outside");
  std::filesystem::create_directories(out);
  std::filesystem::create_directories(outside);
  write_bytes(out + "/old.txt", "old");
  ::chmod((out + "/old.txt").c_str(), 0444);
  // A link in the middle of a path gets the entry refused, whereas a link at its end, like
  // pointer.txt below, is replaced by a regular file.
  std::filesystem::create_directory_symlink(outside, out + "/evil");
  // The target does not exist, so a write that followed the link would show up as a new file
  // outside.
  std::filesystem::create_symlink(outside + "/target.txt", out + "/pointer.txt");
  const std::string archive = temp.file("a.zip");
  ASSERT_TRUE(make_zip(archive, {{"old.txt", "new"},
                                 {"evil/x.txt", "through the link"},
                                 {"pointer.txt", "replaces the link itself"}}));
  UnzipReport report;
  // A refused entry does not make the unpacking fail; it appears only in the report.
  ASSERT_TRUE(unzip_archive(archive, out, &report));
  // The old file was read-only, which must not stop its replacement.
  EXPECT_EQ(read_bytes(out + "/old.txt"), "new");
  EXPECT_FALSE(exists(outside + "/x.txt"));
  EXPECT_FALSE(exists(outside + "/target.txt"));
  EXPECT_EQ(read_bytes(out + "/pointer.txt"), "replaces the link itself");
  EXPECT_EQ(report.refused, 1);
}

TEST(UnzipArchive, ReadsNamesNotMarkedUtf8AsGbk) {
  TempFolder temp;
  const std::string archive = temp.file("names.zip");
  // The third field is the UTF-8 mark: the first name is stored as GBK bytes without it, the
  // second as UTF-8 with it.
  ASSERT_TRUE(
      make_zip(archive, {{utf8_to_gbk("说明.txt"), "gbk", false}, {"帮助.txt", "utf8", true}}));
  ASSERT_TRUE(unzip_archive(archive, temp.file("out")));
  EXPECT_EQ(read_bytes(temp.file("out/说明.txt")), "gbk");
  EXPECT_EQ(read_bytes(temp.file("out/帮助.txt")), "utf8");
}

TEST(UnzipArchive, FailsOnMissingOrDamagedArchives) {
  TempFolder temp;
  const std::string damaged = temp.file("damaged.zip");
  ASSERT_TRUE(make_zip(damaged, {{"data.bin", std::string(4000, 'q')}}));
  // Flip bytes inside the compressed data: the entry fails its CRC and is not left behind.
  std::string bytes = read_bytes(damaged);
  // A local header takes 30 bytes and the name "data.bin" 8, so without an extra field the data
  // starts at 38 and these ten bytes lie inside it. XOR with a nonzero value changes each of them.
  for (std::size_t i = 40; i < 50; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  write_bytes(damaged, bytes);
  write_bytes(temp.file("junk.zip"), "this is not an archive");
  struct Case {
    std::string archive;
  } cases[] = {{temp.file("none.zip")}, {temp.file("junk.zip")}, {damaged}};
  for (const Case& c : cases) {
    EXPECT_FALSE(unzip_archive(c.archive, temp.file("out"))) << c.archive;
    EXPECT_FALSE(exists(temp.file("out/data.bin"))) << c.archive;
  }
}

TEST(ListArchive, GivesWhatTheUnpackingWritesWithItsSizesAndChecksums) {
  TempFolder temp;
  const std::string archive = temp.file("a.zip");
  ASSERT_TRUE(make_zip(archive, {{"top.txt", "top"},
                                 {"sub/", ""},
                                 {"sub\\inner.txt", "inner"},
                                 {"../escape.txt", "out"},
                                 {"link", "/etc", true, S_IFLNK | 0777}}));
  const std::optional<std::vector<ArchiveEntry>> entries = list_archive(archive);
  ASSERT_TRUE(entries.has_value());
  // The two entries that unpacking refuses are not listed, but the folder is.
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].path, "top.txt");
  EXPECT_EQ((*entries)[0].size, 3u);
  EXPECT_EQ((*entries)[1].path, "sub");
  EXPECT_TRUE((*entries)[1].folder);
  EXPECT_EQ((*entries)[2].path, "sub/inner.txt");
  ASSERT_TRUE(unzip_archive(archive, temp.file("out")));
  // The unpacked file holds the entry's bytes; one byte changed, or one more, does not.
  const std::string unpacked = temp.file("out/sub/inner.txt");
  EXPECT_TRUE(file_matches_entry(unpacked, (*entries)[2]));
  EXPECT_FALSE(file_matches_entry(temp.file("out/top.txt"), (*entries)[2]));
  // Still five bytes long, so only the checksum can tell it apart; "inner!" below differs in size
  // as well.
  write_bytes(unpacked, "innex");
  EXPECT_FALSE(file_matches_entry(unpacked, (*entries)[2]));
  write_bytes(unpacked, "inner!");
  EXPECT_FALSE(file_matches_entry(unpacked, (*entries)[2]));
  // An archive that cannot be opened gives no list at all, as opposed to an empty one.
  EXPECT_FALSE(list_archive(temp.file("none.zip")).has_value());
}

}  // namespace
}  // namespace vn
