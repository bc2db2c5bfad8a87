// File / "Import...": channel data from today's lists (satellites.xml, dvbv5 scan tables, lamedb, CSV) merged
// into the editor's database, shown before anything changes. One row per source satellite with a check box,
// where it lands and what it adds, changes, keeps and leaves out; the mode; gauges of what a save will hold;
// the comparison of the database with the result. The merge itself lives in channelimport/merge; this window
// reads the sources, plans again whenever a check box or the mode changes, and hands the plan to the editor,
// which applies it as one step.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "channeldb/records.h"
#include "channelimport/merge.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
namespace orvane::ui {
class AppContext;
}

class TfrmImportPreview : public QDialog {
  Q_OBJECT

 public:
  // Reads a file, or every file of a folder, throwing SourceError (the editor gives ReadSources).
  using SourceReader = std::function<std::vector<orvane::channelimport::SourceFile>(const std::string&)>;

  // Previews an import into `model`, which must not change while the window is open.
  TfrmImportPreview(orvane::ui::AppContext& app, const DATABASESATELLITETABLE& model, SourceReader read,
                    QWidget* parent = nullptr);
  ~TfrmImportPreview() override;

  // ---- Handlers ----
  void btnAddFilesClick();
  void btnAddFolderClick();
  void btnAddScanTablesClick();
  void cbModeChange();
  void sgSatellitesItemChanged(QTableWidgetItem* item);
  void btnApplyClick();
  void btnCancelClick();

  // Reads the files or folders and adds what they hold as sources. When one of them cannot be read, the user
  // is told which file and line, and none of them is added. Files already among the sources are passed over.
  bool AddSources(const std::vector<std::string>& paths);

  // The plan as the window shows it; once the window was closed with Apply, the one to apply.
  const orvane::channelimport::ImportPlan& plan() const { return plan_; }
  const std::vector<orvane::channelimport::SourceFile>& sources() const { return sources_; }

  // Where the system keeps its scan tables (a test points it elsewhere before the window is shown).
  void SetScanTablesFolder(const QString& folder);

  // ---- Components ----
  QPushButton* btnAddFiles;
  QPushButton* btnAddFolder;
  QPushButton* btnAddScanTables;
  QComboBox* cbMode;
  QTableWidget* sgSatellites;  // one row per source satellite; the first column holds the check box
  QLabel* lbSummary;
  QProgressBar* ggTransponders;
  QProgressBar* ggChannels;
  QPlainTextEdit* memoReport;
  QPushButton* btnApply;
  QPushButton* btnCancel;

  // The columns of sgSatellites.
  enum Column {
    kPositionColumn,
    kNameColumn,
    kFileColumn,
    kMatchColumn,
    kTranspondersColumn,
    kChannelsColumn
  };

 private:
  void Replan();
  void FillRows();    // new rows after the sources changed
  void ShowCounts();  // the rows' texts, gauges, summary and report after a plan

  orvane::ui::AppContext& app_;
  const DATABASESATELLITETABLE& model_;
  SourceReader read_;
  QString scanTables_;
  std::vector<orvane::channelimport::SourceFile> sources_;
  orvane::channelimport::MergeOptions options_;
  orvane::channelimport::ImportPlan plan_;
};
