/*
 * Implements the two Prompts. QtPrompts builds each message box, question and file dialog with the
 * active window as parent and runs it modally. RecordingPrompts appends one Entry per call to its
 * log and pops the next scripted answer from a queue, falling back to No, Cancel or nullopt. The
 * free helpers do the shared conversions: ToQtFilter turns the program's filter into QFileDialog's
 * form, and WithDefaultSuffix lets recorded saves return the names the real dialog would.
 * PlaceBeside picks where a question box goes so that it does not cover a widget.
 */
#include "ui/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace orvane::ui {

// Parts are taken in pairs of description and patterns: "Pictures|*.jpg;*.jpeg" becomes "Pictures
// (*.jpg *.jpeg)", and several pairs are joined with ";;".
QString ToQtFilter(const QString& programFilter) {
  const QStringList parts = programFilter.split('|');
  QStringList out;
  // The bound i + 1 < size drops a trailing description that has no pattern after it.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    // Qt separates the patterns of one filter with spaces, where the program uses ';'.
    patterns.replace(';', ' ');
    const QString shown = QStringLiteral(" (%1)").arg(patterns);
    // A description that names its patterns already keeps them once.
    out << (parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
  }
  // A filter without '|', such as "*.bin", yields no pair, so it is passed on whole. An empty
  // filter stays empty.
  if (out.isEmpty() && !programFilter.isEmpty()) out << programFilter;
  return out.join(QStringLiteral(";;"));
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  // Only the file name's own suffix counts. "dir.d/mine" has none, so it becomes "dir.d/mine.tpd",
  // while "mine.dat" is returned unchanged.
  if (suffix.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

namespace {

// The detail as a second, smaller text; a long one (a line per satellite of a large download) would push the
// buttons off the screen, so it goes behind "Show Details..." with its first lines shown.
void SetDetail(QMessageBox& box, const QString& detail) {
  constexpr int kShownLines = 15;
  // A box sizes itself to its main text, which is often a few words: a sentence under it would wrap into a
  // narrow column. Up to this width the detail keeps its lines whole.
  constexpr int kDetailWidth = 460;
  // With no detail the informative text stays unset, and the font and width steps below are
  // skipped.
  if (detail.isEmpty()) return;
  const QStringList lines = detail.split(QLatin1Char('\n'));
  // Forty lines, for example, show as the first 15 plus a "..." line, and the whole text goes
  // behind the details button.
  if (lines.size() <= kShownLines) {
    box.setInformativeText(detail);
  } else {
    box.setInformativeText(lines.mid(0, kShownLines).join(QLatin1Char('\n')) + QStringLiteral("\n..."));
    box.setDetailedText(detail);
  }
  // The label is found by Qt's object name. When it is not found, the detail keeps Qt's own font
  // and width.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    QFont smaller = label->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
    label->setFont(smaller);
    int widest = 0;
    // The lines are measured after the smaller font is set. The minimum width is the widest line
    // plus one, capped at kDetailWidth, so a short detail does not widen the box.
    for (const QString& line : lines.mid(0, kShownLines))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(std::min(widest + 1, kDetailWidth));
  }
}

}  // namespace

// The caption is not shown: every box is titled kMessageTitle.
void QtPrompts::Message(const QString& text, MessageKind kind, const QString&, const QString& detail) {
  QMessageBox::Icon icon = QMessageBox::Information;
  // Information keeps the default icon.
  switch (kind) {
    case MessageKind::Error:
      icon = QMessageBox::Critical;
      break;
    case MessageKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case MessageKind::Information:
      break;
  }
  QMessageBox box(icon, QString::fromLatin1(kMessageTitle), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  SetDetail(box, detail);
  box.exec();
}

bool QtPrompts::AskYesNo(const QString& text, const QString&, const QString& detail) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kMessageTitle), text,
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  SetDetail(box, detail);
  // Any result other than Yes, including a box closed without a button, counts as No.
  return box.exec() == QMessageBox::Yes;
}

namespace {

// Room for the window frame, which is not known before the box is on screen: a title bar and borders.
constexpr QSize kFrameAllowance(8, 32);

// A question box that moves itself beside a widget once it knows its own size.
class BoxBeside : public QMessageBox {
 public:
  // keep_ is a QPointer, so a widget deleted before the box shows reads as null and the box stays
  // where Qt put it.
  BoxBeside(const QWidget* keep, const QString& title, const QString& text)
      : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow()),
        keep_(keep) {}

 protected:
  void showEvent(QShowEvent* e) override {
    // The base call must run first: size() is only final after it.
    QMessageBox::showEvent(e);  // sizes the box
    // For a missing or hidden widget, no placement is made.
    if (!keep_ || !keep_->isVisible()) return;
    const QScreen* screen = keep_->screen();
    if (!screen) return;
    const QRect keep(keep_->mapToGlobal(QPoint(0, 0)), keep_->size());
    // The frame allowance is added because move() on a top-level window places its frame, not just
    // its contents.
    move(PlaceBeside(keep, size() + kFrameAllowance, screen->availableGeometry()));
  }

 private:
  QPointer<const QWidget> keep_;
};

}  // namespace

QPoint PlaceBeside(const QRect& keep, const QSize& box, const QRect& screen) {
  constexpr int kGap = 8;
  // screen.right() + 1 is the exclusive right edge. When the box is wider than the screen,
  // std::max wins and the box starts at the left edge.
  const auto clampX = [&](int x) {
    return std::max(screen.left(), std::min(x, screen.right() + 1 - box.width()));
  };
  const auto clampY = [&](int y) {
    return std::max(screen.top(), std::min(y, screen.bottom() + 1 - box.height()));
  };
  // This centres the box on the widget's middle. Keep (100,100,240,200) with box 300x150: center y
  // is 199, so y = 199 - 75 = 124, and the right-hand choice has x = 339 + 1 + 8 = 348.
  const int besideY = clampY(keep.center().y() - box.height() / 2);
  const int besideX = clampX(keep.center().x() - box.width() / 2);
  const QPoint choices[] = {
      {keep.right() + 1 + kGap, besideY},
      {keep.left() - kGap - box.width(), besideY},
      {besideX, keep.bottom() + 1 + kGap},
      {besideX, keep.top() - kGap - box.height()},
  };
  QPoint best;
  qint64 leastCovered = -1;
  for (const QPoint& p : choices) {
    const QRect at(p, box);
    // The first candidate lying wholly on the screen is returned as it is, without clamping.
    if (screen.contains(at)) return p;
    const QRect onScreen(QPoint(clampX(p.x()), clampY(p.y())), box);
    const QRect covered = onScreen.intersected(keep);
    const qint64 area = covered.isEmpty() ? 0 : qint64{covered.width()} * covered.height();
    // A strict < keeps the earlier candidate on a tie, and -1 marks that none has been seen yet.
    // Keep (100,100,600,450) on an 800x600 screen: "above" clamps to y = 0 and covers only rows
    // 100 to 149, the least, giving (249, 0).
    if (leastCovered < 0 || area < leastCovered) {
      leastCovered = area;
      best = onScreen.topLeft();
    }
  }
  return best;
}

bool QtPrompts::AskYesNoBeside(const QString& text, const QWidget* keepInSight) {
  // The placement happens in BoxBeside::showEvent, which runs inside exec().
  BoxBeside box(keepInSight, QString::fromLatin1(kMessageTitle), text);
  return box.exec() == QMessageBox::Yes;
}

SaveChoice QtPrompts::AskSaveDiscardCancel(const QString& text, const QString&) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kMessageTitle), text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                  QApplication::activeWindow());
  // Enter saves and Escape cancels.
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::Save;
    case QMessageBox::Discard:
      return SaveChoice::Discard;
    // A box closed in any other way is taken as Cancel.
    default:
      return SaveChoice::Cancel;
  }
}

namespace {
// The chosen files; empty when the user cancels. `several`: an open dialog that takes more than one file.
QStringList RunDialog(const FileDialogRequest& r, QFileDialog::AcceptMode mode, bool several = false) {
  // An empty initialDir opens the dialog in the working folder.
  QFileDialog dialog(QApplication::activeWindow(), r.title,
                     r.initialDir.isEmpty() ? QStringLiteral(".") : r.initialDir);
  dialog.setAcceptMode(mode);
  // ExistingFile refuses a new name in the dialog itself, and asks no overwrite question.
  dialog.setFileMode(several                                             ? QFileDialog::ExistingFiles
                     : mode == QFileDialog::AcceptOpen || r.existingFile ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
  // The suffix is only set for save dialogs, since open dialogs only accept existing names.
  if (mode == QFileDialog::AcceptSave) dialog.setDefaultSuffix(r.defaultSuffix);
  // The joined Qt form is split back into a list for setNameFilters. SkipEmptyParts makes an empty
  // filter give no filters at all.
  const QStringList filters = ToQtFilter(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  dialog.setNameFilters(filters);
  // filterIndex is 1-based: with "rom.bin|*.bin|All|*.*", an index of 2 selects "All (*.*)". An
  // index out of range keeps the dialog's first filter.
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[r.filterIndex - 1]);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  // A cancelled dialog yields an empty list, which First and ChooseOpenFiles turn into nullopt.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}
std::optional<QString> First(const QStringList& files) {
  if (files.isEmpty()) return std::nullopt;
  return files.front();
}
}  // namespace

std::optional<QString> QtPrompts::ChooseOpenFile(const FileDialogRequest& request) {
  return First(RunDialog(request, QFileDialog::AcceptOpen));
}
std::optional<QString> QtPrompts::ChooseSaveFile(const FileDialogRequest& request) {
  return First(RunDialog(request, QFileDialog::AcceptSave));
}
std::optional<QStringList> QtPrompts::ChooseOpenFiles(const FileDialogRequest& request) {
  QStringList files = RunDialog(request, QFileDialog::AcceptOpen, true);
  if (files.isEmpty()) return std::nullopt;
  return files;
}

// Only the title and initialDir are used; an empty result means the user cancelled.
std::optional<QString> QtPrompts::ChooseFolder(const FileDialogRequest& r) {
  const QString folder = QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), r.title, r.initialDir.isEmpty() ? QStringLiteral(".") : r.initialDir);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

void RecordingPrompts::Message(const QString& text, MessageKind kind, const QString& caption,
                               const QString& detail) {
  log.push_back({Entry::Type::Message, text, kind, caption, {}, detail});
}

SaveChoice RecordingPrompts::AskSaveDiscardCancel(const QString& text, const QString& caption) {
  // The kind Warning matches the icon of the real save question.
  log.push_back({Entry::Type::SaveQuestion, text, MessageKind::Warning, caption, {}, {}});
  // With no scripted choice the answer is Cancel, the choice that changes nothing.
  if (saveChoices.empty()) return SaveChoice::Cancel;
  const SaveChoice c = saveChoices.front();
  saveChoices.pop_front();
  return c;
}

bool RecordingPrompts::AskYesNo(const QString& text, const QString& caption, const QString& detail) {
  log.push_back({Entry::Type::Question, text, MessageKind::Information, caption, {}, detail});
  // With no scripted answer the answer is No.
  if (answers.empty()) return false;
  const bool a = answers.front();
  answers.pop_front();
  return a;
}

bool RecordingPrompts::AskYesNoBeside(const QString& text, const QWidget* keepInSight) {
  // This goes through AskYesNo, so it takes from answers and pushes exactly one Question entry;
  // log.back() below is that entry.
  const bool answer = AskYesNo(text, {}, {});
  log.back().keepInSight = keepInSight;
  return answer;
}

namespace {
// The next scripted answer of a dialog, or a cancel when none is left.
template <class T>
std::optional<T> TakeFront(std::deque<std::optional<T>>& queue) {
  std::optional<T> f;
  if (queue.empty()) return f;
  // swap moves the queued optional out. A queued nullopt scripts a cancel, just as an empty queue
  // does.
  f.swap(queue.front());
  queue.pop_front();
  return f;
}
}  // namespace

// The open, save and folder dialogs share the files queue, so scripted entries must follow the
// order of those calls.
std::optional<QString> RecordingPrompts::NextFile() {
  return TakeFront(files);
}

std::optional<QString> RecordingPrompts::ChooseOpenFile(const FileDialogRequest& request) {
  // For dialogs, the text field holds the proposed file name.
  log.push_back(
      {Entry::Type::OpenDialog, request.fileName, MessageKind::Information, request.title, request, {}});
  return NextFile();
}

std::optional<QString> RecordingPrompts::ChooseSaveFile(const FileDialogRequest& request) {
  log.push_back(
      {Entry::Type::SaveDialog, request.fileName, MessageKind::Information, request.title, request, {}});
  const std::optional<QString> f = NextFile();
  if (!f) return std::nullopt;
  // Only a scripted name is given the suffix; a scripted cancel stays nullopt.
  return WithDefaultSuffix(*f, request.defaultSuffix);  // as the real dialog adds it
}

std::optional<QStringList> RecordingPrompts::ChooseOpenFiles(const FileDialogRequest& request) {
  log.push_back(
      {Entry::Type::OpenFilesDialog, request.fileName, MessageKind::Information, request.title, request, {}});
  // The several-files dialog takes from fileLists, not from files.
  return TakeFront(fileLists);
}

std::optional<QString> RecordingPrompts::ChooseFolder(const FileDialogRequest& request) {
  // For the folder dialog, the text field holds initialDir, since there is no proposed file name.
  log.push_back(
      {Entry::Type::FolderDialog, request.initialDir, MessageKind::Information, request.title, request, {}});
  return NextFile();
}

QStringList RecordingPrompts::Messages() const {
  QStringList out;
  for (const auto& e : log)
    if (e.type == Entry::Type::Message) out << e.text;
  return out;
}

}  // namespace orvane::ui
