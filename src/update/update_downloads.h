// The chain of update downloads: each offered file in turn, its signature first, into the
// program folder as "<name>.tmp". A signature that does not bind the file to this release ends
// the chain before the file is fetched; the file may not grow past the size it names. Every
// file but the last is checked and installed as soon as it has arrived; the last is handed to
// the installation stage. Qt-free.
//
// Threads: notifications arrive on the download engine's thread, which installs the file and
// starts the next download from a new short-lived thread; the engine waits for its previous
// task to be released before it starts the next. The session's fields are read and written
// under its update_mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vn {

class UpdateSession;

// update_file_index := 1, update_last_index := the number of offered files; the first download.
void start_update_downloads(UpdateSession& session);
// Starts the download of the file at update_file_index: its signature, then the file.
void download_next_update_file(UpdateSession& session);
// Body of the short-lived thread that starts the next download.
void next_download_thread(UpdateSession& session);
// The engine's notification routine; passes on to handle_download_notification.
int download_notify_callback(UpdateSession& session, int type, std::int64_t value);
// Type 3: the size of the file. Type 4: a download ended. Returns 0.
int handle_download_notification(UpdateSession& session, int type, std::int64_t value);

// Runs on the engine's thread, once, when the last file has arrived.
void set_last_download_handler(UpdateSession& session, std::function<void()> handler);
// Runs once when the chain stops at a file refused (its signature, its check, its
// installation) or at a download the engine would not start; not when the chain is ended.
// On the engine's thread or the one that started the download, with the session locked.
void set_refused_handler(UpdateSession& session, std::function<void()> handler);
// The files before the last that this chain has put in place.
int update_files_installed(UpdateSession& session);

// True from the first download until the chain stops: at a file refused, at a start the
// engine refused, when the last file has been handed over, or when it was ended
// (UpdateSession::end_downloads).
bool update_downloads_under_way(UpdateSession& session);

// Received bytes of the current file as a whole percentage of its size (0 while unknown).
int update_progress_percent(UpdateSession& session);
// received / total * 100 to the nearest whole number, a half away from zero; 0 when total is 0.
int progress_percent(double received, double total);

// Where update file `name` is downloaded to, and where its signature is.
std::string update_download_path(const std::string& program_folder, const std::string& name);
std::string update_signature_path(const std::string& program_folder, const std::string& name);

}  // namespace vn
