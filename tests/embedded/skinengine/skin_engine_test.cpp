// The skin format and the skin engine as the loader maps it: whole skins restyle the
// application, damaged ones are refused by the format's reader and by the engine alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "embedded/skinengine/embedded_skinengine.h"
#include "embedded/skinengine/she_format.h"
#include "embedded/skinengine/skin_engine_api.h"
#include "platform/loader/dll_loader.h"
#include "support/skin_styles.h"

namespace vn {
namespace {

using test::application_style;
using test::kUntouchedStyle;

constexpr char kStyle[] = "QPushButton { color: #204060; border-radius: 3px; }";

// The module is mapped once, on the first call, and kept for the whole run; the export is looked
// up again each time. A failed load gives nullptr, so tests assert on engine() before they call
// through it.
SkinAttachFunction engine() {
  static LoadedModule* module =
      load_dll_from_memory(embedded_skinengine_bytes(), embedded_skinengine_size());
  if (!module) return nullptr;
  return reinterpret_cast<SkinAttachFunction>(find_dll_export(module, kSkinAttachExport));
}

// The export takes integers only, so the skin travels as an address and a length, followed by four
// reserved arguments. The result is 1 when the skin was applied and 0 when it was refused.
std::intptr_t attach(const std::string& skin) {
  return engine()(reinterpret_cast<std::intptr_t>(skin.data()),
                  static_cast<std::intptr_t>(skin.size()), 0, 0, 0, 0);
}

// Writes the lowest byte first, whatever the machine's own byte order: 0x0102 becomes 02 01 00 00.
// The four bytes must already exist in the string, as nothing is appended.
void put_u32(std::string& skin, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) skin[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A skin whose header length and checksum are made to match a payload changed on purpose.
std::string resealed(std::string skin) {
  // Offset 8 holds the payload's length and offset 12 its checksum. Neither counts the header, so
  // writing these fields does not change what they describe.
  put_u32(skin, 8, static_cast<std::uint32_t>(skin.size() - kSheHeaderSize));
  put_u32(skin, 12,
          she_crc32(reinterpret_cast<const unsigned char*>(skin.data()) + kSheHeaderSize,
                    skin.size() - kSheHeaderSize));
  return skin;
}

// The payload of a skin with these raw fields: u16 name length, name, u32 style length, style.
std::string raw_skin(std::uint32_t name_size, const std::string& name, std::uint32_t style_size,
                     const std::string& style) {
  // Only the header of a valid skin is kept, for its magic, version and flags. Its length and
  // checksum belong to the old payload until resealed() replaces them at the end.
  std::string skin = encode_she("x", "y").substr(0, kSheHeaderSize);
  // The sizes are written as given and not taken from the strings, which is what lets a test lie
  // about them. raw_skin(200, "n", 1, "s") announces a 200-byte name in a payload of 2 + 1 + 4 + 1
  // = 8 bytes.
  skin += static_cast<char>(name_size & 0xFF);
  skin += static_cast<char>(name_size >> 8 & 0xFF);
  skin += name;
  // Four placeholder bytes are appended first, because put_u32 only overwrites.
  skin += std::string(4, '\0');
  put_u32(skin, skin.size() - 4, style_size);
  skin += style;
  return resealed(skin);
}

TEST(SkinFormat, RoundTripsNamesAndStyleSheets) {
  const std::string skin = encode_she("经典银", kStyle);
  ASSERT_FALSE(skin.empty());
  EXPECT_EQ(skin.substr(0, 4), ".SHE");
  SheSkin parsed;
  ASSERT_TRUE(parse_she(reinterpret_cast<const unsigned char*>(skin.data()), skin.size(), parsed));
  EXPECT_EQ(parsed.name, "经典银");
  EXPECT_EQ(parsed.style_sheet, kStyle);

  // The checksum is zlib's CRC-32.
  const char check[] = "123456789";
  // The length 9 leaves out the terminating zero of the array, which would change the checksum.
  EXPECT_EQ(she_crc32(reinterpret_cast<const unsigned char*>(check), 9), 0xCBF43926u);

  // What cannot be stored is refused when writing already.
  EXPECT_EQ(encode_she("name", ""), "");
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  EXPECT_EQ(encode_she("name", std::string("a\0b", 3)), "");
  // C0 80 is an overlong form of U+0000, which is not valid UTF-8.
  EXPECT_EQ(encode_she("\xC0\x80", kStyle), "");
  // 0x10000 is one more than the 16-bit name length can express.
  EXPECT_EQ(encode_she(std::string(0x10000, 'n'), kStyle), "");
  EXPECT_FALSE(encode_she("", kStyle).empty());  // a skin may go without a name
}

struct Damage {
  const char* what;
  std::function<std::string(std::string)> apply;
};

TEST(SkinFormat, DamagedSkinsAreRefusedByTheReaderAndTheEngine) {
  ASSERT_NE(engine(), nullptr);
  const std::string good = encode_she("good", kStyle);
  // The rows break different layers. Cutting, appending or changing bytes leaves the header's
  // length or checksum wrong, or the header itself unacceptable. The rows built with resealed() or
  // raw_skin() carry a correct length and checksum, so only the checks on the fields inside can
  // refuse them. In "length says more", for instance, four payload bytes are left over behind the
  // style.
  const Damage damages[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"header only", [](std::string s) { return s.substr(0, kSheHeaderSize); }},
      {"cut short", [](std::string s) { return s.substr(0, s.size() - 1); }},
      {"bytes appended", [](std::string s) { return s + "x"; }},
      {"other magic", [](std::string s) { return s.replace(0, 4, ".SHF"); }},
      {"later version", [](std::string s) { return s.replace(4, 1, "\x02"); }},
      {"unknown flag", [](std::string s) { return s.replace(6, 1, "\x01"); }},
      {"payload changed", [](std::string s) { return s.replace(s.size() - 3, 1, "X"); }},
      {"checksum changed", [](std::string s) { return s.replace(12, 1, "\x55"); }},
      {"length says more", [](std::string s) { return resealed(s + "more"); }},
      {"name beyond the payload", [](std::string) { return raw_skin(200, "n", 1, "s"); }},
      {"style beyond the payload", [](std::string) { return raw_skin(1, "n", 9, "s"); }},
      {"style shorter than the payload", [](std::string) { return raw_skin(1, "n", 1, "st"); }},
      {"no style", [](std::string) { return raw_skin(1, "n", 0, ""); }},
      {"zero byte in the style",
       [](std::string) { return raw_skin(1, "n", 3, std::string("a\0b", 3)); }},
      {"overlong UTF-8 in the name", [](std::string) { return raw_skin(2, "\xC0\xAF", 1, "s"); }},
      {"surrogate in the style", [](std::string) { return raw_skin(1, "n", 3, "\xED\xA0\x80"); }},
      {"UTF-8 cut in the style", [](std::string) { return raw_skin(1, "n", 2, "a\xE4"); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::string skin = damage.apply(good);
    // The preset name reveals a parser that writes to its output before it has accepted the skin.
    SheSkin parsed{"untouched", "untouched"};
    EXPECT_FALSE(
        parse_she(reinterpret_cast<const unsigned char*>(skin.data()), skin.size(), parsed));
    EXPECT_EQ(parsed.name, "untouched");

    // Set again for each row, so that a style let through by one row cannot affect the next
    // comparison.
    qApp->setStyleSheet(kUntouchedStyle);
    EXPECT_EQ(attach(skin), 0);
    EXPECT_EQ(application_style(), kUntouchedStyle);
  }
  // The same skin resealed without damage is taken: the cases above fail for their damage alone.
  EXPECT_EQ(attach(resealed(good)), 1);
  EXPECT_EQ(application_style(), kStyle);
}

TEST(SkinEngine, AttachesWholeSkinsOnTheGuiThreadOnly) {
  ASSERT_NE(engine(), nullptr);
  qApp->setStyleSheet(kUntouchedStyle);
  // A null address, a zero length and a negative length are each turned down with 0.
  EXPECT_EQ(engine()(0, 100, 0, 0, 0, 0), 0);
  const std::string skin = encode_she("good", kStyle);
  const auto address = reinterpret_cast<std::intptr_t>(skin.data());
  EXPECT_EQ(engine()(address, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(engine()(address, -static_cast<std::intptr_t>(skin.size()), 0, 0, 0, 0), 0);

  // Starting from -1 makes the 0 below a real answer from the engine. The join comes before the
  // read, so the thread has finished writing.
  std::intptr_t off_thread = -1;
  std::thread([&] { off_thread = attach(skin); }).join();
  EXPECT_EQ(off_thread, 0);
  EXPECT_EQ(application_style(), kUntouchedStyle);

  // The reserved arguments change nothing; a later skin replaces the earlier one.
  EXPECT_EQ(engine()(address, static_cast<std::intptr_t>(skin.size()), 7, 8, 9, 10), 1);
  EXPECT_EQ(application_style(), kStyle);
  const std::string other = encode_she("other", "QLabel { color: #405060; }");
  EXPECT_EQ(attach(other), 1);
  EXPECT_EQ(application_style(), "QLabel { color: #405060; }");
}

}  // namespace
}  // namespace vn
