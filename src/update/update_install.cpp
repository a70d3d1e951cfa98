#include "update/update_install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/zip/unzip_archive.h"
#include "update/update_downloads.h"
#include "update/update_info.h"
#include "update/update_session.h"
#include "update/update_signature.h"

extern char** environ;

namespace vn {
namespace {

namespace fs = std::filesystem;

// ASCII letters only: std::toupper follows the process locale, which Qt sets from the user's.
std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void remove_file(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Replaces target by source in one rename; the old target is gone only once the new one is in.
void move_over(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::rename(source, target, ec);
}

void copy_over(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::remove(target, ec);
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
}

struct CurrentFile {
  std::string name;
  std::string temp_path;
  std::string version;  // the version the update offers
};

CurrentFile current_file(UpdateSession& session) {
  std::lock_guard lock(session.update_mutex);
  return {session.update_file_name, session.download_temp_path, session.update_newest_version};
}

// The check every downloaded file passes before it is used: a plain name that an update may
// write, and the publisher's signature of exactly this file in this release. A failing file is
// deleted.
bool check_downloaded_file(const UpdateEnvironment& environment, const CurrentFile& file) {
  const std::string signature_path = update_signature_path(environment.program_folder, file.name);
  bool good = is_update_file_name(file.name) &&
              file.temp_path == update_download_path(environment.program_folder, file.name);
  if (good) {
    const std::optional<UpdateSignature> signature =
        read_update_signature(signature_path, environment.public_key, file.name, file.version);
    good = signature && verify_signed_file(file.temp_path, *signature, environment.public_key);
  }
  remove_file(signature_path);
  if (!good) remove_file(file.temp_path);
  return good;
}

enum class Unpacked { done, failed, refused };

// Unpacks an archive into a fresh lsml, so that only what this archive holds is there.
// Refused when it puts a name at its top that an update may not write.
Unpacked unpack_fresh(const std::string& archive, const fs::path& unpack) {
  std::error_code ec;
  fs::remove_all(unpack, ec);
  fs::create_directory(unpack, ec);
  const bool whole = unzip_archive(archive, unpack.string());
  for (const fs::directory_entry& entry : fs::directory_iterator(unpack, ec))
    if (!is_update_file_name(entry.path().filename().string())) return Unpacked::refused;
  return whole ? Unpacked::done : Unpacked::failed;
}

// Unpacks the last archive through lsml.
Unpacked take_files_from_archive(UpdateSession& session, const UpdateEnvironment& environment,
                                 const CurrentFile& file, const std::string& program_name) {
  const std::string folder = environment.program_folder;
  const std::string archive = file.temp_path.substr(0, file.temp_path.rfind('.'));
  move_over(file.temp_path, archive);
  std::vector<fs::path> to_delete{archive};
  const fs::path unpack = fs::path(folder) / kUnpackFolderName;
  std::error_code ec;
  const Unpacked unpacked = unpack_fresh(archive, unpack);
  if (unpacked == Unpacked::failed) return unpacked;
  if (unpacked == Unpacked::refused) {
    remove_file(archive);
    fs::remove_all(unpack, ec);
    return unpacked;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(unpack, ec)) {
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name == program_name) {
      copy_over(entry.path(), fs::path(folder) / (name + ".tmp"));
      std::lock_guard lock(session.update_mutex);
      session.update_file_name = name;
    } else {
      copy_over(entry.path(), fs::path(folder) / name);
    }
    to_delete.push_back(entry.path());
  }
  for (const fs::path& path : to_delete) fs::remove(path, ec);
  fs::remove_all(unpack, ec);
  return Unpacked::done;
}

bool write_script(const std::string& path, const std::string& text) {
  remove_file(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == text.size();
}

// The new program gets the old one's permissions, and can be run by its owner.
void give_program_mode(const std::string& new_file, const std::string& program_file) {
  struct stat st {};
  const mode_t mode = ::stat(program_file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  ::chmod(new_file.c_str(), mode | S_IRWXU);
}

}  // namespace

bool ends_in_zip(std::string_view name) {
  return name.size() >= 3 && upper_ascii(name.substr(name.size() - 3)) == "ZIP";
}

bool holds_zip(std::string_view name) { return upper_ascii(name).find("ZIP") != std::string::npos; }

bool install_update_file(UpdateSession& session) {
  const UpdateEnvironment environment = session.environment();
  const CurrentFile file = current_file(session);
  if (!check_downloaded_file(environment, file)) return false;
  const std::string target = environment.program_folder + "/" + file.name;
  move_over(file.temp_path, target);
  if (!ends_in_zip(file.name)) return true;
  // Tried in lsml first: an archive that would write a name an update may not write is
  // refused whole, like a file that fails its check.
  const fs::path unpack = fs::path(environment.program_folder) / kUnpackFolderName;
  const Unpacked unpacked = unpack_fresh(target, unpack);
  std::error_code ec;
  fs::remove_all(unpack, ec);
  if (unpacked == Unpacked::refused) {
    remove_file(target);
    return false;
  }
  unzip_archive(target, environment.program_folder);
  return true;
}

FinalInstall install_last_update_file(UpdateSession& session) {
  FinalInstall result;
  const UpdateEnvironment environment = session.environment();
  const CurrentFile file = current_file(session);
  if (!check_downloaded_file(environment, file)) {
    result.status = FinalInstallStatus::check_failed;
    return result;
  }
  const std::string program_name = fs::path(environment.program_file).filename().string();
  if (holds_zip(file.name)) {
    const Unpacked unpacked = take_files_from_archive(session, environment, file, program_name);
    if (unpacked == Unpacked::refused) {
      result.status = FinalInstallStatus::check_failed;
      return result;
    }
    if (unpacked == Unpacked::failed) {
      result.status = FinalInstallStatus::unpack_failed;
      result.archive_name = file.name;
      return result;
    }
  }
  UpdateScript script;
  script.program_folder = environment.program_folder;
  script.new_file = update_download_path(environment.program_folder, current_file(session).name);
  script.program_file = environment.program_file;
  script.script_path = environment.program_folder + "/" + kUpdateScriptName;
  script.process_id = environment.process_id;
  std::error_code ec;
  if (program_name.empty() || !fs::is_regular_file(script.new_file, ec)) {
    result.status = FinalInstallStatus::no_program_file;
    return result;
  }
  give_program_mode(script.new_file, script.program_file);
  if (!write_script(script.script_path, update_script_text(script))) return result;
  result.status = FinalInstallStatus::script_written;
  result.script_path = script.script_path;
  return result;
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::string update_script_text(const UpdateScript& s) {
  const std::string pid = std::to_string(s.process_id);
  const std::string program = shell_quote(s.program_file);
  const std::string script = shell_quote(s.script_path);
  std::string text;
  text += "#!/bin/sh\n";
  text += "# Puts the downloaded program in place of the old one once that has ended.\n";
  text += "cd " + shell_quote(s.program_folder) + " || exit 1\n";
  text += "n=0\n";
  text += "while kill -0 " + pid + " 2>/dev/null && [ \"$n\" -lt 60 ]; do\n";
  text += "  sleep 1\n";
  text += "  n=$((n + 1))\n";
  text += "done\n";
  text += "if ! kill -0 " + pid + " 2>/dev/null && [ -f " + shell_quote(s.new_file) + " ] &&\n";
  text += "    mv -f " + shell_quote(s.new_file) + " " + program + "; then\n";
  text += "  " + program + " </dev/null >/dev/null 2>&1 &\n";
  text += "fi\n";
  text += "rm -f " + script + "\n";
  text += "exit 0\n";
  return text;
}

bool run_update_script(const std::string& script_path) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string shell = "/bin/sh";
  std::string path = script_path;
  char* argv[] = {shell.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The script outlives this process; the child is not waited for.
  return rc == 0;
}

}  // namespace vn
