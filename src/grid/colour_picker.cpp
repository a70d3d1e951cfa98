/*
 * Shows a colour as a swatch on a push button and lets a click replace it through a colour dialog.
 * A click runs choose, which stores the accepted colour before emitting colour_chosen, so a
 * listener calling colour() already reads the new value.
 */
#include "grid/colour_picker.h"

#include <QColorDialog>
#include <QPainter>

#include "platform/ui/modal.h"

namespace vn {

// Example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor qcolor_of(std::int32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

std::int32_t colour_of(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &ColourPicker::choose);
}

void ColourPicker::set_colour(std::int32_t colour) {
  // The mask keeps colour_ within 24 bits; -1, for instance, becomes 0xFFFFFF, which is white.
  colour_ = colour & 0xFFFFFF;
  update();
}

void ColourPicker::choose() {
  QColorDialog dialog(qcolor_of(colour_), window());
  dialog.setObjectName(QString::fromLatin1(kColourDialogName));
  // Qt's own dialog everywhere, so every desktop (and the tests) drive the same window.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (run_modal(&dialog) != QDialog::Accepted) return;
  set_colour(colour_of(dialog.selectedColor()));
  emit colour_chosen();
}

void ColourPicker::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  // drawRect's outline reaches one pixel past the given width and height, hence the extra -1 that
  // keeps the border on the swatch.
  const QRect swatch = rect().adjusted(5, 5, -5, -5);
  painter.fillRect(swatch, qcolor_of(colour_));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace vn
