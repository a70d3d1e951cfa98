// The zip library carried in the program's data: a few pointer-sized entry points over minizip.
// It is mapped by the program's own loader, so it is plain C (no exceptions to unwind, no thread
// locals) and exports only the functions of its interface.
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#pragma GCC visibility push(default)
#include "embedded/ziplib/ziplib_api.h"
#pragma GCC visibility pop

enum { kind_writer = 1, kind_reader = 2 };
enum { utf8_name_flag = 0x800, copy_block = 65536 };

// What a nonzero handle points to. file is a zipFile or an unzFile; as both are kept as void*,
// only kind tells them apart.
struct zip_handle {
  int kind;
  void* file;
};

// Gives NULL for a zero handle or one of the other kind, so a reader passed to a writing call is
// refused before minizip gets it.
static struct zip_handle* handle_of(intptr_t zip, int kind) {
  struct zip_handle* handle = (struct zip_handle*)zip;
  return handle && handle->kind == kind ? handle : NULL;
}

// Takes over file: if the handle cannot be allocated, the archive is closed here, since nobody
// else holds it. A null file from a failed open becomes 0, so the callers need no check of their
// own.
static intptr_t new_handle(int kind, void* file) {
  if (!file) return 0;
  struct zip_handle* handle = malloc(sizeof *handle);
  if (!handle) {
    if (kind == kind_writer)
      zipClose(file, NULL);
    else
      unzClose(file);
    return 0;
  }
  handle->kind = kind;
  handle->file = file;
  return (intptr_t)handle;
}

// A name that stays inside the folder it is written to or read from.
static int safe_entry_name(const char* name) {
  // The length limit is the largest value of the 16-bit name length field in a zip header.
  if (!name || !*name || name[0] == '/' || strchr(name, '\\') || strlen(name) > 0xFFFF) return 0;
  for (const char* part = name;;) {
    const char* end = strchr(part, '/');
    size_t length = end ? (size_t)(end - part) : strlen(part);
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    if (length == 2 && part[0] == '.' && part[1] == '.') return 0;
    if (!end) return 1;
    part = end + 1;
  }
}

static int open_entry(zipFile file, const char* name, unsigned long long size) {
  zip_fileinfo info;
  memset(&info, 0, sizeof info);
  time_t now = time(NULL);
  struct tm local;
  if (localtime_r(&now, &local)) {
    info.tmz_date.tm_sec = (uInt)local.tm_sec;
    info.tmz_date.tm_min = (uInt)local.tm_min;
    info.tmz_date.tm_hour = (uInt)local.tm_hour;
    info.tmz_date.tm_mday = (uInt)local.tm_mday;
    info.tmz_date.tm_mon = (uInt)local.tm_mon;
    // tm_year counts from 1900 but minizip takes the full year; months count from 0 in both.
    info.tmz_date.tm_year = (uInt)(local.tm_year + 1900);
  }
  // Negative window bits give raw deflate, the form a zip entry holds. The last argument asks for
  // zip64 sizes, which has to be settled before any data is written; from 0xFFFFFFFF on, the
  // 32-bit size fields no longer suffice.
  return zipOpenNewFileInZip4_64(file, name, &info, NULL, 0, NULL, 0, NULL, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY, NULL, 0, 0, utf8_name_flag,
                                 size >= 0xFFFFFFFFull) == ZIP_OK;
}

static int write_all(zipFile file, const unsigned char* data, unsigned long long size) {
  while (size > 0) {
    // minizip takes the length as an unsigned int, so the data goes in pieces of at most 1 GiB:
    // 2.5 GiB takes three calls.
    unsigned part = size > (1u << 30) ? (1u << 30) : (unsigned)size;
    if (zipWriteInFileInZip(file, data, part) != ZIP_OK) return 0;
    data += part;
    size -= part;
  }
  return 1;
}

intptr_t zCreateNewZip(const char* zip_path) {
  if (!zip_path || !*zip_path) return 0;
  return new_handle(kind_writer, zipOpen64(zip_path, APPEND_STATUS_CREATE));
}

intptr_t zOrderFile(intptr_t zip, const char* entry_name, const void* data, intptr_t size) {
  struct zip_handle* handle = handle_of(zip, kind_writer);
  if (!handle || !safe_entry_name(entry_name) || size < 0 || (size > 0 && !data)) return 0;
  if (!open_entry(handle->file, entry_name, (unsigned long long)size)) return 0;
  int written = write_all(handle->file, data, (unsigned long long)size);
  // Closed even after a failed write, so that no entry is left open when the next one is added.
  int closed = zipCloseFileInZip(handle->file) == ZIP_OK;
  return written && closed;
}

static int compress_one(zipFile zip, const char* path, const char* entry_name,
                        unsigned char* buffer) {
  if (!entry_name) {
    const char* slash = strrchr(path, '/');
    entry_name = slash ? slash + 1 : path;
  }
  struct stat status;
  // Only regular files: opening a pipe or a device could block or never end.
  if (!safe_entry_name(entry_name) || stat(path, &status) != 0 || !S_ISREG(status.st_mode))
    return 0;
  FILE* source = fopen(path, "rb");
  if (!source) return 0;
  // Checked again on the open file, because path may name another file by now; the size that
  // decides on zip64 comes from this second look.
  int ok = fstat(fileno(source), &status) == 0 && S_ISREG(status.st_mode) &&
           open_entry(zip, entry_name, (unsigned long long)status.st_size);
  if (ok) {
    size_t got;
    while (ok && (got = fread(buffer, 1, copy_block, source)) > 0) ok = write_all(zip, buffer, got);
    ok = ok && !ferror(source);
    // The close stands before ok in the condition so that an earlier failure cannot skip it.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  fclose(source);
  return ok;
}

intptr_t zCompressFiles(intptr_t zip, const char* const* paths, const char* const* entry_names,
                        intptr_t count) {
  struct zip_handle* handle = handle_of(zip, kind_writer);
  if (!handle || count < 0 || (count > 0 && !paths)) return 0;
  unsigned char* buffer = malloc(copy_block);
  if (!buffer) return 0;
  int ok = 1;
  for (intptr_t i = 0; ok && i < count; ++i)
    ok = paths[i] &&
         compress_one(handle->file, paths[i], entry_names ? entry_names[i] : NULL, buffer);
  free(buffer);
  return ok;
}

intptr_t zOpenZipFile(const char* zip_path) {
  if (!zip_path || !*zip_path) return 0;
  return new_handle(kind_reader, unzOpen64(zip_path));
}

// A folder that exists as a real folder (a link to elsewhere does not count).
static int make_folder(const char* path) {
  // Creating first and looking only on EEXIST makes an already existing folder a success. lstat
  // does not follow a link, so a link fails the folder test.
  if (mkdir(path, 0755) == 0) return 1;
  struct stat status;
  return errno == EEXIST && lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes every folder of path after position start that ends in a "/".
static int make_parents(char* path, size_t start) {
  // Cuts the path at each slash in turn and restores it afterwards. For "out/a/b/c.txt" with start
  // behind "out/", it makes "out/a" and then "out/a/b"; a name ending in "/" gets its last folder
  // too.
  for (char* slash = strchr(path + start, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = 0;
    int made = make_folder(path);
    *slash = '/';
    if (!made) return 0;
  }
  return 1;
}

static int extract_current(unzFile zip, const char* path, unsigned char* buffer) {
  // O_NOFOLLOW refuses a link as the last part of the path, as make_folder does for the folders
  // before it.
  int target = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (target < 0) return 0;
  int ok = unzOpenCurrentFile(zip) == UNZ_OK;
  if (ok) {
    int got;
    while (ok && (got = unzReadCurrentFile(zip, buffer, copy_block)) > 0)
      ok = write(target, buffer, (size_t)got) == got;
    ok = ok && got == 0;
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;  // reports a checksum mismatch
  }
  ok = close(target) == 0 && ok;
  return ok;
}

static int extract_entry(unzFile zip, const char* folder, unsigned char* buffer) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, NULL, 0, NULL, 0, NULL, 0) != UNZ_OK) return 0;
  if (info.flag & 1) return 0;  // encrypted
  size_t folder_length = strlen(folder);
  char* path = malloc(folder_length + 1 + info.size_filename + 1);
  if (!path) return 0;
  memcpy(path, folder, folder_length);
  path[folder_length] = '/';
  char* name = path + folder_length + 1;
  int ok =
      unzGetCurrentFileInfo64(zip, NULL, name, info.size_filename + 1, NULL, 0, NULL, 0) == UNZ_OK;
  if (ok) {
    name[info.size_filename] = 0;
    // strlen falls short when the stored name holds a zero byte, so such a name is refused rather
    // than checked and used cut off.
    ok = strlen(name) == info.size_filename && safe_entry_name(name) &&
         make_parents(path, folder_length + 1);
  }
  // A name ending in "/" is a folder entry, which make_parents has already made. The index cannot
  // fall below 0, because safe_entry_name refuses an empty name.
  if (ok && name[info.size_filename - 1] != '/') ok = extract_current(zip, path, buffer);
  free(path);
  return ok;
}

intptr_t zExtractAll(intptr_t zip, const char* folder) {
  struct zip_handle* handle = handle_of(zip, kind_reader);
  struct stat folder_status;
  if (!handle || !folder || !*folder) return 0;
  if (mkdir(folder, 0755) != 0 &&
      (stat(folder, &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)))
    return 0;
  unsigned char* buffer = malloc(copy_block);
  if (!buffer) return 0;
  int status = unzGoToFirstFile(handle->file);
  int ok = 1;
  while (ok && status == UNZ_OK) {
    ok = extract_entry(handle->file, folder, buffer);
    status = unzGoToNextFile(handle->file);
  }
  free(buffer);
  // Success needs the end of the list: if unzGoToNextFile stops with another status, the result is
  // 0 even though the entries so far were written.
  return ok && status == UNZ_END_OF_LIST_OF_FILE;
}

// The handle is freed even when closing the archive fails, so it must not be used again whatever
// the result.
intptr_t zCloseZipFile(intptr_t zip) {
  struct zip_handle* handle = (struct zip_handle*)zip;
  if (!handle || (handle->kind != kind_writer && handle->kind != kind_reader)) return 0;
  int ok = handle->kind == kind_writer ? zipClose(handle->file, NULL) == ZIP_OK
                                       : unzClose(handle->file) == UNZ_OK;
  handle->kind = 0;
  free(handle);
  return ok;
}
