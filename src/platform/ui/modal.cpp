/*
 * Shows message boxes, input boxes, file dialogs and modal windows, or lets an installed responder
 * stand in for the user. The boxes and file dialogs first move to the GUI thread, then ask the
 * responder, and build a Qt dialog only when there is none. Modal windows are really shown in both
 * cases; the responder then gets the live window from a timer that fires once the event loop runs.
 * ModalResponder installs itself as that responder, takes its replies from one queue per kind of
 * request and puts the previous responder back on destruction, so nested instances must end in
 * reverse order.
 */
#include "platform/ui/modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/edit_box.h"
#include "platform/ui/gui_thread.h"

namespace vn {
namespace {

// The one place the installed responder lives (set_modal_responder, ModalResponder): every
// modal of the process asks it first, on the GUI thread (one asked for elsewhere moves there).
ModalResponderFn& responder() {
  // Handed out by reference so that set_modal_responder can swap it. An empty function tests
  // false, which the callers take as "show the real dialog".
  static ModalResponderFn fn;
  return fn;
}

// The one place the handler of unanswered requests lives (set_unanswered_modal_handler).
UnansweredModalFn& unanswered_handler() {
  static UnansweredModalFn fn;
  return fn;
}

// A handler that returns lets respond() go on and hand back its declining answer; without a
// handler this function does not return.
void report_unanswered(const ModalRequest& request) {
  if (unanswered_handler()) {
    unanswered_handler()(request);
    return;
  }
  std::fprintf(stderr, "no answer queued for %s\n", describe_modal(request).toUtf8().constData());
  std::abort();
}

// An open modal comes before the active window, so a nested dialog belongs to the one that is
// blocking the others. The result is null when the application has no active window, and the
// dialog then has no parent.
QWidget* dialog_parent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QString shown_title(const QString& title) { return title.isEmpty() ? kDefaultTitle : title; }

QMessageBox::Icon qt_icon(int icon) {
  // The whole value is compared, with no masking: 48 gives the warning icon, 49 gives none.
  switch (icon) {
    case kIconError:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconWarning:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The buttons of a message box, in order: what each is, its caption and the code it reports.
struct MessageButton {
  QMessageBox::StandardButton button;
  const char* caption;
  int code;
};

// The order carries meaning: show_message_box makes the first entry the default button and the
// last one the result of Esc. With yes_no and with_cancel the codes are 5, 6, 1; without yes_no,
// with_cancel is ignored and OK is the only entry.
std::vector<MessageButton> message_buttons(bool yes_no, bool with_cancel) {
  if (!yes_no) return {{QMessageBox::Ok, "确定", kButtonOk}};
  std::vector<MessageButton> buttons = {{QMessageBox::Yes, "是(&Y)", kButtonYes},
                                        {QMessageBox::No, "否(&N)", kButtonNo}};
  if (with_cancel) buttons.push_back({QMessageBox::Cancel, "取消", kButtonCancel});
  return buttons;
}

QStringList captions_of(const std::vector<MessageButton>& buttons) {
  QStringList captions;
  for (const MessageButton& b : buttons) captions << QString::fromUtf8(b.caption);
  return captions;
}

// Room a window manager's title bar takes beside the title text: its icon and three buttons.
constexpr int kTitleBarFurniture = 140;

// Qt sizes a message box to its text; a short text under a long title would show the title
// cut off, so the box is made wide enough for the title in a bold title-bar face.
void fit_title(QMessageBox& box) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarFurniture;
  // The message box sizes itself from its grid layout, so the width is forced from inside: a
  // spacer of no height in a new last row, across all columns. A title 400 pixels wide asks for
  // 540. The grid takes ownership of the spacer.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The responder gets the live window once it is shown; a window left open is closed.
void schedule_window_answer(QWidget* window, std::function<void(QWidget*)> leave_open) {
  ModalRequest request;
  request.kind = ModalKind::window;
  request.title = window->windowTitle();
  request.object_name = window->objectName();
  request.window = window;
  // The timer cannot fire before an event loop runs, so the caller can schedule first and then
  // show the window and block. With the window as context object, the call is dropped if the
  // window is destroyed earlier.
  QTimer::singleShot(0, window, [request, leave_open = std::move(leave_open)] {
    // The responder may have been removed between scheduling and firing; the window then stays
    // open for the user.
    if (!responder()) return;
    // The responder may close and delete the window, so it is tracked by a guarded pointer and
    // looked at again only through that.
    QPointer<QWidget> window = request.window;
    responder()(request);
    if (window && window->isVisible()) leave_open(window);
  });
}

// Gives a responder's path the extension that the real dialog adds through its default suffix:
// "list" with "txt" becomes "list.txt", while "list.csv" stays. Whatever follows the last dot
// counts as a suffix, so "v1.2" stays too. The extension is passed without its dot.
QString with_default_extension(const QString& path, const QString& extension) {
  if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + extension;
}

// A prompt over a single edit line, with OK and Cancel wired to accept and reject. The caller
// reads text() after exec() has returned, while the dialog object still exists.
class InputBoxDialog : public QDialog {
 public:
  InputBoxDialog(const QString& prompt, const QString& title, const QString& initial, int mode,
                 QWidget* parent)
      : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("input_box_prompt"));
    label->setWordWrap(true);
    layout->addWidget(label);
    edit_ = new QLineEdit(initial, this);
    edit_->setObjectName(QStringLiteral("input_box_text"));
    // With the initial text selected, the first typed character replaces it.
    edit_->selectAll();
    // The number modes restrict typing only; the initial text is not filtered, and the result can
    // still be empty or a lone "-". Callers have to parse it themselves.
    switch (mode) {
      case kInputInteger:
        set_edit_mode(edit_, EditMode::integer);
        break;
      case kInputDecimal:
        set_edit_mode(edit_, EditMode::decimal);
        break;
      case kInputPassword:
        edit_->setEchoMode(QLineEdit::Password);
        break;
      default:
        break;
    }
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
  }
  QString text() const { return edit_->text(); }

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace

namespace {

// Esc and the close box press the last button: OK, No or Cancel.
int show_message_box(const QString& text, const QString& title, int icon, bool yes_no,
                     bool with_cancel) {
  const std::vector<MessageButton> buttons = message_buttons(yes_no, with_cancel);
  // The call repeats itself on the GUI thread, where this test passes. Capturing by reference
  // works because run_on_gui_thread returns only after the lambda has run.
  if (!on_gui_thread()) {
    int pressed = buttons.back().code;
    run_on_gui_thread([&] { pressed = show_message_box(text, title, icon, yes_no, with_cancel); });
    return pressed;
  }
  if (responder()) {
    ModalRequest request;
    request.kind = ModalKind::message_box;
    request.text = text;
    request.title = shown_title(title);
    request.icon = icon;
    request.yes_no = yes_no;
    request.buttons = captions_of(buttons);
    // The code is passed on as it came, without checking that this box has such a button.
    return responder()(request).button;
  }
  QString shown = text;
  // Only the real box gets bare line feeds; a responder has already been given the text with its
  // "\r\n" intact.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(qt_icon(icon), shown_title(title), shown, QMessageBox::NoButton, dialog_parent());
  for (const MessageButton& b : buttons)
    box.addButton(b.button)->setText(QString::fromUtf8(b.caption));
  if (buttons.size() > 1) box.setDefaultButton(buttons.front().button);
  box.setEscapeButton(buttons.back().button);
  fit_title(box);
  box.exec();
  // The result of exec() is not one of the kButton codes, so the clicked button is matched against
  // the list to find its code. If none matches, the last entry counts as pressed.
  for (const MessageButton& b : buttons)
    if (box.clickedButton() == box.button(b.button)) return b.code;
  return buttons.back().code;
}

}  // namespace

int message_box(const QString& text, const QString& title, int icon, bool yes_no) {
  return show_message_box(text, title, icon, yes_no, false);
}

int message_box_yes_no_cancel(const QString& text, const QString& title, int icon) {
  return show_message_box(text, title, icon, true, true);
}

bool input_box(const QString& prompt, const QString& title, const QString& initial, int mode,
               QString& out) {
  if (!on_gui_thread()) {
    bool ok = false;
    // `out` is written from the GUI thread while the caller is blocked, so the two never touch it
    // at the same time.
    run_on_gui_thread([&] { ok = input_box(prompt, title, initial, mode, out); });
    return ok;
  }
  if (responder()) {
    ModalRequest request;
    request.kind = ModalKind::input_box;
    request.text = prompt;
    request.title = shown_title(title);
    request.initial = initial;
    request.mode = mode;
    const ModalAnswer answer = responder()(request);
    if (answer.accepted) out = answer.text;
    return answer.accepted;
  }
  InputBoxDialog dialog(prompt, shown_title(title), initial, mode, dialog_parent());
  // OK on an empty line still returns true, with `out` set to an empty text.
  if (dialog.exec() != QDialog::Accepted) return false;
  out = dialog.text();
  return true;
}

// "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)". An empty filter gives an
// empty result.
QString qt_file_filter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  // Parts are taken in pairs; a last description without patterns is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    const QString list = patterns.join(QLatin1Char(' '));
    const QString bracketed = QLatin1Char('(') + list + QLatin1Char(')');
    // A description that already ends in its pattern list is kept as it is: "Text (*.txt)|*.txt"
    // does not get a second "(*.txt)".
    entries << (description.endsWith(bracketed) ? description
                                                : description + QLatin1Char(' ') + bracketed);
  }
  return entries.join(QStringLiteral(";;"));
}

QString run_file_dialog(FileDialogKind kind, const QString& title, const QString& filter,
                        const QString& default_extension, QWidget* owner, ExistingFile existing) {
  if (!on_gui_thread()) {
    QString path;
    run_on_gui_thread(
        [&] { path = run_file_dialog(kind, title, filter, default_extension, owner, existing); });
    return path;
  }
  if (responder()) {
    ModalRequest request;
    request.kind = ModalKind::file_dialog;
    // The title goes through unchanged here: unlike the two boxes, a file dialog gets no default
    // title.
    request.title = title;
    request.file_kind = kind;
    request.filter = filter;
    request.default_extension = default_extension;
    request.existing = existing;
    const ModalAnswer answer = responder()(request);
    return answer.accepted ? with_default_extension(answer.text, default_extension) : QString();
  }
  QFileDialog dialog(owner ? owner : dialog_parent(), title, QString(), qt_file_filter(filter));
  const bool save = kind == FileDialogKind::save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(default_extension);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, existing == ExistingFile::never_replaced);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

// The dialog remains the caller's; nothing here deletes it.
int run_modal(QDialog* dialog) {
  if (!on_gui_thread()) {
    int result = 0;
    run_on_gui_thread([&] { result = run_modal(dialog); });
    return result;
  }
  // This has to come before exec(), which blocks: the answer arrives inside the dialog's own loop.
  // Rejecting a dialog left open is what lets exec() return.
  if (responder())
    schedule_window_answer(dialog, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  return dialog->exec();
}

// The wait ends when the window is destroyed, not when it is hidden or closed, so the window must
// delete itself on close or this never returns.
void run_modal_window(QWidget* window) {
  QPointer<QWidget> guard(window);
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (responder()) schedule_window_answer(window, [](QWidget* w) { w->close(); });
  window->show();
  window->raise();
  window->activateWindow();
  // The window may already have closed itself while being shown. Its pending deletion is carried
  // out now, because a nested loop does not run a deleteLater() issued before it started, and a
  // quit() sent before exec() has no effect. If the window is gone after this, the loop is
  // skipped.
  if (guard) QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
  if (guard) loop.exec(QEventLoop::DialogExec);
}

ModalResponderFn set_modal_responder(ModalResponderFn fn) {
  ModalResponderFn previous = std::move(responder());
  responder() = std::move(fn);
  return previous;
}

QString describe_modal(const ModalRequest& request) {
  const auto quoted = [](const QString& text) { return QStringLiteral("\"%1\"").arg(text); };
  switch (request.kind) {
    case ModalKind::message_box:
      // All values go into one arg() call, so a "%2" inside the message text is not taken for a
      // placeholder.
      return QStringLiteral("message box %1 titled %2 (buttons %3)")
          .arg(quoted(request.text), quoted(request.title), request.buttons.join(QLatin1Char('/')));
    case ModalKind::input_box:
      return QStringLiteral("input box %1 titled %2")
          .arg(quoted(request.text), quoted(request.title));
    case ModalKind::file_dialog:
      return QStringLiteral("%1 file dialog titled %2 (filter %3)")
          .arg(request.file_kind == FileDialogKind::save ? QStringLiteral("save")
                                                         : QStringLiteral("open"),
               quoted(request.title), quoted(request.filter));
    case ModalKind::window:
      return QStringLiteral("modal window %1 titled %2")
          .arg(quoted(request.object_name), quoted(request.title));
  }
  return QString();
}

UnansweredModalFn set_unanswered_modal_handler(UnansweredModalFn fn) {
  UnansweredModalFn previous = std::move(unanswered_handler());
  unanswered_handler() = std::move(fn);
  return previous;
}

ModalResponder::ModalResponder() {
  // The lambda holds `this`, so the object must stay at its address while installed; the deleted
  // copy operations keep it there.
  previous_ = set_modal_responder([this](const ModalRequest& r) { return respond(r); });
}

ModalResponder::~ModalResponder() { set_modal_responder(std::move(previous_)); }

ModalResponder& ModalResponder::answer_message(int button) {
  // Answers are used in the order queued, and only by message boxes: one queued here never serves
  // an input box that comes up in between.
  buttons_.push_back(button);
  return *this;
}

ModalResponder& ModalResponder::answer_input(const QString& text) {
  inputs_.push_back(text);
  return *this;
}

ModalResponder& ModalResponder::cancel_input() {
  // No value means Cancel, which differs from answer_input with an empty text: that one is an
  // accepted empty line.
  inputs_.push_back(std::nullopt);
  return *this;
}

ModalResponder& ModalResponder::answer_file(const QString& path) {
  files_.push_back(path);
  return *this;
}

ModalResponder& ModalResponder::answer_window(std::function<void(QWidget*)> drive) {
  windows_.push_back(std::move(drive));
  return *this;
}

// The empty function still counts as an answer, so nothing is reported. respond() leaves the
// window alone, and the step after it closes the window because it is still visible.
ModalResponder& ModalResponder::close_window() { return answer_window({}); }

ModalResponder& ModalResponder::decline_the_rest() {
  // Answers already queued are still used first; the flag matters once the queue for that kind is
  // empty. Nothing resets it.
  decline_unanswered_ = true;
  return *this;
}

std::vector<ModalRequest> ModalResponder::shown(ModalKind kind) const {
  // These are copies, and the window pointer in a window request reads null once that window has
  // been destroyed.
  std::vector<ModalRequest> out;
  for (const ModalRequest& r : shown_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

QStringList ModalResponder::messages() const {
  QStringList out;
  for (const ModalRequest& r : shown_)
    if (r.kind == ModalKind::message_box) out << r.text;
  return out;
}

ModalAnswer ModalResponder::respond(const ModalRequest& request) {
  // Recorded before an answer is looked up, so requests that end up unanswered appear in shown()
  // as well.
  shown_.push_back(request);
  ModalAnswer answer;
  bool answered = false;
  switch (request.kind) {
    case ModalKind::message_box:
      // The declining answer, kept only if no answer is queued. For the other kinds the defaults
      // of ModalAnswer already mean declined.
      answer.button = request.yes_no ? kButtonNo : kButtonOk;
      if (!buttons_.empty()) {
        answer.button = buttons_.front();
        buttons_.pop_front();
        answered = true;
      }
      break;
    case ModalKind::input_box:
      if (!inputs_.empty()) {
        answer.accepted = inputs_.front().has_value();
        answer.text = inputs_.front().value_or(QString());
        inputs_.pop_front();
        answered = true;
      }
      break;
    case ModalKind::file_dialog:
      if (!files_.empty()) {
        answer.text = files_.front();
        // An empty path stands for a cancelled dialog.
        answer.accepted = !answer.text.isEmpty();
        files_.pop_front();
        answered = true;
      }
      break;
    case ModalKind::window:
      if (!windows_.empty() && request.window) {
        // The entry is moved out and removed before it runs: driving the window may open another
        // modal, which enters respond() again and must find the next entry at the front.
        auto drive = std::move(windows_.front());
        windows_.pop_front();
        answered = true;
        if (drive) drive(request.window);
      }
      break;
  }
  // If the handler returns, the caller still receives the declining answer prepared above.
  if (!answered && !decline_unanswered_) report_unanswered(request);
  return answer;
}

}  // namespace vn
