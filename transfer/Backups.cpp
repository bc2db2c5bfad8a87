/*
 * Builds a dialog that lists the backups found in a folder and lets the user pick one entry and
 * which parts of it to restore. The constructor fills `entries_` from `ListBackups(folder)` and
 * shows one table row per entry, so table row i is always `entries_[i]`. Each selection change
 * enables only the restore buttons that fit the selected entry. A restore button stores the entry
 * and the chosen parts in `chosen_` and accepts the dialog. Close rejects it and leaves `chosen_`
 * empty, so the caller reads `Chosen()` once the dialog has ended.
 */
#include "transfer/Backups.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvane::transfer {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 360;
// The order must match the header labels and the `cells` array below; `kColumns` is the count of
// columns.
enum Column { kDate, kSize, kDatabase, kFile, kColumns };

}  // namespace

TfrmBackups::TfrmBackups(const std::string& folder, QWidget* parent)
    : QDialog(parent), entries_(ListBackups(folder)) {
  setObjectName(QStringLiteral("frmBackups"));
  setWindowTitle(QString::fromLatin1(kCaptionBackupList));
  resize(kWidth, kHeight);

  lblFolder = new QLabel(this);
  lblFolder->setObjectName(QStringLiteral("lblFolder"));
  lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFolder->setText(entries_.empty()
                         ? QStringLiteral("No backups yet in %1").arg(QString::fromStdString(folder))
                         : QStringLiteral("Backups in %1").arg(QString::fromStdString(folder)));

  sgBackups = new QTableWidget(static_cast<int>(entries_.size()), kColumns, this);
  sgBackups->setObjectName(QStringLiteral("sgBackups"));
  sgBackups->setHorizontalHeaderLabels({"Date", "Size", "Channel database", "File"});
  sgBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgBackups->setSelectionMode(QAbstractItemView::SingleSelection);
  sgBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgBackups->setWordWrap(false);
  sgBackups->verticalHeader()->hide();
  sgBackups->horizontalHeader()->setStretchLastSection(true);
  const QLocale locale(QLocale::English);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const BackupEntry& e = entries_[i];
    const int row = static_cast<int>(i);
    // Only a file of exactly the data area image size counts as whole; any other size gets "bytes:
    // not a data area" and "-" in the database column.
    const bool whole = e.size == kDataAreaImageSize;
    const QString date =
        QDateTime::fromSecsSinceEpoch(e.taken).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The English locale groups thousands, so a size of 262144 shows as "262,144 bytes".
    const QString size = locale.toString(static_cast<qulonglong>(e.size)) +
                         (whole ? QStringLiteral(" bytes") : QStringLiteral(" bytes: not a data area"));
    const QString database = !whole                   ? QStringLiteral("-")
                             : e.holdsChannelDatabase ? QStringLiteral("yes")
                                                      : QStringLiteral("no");
    // The cells must stay in `Column` order, since the loop below places `cells[c]` in column c.
    const QString cells[kColumns] = {date, size, database, QString::fromStdString(e.name)};
    for (int c = 0; c < kColumns; ++c) sgBackups->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  sgBackups->resizeColumnsToContents();

  btnRestoreChannels = new QPushButton(QStringLiteral("Restore channel data"), this);
  btnRestoreChannels->setObjectName(QStringLiteral("btnRestoreChannels"));
  btnRestorePictures = new QPushButton(QStringLiteral("Restore pictures"), this);
  btnRestorePictures->setObjectName(QStringLiteral("btnRestorePictures"));
  btnRestoreBoth = new QPushButton(QStringLiteral("Restore both"), this);
  btnRestoreBoth->setObjectName(QStringLiteral("btnRestoreBoth"));
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnRestoreChannels, btnRestorePictures, btnRestoreBoth}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFolder);
  layout->addWidget(sgBackups);
  layout->addLayout(buttons);

  connect(sgBackups, &QTableWidget::itemSelectionChanged, this, [this] { sgBackupsSelectionChanged(); });
  connect(btnRestoreChannels, &QPushButton::clicked, this, [this] { Restore({true, false}); });
  connect(btnRestorePictures, &QPushButton::clicked, this, [this] { Restore({false, true}); });
  connect(btnRestoreBoth, &QPushButton::clicked, this, [this] { Restore({true, true}); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Runs once before any selection, so all three restore buttons start disabled.
  sgBackupsSelectionChanged();
}

void TfrmBackups::sgBackupsSelectionChanged() {
  const int row = sgBackups->currentRow();
  // A current row can exist with nothing selected, so both conditions are needed before `row` is
  // used to index `entries_`.
  const bool selected = row >= 0 && !sgBackups->selectedItems().isEmpty();
  const BackupEntry* e = selected ? &entries_[static_cast<std::size_t>(row)] : nullptr;
  // Only what a restore would not refuse.
  const bool whole = e && e->size == kDataAreaImageSize;
  btnRestorePictures->setEnabled(whole);
  // Restoring channels, or both parts, also needs the channel database; pictures need only a whole
  // data area.
  btnRestoreChannels->setEnabled(whole && e->holdsChannelDatabase);
  btnRestoreBoth->setEnabled(whole && e->holdsChannelDatabase);
}

void TfrmBackups::Restore(RestoreChoice parts) {
  const int row = sgBackups->currentRow();
  // With no current row (-1) the click does nothing and the dialog stays open.
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  // The parts arrive as {channels, pictures} from the button lambdas, e.g. "Restore pictures"
  // gives {false, true}.
  chosen_ = Choice{entries_[static_cast<std::size_t>(row)], parts};
  accept();
}

}  // namespace orvane::transfer
