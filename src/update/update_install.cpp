#include "update/update_install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/zip/unzip_archive.h"
#include "update/update_downloads.h"
#include "update/update_info.h"
#include "update/update_session.h"
#include "update/update_signature.h"

// POSIX leaves the declaration of environ to the program; the spawned shell inherits the
// environment through it.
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

// The error_code overload does not throw, and a file that is already gone counts as no error.
void remove_file(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Puts source in target's place in one rename: a kill leaves the old file or the new one.
bool move_over(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::rename(source, target, ec);
  return !ec;
}

// The check every downloaded file passes before it is used: a plain name that an update may
// write, and the publisher's signature of exactly this file in this release. A failing file is
// deleted.
bool check_downloaded_file(const UpdateEnvironment& environment, const UpdateCurrentFile& file) {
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

// Every entry lands below a name at the folder's top that an update may write.
bool writes_only_update_names(const std::vector<ArchiveEntry>& entries) {
  for (const ArchiveEntry& entry : entries)
    if (!is_update_file_name(entry.path.substr(0, entry.path.find('/')))) return false;
  return true;
}

// The archive's file at its top level called name, as the unpacking leaves it (a later entry
// of the same name replaces an earlier one).
const ArchiveEntry* top_level_file(const std::vector<ArchiveEntry>& entries,
                                   const std::string& name) {
  const ArchiveEntry* found = nullptr;
  for (const ArchiveEntry& entry : entries)
    if (entry.path == name) found = entry.folder ? nullptr : &entry;
  return found;
}

struct FromArchive {
  FinalInstallStatus status = FinalInstallStatus::no_program_file;
  std::string program;  // the checked program file, when the archive held it
};

// Unpacks the last archive (still "<name>.tmp") through a fresh lsml: only what this archive
// holds is there. Its files at the top move into the program folder in one rename each, the
// program as "<program name>.tmp" once it holds exactly the archive's bytes of it.
FromArchive take_files_from_archive(const UpdateEnvironment& environment,
                                    const UpdateCurrentFile& file,
                                    const std::string& program_name) {
  FromArchive result;
  const fs::path folder = environment.program_folder;
  // The installed archive is not kept: an older file of its name goes as well.
  remove_file((folder / file.name).string());
  const std::optional<std::vector<ArchiveEntry>> entries = list_archive(file.temp_path);
  if (!entries) {
    result.status = FinalInstallStatus::unpack_failed;
    return result;
  }
  if (!writes_only_update_names(*entries)) {
    result.status = FinalInstallStatus::check_failed;
    return result;
  }
  const fs::path unpack = folder / kUnpackFolderName;
  std::error_code ec;
  fs::remove_all(unpack, ec);
  fs::create_directory(unpack, ec);
  UnzipReport report;
  if (!unzip_archive(file.temp_path, unpack.string(), &report)) {
    result.status =
        report.no_room ? FinalInstallStatus::no_room : FinalInstallStatus::unpack_failed;
    return result;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(unpack, ec))
    if (!entry.is_symlink(ec) && entry.is_regular_file(ec))
      names.push_back(entry.path().filename().string());
  bool holds_program = false;
  for (const std::string& name : names) {
    if (name == program_name)
      holds_program = true;
    else
      move_over(unpack / name, folder / name);
  }
  // The program last, so that no other file of the archive can take its place, and checked
  // where it now lies.
  const fs::path program = folder / (program_name + ".tmp");
  const ArchiveEntry* signed_entry = top_level_file(*entries, program_name);
  if (holds_program && signed_entry && move_over(unpack / program_name, program) &&
      file_matches_entry(program.string(), *signed_entry))
    result.program = program.string();
  result.status = FinalInstallStatus::script_written;  // unpacked: on to the script
  return result;
}

bool write_script(const std::string& path, const std::string& text) {
  // O_EXCL makes open fail on an existing path, so a script left from an earlier run has to go
  // first.
  remove_file(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write may take fewer bytes than offered; the loop goes on from where it stopped, and an error
  // leaves done short of the size.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the expression so that the descriptor is released even after an
  // incomplete write.
  return ::close(fd) == 0 && done == text.size();
}

// The new program gets the old one's permissions, and can be run by its owner.
void give_program_mode(const std::string& new_file, const std::string& program_file) {
  struct stat st {};
  // The mask keeps the permission and set-id bits without the file type; 0755 stands in when the
  // old program cannot be examined. An old mode of 0644 gives 0744 after the owner bits are added.
  const mode_t mode = ::stat(program_file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  ::chmod(new_file.c_str(), mode | S_IRWXU);
}

}  // namespace

bool ends_in_zip(std::string_view name) {
  // No dot is required, so "datazip" matches as well as "data.zip". The length test keeps the
  // subtraction from wrapping on shorter names.
  return name.size() >= 3 && upper_ascii(name.substr(name.size() - 3)) == "ZIP";
}

// Looser than ends_in_zip: "pack.zip.001" matches here but not there.
bool holds_zip(std::string_view name) { return upper_ascii(name).find("ZIP") != std::string::npos; }

bool can_be_last_file(std::string_view name, std::string_view program_name) {
  return holds_zip(name) || (!program_name.empty() && name == program_name);
}

void remove_update_leftovers(const std::string& program_folder,
                             const std::vector<std::string>& names, const std::string& keep) {
  if (program_folder.empty()) return;  // never the working folder by mistake
  const fs::path folder = program_folder;
  std::error_code ec;
  fs::remove_all(folder / kUnpackFolderName, ec);
  for (const std::string& name : names) {
    for (const std::string& path :
         {update_download_path(program_folder, name), update_signature_path(program_folder, name)})
      if (path != keep) remove_file(path);
  }
  constexpr std::string_view kSuffix = ".tmp";
  std::vector<fs::path> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() <= kSuffix.size() ||
        file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
      continue;
    const std::string name = file.substr(0, file.size() - kSuffix.size());
    if (name.front() == '.' || !is_update_file_name(name)) continue;
    if (entry.is_symlink(ec) || entry.is_regular_file(ec)) left.push_back(entry.path());
  }
  for (const fs::path& path : left)
    if (path.string() != keep) fs::remove(path, ec);
}

bool install_update_file(UpdateSession& session) {
  const UpdateEnvironment environment = session.environment();
  const UpdateCurrentFile file = session.current_file();
  if (!check_downloaded_file(environment, file)) return false;
  const std::string target = environment.program_folder + "/" + file.name;
  if (!ends_in_zip(file.name)) {
    if (move_over(file.temp_path, target)) return true;
    remove_file(file.temp_path);
    return false;
  }
  // Read from the archive's directory before anything is written: an archive that would
  // write a name an update may not write is refused whole, like a file that fails its check.
  const std::optional<std::vector<ArchiveEntry>> entries = list_archive(file.temp_path);
  if (!entries || !writes_only_update_names(*entries) || !move_over(file.temp_path, target)) {
    remove_file(file.temp_path);
    return false;
  }
  // An archive that cannot be unpacked, or would not fit, stops the update like a failed
  // check; what it had written is whole, each file renamed into place.
  if (unzip_archive(target, environment.program_folder)) return true;
  remove_file(target);
  return false;
}

FinalInstall install_last_update_file(UpdateSession& session) {
  FinalInstall result;
  const UpdateEnvironment environment = session.environment();
  const UpdateCurrentFile file = session.current_file();
  const std::string program_name = fs::path(environment.program_file).filename().string();
  if (!check_downloaded_file(environment, file)) {
    result.status = FinalInstallStatus::check_failed;
    return result;
  }
  // The file that goes in the program's place: the checked download itself, or the checked
  // program file out of the archive. Nothing else ever reaches the script.
  std::string new_program;
  if (holds_zip(file.name)) {
    const FromArchive taken = take_files_from_archive(environment, file, program_name);
    result.status = taken.status;
    new_program = taken.program;
    if (taken.status == FinalInstallStatus::unpack_failed ||
        taken.status == FinalInstallStatus::no_room)
      result.archive_name = file.name;
    if (!new_program.empty()) {
      session.set_current_file(program_name, file.temp_path);
    }
  } else if (can_be_last_file(file.name, program_name)) {
    result.status = FinalInstallStatus::script_written;
    new_program = file.temp_path;
  } else {
    // A file the publisher signed under another name (a help text, a library) is not the
    // program, whatever the page says.
    result.status = FinalInstallStatus::check_failed;
  }
  if (result.status == FinalInstallStatus::script_written && new_program.empty())
    result.status = FinalInstallStatus::no_program_file;
  if (result.status == FinalInstallStatus::script_written) {
    UpdateScript script;
    script.program_folder = environment.program_folder;
    script.new_file = new_program;
    script.program_file = environment.program_file;
    script.script_path = environment.program_folder + "/" + kUpdateScriptName;
    script.process_id = environment.process_id;
    give_program_mode(script.new_file, script.program_file);
    if (write_script(script.script_path, update_script_text(script)))
      result.script_path = script.script_path;
    else
      result.status = FinalInstallStatus::write_failed;
  }
  std::vector<std::string> names{file.name};
  if (!program_name.empty()) names.push_back(program_name);
  remove_update_leftovers(environment.program_folder, names,
                          result.script_path.empty() ? std::string() : new_program);
  return result;
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  // Inside single quotes sh takes every character literally except the quote itself, which is
  // written by closing, escaping and reopening: it's becomes 'it'\''s'.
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
  // kill -0 sends no signal and only tests whether the process can be signalled. With one second
  // per round, the count of 60 bounds the wait.
  text += "while kill -0 " + pid + " 2>/dev/null && [ \"$n\" -lt 60 ]; do\n";
  text += "  sleep 1\n";
  text += "  n=$((n + 1))\n";
  text += "done\n";
  // The process is tested again because the loop also ends when the count runs out. The && chain
  // starts the program only after a successful mv.
  text += "if ! kill -0 " + pid + " 2>/dev/null && [ -f " + shell_quote(s.new_file) + " ] &&\n";
  text += "    mv -f " + shell_quote(s.new_file) + " " + program + "; then\n";
  text += "  " + program + " </dev/null >/dev/null 2>&1 &\n";
  text += "fi\n";
  // The shell still has the script open, so removing its name does not stop the last line from
  // running.
  text += "rm -f " + script + "\n";
  text += "exit 0\n";
  return text;
}

bool run_update_script(const std::string& script_path) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  posix_spawn_file_actions_init(&actions);
  // A new session detaches the shell from this process's terminal and process group, so signals
  // sent to those do not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // argv needs writable char pointers, hence the local string copies, which live until posix_spawn
  // has returned.
  std::string shell = "/bin/sh";
  std::string path = script_path;
  char* argv[] = {shell.data(), path.data(), nullptr};
  pid_t pid = 0;
  // A zero result means that the shell was started; it says nothing about how the script fares.
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The script outlives this process; the child is not waited for.
  return rc == 0;
}

}  // namespace vn
