// The chain of update downloads, run by UpdateSession (start_downloads and the methods beside
// it): each offered file in turn, its signature first, into the program folder as
// "<name>.tmp". A signature that does not bind the file to this release ends the chain before
// the file is fetched; the file may not grow past the size it names. Every file but the last
// is checked and installed as soon as it has arrived; the last is handed to the installation
// stage. Qt-free.
//
// Threads: notifications arrive on the download engine's thread, which installs the file and
// starts the next download from a new short-lived thread; the engine waits for its previous
// task to be released before it starts the next.
#pragma once

#include <string>

namespace vn {

// received / total * 100 to the nearest whole number, a half away from zero; 0 when total is 0.
int progress_percent(double received, double total);

// Where update file `name` is downloaded to, and where its signature is.
std::string update_download_path(const std::string& program_folder, const std::string& name);
std::string update_signature_path(const std::string& program_folder, const std::string& name);

}  // namespace vn
