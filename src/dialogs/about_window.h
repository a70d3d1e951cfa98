// "关于": the program's version, a credits line and two links. Modal.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

class QLabel;

namespace Ui {
class AboutWindow;
}

namespace vn {

// Texts kept in the program's data in a scrambled form and unscrambled just before use, so they
// do not stand in the executable as plain strings. Obfuscation, not secrecy: anyone holding the
// program can undo it. Each byte is XORed with a key stream that depends on its position only.
namespace sealed {

constexpr unsigned char key_at(std::size_t i) {
  return static_cast<unsigned char>(0xA7u ^ (i * 73u + (i >> 3) * 29u + 0x3Cu));
}

template <std::size_t N>
struct Text {
  std::array<unsigned char, N> bytes{};
};

// Only evaluated while compiling: the plain text never reaches the executable.
template <std::size_t N>
consteval Text<N - 1> seal(const char (&plain)[N]) {
  Text<N - 1> out;
  for (std::size_t i = 0; i + 1 < N; ++i)
    out.bytes[i] = static_cast<unsigned char>(static_cast<unsigned char>(plain[i]) ^ key_at(i));
  return out;
}

std::string unseal(const unsigned char* bytes, std::size_t size);

template <std::size_t N>
std::string unseal(const Text<N>& text) {
  return unseal(text.bytes.data(), N);
}

}  // namespace sealed

// How web addresses are opened: the desktop's default browser, or what a test installs.
using WebAddressOpener = std::function<void(const QString& address)>;
// Installs an opener (empty: the default browser again); returns the one it replaces.
WebAddressOpener set_web_address_opener(WebAddressOpener opener);
void open_web_address(const QString& address);

class AboutWindow : public Window<QDialog> {
 public:
  AboutWindow();
  ~AboutWindow() override;

  void on_window_created() override { on_about_created(); }

  void on_about_created();
  // Left button released over a link: opens that link's address. The arguments are not used.
  void on_about_home_link_mouse_up(int x, int y, int keys);
  void on_about_contact_link_mouse_up(int x, int y, int keys);

  QLabel* version_label = nullptr;
  QLabel* credits_label = nullptr;
  QLabel* contact_link = nullptr;
  QLabel* home_link = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::AboutWindow> ui_;
};

}  // namespace vn
