#include "platform/gridctl/grid_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files/temporary_files.h"

// Layout, all little-endian:
//   header  "VNGRID\x1a\0", u16 version, u16 flags (0), u32 payload length, u32 CRC-32 of payload
//   payload u32 rows, u32 columns, u8 fixed rows, u8 fixed columns,
//           i32 text, background, title and line colours, i32 line width, default row height,
//           default font size,
//           columns x i32 column width,
//           u32 n, n x (u32 row, i32 height)            rows of their own height, ascending
//           u32 n, n x (i32 size, style, text colour, background colour)   formats 1..n
//           u32 n, n x (u32 first row, first column, last row, last column)  merges
//           u32 n, n x (u32 cell index, u16 format, u32 length, bytes)      non-empty cells,
//                                                       row-major index, ascending
// The payload length must match the file exactly.

namespace vn {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'G', 'R', 'I', 'D', '\x1a', '\0'};
constexpr std::uint16_t kVersion = 1;
// 8 bytes of magic, two u16 and two u32: 8 + 4 + 8 = 20.
constexpr std::size_t kHeaderBytes = 20;

// Appends numbers lowest byte first by shifting, so the result does not depend on the byte order
// of the machine: u16(0x0102) gives the bytes 02 01.
class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void bytes(std::string_view b) { out_.append(b); }
  // Open to change, so that a count can be patched in afterwards and the finished string moved
  // out.
  std::string& text() { return out_; }

 private:
  std::string out_;
};

// Reads from a buffer it does not own. The first read past the end clears ok_ for good, and later
// reads return 0 or an empty view without moving on. Callers can therefore read several fields and
// test ok() once, but must do so before relying on the values.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
  bool ok() const { return ok_; }
  bool fail() { return ok_ = false; }

  // Takes 1 to 4 bytes, lowest first; more would not fit the 32-bit result.
  std::uint32_t u(int bytes) {
    if (!ok_ || left() < static_cast<std::size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{p_[i]} << (8 * i);
    p_ += bytes;
    return v;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(u(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u(2)); }
  std::uint32_t u32() { return u(4); }
  std::int32_t i32() { return static_cast<std::int32_t>(u(4)); }
  // A count of records of `record_bytes` each: refused when the rest cannot hold them, so no
  // count makes us allocate more than the file backs.
  std::uint32_t count(std::size_t record_bytes, std::uint32_t limit) {
    const std::uint32_t n = u32();
    // Dividing what is left avoids a product that could overflow. With 100 bytes left and records
    // of 16, a count of 6 passes and 7 is refused.
    if (n > limit || n > left() / record_bytes) fail();
    return ok_ ? n : 0;
  }
  // The view points into the input buffer, so it must be copied if it is to outlive that buffer.
  std::string_view bytes(std::size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      return {};
    }
    std::string_view b(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return b;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

std::uint32_t checksum(const std::uint8_t* data, std::size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes the length as a uInt, which can be narrower than size_t, so large data goes in by
    // pieces of at most 1 GiB, each continuing the running CRC.
    const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

bool colour_ok(std::int32_t c) { return c >= 0 && c <= 0xFFFFFF; }
// Cell formats may leave a colour unset; the grid's own colours may not, and are tested with
// colour_ok() alone.
bool cell_colour_ok(std::int32_t c) { return c == kGridColourUnset || colour_ok(c); }
bool extent_ok(std::int32_t v) { return v >= 0 && v <= kGridMaxExtent; }

}  // namespace

// Builds a whole grid from a payload; friend of GridModel so that merges and cells go in without
// the per-call work of the public setters.
class GridFileReader {
 public:
  static bool read(Reader& in, GridModel& grid);
};

bool GridFileReader::read(Reader& in, GridModel& grid) {
  const std::uint32_t rows = in.u32();
  const std::uint32_t columns = in.u32();
  // Every grid the grid itself takes, so that every file a grid was saved to opens again.
  if (!in.ok() || rows > static_cast<std::uint32_t>(kGridMaxRows) ||
      columns > static_cast<std::uint32_t>(kGridMaxColumns) ||
      std::uint64_t{rows} * columns > static_cast<std::uint64_t>(kGridMaxCells))
    return false;
  const int fixed_rows = in.u8();
  const int fixed_columns = in.u8();
  const std::int32_t colours[4] = {in.i32(), in.i32(), in.i32(), in.i32()};
  const std::int32_t line_width = in.i32();
  const std::int32_t row_height = in.i32();
  const std::int32_t font_size = in.i32();
  if (!in.ok() || fixed_rows > kGridMaxFixed || fixed_columns > kGridMaxFixed) return false;
  for (std::int32_t c : colours)
    if (!colour_ok(c)) return false;
  if (!extent_ok(line_width) || !extent_ok(row_height) || !extent_ok(font_size)) return false;
  if (std::size_t{columns} * 4 > in.left()) return false;

  GridModel::State& s = grid.s_;
  s = GridModel::State{};
  s.rows = static_cast<int>(rows);
  s.columns = static_cast<int>(columns);
  s.fixed_rows = fixed_rows;
  s.fixed_columns = fixed_columns;
  s.text_colour = colours[0];
  s.background_colour = colours[1];
  s.title_colour = colours[2];
  s.line_colour = colours[3];
  s.line_width = line_width;
  s.default_row_height = row_height;
  s.default_font_size = font_size;

  s.column_widths.assign(columns, 0);
  for (int& w : s.column_widths) {
    w = in.i32();
    if (!extent_ok(w)) return false;
  }

  s.row_heights.assign(rows, -1);
  const std::uint32_t heights = in.count(8, rows);
  for (std::uint32_t i = 0, next = 0; i < heights; ++i) {
    const std::uint32_t row = in.u32();
    const std::int32_t height = in.i32();
    if (!in.ok() || row < next || row >= rows || !extent_ok(height)) return false;
    s.row_heights[row] = height;
    next = row + 1;
  }
  s.custom_row_heights = static_cast<int>(heights);

  const std::uint32_t formats = in.count(16, 0xFFFF);
  s.formats.reserve(formats + 1);
  for (std::uint32_t i = 0; i < formats; ++i) {
    CellFormat f{in.i32(), in.i32(), in.i32(), in.i32()};
    if (!in.ok() || (f.font_size != kGridFontSizeUnset && !extent_ok(f.font_size)) ||
        f.font_style < 0 || f.font_style > kGridStyleMask || !cell_colour_ok(f.text_colour) ||
        !cell_colour_ok(f.background_colour) || f == CellFormat{})
      return false;
    // A format listed twice would break the one-index-per-format rule of the table.
    if (!s.format_index.emplace(f, static_cast<std::uint16_t>(s.formats.size())).second)
      return false;
    s.formats.push_back(f);
  }

  // Merges may not overlap; a bitmap of covered cells finds that in time linear in the cells.
  const std::uint32_t merges = in.count(16, static_cast<std::uint32_t>(kGridMaxCells / 2));
  std::vector<bool> covered;
  if (merges > 0) covered.assign(std::size_t{rows} * columns, false);
  s.merges.reserve(merges);
  for (std::uint32_t i = 0; i < merges; ++i) {
    const std::uint32_t b[4] = {in.u32(), in.u32(), in.u32(), in.u32()};
    if (!in.ok() || b[0] > b[2] || b[1] > b[3] || b[2] >= rows || b[3] >= columns ||
        (b[0] == b[2] && b[1] == b[3]))
      return false;
    for (std::uint32_t r = b[0]; r <= b[2]; ++r)
      for (std::uint32_t c = b[1]; c <= b[3]; ++c) {
        auto bit = covered[std::size_t{r} * columns + c];
        if (bit) return false;
        bit = true;
      }
    s.merges.push_back({static_cast<int>(b[0]), static_cast<int>(b[1]), static_cast<int>(b[2]),
                        static_cast<int>(b[3])});
  }

  const std::uint64_t cell_count = std::uint64_t{rows} * columns;
  const std::uint32_t cells = in.count(10, static_cast<std::uint32_t>(cell_count));
  if (!in.ok()) return false;
  s.cells.assign(cell_count, GridModel::Cell{});
  std::uint64_t next = 0;
  for (std::uint32_t i = 0; i < cells; ++i) {
    const std::uint32_t index = in.u32();
    const std::uint16_t format = in.u16();
    const std::uint32_t length = in.u32();
    const std::string_view text = in.bytes(length);
    if (!in.ok() || index < next || index >= cell_count || format > formats) return false;
    if (text.empty() && format == 0) return false;  // such cells are never written
    GridModel::Cell& cell = s.cells[index];
    grid.put_text(cell, text);
    cell.format = format;
    next = std::uint64_t{index} + 1;
  }
  return in.ok() && in.left() == 0;
}

std::string grid_file_bytes(const GridModel& grid) {
  Writer w;
  const int rows = grid.rows();
  const int columns = grid.columns();
  w.u32(static_cast<std::uint32_t>(rows));
  w.u32(static_cast<std::uint32_t>(columns));
  w.u8(static_cast<std::uint8_t>(grid.fixed_rows()));
  w.u8(static_cast<std::uint8_t>(grid.fixed_columns()));
  w.i32(grid.text_colour());
  w.i32(grid.background_colour());
  w.i32(grid.title_background_colour());
  w.i32(grid.line_colour());
  w.i32(grid.line_width());
  w.i32(grid.default_row_height());
  w.i32(grid.default_font_size());
  for (int c = 0; c < columns; ++c) w.i32(grid.column_width(c));

  std::vector<int> own_heights;
  for (int r = 0; r < rows; ++r)
    if (grid.row_height(r) != grid.default_row_height()) own_heights.push_back(r);
  w.u32(static_cast<std::uint32_t>(own_heights.size()));
  for (int r : own_heights) {
    w.u32(static_cast<std::uint32_t>(r));
    w.i32(grid.row_height(r));
  }

  // Only the formats in use, renumbered in order of first use.
  std::vector<int> remap(grid.format_count(), -1);
  remap[0] = 0;
  std::vector<std::uint16_t> used;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::uint16_t f = grid.cell_format_index(r, c);
      if (remap[f] < 0) {
        remap[f] = static_cast<int>(used.size()) + 1;
        used.push_back(f);
      }
    }
  w.u32(static_cast<std::uint32_t>(used.size()));
  for (std::uint16_t f : used) {
    const CellFormat& format = grid.format_at(f);
    w.i32(format.font_size);
    w.i32(format.font_style);
    w.i32(format.text_colour);
    w.i32(format.background_colour);
  }

  w.u32(static_cast<std::uint32_t>(grid.merges().size()));
  for (const CellRange& m : grid.merges()) {
    w.u32(static_cast<std::uint32_t>(m.first_row));
    w.u32(static_cast<std::uint32_t>(m.first_column));
    w.u32(static_cast<std::uint32_t>(m.last_row));
    w.u32(static_cast<std::uint32_t>(m.last_column));
  }

  std::uint32_t cells = 0;
  const std::size_t count_at = w.text().size();
  w.u32(0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::string_view text = grid.cell_text(r, c);
      const int format = remap[grid.cell_format_index(r, c)];
      if (text.empty() && format == 0) continue;
      w.u32(static_cast<std::uint32_t>(std::size_t{static_cast<std::size_t>(r)} * columns + c));
      w.u16(static_cast<std::uint16_t>(format));
      w.u32(static_cast<std::uint32_t>(text.size()));
      w.bytes(text);
      ++cells;
    }
  for (int i = 0; i < 4; ++i) w.text()[count_at + i] = static_cast<char>(cells >> (8 * i));

  const std::string payload = std::move(w.text());
  Writer file;
  file.bytes(std::string_view(kMagic, sizeof kMagic));
  file.u16(kVersion);
  file.u16(0);
  file.u32(static_cast<std::uint32_t>(payload.size()));
  file.u32(checksum(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  file.bytes(payload);
  return std::move(file.text());
}

bool load_grid_bytes(GridModel& grid, const std::uint8_t* data, std::size_t size) {
  // The lower bound comes first because the magic comparison and the subtraction of kHeaderBytes
  // below both need a full header.
  if (!data || size < kHeaderBytes || size > kGridFileMaxBytes) return false;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  Reader header(data + sizeof kMagic, kHeaderBytes - sizeof kMagic);
  const std::uint16_t version = header.u16();
  const std::uint16_t flags = header.u16();
  const std::uint32_t length = header.u32();
  const std::uint32_t crc = header.u32();
  // A file of 120 bytes must state a length of 100. After this test, length can serve as the
  // payload's true size.
  if (version != kVersion || flags != 0 || length != size - kHeaderBytes) return false;
  const std::uint8_t* payload = data + kHeaderBytes;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // The fuzzer cannot forge checksums; it skips this test so it reaches the parser.
  if (checksum(payload, length) != crc) return false;
#else
  (void)crc;
#endif
  Reader in(payload, length);
  // Parsing into a separate grid leaves the caller's contents untouched when the payload is
  // refused halfway.
  GridModel fresh(0, 0);
  if (!GridFileReader::read(in, fresh)) return false;
  grid.swap_contents(fresh);
  return true;
}

bool load_grid_file(GridModel& grid, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // tellg() gives -1 on failure. Both bounds are tested before the buffer is allocated.
  if (size < 0 || static_cast<std::uint64_t>(size) > kGridFileMaxBytes) return false;
  file.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return load_grid_bytes(grid, bytes.data(), bytes.size());
}

bool save_grid_file(const GridModel& grid, const std::string& path) {
  const std::string bytes = grid_file_bytes(grid);
  // A file that reading would refuse is not written: every saved file opens again.
  if (bytes.size() > kGridFileMaxBytes) return false;
  // What a save to this file left when it was killed goes first.
  remove_stale_temporaries_beside(path);
  std::string temp;
  const int fd = create_temporary_beside(path, temp, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      ok = false;
  }
  ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  if (ok) sync_folder_of(path);
  return ok;
}

}  // namespace vn
