#include "dialogs/choice_box_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <string>
#include <utility>

#include "dialogs/choice_box.h"
#include "platform/ui/control_events.h"
#include "ui_choice_box_window.h"

namespace vn {
namespace {

QString from_text(const std::string& text) { return QString::fromStdString(text); }

// An empty caption keeps the design caption.
void set_caption(QPushButton* button, const std::string& caption) {
  if (!caption.empty()) button->setText(from_text(caption));
}

}  // namespace

std::int16_t show_choice_box(std::string_view text, std::string_view title, int style,
                             std::string_view caption_1, std::string_view caption_2,
                             std::string_view caption_3) {
  ChoiceBoxRequest request{.choice_box_title = std::string(title),
                           .choice_box_text = std::string(text),
                           .choice_box_caption_1 = std::string(caption_1),
                           .choice_box_caption_2 = std::string(caption_2),
                           .choice_box_caption_3 = std::string(caption_3),
                           .choice_box_style = static_cast<std::int16_t>(style == 0 ? 1 : style)};
  std::int16_t choice_box_result = 0;
  load_window<ChoiceBoxWindow>(nullptr, true, std::move(request), choice_box_result);
  return choice_box_result;
}

void measure_text_block(const QWidget* window, const QString& text, int& width, int& height) {
  const TextBlockLines lines = text_block_lines(text.toStdString());
  const QFontMetrics metrics(window->font());
  width = metrics.horizontalAdvance(from_text(lines.longest_line));
  height = text_block_height(metrics.height(), lines.line_count);
}

ChoiceBoxWindow::ChoiceBoxWindow(ChoiceBoxRequest request, std::int16_t& choice_box_result)
    : ui_(std::make_unique<Ui::ChoiceBoxWindow>()),
      request_(std::move(request)),
      choice_box_result_(choice_box_result) {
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
  if (request_.choice_box_title.empty()) request_.choice_box_title = "信息：";
  setWindowTitle(from_text(request_.choice_box_title));
  // Lines end in CR LF in the program's texts; the label breaks lines at LF alone.
  QString shown = from_text(request_.choice_box_text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_label->setText(shown);
  choice_box_result_ = 0;
  set_caption(button_1, request_.choice_box_caption_1);
  set_caption(button_2, request_.choice_box_caption_2);
  set_caption(button_3, request_.choice_box_caption_3);

  int measured_width = 0, measured_height = 0;
  measure_text_block(text_label, from_text(request_.choice_box_text), measured_width,
                     measured_height);
  const ChoiceBoxSize size = choice_box_size(measured_width, measured_height);
  setFixedSize(size.window_width, size.window_height);
  text_label->resize(size.label_width, size.label_height);

  redirect_events(button_2, button_1);
  redirect_events(button_3, button_1);
  on_choice_box_resized();
}

void ChoiceBoxWindow::on_choice_box_resized() {
  const ChoiceButtonsLayout layout =
      choice_box_button_layout(request_.choice_box_style, width(), height(), button_1->width(),
                               button_1->height(), button_2->width());
  button_1->move(layout.left_1, layout.top);
  button_2->move(layout.show_2 ? layout.left_2 : button_2->x(), layout.top);
  button_3->move(layout.show_3 ? layout.left_3 : button_3->x(), layout.top);
  if (layout.show_2) button_2->setVisible(true);
  if (layout.show_3) button_3->setVisible(true);
}

void ChoiceBoxWindow::on_choice_box_button_1_clicked(QWidget* sender) {
  choice_box_result_ = static_cast<std::int16_t>(sender->property("tag").toInt());
  close();
}

void ChoiceBoxWindow::resizeEvent(QResizeEvent* event) {
  Window<QDialog>::resizeEvent(event);
  on_choice_box_resized();
}

}  // namespace vn
