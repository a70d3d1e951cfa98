/*
 * Enforces input modes and GBK byte limits in two stages. Keys and Ctrl+V arrive through the hub's
 * filter and are refused or shortened before the box changes. Other edits are noticed by signals
 * set up in set_byte_limit, which queue a cut that runs after the change. Both stages measure with
 * gbk_bytes and shorten with fitting_length, and the hub carries the limit and the last change
 * between them.
 */
#include "platform/ui/edit_box.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/text/text.h"
#include "platform/ui/control_hub.h"

namespace vn {
namespace {

// Counts bytes, not characters: "中a" is 3.
int gbk_bytes(const QString& text) { return static_cast<int>(gbk_byte_length(text.toStdString())); }

// Judges a character without regard to its place, so "1-2" can be typed in a number box.
bool allowed_in(EditMode mode, QChar c) {
  if (mode == EditMode::text) return true;
  // isDigit also accepts digits of other scripts, full-width ones included; the code limit leaves
  // 0 to 9.
  if (c.isDigit() && c.unicode() < 128) return true;
  if (c == QLatin1Char('-')) return true;
  return c == QLatin1Char('.') && mode != EditMode::integer;
}

// The box's text and its selected part, line breaks as "\n".
bool box_texts(QWidget* control, QString& text, QString& selected) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    text = line->text();
    selected = line->selectedText();
    return true;
  }
  if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
    text = multi->toPlainText();
    selected = multi->textCursor().selectedText();
    // A cursor's selection separates lines with U+2029, while toPlainText uses "\n". Both must
    // match, because callers subtract the byte count of one from the other.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return true;
  }
  return false;
}

// How many characters (whole code points) of `inserted` fit in `budget` bytes.
int fitting_length(const QString& inserted, int budget) {
  int used = 0, length = 0;
  while (length < inserted.size()) {
    // A surrogate pair is measured and kept as one step, since half of it is not a character.
    const int step = (inserted[length].isHighSurrogate() && length + 1 < inserted.size()) ? 2 : 1;
    used += gbk_bytes(inserted.mid(length, step));
    // With a budget of 3, "中文" gives 1: the first character takes 2 bytes and the second would
    // make 4. A budget of zero or less gives 0.
    if (used > budget) break;
    length += step;
  }
  return length;
}

// A user edit of a line edit went over the limit: keep of the inserted run what fits.
void cut_line_edit(detail::ControlHub& hub, QLineEdit* box, const QString& before,
                   const QString& edited) {
  const int limit = hub.byte_limit;
  // This runs from the event queue; if the text has changed since, the comparison with the old
  // text no longer applies.
  if (box->text() != edited || limit <= 0) return;
  // Example with limit 5: "ab" became "a中文b". Prefix and suffix are 1 each, the kept "ab" takes 2
  // bytes, and the remaining 3 hold only "中", giving "a中b".
  int prefix = 0;
  const int shorter = std::min(before.size(), edited.size());
  while (prefix < shorter && before[prefix] == edited[prefix]) ++prefix;
  int suffix = 0;
  // The suffix may not overlap the prefix: for "aa" to "aaa" the prefix takes both old letters and
  // the suffix stays 0.
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
    ++suffix;
  const QString inserted = edited.mid(prefix, edited.size() - prefix - suffix);
  const QString kept_around = edited.left(prefix) + edited.right(suffix);
  const int kept = fitting_length(inserted, limit - gbk_bytes(kept_around));
  // setText does not emit textEdited, so this does not queue another cut.
  box->setText(edited.left(prefix) + inserted.left(kept) + edited.right(suffix));
  box->setCursorPosition(prefix + kept);
}

void cut_multi_line(detail::ControlHub& hub, QPlainTextEdit* box) {
  const QString text = box->toPlainText();
  const int limit = hub.byte_limit;
  // Checked again because the text or the limit may have changed while the call was queued.
  if (hub.cutting || limit <= 0 || gbk_bytes(text) <= limit) return;
  // The recorded change is clamped to the present text, since cursor positions must lie inside it.
  const int start = std::clamp(hub.change_position, 0, static_cast<int>(text.size()));
  const int end =
      std::clamp(hub.change_position + hub.change_added, start, static_cast<int>(text.size()));
  const QString inserted = text.mid(start, end - start);
  const int kept = fitting_length(inserted, limit - (gbk_bytes(text) - gbk_bytes(inserted)));
  // Removing through a cursor keeps the undo history, which replacing the whole text would clear.
  QTextCursor cursor(box->document());
  cursor.setPosition(start + kept);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  // The removal emits textChanged at once; the flag keeps that handler from queueing another cut.
  hub.cutting = true;
  cursor.removeSelectedText();
  hub.cutting = false;
}

// Ctrl+V into a limited box: insert what fits of the clipboard text instead.
bool paste_cut(detail::ControlHub& hub) {
  QString text, selected;
  if (!box_texts(hub.control(), text, selected)) return false;
  QString pasted = QApplication::clipboard()->text();
  auto* line = qobject_cast<QLineEdit*>(hub.control());
  if (line && line->isReadOnly()) return false;
  // The paste replaces the selection, so its bytes are free again: limit 10, text 9 and selection
  // 4 leave 5.
  const int budget = hub.byte_limit - (gbk_bytes(text) - gbk_bytes(selected));
  pasted.truncate(fitting_length(pasted, budget));
  if (line) {
    line->insert(pasted);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(hub.control());
             multi && !multi->isReadOnly()) {
    multi->insertPlainText(pasted);
  }
  return true;
}

}  // namespace

namespace detail {

bool typing_refused(ControlHub& hub, const QKeyEvent& event) {
  if (hub.byte_limit > 0 && event.matches(QKeySequence::Paste)) return paste_cut(hub);
  const QString typed = event.text();
  // Ctrl and Alt combinations are shortcuts, not typing.
  if (typed.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  bool printable = false;
  for (QChar c : typed) {
    // Backspace, Enter and the like carry control characters as text; they are skipped and so
    // pass.
    if (!c.isPrint()) continue;
    printable = true;
    if (!allowed_in(hub.mode, c)) return true;
  }
  if (!printable || hub.byte_limit <= 0) return false;
  QString text, selected;
  if (!box_texts(hub.control(), text, selected)) return false;
  return gbk_bytes(text) - gbk_bytes(selected) + gbk_bytes(typed) > hub.byte_limit;
}

void leaving_box(ControlHub& hub) {
  if (hub.mode != EditMode::double_number) return;
  auto* box = qobject_cast<QLineEdit*>(hub.control());
  if (!box) return;
  const QString rewritten = double_box_text(box->text());
  // Unchanged text is not written back, which leaves the cursor where it was.
  if (rewritten != box->text()) box->setText(rewritten);
}

}  // namespace detail

void set_edit_text(QLineEdit* box, const QString& text) {
  if (box->text() == text)
    emit box->textChanged(text);
  else
    box->setText(text);
}

std::string text_of(const QLineEdit* box) { return box->text().toStdString(); }
std::string text_of(const QPlainTextEdit* box) { return box->toPlainText().toStdString(); }
std::string text_of(const QComboBox* combo) { return combo->currentText().toStdString(); }

QString double_box_text(const QString& text) {
  // Only the leading number counts: "12abc" becomes "12", "007.50" becomes "7.5", and "abc"
  // becomes empty.
  const double value = text_to_number(text.toStdString());
  if (value == 0) return QString();
  return QString::fromStdString(number_to_text(value));
}

void set_edit_mode(QLineEdit* box, EditMode mode) {
  detail::ControlHub::of(box)->mode = mode;
  // Number boxes take no composed (input-method) text.
  box->setAttribute(Qt::WA_InputMethodEnabled, mode == EditMode::text);
}

void set_byte_limit(QLineEdit* box, int bytes) {
  auto* hub = detail::ControlHub::of(box);
  hub->byte_limit = bytes;
  // The connected functions read byte_limit when they run, so a later call only has to change the
  // number.
  if (hub->limit_connected) return;
  hub->limit_connected = true;
  hub->current_text = box->text();
  QObject::connect(box, &QLineEdit::textChanged, hub, [hub](const QString& text) {
    hub->previous_text = hub->current_text;
    hub->current_text = text;
  });
  // Typing and Ctrl+V are limited before the change; whatever else the user puts in (a paste
  // from the menu, a drop, composed text) is cut once every handler has seen the change.
  QObject::connect(box, &QLineEdit::textEdited, hub, [hub, box](const QString& edited) {
    // Works whether or not textChanged has already recorded this edit: if it has, the text before
    // the edit has moved to previous_text.
    const QString before = hub->current_text == edited ? hub->previous_text : hub->current_text;
    // An edit that does not add bytes is left alone even above the limit, so an overlong text set
    // from code can still be shortened by hand.
    if (gbk_bytes(edited) <= hub->byte_limit || gbk_bytes(edited) <= gbk_bytes(before)) return;
    // The hub is the context object, so the queued call is dropped if the box is destroyed first.
    QMetaObject::invokeMethod(
        hub, [hub, box, before, edited] { cut_line_edit(*hub, box, before, edited); },
        Qt::QueuedConnection);
  });
}

void set_byte_limit(QPlainTextEdit* box, int bytes) {
  auto* hub = detail::ControlHub::of(box);
  hub->byte_limit = bytes;
  if (hub->limit_connected) return;
  hub->limit_connected = true;
  // Remembers where the last change was, because textChanged, which decides on the cut, carries no
  // position.
  QObject::connect(box->document(), &QTextDocument::contentsChange, hub,
                   [hub](int position, int, int added) {
                     hub->change_position = position;
                     hub->change_added = added;
                   });
  QObject::connect(box, &QPlainTextEdit::textChanged, hub, [hub, box] {
    if (!hub->cutting && gbk_bytes(box->toPlainText()) > hub->byte_limit)
      QMetaObject::invokeMethod(
          hub, [hub, box] { cut_multi_line(*hub, box); }, Qt::QueuedConnection);
  });
}

}  // namespace vn
