// The exports of the zip library that the program carries in its data and maps at start-up.
// Callers find them by name in the mapped module and call them through call_dll_function, so every
// argument and every result is pointer-sized (intptr_t or a pointer). A handle is an opaque
// nonzero value; 0 means failure. Paths and entry names are UTF-8; entries are stored deflated
// with the UTF-8 name flag set.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creates the archive zip_path for writing (an existing file is replaced).
// Returns its handle, or 0 when the file cannot be created.
intptr_t zCreateNewZip(const char* zip_path);

// Appends one entry named entry_name holding size bytes from data (data may be null when size is
// 0). Entries land in the archive in the order of the calls. A name that is empty, begins with
// "/", holds a backslash or a ".." part is refused. Returns 1, or 0 on failure.
intptr_t zOrderFile(intptr_t zip, const char* entry_name, const void* data, intptr_t size);

// Appends count files read from disk: paths[i] under the entry name entry_names[i], or under the
// file's own name when entry_names is null. Stops at the first file that cannot be read or
// written. Returns 1 when all were added, else 0 (entries added before the failure stay).
intptr_t zCompressFiles(intptr_t zip, const char* const* paths, const char* const* entry_names,
                        intptr_t count);

// Opens an existing archive for reading. Returns its handle, or 0.
intptr_t zOpenZipFile(const char* zip_path);

// Extracts every entry of an archive opened with zOpenZipFile below folder (created when missing),
// replacing files of the same name. An entry whose name would leave the folder, an encrypted entry
// or a damaged one stops the extraction. Returns 1 when every entry was written, else 0.
intptr_t zExtractAll(intptr_t zip, const char* folder);

// Closes a handle of either kind and releases it; for a written archive this writes its central
// directory. Returns 1 when the archive was closed cleanly, else 0.
intptr_t zCloseZipFile(intptr_t zip);

typedef intptr_t (*zCreateNewZipFunction)(const char*);
typedef intptr_t (*zOrderFileFunction)(intptr_t, const char*, const void*, intptr_t);
typedef intptr_t (*zCompressFilesFunction)(intptr_t, const char* const*, const char* const*,
                                           intptr_t);
typedef intptr_t (*zOpenZipFileFunction)(const char*);
typedef intptr_t (*zExtractAllFunction)(intptr_t, const char*);
typedef intptr_t (*zCloseZipFileFunction)(intptr_t);

#ifdef __cplusplus
}
#endif
