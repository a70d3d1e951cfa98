#include "dialogs/choice_box_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <string>

#include "dialogs/choice_box.h"
#include "platform/ui/control_events.h"
#include "session/globals.h"
#include "ui_choice_box_window.h"

namespace vn {
namespace {

QString from_text(const std::string& text) { return QString::fromStdString(text); }

// Applies a caption global and empties it: each window gets only its own call's captions.
void take_caption(QPushButton* button, std::string& caption) {
  if (caption.empty()) return;
  button->setText(from_text(caption));
  caption.clear();
}

}  // namespace

std::int16_t show_choice_box(std::string_view text, std::string_view title, int style,
                             std::string_view caption_1, std::string_view caption_2,
                             std::string_view caption_3) {
  Globals& g = globals();
  g.choice_box_text = std::string(text);
  g.choice_box_title = std::string(title);
  g.choice_box_caption_1 = std::string(caption_1);
  g.choice_box_caption_2 = std::string(caption_2);
  g.choice_box_caption_3 = std::string(caption_3);
  g.choice_box_style = static_cast<std::int16_t>(style == 0 ? 1 : style);
  load_window<ChoiceBoxWindow>(nullptr, true);
  return g.choice_box_result;
}

void measure_text_block(const QWidget* window, const QString& text, int& width, int& height) {
  const TextBlockLines lines = text_block_lines(text.toStdString());
  const QFontMetrics metrics(window->font());
  width = metrics.horizontalAdvance(from_text(lines.longest_line));
  height = text_block_height(metrics.height(), lines.line_count);
}

ChoiceBoxWindow::ChoiceBoxWindow() : ui_(std::make_unique<Ui::ChoiceBoxWindow>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kChoiceBoxWidth, kChoiceBoxHeight);
  text_label = ui_->标签1;
  button_1 = ui_->按钮1;
  button_2 = ui_->按钮2;
  button_3 = ui_->按钮3;
  text_label->setAttribute(Qt::WA_TranslucentBackground);
  set_click_handler(button_1, [this](QWidget* sender) { on_choice_box_button_1_clicked(sender); });
}

ChoiceBoxWindow::~ChoiceBoxWindow() = default;

void ChoiceBoxWindow::on_choice_box_created() {
  Globals& g = globals();
  if (g.choice_box_title.empty()) g.choice_box_title = "信息：";
  setWindowTitle(from_text(g.choice_box_title));
  // Lines end in CR LF in the program's texts; the label breaks lines at LF alone.
  QString shown = from_text(g.choice_box_text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_label->setText(shown);
  g.choice_box_result = 0;
  take_caption(button_1, g.choice_box_caption_1);
  take_caption(button_2, g.choice_box_caption_2);
  take_caption(button_3, g.choice_box_caption_3);

  int measured_width = 0, measured_height = 0;
  measure_text_block(text_label, from_text(g.choice_box_text), measured_width, measured_height);
  const ChoiceBoxSize size = choice_box_size(measured_width, measured_height);
  setFixedSize(size.window_width, size.window_height);
  text_label->resize(size.label_width, size.label_height);

  redirect_events(button_2, button_1);
  redirect_events(button_3, button_1);
  g.choice_box_text.clear();
  on_choice_box_resized();
}

void ChoiceBoxWindow::on_choice_box_resized() {
  const ChoiceButtonsLayout layout =
      choice_box_button_layout(globals().choice_box_style, width(), height(), button_1->width(),
                               button_1->height(), button_2->width());
  button_1->move(layout.left_1, layout.top);
  button_2->move(layout.show_2 ? layout.left_2 : button_2->x(), layout.top);
  button_3->move(layout.show_3 ? layout.left_3 : button_3->x(), layout.top);
  if (layout.show_2) button_2->setVisible(true);
  if (layout.show_3) button_3->setVisible(true);
}

void ChoiceBoxWindow::on_choice_box_destroyed() {
  Globals& g = globals();
  g.choice_box_title.clear();
  g.choice_box_text.clear();
}

void ChoiceBoxWindow::on_choice_box_button_1_clicked(QWidget* sender) {
  globals().choice_box_result = static_cast<std::int16_t>(sender->property("tag").toInt());
  close();
}

void ChoiceBoxWindow::resizeEvent(QResizeEvent* event) {
  Window<QDialog>::resizeEvent(event);
  on_choice_box_resized();
}

}  // namespace vn
