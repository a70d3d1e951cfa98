// A colour picker control: a button showing its colour; a click opens the colour dialog through
// the modal seam, so tests answer it like any other modal window.
#pragma once

#include <QColor>
#include <QPushButton>
#include <cstdint>

namespace vn {

// Object name of the colour dialog the picker opens.
inline constexpr char kColourDialogName[] = "colour_dialog";

// Colours as the grid keeps them: 0x00BBGGRR, red in the low byte.
QColor qcolor_of(std::int32_t colour);
std::int32_t colour_of(const QColor& colour);

class ColourPicker : public QPushButton {
  Q_OBJECT

 public:
  explicit ColourPicker(QWidget* parent = nullptr);

  std::int32_t colour() const { return colour_; }
  // Setting the colour from code raises no colour_chosen.
  void set_colour(std::int32_t colour);
  // Asks for a colour; one accepted becomes the picker's colour and raises colour_chosen.
  void choose();

 signals:
  void colour_chosen();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t colour_ = 0;
};

}  // namespace vn
