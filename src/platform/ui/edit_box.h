// Edit-box input modes and byte limits. Texts set from code are never filtered or cut:
// the rules apply to what the user types, pastes or drops.
#pragma once

#include <QString>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vn {

enum class EditMode {
  text,           // anything
  integer,        // typing limited to "-" and digits
  decimal,        // typing limited to "-", "." and digits
  double_number,  // as decimal; leaving the box rewrites its text (double_box_text)
};

// Control keys, shortcuts and input from code always pass.
void set_edit_mode(QLineEdit* box, EditMode mode);

// At most `bytes` GBK bytes (0: no limit). A typed character that does not fit is refused; a
// paste is cut at a character boundary. A multi-line box cuts any addition that does not fit.
void set_byte_limit(QLineEdit* box, int bytes);
void set_byte_limit(QPlainTextEdit* box, int bytes);

// What a box holds, as the program's UTF-8 text (a combo: its edit text).
std::string text_of(const QLineEdit* box);
std::string text_of(const QPlainTextEdit* box);
std::string text_of(const QComboBox* combo);

// Sets a box's text from code the way typing it would: its text-changed signal fires also when
// the text stays the same (Qt's setText stays silent then).
void set_edit_text(QLineEdit* box, const QString& text);

// The double-number mode's text: the value with up to 13 significant digits, empty for 0.
QString double_box_text(const QString& text);

}  // namespace vn
