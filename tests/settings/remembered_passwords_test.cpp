/*
 * Tests passwords kept per database in the [kmima] section of the settings file. A write enciphers
 * the password with a key from a separate key folder, creating the key when it is first needed,
 * and stores it behind the prefix vnk1:. A read deciphers such a value, returns a value without
 * the prefix as it stands, and gives an empty text when the value or the key file is not
 * acceptable. The fixture points the key folder into a temporary folder, so the tests can replace,
 * damage or change the mode of the key between calls.
 */
#include "settings/remembered_passwords.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

class RememberedPasswordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.path();
    ASSERT_FALSE(root_.empty());
    key_folder_ = root_ + "/config/vornetic";
    settings_ = root_ + "/kqbpz.ini";
    set_password_key_folder(key_folder_);
  }
  // The key folder is set through a free function and would outlast the test, whose temporary
  // folder is going away, so it is reset here.
  void TearDown() override { set_password_key_folder(""); }

  std::string key_file() const { return key_folder_ + "/password.key"; }
  std::string stored(const std::string& base_name) const {
    // The default tells an absent key from one stored with an empty value, two cases the tests
    // keep apart.
    return ini_read(settings_, "kmima", base_name, "<missing>");
  }
  std::string file_bytes() const { return test_support::read_bytes(settings_); }

  test_support::TempFolder temp_;
  std::string root_, key_folder_, settings_;
};

TEST_F(RememberedPasswordsTest, RoundTripsEncipheredWithAPrivateKey) {
  // Blanks at the ends, quotes and the signs = ; [ ] could be altered or misread in a plain ini
  // value; in enciphered form they come back exactly.
  const std::string passwords[] = {"secret", " spaced ", "\"quoted\"", "密码123", "a=b;[c]"};
  for (const std::string& password : passwords) {
    ASSERT_TRUE(write_remembered_password(settings_, "考勤", password)) << password;
    const std::string value = stored("考勤");
    EXPECT_TRUE(value.starts_with("vnk1:")) << value;
    // The settings file is GBK, so the search text is converted first. A UTF-8 search for 密码123
    // would find nothing even if the password stood there in the clear.
    EXPECT_EQ(file_bytes().find(utf8_to_gbk(password)), std::string::npos) << password;
    EXPECT_EQ(read_remembered_password(settings_, "考勤"), password);
  }
  // Same password twice: a fresh nonce each time.
  ASSERT_TRUE(write_remembered_password(settings_, "a", "same"));
  const std::string first = stored("a");
  ASSERT_TRUE(write_remembered_password(settings_, "a", "same"));
  EXPECT_NE(stored("a"), first);

  struct stat info {};
  ASSERT_EQ(stat(key_folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
}

TEST_F(RememberedPasswordsTest, EmptyPasswordAndPlainValues) {
  ASSERT_TRUE(write_remembered_password(settings_, "db", ""));
  EXPECT_EQ(stored("db"), "");  // the key stays, with an empty value
  EXPECT_EQ(read_remembered_password(settings_, "db"), "");
  EXPECT_FALSE(fs::exists(key_file()));  // nothing enciphered, so no key needed yet

  // Plain passwords left by an older program are read as they stand, case of the key ignored.
  ASSERT_TRUE(ini_write(settings_, "kmima", "Old", "plain pass"));
  EXPECT_EQ(read_remembered_password(settings_, "old"), "plain pass");
  EXPECT_EQ(read_remembered_password(settings_, "missing"), "");
  // A database path without "." has an empty base name: never a password.
  EXPECT_EQ(read_remembered_password(settings_, ""), "");
  EXPECT_FALSE(write_remembered_password(settings_, "", "x"));
}

TEST_F(RememberedPasswordsTest, ValuesThatDoNotDecipherReadAsEmpty) {
  ASSERT_TRUE(write_remembered_password(settings_, "db", "secret"));
  const std::string good = stored("db");
  const std::size_t body = std::string("vnk1:").size();

  std::string flipped = good;
  // The prefix has 5 characters, so this changes the one at index 35. Choosing between A and B
  // guarantees a real change whatever stood there. The length stays right, so a length check alone
  // would not catch it.
  flipped[body + 30] = flipped[body + 30] == 'A' ? 'B' : 'A';
  std::string truncated = good.substr(0, good.size() - 4);
  const std::string bad_values[] = {flipped, truncated, "vnk1:", "vnk1:!!!!", "vnk1:AAAA"};
  for (const std::string& value : bad_values) {
    ASSERT_TRUE(ini_write(settings_, "kmima", "db", value));
    EXPECT_EQ(read_remembered_password(settings_, "db"), "") << value;
  }

  // Another user's key: the same value, a different key file.
  ASSERT_TRUE(ini_write(settings_, "kmima", "db", good));
  // The write below makes a second key in this folder. From then on the settings file holds values
  // under two keys, and each reads back only while its own key folder is set.
  set_password_key_folder(root_ + "/other");
  ASSERT_TRUE(write_remembered_password(settings_, "other", "theirs"));
  EXPECT_EQ(read_remembered_password(settings_, "db"), "");
  EXPECT_EQ(read_remembered_password(settings_, "other"), "theirs");
  set_password_key_folder(key_folder_);
  EXPECT_EQ(read_remembered_password(settings_, "db"), "secret");
  EXPECT_EQ(read_remembered_password(settings_, "other"), "");
}

TEST_F(RememberedPasswordsTest, KeyFileOthersCanReadIsNotUsed) {
  ASSERT_TRUE(write_remembered_password(settings_, "db", "secret"));
  // The modes add group read, read for others, and group read and write. The owner can still open
  // the file in each case, so the empty result comes from a check of the mode, not from a failed
  // open.
  for (mode_t mode : {0640, 0604, 0660}) {
    ASSERT_EQ(chmod(key_file().c_str(), mode), 0);
    EXPECT_EQ(read_remembered_password(settings_, "db"), "") << std::oct << mode;
  }
  // Writing then forgets the password rather than keeping it in the clear.
  EXPECT_FALSE(write_remembered_password(settings_, "db", "new secret"));
  // The refused write also removes the earlier value, so the old password does not stay behind as
  // if it were current. Restoring the mode is therefore not enough; the password has to be written
  // again.
  EXPECT_EQ(stored("db"), "");
  EXPECT_EQ(file_bytes().find("new secret"), std::string::npos);

  ASSERT_EQ(chmod(key_file().c_str(), 0600), 0);
  ASSERT_TRUE(write_remembered_password(settings_, "db", "secret"));
  EXPECT_EQ(read_remembered_password(settings_, "db"), "secret");
}

TEST_F(RememberedPasswordsTest, KeyFileThatIsNotAKeyIsNotUsed) {
  ASSERT_TRUE(write_remembered_password(settings_, "db", "secret"));
  const std::string value = stored("db");
  // A link to a good key, a short file and a key of another owner are all refused.
  fs::rename(key_file(), key_folder_ + "/real.key");
  // The link leads to a file with the right owner, mode and contents, so being a link is the one
  // reason left to refuse it.
  fs::create_symlink(key_folder_ + "/real.key", key_file());
  EXPECT_EQ(read_remembered_password(settings_, "db"), "");
  fs::remove(key_file());
  { std::ofstream(key_file(), std::ios::binary) << "short"; }
  // A new file's mode depends on the umask. With 0600 set, the refusal must come from the
  // contents, 5 bytes instead of 32.
  ASSERT_EQ(chmod(key_file().c_str(), 0600), 0);
  EXPECT_EQ(read_remembered_password(settings_, "db"), "");
  EXPECT_FALSE(write_remembered_password(settings_, "db", "secret"));
  EXPECT_EQ(stored("db"), "");

  fs::remove(key_file());
  fs::rename(key_folder_ + "/real.key", key_file());
  // The refused write above emptied the stored value, so the saved one is put back; the original
  // key still deciphers it.
  ASSERT_TRUE(ini_write(settings_, "kmima", "db", value));
  EXPECT_EQ(read_remembered_password(settings_, "db"), "secret");
  // Giving a file to another user needs root, so the owner case is skipped otherwise. Root can
  // still read the file, which leaves the owner as the reason for the refusal.
  if (getuid() == 0) {
    ASSERT_EQ(chown(key_file().c_str(), 1, 1), 0);
    EXPECT_EQ(read_remembered_password(settings_, "db"), "");
  }
}

TEST_F(RememberedPasswordsTest, UnwritableSettingsFileReportsFailure) {
  // The folder of the settings file does not exist. The empty password needs no key, so the second
  // call shows that a failed settings write is reported by itself.
  EXPECT_FALSE(write_remembered_password(root_ + "/missing/kqbpz.ini", "db", "secret"));
  EXPECT_FALSE(write_remembered_password(root_ + "/missing/kqbpz.ini", "db", ""));
}

}  // namespace
}  // namespace vn
