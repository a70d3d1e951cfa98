#include "platform/xlsx/zip_library_writer.h"

#include <array>
#include <cstdint>

#include "platform/loader/dll_loader.h"

namespace vn {

namespace {

// The exports of the zip library the writer looks up, in this order.
constexpr std::array<const char*, 6> kExportNames = {"zOpenZipFile",  "zExtractAll",
                                                     "zCloseZipFile", "zCreateNewZip",
                                                     "zOrderFile",    "zCompressFiles"};
// The values index kExportNames and Exports::functions, so the order must match the names:
// kOrderFile is 4, and entry 4 of the names is "zOrderFile".
enum Export { kOpenZip, kExtractAll, kCloseZip, kCreateNewZip, kOrderFile, kCompressFiles };

// Looked up for each package: the writer keeps no addresses that could outlive the module.
struct Exports {
  std::array<const void*, kExportNames.size()> functions{};
};

Exports exports_of(const LoadedModule* module) {
  Exports exports;
  for (std::size_t i = 0; i < kExportNames.size(); ++i)
    exports.functions[i] = find_dll_export(module, kExportNames[i]);
  return exports;
}

std::intptr_t argument(const void* pointer) { return reinterpret_cast<std::intptr_t>(pointer); }

bool call(const void* function, std::intptr_t& result,
          std::initializer_list<std::optional<std::intptr_t>> arguments) {
  result = 0;
  return call_dll_function(function, &result, arguments);
}

}  // namespace

bool ZipLibraryWriter::write_package(const std::string& path,
                                     const std::vector<PackagePart>& parts) {
  const LoadedModule* module = module_;
  if (!module) return false;
  const Exports exports = exports_of(module);
  const void* create = exports.functions[kCreateNewZip];
  const void* order = exports.functions[kOrderFile];
  const void* close = exports.functions[kCloseZip];
  if (!create || !order || !close) return false;

  std::intptr_t zip = 0;
  if (!call(create, zip, {argument(path.c_str())}) || zip == 0) return false;
  bool ok = true;
  for (const PackagePart& part : parts) {
    std::intptr_t added = 0;
    ok = call(order, added,
              {zip, argument(part.name.c_str()), argument(part.content.data()),
               static_cast<std::intptr_t>(part.content.size())}) &&
         added == 1;
    if (!ok) break;
  }
  // Closing writes the central directory; without it the archive is unreadable.
  std::intptr_t closed = 0;
  ok = call(close, closed, {zip}) && closed == 1 && ok;
  return ok;
}

}  // namespace vn
