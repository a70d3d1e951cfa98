// The loader of the libraries the program carries as bytes in its data (the zip library and the
// skin engine). It maps a shared object (ELF64, x86-64) the way the system loader would, without
// ever writing it to disk, and finds its exports by name.
//
// A load does: the image checks (dll_image.h); one anonymous reservation spanning every loadable
// segment, read-write while loading (fresh pages are zero, which gives bss its zeros); the copy of
// each segment's file bytes (the first one carries the headers); dlopen of each DT_NEEDED library;
// the relocations R_X86_64_RELATIVE, _64, _GLOB_DAT and _JUMP_SLOT, all bound at once; segment
// protections from the PF_R/PF_W/PF_X flags, the pages between segments made inaccessible and the
// RELRO pages read-only; the unwind tables registered with the process's unwinder, so exceptions
// thrown and caught inside the library work; last DT_INIT and DT_INIT_ARRAY.
//
// Imports bind to the image's own definitions first (as if linked -Bsymbolic), then to the
// process's, then to those of the needed libraries in order (opened RTLD_LOCAL, so the process
// does not see them); a weak import found nowhere is 0. A failed load undoes everything it did.
// The program never unloads a module that loaded, so its finalisers run only if unload_dll_image
// is called on it.
//
// Every system service the loader uses is reached through LoaderApis, so tests can count and fail
// them. Code in a mapped library is unknown to the system loader: it cannot use thread-local data,
// dladdr and debuggers do not know it, and its DT_FINI functions are not called at exit (static
// objects it registered with atexit are still destroyed then, while it is mapped).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace vn {

struct LoaderApis {
  void* (*mmap)(void* address, std::size_t length, int protection, int flags, int fd,
                off_t offset) = nullptr;
  int (*mprotect)(void* address, std::size_t length, int protection) = nullptr;
  int (*munmap)(void* address, std::size_t length) = nullptr;
  void* (*dlopen)(const char* file, int mode) = nullptr;
  void* (*dlsym)(void* handle, const char* name) = nullptr;
  void* (*dlvsym)(void* handle, const char* name, const char* version) = nullptr;
  int (*dlclose)(void* handle) = nullptr;
  void* (*malloc)(std::size_t size) = nullptr;
  void* (*realloc)(void* block, std::size_t size) = nullptr;
  void (*free)(void* block) = nullptr;
  std::size_t page_size = 0;
};

// The record of a mapped library, allocated through LoaderApis::malloc.
struct LoadedModule {
  const void* headers = nullptr;     // the mapped ELF header, null when no segment carries it
  unsigned char* base = nullptr;     // load bias: the image's virtual address 0 lies here
  void** library_handles = nullptr;  // dlopen handles of the DT_NEEDED libraries, in order
  std::int32_t library_count = 0;
  std::int32_t attached = 0;  // 1 once the initialisers have run

  unsigned char* mapping = nullptr;  // the reservation
  std::size_t mapping_size = 0;
  const unsigned char* symbols = nullptr;  // dynamic symbol table inside the mapping
  std::size_t symbol_count = 0;
  const char* strings = nullptr;  // dynamic string table inside the mapping
  std::size_t strings_size = 0;
  std::uintptr_t fini = 0;  // finaliser addresses inside the mapping, 0 for none
  std::uintptr_t fini_array = 0;
  std::size_t fini_array_count = 0;
  void* unwind_tables = nullptr;  // registered with the unwinder while the module is mapped
  void (*deregister_unwind_tables)(void*) = nullptr;
  LoaderApis apis;  // the services this module was loaded with, used again to undo it
};

// Fills apis with the process's own services.
void resolve_loader_apis(LoaderApis& apis);

// Maps the size bytes at image (read only during the call). Null when the image is refused or any
// step fails; then nothing of the attempt is left behind.
LoadedModule* load_dll_from_memory(const void* image, std::size_t size);
LoadedModule* load_dll_from_memory(const void* image, std::size_t size, const LoaderApis& apis);
// The body of load_dll_from_memory.
LoadedModule* map_dll_image(const unsigned char* image, std::size_t size, const LoaderApis& apis);

// Undoes a load: runs the finalisers of an initialised module, closes its libraries, releases the
// mapping and the record. Null does nothing.
void unload_dll_image(LoadedModule* module);

// Address of the export named exactly name (case-sensitive), or null.
void* find_dll_export(const LoadedModule* module, const char* name);
void* scan_export_names(const LoadedModule* module, const char* name);

// Calls function with the given arguments in order (an absent one is skipped, so later ones move
// up), every one pointer-sized, at most 15; extra integer arguments are harmless to a function
// that takes fewer, so any non-variadic function taking up to 15 integer or pointer arguments
// can be called. Stores its pointer-sized result into result when given. False, calling nothing,
// for a null function or more than 15 arguments.
bool call_dll_function(const void* function, std::intptr_t* result,
                       std::initializer_list<std::optional<std::intptr_t>> arguments);

}  // namespace vn
