// Every message box, yes/no question and file dialog of the program goes through Prompts, so that windows can
// be driven in tests: QtPrompts shows real dialogs, RecordingPrompts records each message in order and
// answers from a script.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace orvane::ui {

enum class MessageKind { Information, Error, Warning };

// The answer to "save the unsaved changes first?".
enum class SaveChoice { Save, Discard, Cancel };

// The title of every message box and question, whichever window asks.
inline constexpr char kMessageTitle[] = "Orvane";

struct FileDialogRequest {
  QString title;
  QString filter;       // in the program's own notation, for example "*.tpd|*.tpd" or "rom.bin|*.bin"
  int filterIndex = 1;  // 1-based, as the program's dialogs count
  QString initialDir;   // "." = the working folder
  QString fileName;     // proposed name
  // Save dialogs: added (with its dot) to a chosen name without a suffix, so that the file shows under the
  // dialog's filter the next time.
  QString defaultSuffix;
  // Only a file that exists may be chosen. A save dialog then asks no overwrite question: the file is
  // patched, not replaced.
  bool existingFile = false;
};

// `path` with `suffix` added when its file name has none (the rule of the save dialogs' defaultSuffix).
QString WithDefaultSuffix(const QString& path, const QString& suffix);

class Prompts {
 public:
  virtual ~Prompts() = default;
  // A modal message box with the text, titled kMessageTitle. `caption` names the window that asks (kept in
  // the record for tests). `detail`, when given, is the reason the program knows (the port layer's, the
  // system's), shown as a second, smaller line.
  virtual void Message(const QString& text, MessageKind kind = MessageKind::Information,
                       const QString& caption = {}, const QString& detail = {}) = 0;
  // A confirmation box with Yes and No; true for Yes. `detail` as for Message.
  virtual bool AskYesNo(const QString& text, const QString& caption = {}, const QString& detail = {}) = 0;
  // The same, placed beside `keepInSight` (the picture the question is about) instead of over it.
  virtual bool AskYesNoBeside(const QString& text, const QWidget* keepInSight) {
    (void)keepInSight;
    return AskYesNo(text);
  }
  // A box with Save, Discard and Cancel (Save the default, Escape = Cancel).
  virtual SaveChoice AskSaveDiscardCancel(const QString& text, const QString& caption = {}) = 0;
  // File dialogs; nullopt when the user cancels.
  virtual std::optional<QString> ChooseOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> ChooseSaveFile(const FileDialogRequest& request) = 0;
  // Several existing files at once; nullopt when the user cancels.
  virtual std::optional<QStringList> ChooseOpenFiles(const FileDialogRequest& request) = 0;
  // An existing folder (the request's filter is not used); nullopt when the user cancels.
  virtual std::optional<QString> ChooseFolder(const FileDialogRequest& request) = 0;

  void Error(const QString& text) { Message(text, MessageKind::Error); }
};

class QtPrompts : public Prompts {
 public:
  void Message(const QString& text, MessageKind kind, const QString& caption, const QString& detail) override;
  bool AskYesNo(const QString& text, const QString& caption, const QString& detail) override;
  bool AskYesNoBeside(const QString& text, const QWidget* keepInSight) override;
  SaveChoice AskSaveDiscardCancel(const QString& text, const QString& caption) override;
  std::optional<QString> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<QStringList> ChooseOpenFiles(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;
};

// Where a box of `box` size (its frame included) goes so that `keep` stays in sight, all in screen
// coordinates: right of it, else left, else below, else above, the first that lies wholly on `screen`; when
// none does, the one that covers least of `keep`, moved onto the screen as far as it fits.
QPoint PlaceBeside(const QRect& keep, const QSize& box, const QRect& screen);

// Turns "desc|pattern|desc|pattern" into Qt's "desc (pattern);;..." form.
QString ToQtFilter(const QString& programFilter);

// For tests: records every prompt in order; answers questions and dialogs from queues (a question with no
// scripted answer is answered No, a save question with none Cancel, a dialog with none is cancelled).
class RecordingPrompts : public Prompts {
 public:
  struct Entry {
    enum class Type {
      Message,
      Question,
      SaveQuestion,
      OpenDialog,
      SaveDialog,
      OpenFilesDialog,
      FolderDialog
    } type;
    QString text;  // message or question text; for a dialog, the proposed file name
    MessageKind kind = MessageKind::Information;
    QString caption;
    FileDialogRequest request;  // dialogs only
    QString detail;             // messages and questions
    // Questions asked beside a widget: that widget.
    const QWidget* keepInSight = nullptr;
  };

  void Message(const QString& text, MessageKind kind, const QString& caption, const QString& detail) override;
  bool AskYesNo(const QString& text, const QString& caption, const QString& detail) override;
  bool AskYesNoBeside(const QString& text, const QWidget* keepInSight) override;
  SaveChoice AskSaveDiscardCancel(const QString& text, const QString& caption) override;
  std::optional<QString> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<QStringList> ChooseOpenFiles(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;

  std::deque<bool> answers;                          // for AskYesNo
  std::deque<SaveChoice> saveChoices;                // for AskSaveDiscardCancel
  std::deque<std::optional<QString>> files;          // for the file dialogs and the folder dialog
  std::deque<std::optional<QStringList>> fileLists;  // for the several-files dialog
  std::vector<Entry> log;

  // The texts of all messages (not questions or dialogs), in order.
  QStringList Messages() const;

 private:
  std::optional<QString> NextFile();
};

}  // namespace orvane::ui
