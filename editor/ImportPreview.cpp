/*
 * Shows what an import of channel source files would do to the database before anything is
 * applied. Sources come from chosen files, a chosen folder or the system's scan-tables folder,
 * read through the reader given to the constructor. Each new source, mode change or checked row
 * reruns PlanImport against the model, which the dialog only reads. The table, gauges, summary and
 * report are then refreshed from the plan. FillRows rebuilds the table's items only when sources
 * are added; ShowCounts only rewrites their text, check state and colour, so it must follow
 * FillRows.
 */
#include "editor/ImportPreview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/latin1.h"
#include "editor/database_report.h"
#include "ui/app_context.h"

namespace ci = orvane::channelimport;

namespace {

constexpr const char* kCaption = "Import";
constexpr int kWidth = 960;
constexpr int kHeight = 680;

// Debian's dtv-scan-tables, where the system keeps them.
const char* const kSystemScanTables = "/usr/share/dvb/dvb-s";

// Plan texts and reports are UTF-8; Local is for paths and exception messages in the local 8-bit
// encoding, the same encoding toLocal8Bit uses when paths go to the reader.
QString Utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QString Local(const std::string& s) {
  return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

// Only non-zero counts are joined, so added 3, changed 0 and unchanged 5 gives "3 new, 5
// unchanged", and all zeros give an empty cell.
QString CountsText(const ci::ItemCounts& c) {
  QStringList parts;
  auto part = [&parts](int n, const char* what) {
    if (n > 0) parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
  };
  part(c.added, "new");
  part(c.changed, "changed");
  part(c.unchanged, "unchanged");
  part(c.leftOut, "left out");
  part(c.removed, "removed");
  return parts.join(QStringLiteral(", "));
}

QProgressBar* Gauge(QWidget* parent, const char* name, int maximum) {
  auto* g = new QProgressBar(parent);
  g->setObjectName(QLatin1String(name));
  g->setRange(0, maximum);
  g->setTextVisible(true);
  return g;
}

// The bar's value is clamped into its range, so a plan over the limit shows a full bar while the
// text keeps the real count, e.g. "Transponders after the import: 4100 / 3,999".
void ShowGauge(QProgressBar* gauge, const char* what, int n, const char* maximumText) {
  gauge->setValue(std::clamp(n, 0, gauge->maximum()));
  gauge->setFormat(QStringLiteral("%1 after the import: %2 / %3")
                       .arg(QLatin1String(what))
                       .arg(n)
                       .arg(QLatin1String(maximumText)));
}

}  // namespace

TfrmImportPreview::TfrmImportPreview(orvane::ui::AppContext& app, const DATABASESATELLITETABLE& model,
                                     SourceReader read, QWidget* parent)
    : QDialog(parent), app_(app), model_(model), read_(std::move(read)) {
  setObjectName(QStringLiteral("frmImportPreview"));
  setWindowTitle(kCaption);
  resize(kWidth, kHeight);
  setSizeGripEnabled(true);

  // Auto-default is off so that a focused button does not become the dialog's default button for
  // Enter.
  auto button = [this](const char* name, const QString& caption, void (TfrmImportPreview::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  btnAddFiles = button("btnAddFiles", QStringLiteral("Add files..."), &TfrmImportPreview::btnAddFilesClick);
  btnAddFolder =
      button("btnAddFolder", QStringLiteral("Add folder..."), &TfrmImportPreview::btnAddFolderClick);
  btnAddScanTables = button("btnAddScanTables", QStringLiteral("Add the system's scan tables"),
                            &TfrmImportPreview::btnAddScanTablesClick);
  btnApply = button("btnApply", QStringLiteral("Apply"), &TfrmImportPreview::btnApplyClick);
  btnCancel = button("btnCancel", QStringLiteral("Cancel"), &TfrmImportPreview::btnCancelClick);

  cbMode = new QComboBox(this);
  cbMode->setObjectName(QStringLiteral("cbMode"));
  // In the order of MergeMode.
  cbMode->addItems({QStringLiteral("Update: add what is missing, refresh symbol rates and FEC"),
                    QStringLiteral("Add: only add what is missing"),
                    QStringLiteral("Replace: the satellites' transponders become the lists'")});
  // cbModeChange turns the row index straight into a MergeMode, so the items above must stay in
  // that enum's order.
  connect(cbMode, &QComboBox::currentIndexChanged, this, &TfrmImportPreview::cbModeChange);

  // The position column carries each row's check box, which switches that satellite's part of the
  // import on or off.
  sgSatellites = new QTableWidget(0, 6, this);
  sgSatellites->setObjectName(QStringLiteral("sgSatellites"));
  sgSatellites->setHorizontalHeaderLabels({QStringLiteral("Position"), QStringLiteral("Name"),
                                           QStringLiteral("File"), QStringLiteral("Lands on"),
                                           QStringLiteral("Transponders"), QStringLiteral("Channels")});
  sgSatellites->verticalHeader()->hide();
  // A folder of scan tables brings hundreds of rows: one text line each.
  sgSatellites->verticalHeader()->setDefaultSectionSize(sgSatellites->fontMetrics().height() + 6);
  sgSatellites->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgSatellites->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgSatellites->horizontalHeader()->setStretchLastSection(true);
  sgSatellites->setWordWrap(false);
  // itemChanged also fires when code sets items, which is why FillRows and ShowCounts block the
  // table's signals while they write.
  connect(sgSatellites, &QTableWidget::itemChanged, this, &TfrmImportPreview::sgSatellitesItemChanged);

  lbSummary = new QLabel(this);
  lbSummary->setObjectName(QStringLiteral("lbSummary"));
  // The gauges' maxima are the database's storage limits for transponders and channel entries.
  ggTransponders = Gauge(this, "ggTransponders", kMaxStoredTransponders);
  ggChannels = Gauge(this, "ggChannels", kChannelTableEntries);

  memoReport = new QPlainTextEdit(this);
  memoReport->setObjectName(QStringLiteral("memoReport"));
  memoReport->setReadOnly(true);
  memoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* sourcesRow = new QHBoxLayout;
  sourcesRow->addWidget(btnAddFiles);
  sourcesRow->addWidget(btnAddFolder);
  sourcesRow->addWidget(btnAddScanTables);
  sourcesRow->addStretch(1);
  sourcesRow->addWidget(new QLabel(QStringLiteral("Mode:"), this));
  sourcesRow->addWidget(cbMode);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(sgSatellites);
  splitter->addWidget(memoReport);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* gaugesRow = new QHBoxLayout;
  gaugesRow->addWidget(ggTransponders);
  gaugesRow->addWidget(ggChannels);
  auto* buttonsRow = new QHBoxLayout;
  buttonsRow->addWidget(lbSummary, 1);
  buttonsRow->addWidget(btnApply);
  buttonsRow->addWidget(btnCancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(sourcesRow);
  column->addWidget(splitter, 1);
  column->addLayout(gaugesRow);
  column->addLayout(buttonsRow);

  // With no sources yet, the plan is empty and the summary asks for files, a folder or the scan
  // tables.
  SetScanTablesFolder(QLatin1String(kSystemScanTables));
  Replan();
  ShowCounts();
}

TfrmImportPreview::~TfrmImportPreview() = default;

// The scan-tables button is enabled only if the folder exists when this is called; otherwise its
// tooltip says the folder is not there.
void TfrmImportPreview::SetScanTablesFolder(const QString& folder) {
  scanTables_ = folder;
  const bool there = QFileInfo(folder).isDir();
  btnAddScanTables->setEnabled(there);
  btnAddScanTables->setToolTip(there ? folder : folder + QStringLiteral(" is not there"));
}

// ---- Sources
// ----------------------------------------------------------------------------------------------------

void TfrmImportPreview::btnAddFilesClick() {
  // The kind of a file is told from its content, so every file is offered.
  orvane::ui::FileDialogRequest request;
  request.title = kCaption;
  request.filter = QStringLiteral("All files|*");
  request.initialDir = QStringLiteral(".");
  // A cancelled dialog or an empty choice returns without touching the sources or the plan.
  const auto chosen = app_.prompts().ChooseOpenFiles(request);
  if (!chosen || chosen->isEmpty()) return;
  std::vector<std::string> paths;
  for (const QString& path : *chosen) paths.push_back(path.toLocal8Bit().toStdString());
  AddSources(paths);
}

void TfrmImportPreview::btnAddFolderClick() {
  orvane::ui::FileDialogRequest request;
  request.title = kCaption;
  request.initialDir = QStringLiteral(".");
  const auto chosen = app_.prompts().ChooseFolder(request);
  if (!chosen || chosen->isEmpty()) return;
  // The folder goes to the reader as a single path, and the reader may return several source files
  // for it.
  AddSources({chosen->toLocal8Bit().toStdString()});
}

void TfrmImportPreview::btnAddScanTablesClick() {
  AddSources({scanTables_.toLocal8Bit().toStdString()});
}

// Every path is read into a local list first, so one failing read shows its message, returns false
// and adds nothing from any of the paths.
bool TfrmImportPreview::AddSources(const std::vector<std::string>& paths) {
  std::vector<ci::SourceFile> read;
  for (const std::string& path : paths) {
    try {
      std::vector<ci::SourceFile> files = read_(path);
      std::move(files.begin(), files.end(), std::back_inserter(read));
    } catch (const std::exception& e) {
      // A SourceError names the file and the line.
      app_.prompts().Message(Local(e.what()), orvane::ui::MessageKind::Error, kCaption);
      return false;
    }
  }
  // options_.enabled holds one flag per satellite of sources_, in source order; it is first
  // brought to the current count (new flags on) so the flags appended below line up with their
  // files.
  std::size_t satellites = 0;
  for (const ci::SourceFile& file : sources_) satellites += file.satellites.size();
  options_.enabled.resize(satellites, true);
  for (ci::SourceFile& file : read) {
    // A file whose path is already among the sources is skipped, so adding the same folder twice
    // does not double its satellites.
    const bool known = std::any_of(sources_.begin(), sources_.end(),
                                   [&](const ci::SourceFile& s) { return s.path == file.path; });
    if (known) continue;
    options_.enabled.insert(options_.enabled.end(), file.satellites.size(), true);
    sources_.push_back(std::move(file));
  }
  // The plan is made first because FillRows builds its rows from it, and ShowCounts comes last
  // because it writes into the items FillRows created.
  Replan();
  FillRows();
  ShowCounts();
  return true;
}

// ---- Planning
// ---------------------------------------------------------------------------------------------------

void TfrmImportPreview::cbModeChange() {
  // Clamping keeps the cast inside the three modes; an index of -1, when nothing is selected,
  // becomes the first mode.
  options_.mode = static_cast<ci::MergeMode>(std::clamp(cbMode->currentIndex(), 0, 2));
  Replan();
  ShowCounts();
}

void TfrmImportPreview::sgSatellitesItemChanged(QTableWidgetItem* item) {
  // Only the position column's check box steers the plan, and rows beyond the plan are ignored.
  if (!item || item->column() != kPositionColumn) return;
  const auto row = static_cast<std::size_t>(item->row());
  if (row >= plan_.satellites.size()) return;
  const bool checked = item->checkState() == Qt::Checked;
  // A flag list shorter than the plan is grown to the plan's size, with the new flags on, before
  // this row's flag is read.
  if (options_.enabled.size() <= row) options_.enabled.resize(plan_.satellites.size(), true);
  // A check state equal to the stored flag changes nothing, so the plan is not redone.
  if (options_.enabled[row] == checked) return;
  options_.enabled[row] = checked;
  Replan();
  ShowCounts();
}

void TfrmImportPreview::Replan() {
  ci::PlanImport(model_, sources_, options_, plan_);
  // Apply is enabled only when the plan changes at least one slot of the database.
  btnApply->setEnabled(!plan_.changedSlots.empty());
}

void TfrmImportPreview::FillRows() {
  // The blocker keeps the new check-box items from calling sgSatellitesItemChanged while the table
  // is rebuilt.
  const QSignalBlocker quiet(sgSatellites);
  sgSatellites->setRowCount(static_cast<int>(plan_.satellites.size()));
  for (int r = 0; r < sgSatellites->rowCount(); ++r) {
    const ci::SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(r)];
    // The origin is the file plus ":line" only when the line is positive, e.g. "a.conf:12"; it
    // appears as the tooltip of the name and file cells.
    const QString origin =
        Local(p.origin.file) + (p.origin.line > 0 ? QStringLiteral(":%1").arg(p.origin.line) : "");
    auto* position = new QTableWidgetItem(Utf8(ci::PositionText(p.eastPosition)));
    position->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    sgSatellites->setItem(r, kPositionColumn, position);
    auto* name = new QTableWidgetItem(orvane::text::FromLatin1(p.name));
    name->setToolTip(origin);
    sgSatellites->setItem(r, kNameColumn, name);
    // The file cell shows only the file name; the full origin is in its tooltip.
    auto* file = new QTableWidgetItem(QFileInfo(Local(p.file)).fileName());
    file->setToolTip(origin);
    sgSatellites->setItem(r, kFileColumn, file);
    // The match and count cells start empty, and ShowCounts fills them.
    for (const int c : {kMatchColumn, kTranspondersColumn, kChannelsColumn})
      sgSatellites->setItem(r, c, new QTableWidgetItem);
  }
}

void TfrmImportPreview::ShowCounts() {
  {
    const QSignalBlocker quiet(sgSatellites);
    // Only rows present both in the table and in the plan are written, since ShowCounts can run
    // before FillRows has made rows for a new plan.
    const int rows = std::min<int>(sgSatellites->rowCount(), static_cast<int>(plan_.satellites.size()));
    for (int r = 0; r < rows; ++r) {
      const ci::SatellitePlan& p = plan_.satellites[static_cast<std::size_t>(r)];
      sgSatellites->item(r, kPositionColumn)->setCheckState(p.enabled ? Qt::Checked : Qt::Unchecked);
      sgSatellites->item(r, kMatchColumn)->setText(Utf8(p.matchText));
      // An unchecked row keeps its match text but has no counts, and every cell after its position
      // is drawn in the disabled text colour.
      sgSatellites->item(r, kTranspondersColumn)->setText(p.enabled ? CountsText(p.transponders) : QString());
      sgSatellites->item(r, kChannelsColumn)->setText(p.enabled ? CountsText(p.channels) : QString());
      const QBrush ink = p.enabled ? palette().text() : palette().brush(QPalette::Disabled, QPalette::Text);
      for (int c = kNameColumn; c <= kChannelsColumn; ++c) sgSatellites->item(r, c)->setForeground(ink);
    }
    // The columns are fitted again because the counts' texts change with each plan.
    sgSatellites->resizeColumnsToContents();
  }

  ShowGauge(ggTransponders, "Transponders", plan_.transponders, "3,999");
  ShowGauge(ggChannels, "Channels", plan_.channels, "400");

  int onDatabase = 0, fresh = 0, leftOut = 0, unchecked = 0;
  for (const ci::SatellitePlan& p : plan_.satellites) {
    // Each satellite is counted once: unchecked first, whatever it matches; a checked one is
    // existing, new, or otherwise counted as left out.
    if (!p.enabled)
      ++unchecked;
    else if (p.match == ci::SatelliteMatch::Existing)
      ++onDatabase;
    else if (p.match == ci::SatelliteMatch::New)
      ++fresh;
    else
      ++leftOut;
  }
  if (sources_.empty())
    lbSummary->setText(
        QStringLiteral("Add files, a folder or the system's scan tables to see what they bring."));
  else
    lbSummary->setText(
        QStringLiteral("%1 files, %2 satellites: %3 on satellites of the database, %4 new, %5 left "
                       "out, %6 not checked")
            .arg(sources_.size())
            .arg(plan_.satellites.size())
            .arg(onDatabase)
            .arg(fresh)
            .arg(leftOut)
            .arg(unchecked));

  // The report is the difference between the model and the plan's result, followed by a "left out"
  // section only when the plan left something out.
  std::string report = orvane::editor::DiffReport(model_, *plan_.result, plan_.diff, "the database",
                                                  "the database after the import");
  const std::string leftOutReport = ci::LeftOutReport(plan_);
  if (!leftOutReport.empty()) report += "\nleft out:\n" + leftOutReport;
  memoReport->setPlainText(Utf8(report));
}

// ---- Closing
// ----------------------------------------------------------------------------------------------------

void TfrmImportPreview::btnApplyClick() {
  // Apply only accepts the dialog, and it can be pressed only when Replan found a slot to change.
  accept();
}

void TfrmImportPreview::btnCancelClick() {
  reject();
}
