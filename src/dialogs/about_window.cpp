#include "dialogs/about_window.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "platform/ui/control_events.h"
#include "platform/ui/skin_roles.h"
#include "session/program_version.h"
#include "ui_about_window.h"

namespace vn {
namespace sealed {

// XOR with the same key byte undoes itself, so this repeats the step seal made. The index must
// start at 0 for each text, because the key depends on the position.
std::string unseal(const unsigned char* bytes, std::size_t size) {
  // The length comes from the caller: seal leaves out the terminating zero, so there is none to
  // look for.
  std::string plain(size, '\0');
  for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(bytes[i] ^ key_at(i));
  return plain;
}

}  // namespace sealed

namespace {

constexpr auto kCredits =
    sealed::seal("员工Vornetic：考勤记录与工资计算。由 Vornetic 开发组编写并维护。");
constexpr auto kContactCaption = sealed::seal("联系我们");
constexpr auto kContactAddress = sealed::seal("https://www.vornetic.cn/lianxi/");
constexpr auto kHomeCaption = sealed::seal("访问软件主页");
constexpr auto kHomeAddress = sealed::seal("https://www.vornetic.cn/");

template <std::size_t N>
QString unsealed(const sealed::Text<N>& text) {
  return QString::fromStdString(sealed::unseal(text));
}

// The one opener shared by the whole process. An empty function means the desktop's browser.
WebAddressOpener& web_address_opener() {
  static WebAddressOpener opener;
  return opener;
}

void style_as_link(QLabel* label) {
  set_label_role(label, "link", QColor(0, 0, 255));
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
}

}  // namespace

WebAddressOpener set_web_address_opener(WebAddressOpener opener) {
  // The old opener is moved out before the slot is overwritten, so a caller can put it back later
  // by passing the result in again.
  WebAddressOpener previous = std::move(web_address_opener());
  web_address_opener() = std::move(opener);
  return previous;
}

void open_web_address(const QString& address) {
  if (web_address_opener()) {
    web_address_opener()(address);
    return;
  }
  QDesktopServices::openUrl(QUrl(address));
}

AboutWindow::AboutWindow() : ui_(std::make_unique<Ui::AboutWindow>()) {
  // Has to come first, since it creates the labels whose pointers are taken below.
  ui_->setupUi(this);
  // A fixed size with a narrow title bar that has only a close button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Freezes the size that setupUi gave the window.
  setFixedSize(size());
  version_label = ui_->标签2;
  credits_label = ui_->标签_作者;
  contact_link = ui_->超链接_联系;
  home_link = ui_->超链接_主页;
  for (QLabel* link : {contact_link, home_link}) {
    style_as_link(link);
    // Sends the label's events through this window's eventFilter first, so no label class of its
    // own is needed.
    link->installEventFilter(this);
  }
}

// Defined here, where Ui::AboutWindow is a complete type; unique_ptr needs that to delete it.
AboutWindow::~AboutWindow() = default;

void AboutWindow::on_about_created() {
  version_label->setText(QStringLiteral("版本：") + QString::fromUtf8(kProgramVersion));
  contact_link->setText(unsealed(kContactCaption));
  home_link->setText(unsealed(kHomeCaption));
  credits_label->setText(unsealed(kCredits));
}

void AboutWindow::on_about_home_link_mouse_up(int, int, int) {
  open_web_address(unsealed(kHomeAddress));
}

void AboutWindow::on_about_contact_link_mouse_up(int, int, int) {
  open_web_address(unsealed(kContactAddress));
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease)
    return Window<QDialog>::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  auto* link = qobject_cast<QLabel*>(watched);
  // The position is relative to the watched label, so it can be compared with the label's own
  // rect. In a label 100 wide, x = 99 is inside and x = 100 is outside.
  const QPoint at = mouse->position().toPoint();
  // Released over the link: a press dragged off it opens nothing.
  if (mouse->button() != Qt::LeftButton || !link || !link->rect().contains(at)) return false;
  const int keys = shift_state(mouse->modifiers());
  if (link == home_link) on_about_home_link_mouse_up(at.x(), at.y(), keys);
  if (link == contact_link) on_about_contact_link_mouse_up(at.x(), at.y(), keys);
  // The event is not consumed, so the label still receives its release.
  return false;
}

}  // namespace vn
