// Every modal interaction of the program: message box, input box, file dialog, modal windows.
// Tests install a responder that answers them all and records what was shown. Called from
// another thread, each runs on the GUI thread while the caller waits.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace vn {

// Buttons as message_box reports them.
constexpr int kButtonOk = 0;
constexpr int kButtonCancel = 1;
constexpr int kButtonAbort = 2;
constexpr int kButtonRetry = 3;
constexpr int kButtonIgnore = 4;
constexpr int kButtonYes = 5;
constexpr int kButtonNo = 6;

// Message box icons.
constexpr int kIconNone = 0;
constexpr int kIconError = 16;
constexpr int kIconQuestion = 32;
constexpr int kIconWarning = 48;
constexpr int kIconInformation = 64;

// Input box modes.
constexpr int kInputText = 1;
constexpr int kInputInteger = 2;
constexpr int kInputDecimal = 3;
constexpr int kInputPassword = 4;

inline const QString kDefaultTitle = QStringLiteral("信息：");

enum class FileDialogKind { open, save };

// Shows a message box; returns the pressed button (kButtonOk, or kButtonYes / kButtonNo).
// An empty title shows kDefaultTitle.
int message_box(const QString& text, const QString& title = QString(), int icon = kIconNone,
                bool yes_no = false);

// Asks a question with the buttons 是, 否 and 取消; returns kButtonYes, kButtonNo or
// kButtonCancel (Esc and the close box too). An empty title shows kDefaultTitle.
int message_box_yes_no_cancel(const QString& text, const QString& title = QString(),
                              int icon = kIconQuestion);

// Asks for one line of text. OK stores the text in out and returns true; Cancel leaves out
// alone and returns false. Modes: kInputText, kInputInteger (digits and "-" typed),
// kInputDecimal ("-", "." and digits typed), kInputPassword.
bool input_box(const QString& prompt, const QString& title, const QString& initial, int mode,
               QString& out);

// Whether a save dialog asks before the user picks a file that exists. A caller that never
// replaces the file it is given (it writes beside it) says so, and the dialog does not ask.
enum class ExistingFile { confirm_replace, never_replaced };

// Runs an open or save dialog; the filter is written "描述|模式|描述|模式", patterns separated
// by ";". Returns the chosen path (with the default extension when the name has none) or an
// empty text when cancelled.
QString run_file_dialog(FileDialogKind kind, const QString& title, const QString& filter,
                        const QString& default_extension, QWidget* owner = nullptr,
                        ExistingFile existing = ExistingFile::confirm_replace);

// The filter in Qt's form: "描述 (*.a *.b);;...".
QString qt_file_filter(const QString& filter);

// Runs a ready-made dialog modally (print preview and the like); returns its result code.
int run_modal(QDialog* dialog);

// Shows a window that deletes itself on close modally and returns once it has been destroyed.
void run_modal_window(QWidget* window);

// ---- The seam ----

enum class ModalKind { message_box, input_box, file_dialog, window };

struct ModalRequest {
  ModalKind kind = ModalKind::message_box;
  QString text;   // message text or input prompt
  QString title;  // as shown, defaults applied
  int icon = kIconNone;
  bool yes_no = false;
  QStringList buttons;  // the message box's button captions
  QString initial;      // input box
  int mode = kInputText;
  FileDialogKind file_kind = FileDialogKind::open;
  QString filter;  // as the program wrote it
  QString default_extension;
  ExistingFile existing = ExistingFile::confirm_replace;
  QString object_name;       // modal window
  QPointer<QWidget> window;  // modal window or dialog, alive while the responder runs
};

struct ModalAnswer {
  int button = kButtonOk;
  bool accepted = false;  // input box and file dialog: OK
  QString text;           // the typed text or the chosen path
};

// For a window request the answer is not used: the responder drives the live window itself,
// and a window it leaves open is closed as with its close box.
using ModalResponderFn = std::function<ModalAnswer(const ModalRequest&)>;

// Installs fn (empty: real dialogs again); returns the responder it replaces.
ModalResponderFn set_modal_responder(ModalResponderFn fn);

// What was shown, in one line: its kind, then its text, title or object name.
QString describe_modal(const ModalRequest& request);

// Called with a request a ModalResponder had no answer for. The test support installs one that
// fails the running test; with none installed the description goes to stderr and the process
// aborts, so a forgotten answer never passes unnoticed. Returns the handler it replaces.
using UnansweredModalFn = std::function<void(const ModalRequest&)>;
UnansweredModalFn set_unanswered_modal_handler(UnansweredModalFn fn);

// A responder with queued answers for the lifetime of the object. A request with no answer
// left is reported as unanswered (see set_unanswered_modal_handler) and then gets the declining
// answer: OK (or No for Yes/No and Yes/No/Cancel), Cancel, no file, the window closed. After
// decline_the_rest() such requests get the declining answer without a report.
class ModalResponder {
 public:
  ModalResponder();
  ~ModalResponder();
  ModalResponder(const ModalResponder&) = delete;
  ModalResponder& operator=(const ModalResponder&) = delete;

  ModalResponder& answer_message(int button);
  ModalResponder& answer_input(const QString& text);
  ModalResponder& cancel_input();
  ModalResponder& answer_file(const QString& path);  // empty = cancelled
  ModalResponder& answer_window(std::function<void(QWidget*)> drive);
  // The next modal window is closed as with its close box.
  ModalResponder& close_window();
  // From now on whatever is shown with no answer queued is declined, not reported.
  ModalResponder& decline_the_rest();

  const std::vector<ModalRequest>& shown() const { return shown_; }
  std::vector<ModalRequest> shown(ModalKind kind) const;
  // The texts of the message boxes shown, in order.
  QStringList messages() const;
  void clear_shown() { shown_.clear(); }

 private:
  ModalAnswer respond(const ModalRequest& request);

  std::deque<int> buttons_;
  std::deque<std::optional<QString>> inputs_;
  std::deque<QString> files_;
  std::deque<std::function<void(QWidget*)>> windows_;
  std::vector<ModalRequest> shown_;
  bool decline_unanswered_ = false;
  ModalResponderFn previous_;
};

}  // namespace vn
