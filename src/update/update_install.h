// Putting downloaded update files in place, and the script that replaces the program. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vn {

class UpdateSession;

inline constexpr const char* kUnpackFolderName = "lsml";
inline constexpr const char* kUpdateScriptName = "update.bat";

// A file before the last is an archive when its name ends in "ZIP", any letter case.
bool ends_in_zip(std::string_view name);
// The last file is an archive when "ZIP" occurs anywhere in its name, any letter case.
bool holds_zip(std::string_view name);
// The last file becomes the program: it is an archive, or it carries the program's own file
// name, the name its signature binds (byte for byte).
bool can_be_last_file(std::string_view name, std::string_view program_name);

// Removes what an update leaves in the program folder while it runs, and what a killed one
// left: the unpack folder lsml and every "<name>.tmp" (downloads, their "<name>.minisig.tmp"
// signatures, a last archive, the program waiting for the script) of a name an update may
// write. A name beginning with "." only when it is one of `names`: other writers' temporaries
// begin with one. `keep` (a path) stays: the program handed to the replacement script.
void remove_update_leftovers(const std::string& program_folder,
                             const std::vector<std::string>& names = {},
                             const std::string& keep = {});

// Every file but the last (the session's current file, downloaded to its temporary path):
// checks it against the publisher's signature for this release; a file that fails is deleted
// and false returned, and so is an archive that would write a name an update may not write,
// whose entries would not fit on the disk, or that cannot be unpacked.
// Otherwise an archive is renamed to its name and unpacked into the program folder (where it
// stays), and any other file replaces its namesake in one rename; true. The folder and the key
// are the session's environment.
bool install_update_file(UpdateSession& session);

enum class FinalInstallStatus {
  script_written,   // the replacement script is ready to run
  check_failed,     // not the publisher's file for this release, a plain file not named as the
                    // program, or an archive holding a name an update may not write: deleted,
                    // nothing installed
  no_room,          // the archive's entries would not fit on the disk: nothing unpacked
  unpack_failed,    // the archive could not be unpacked
  no_program_file,  // nothing to put in the program's place: no script, the program runs on
  write_failed,     // the script could not be written
};

struct FinalInstall {
  FinalInstallStatus status = FinalInstallStatus::write_failed;
  std::string archive_name;  // the archive, for the unpack-failure message
  std::string script_path;
};

// The installation of the last file, up to the written script: checks it, unpacks an archive
// through the freshly emptied folder lsml (files at its top level replace their namesakes in
// one rename each; one named like the program becomes "<program name>.tmp" and is checked
// against the archive's size and CRC of it), and writes update.bat in the program folder for
// the checked program file only. Whatever the outcome, nothing of the update is left behind
// but that program file.
FinalInstall install_last_update_file(UpdateSession& session);

struct UpdateScript {
  std::string program_folder;
  std::string new_file;      // the verified new program
  std::string program_file;  // the file it replaces
  std::string script_path;   // the script, which deletes itself
  long process_id = 0;       // the old program, waited for before anything is replaced
};

// A POSIX sh script: waits (up to a minute) for the old program to end, moves the new file over
// the program file in one rename, starts it from the program folder, and deletes itself. When
// the new file is missing or the old program is still running, nothing is replaced.
std::string update_script_text(const UpdateScript& script);

// A text as one sh word in single quotes.
std::string shell_quote(std::string_view text);

// Runs the script with /bin/sh in a session of its own, detached, output discarded.
bool run_update_script(const std::string& script_path);

}  // namespace vn
