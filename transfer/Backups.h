// "Backups": the data area files in the backups folder (date, size, whether the channel database is there),
// from which the user picks what to restore. The upload window that opened it runs the restore.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "transfer/safe_writes.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvane::transfer {

inline constexpr const char* kCaptionBackupList = "Backups";

class TfrmBackups : public QDialog {
  Q_OBJECT

 public:
  TfrmBackups(const std::string& folder, QWidget* parent = nullptr);

  struct Choice {
    BackupEntry entry;
    RestoreChoice parts;
  };
  // What the user chose to restore; empty when the list was closed without a choice.
  const std::optional<Choice>& Chosen() const { return chosen_; }
  const std::vector<BackupEntry>& Entries() const { return entries_; }

  // Components.
  QLabel* lblFolder;
  QTableWidget* sgBackups;
  QPushButton* btnRestoreChannels;
  QPushButton* btnRestorePictures;
  QPushButton* btnRestoreBoth;
  QPushButton* btnClose;

 private:
  void sgBackupsSelectionChanged();
  void Restore(RestoreChoice parts);

  std::vector<BackupEntry> entries_;
  std::optional<Choice> chosen_;
};

}  // namespace orvane::transfer
