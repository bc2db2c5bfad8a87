// Figures for the editor: start-up to the shown main window, and the editor's commands on a full database
// (156 satellites x 120 transponders x 32 channels), each through the window's own handler; every command
// that changes the model also with the undo and redo of its step, and what the undo history keeps.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/bench_timing.h"
#include "editor/EditSatelliteTransponder.h"
#include "editor/database_files.h"
#include "editor/list_box.h"
#include "shell/EditSatTp.h"
#include "shell/window_set.h"
#include "ui/app_context.h"

namespace fs = std::filesystem;
using orvane::bench::Clock;

namespace {

using orvane::bench::MsSince;

// Fills every satellite, transponder and channel slot so the benchmarks run on a full database.
// The seed is fixed and the generator steps with 32-bit wrap-around, so every run builds the same
// names, positions and frequencies.
void FillFullDatabase(DATABASESATELLITETABLE& db) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int s = 0; s < kSatelliteSlots; ++s) {
    auto& sat = db.satellites[s];
    sat.name = "Satellite " + std::to_string(next() % 100000);
    // next() % 3600 plus 1 gives positions 1 to 3600, so no satellite gets position 0.
    sat.eastPosition = 1 + next() % 3600;
    for (int t = 0; t < kTransponderSlots; ++t) {
      auto& tp = sat.transponders[t];
      // next() % 2000 puts frequencies in 10700..12699, and t % 4 == 3 picks transponders 3, 7, 11
      // and so on.
      tp = {static_cast<std::int32_t>(10700 + next() % 2000),
            t % 4 == 3 ? 0 : 27500,  // some analog ones, so that Sort by AD and by DA move rows
            static_cast<std::int32_t>(next() % 2),
            3,
            {}};
      // Channel c gets 100+c, 200+c and 100+c, so channel 5 gets 105, 205, 105 and the name
      // "Channel 5".
      for (int c = 0; c < kChannelSlots; ++c)
        tp.channels[c] = {100 + c, 200 + c, 100 + c, "Channel " + std::to_string(c)};
    }
  }
}

// Runs `command` `runs` times (after `prepare` each time, not timed) and prints the median.
void Report(const char* name, int runs, const std::function<void()>& prepare,
            const std::function<void()>& command) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = Clock::now();
    command();
    times.push_back(MsSince(start));
  }
  // Taken before the sort, which would lose the run order, so a slow first call shows beside the
  // median.
  const double first = times.front();
  std::sort(times.begin(), times.end());
  // With 15 runs, times.size() / 2 is index 7, the eighth of fifteen sorted values.
  std::printf("%-40s median %7.2f ms  max %7.2f ms  first %7.2f ms  (%d runs)\n", name,
              times[times.size() / 2], times.back(), first, runs);
}

using orvane::bench::Median;

// A command that makes one undoable step: the time of the command itself (its undo bookkeeping included),
// of the undo and of the redo, medians and maxima over `runs`, and the bytes the step keeps.
void ReportStep(const char* name, int runs, const std::function<void()>& prepare,
                const std::function<void()>& command, QUndoStack& stack,
                const std::function<std::size_t()>& held) {
  std::vector<double> doing, undoing, redoing;
  std::size_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    prepare();
    // Emptied before each command so that count() afterwards holds only the steps this command
    // pushed.
    stack.clear();
    auto start = Clock::now();
    command();
    doing.push_back(MsSince(start));
    // A command that made no step or several would make the undo and redo figures meaningless, so
    // the benchmark prints the count and stops without its summary line.
    if (stack.count() != 1) {
      std::printf("%-40s made %d steps instead of one\n", name, stack.count());
      return;
    }
    // Measured while the step is on the stack and before its undo; the printed figure is the last
    // run's.
    bytes = held();
    start = Clock::now();
    // Undo and redo are timed separately; redo puts back the command's result, which the next
    // prepare replaces anyway.
    stack.undo();
    undoing.push_back(MsSince(start));
    start = Clock::now();
    stack.redo();
    redoing.push_back(MsSince(start));
  }
  auto max = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("%-40s do %7.2f (max %7.2f)  undo %7.2f (max %7.2f)  redo %7.2f (max %7.2f) ms  keeps %9zu B\n",
              name, Median(doing), max(doing), Median(undoing), max(undoing), Median(redoing), max(redoing),
              bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = Clock::now();
  // Without a display the toolkit runs offscreen; the last argument 0 keeps any QT_QPA_PLATFORM
  // the caller already set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string tmpl = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX and creates the directory. Working there makes relative names such
  // as full.tpd and saved.tpd land in it, and ORVANE_WINDIR sends the parameter file that the main
  // window writes when shown there too.
  const fs::path dir = ::mkdtemp(tmpl.data());
  fs::current_path(dir);
  ::setenv("ORVANE_WINDIR", (dir / "windows").c_str(), 1);

  // Start-up as main() does it: toolkit, the twelve windows, the main window shown.
  QApplication app(argc, argv);
  orvane::ui::AppContext context;
  orvane::ui::RecordingPrompts prompts;  // no dialog may block a benchmark
  // Puts the recording prompts into the context for as long as scoped lives, so file questions
  // take queued answers.
  orvane::ui::ScopedPrompts scoped(context, prompts);
  orvane::shell::DeclareWindows(context);
  auto& windows = context.windows();
  windows.CreateAll();
  auto* main = &windows.Get<TfrmIRDTool>();
  main->show();
  // Lets the queued show and paint events run before the start-up time is taken.
  QApplication::processEvents();
  std::printf("%-44s %8.2f ms\n", "start-up to the main window shown", MsSince(processStart));

  auto* editor = &windows.Get<TfrmEditSatTP>();
  auto& program = context.program();
  auto& db = program.database;
  // Fills the program's own database in place; RefillSatelliteList then brings the editor's lists
  // up to date with it.
  FillFullDatabase(db);
  editor->RefillSatelliteList();
  // A heap copy of the full model, which restore assigns back before each timed command so every
  // run starts from the same data.
  const auto full = std::make_unique<DATABASESATELLITETABLE>(db);
  const int namedSlots = kSatelliteSlots;
  // The Open benchmarks read this file; without it they would time a failed open, so the benchmark
  // ends here.
  if (!orvane::editor::SaveDatabaseFile("full.tpd", db, namedSlots, program.satelliteImage,
                                        program.satelliteNameTable, program.channelTable)
           .ok()) {
    std::fprintf(stderr, "could not write full.tpd\n");
    return 1;
  }
  auto restore = [&] {
    db = *full;
    editor->RefillSatelliteList();
  };
  const int runs = 15;

  // Each Open run queues one file name for the editor's file prompt to take.
  Report(
      "Open (full database file)", runs, [&] { prompts.files.push_back(QStringLiteral("full.tpd")); },
      [&] { editor->Open1Click(); });
  Report(
      "Save (two files)", runs,
      [&] {
        restore();
        prompts.files.push_back(QStringLiteral("saved.tpd"));
        prompts.answers.push_back(true);  // "cannot hold the whole channel database. Save anyway?"
      },
      [&] { editor->Saveas1Click(); });
  Report("Sort by name (156 satellites)", runs, restore, [&] { editor->Sortbyname1Click(); });
  Report("Sort by degree (156 satellites)", runs, restore, [&] { editor->Sortbydegree2Click(); });
  Report("Sort by frequency (120 transponders)", runs, restore, [&] { editor->Sortbyfrequency1Click(); });
  Report("Sory by KU->C (120 transponders)", runs, restore, [&] { editor->SorybyKUC1Click(); });
  Report(
      "drop of 100 selected satellite rows", runs,
      [&] {
        restore();
        auto* list = editor->lbSatelliteNameList;
        // r * 3 / 2 selects 100 rows spread over 0..148 with every third row left out: r = 0, 1,
        // 2, 3 gives rows 0, 1, 3, 4.
        for (int r = 0; r < 100; ++r) list->SetRowSelected(r * 3 / 2, true);
      },
      [&] { editor->lbSatelliteNameListDragDrop(20); });
  Report(
      "drop of 100 selected transponder rows", runs,
      [&] {
        restore();
        auto* list = editor->lbTransponderList;
        // Here the 100 rows are contiguous, 0..99, and they are dropped at row 110.
        for (int r = 0; r < 100; ++r) list->SetRowSelected(r, true);
      },
      [&] { editor->lbTransponderListDragDrop(110); });
  Report(
      "delete 100 selected satellite rows", runs,
      [&] {
        restore();
        for (int r = 0; r < 100; ++r) editor->lbSatelliteNameList->SetRowSelected(r, true);
      },
      [&] { editor->Delete1Click(); });

  // ---- Undoable steps
  std::printf("\nEach step with its undo and redo (medians of %d runs, full database):\n", runs);
  // The editor's own undo stack; ReportStep and history clear it and read its count.
  auto& stack = *editor->undoStack;
  auto held = [&] { return editor->UndoHistoryBytes(); };
  // Record dialogs: the driver types into the first input and presses Save, as a user would.
  auto saveDialogs = [&](const QString& firstInput) {
    // The driver answers dialogs only while the returned object lives, which is why each group of
    // dialog steps sits in its own block.
    return std::make_unique<orvane::ui::ScopedModalDriver>(context, [firstInput](QDialog& d) {
      d.show();
      // Only the first line edit is filled, with the text each group passes in.
      if (auto edits = d.findChildren<QLineEdit*>(); !edits.isEmpty()) edits.front()->setText(firstInput);
      for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save")) b->click();
    });
  };
  auto selectRows = [](OrvaneListBox* list, int from, int count) {
    list->clearSelection();
    // The loop stops at RowCount, so a range that runs past the end selects fewer rows.
    for (int r = from; r < from + count && r < list->RowCount(); ++r) list->SetRowSelected(r, true);
  };
  {
    auto driver = saveDialogs(QStringLiteral("Renamed satellite"));
    // Row 7 is made current so that Edit works on that satellite.
    ReportStep(
        "Edit satellite", runs, [&] { restore(), editor->lbSatelliteNameList->SetCurrentRow(7); },
        [&] { editor->Edit1Click(); }, stack, held);
    ReportStep(
        "Add satellite (155 there)", runs,
        [&] {
          db = *full;
          // Slot 155 is emptied so Add has one free slot to fill, leaving the 155 satellites the
          // label names.
          db.satellites[155] = DATABASESATELLITEINFO{};
          editor->RefillSatelliteList();
        },
        [&] { editor->Add3Click(); }, stack, held);
  }
  // Rows 10..109 are selected before the delete.
  ReportStep(
      "Delete 100 satellites", runs, [&] { restore(), selectRows(editor->lbSatelliteNameList, 10, 100); },
      [&] { editor->Delete1Click(); }, stack, held);
  // Rows 0..99 are selected and dropped at row 120.
  ReportStep(
      "Move (drop) 100 satellites", runs, [&] { restore(), selectRows(editor->lbSatelliteNameList, 0, 100); },
      [&] { editor->lbSatelliteNameListDragDrop(120); }, stack, held);
  ReportStep(
      "Sort by name", runs, restore, [&] { editor->Sortbyname1Click(); }, stack, held);
  ReportStep(
      "Sort by degree", runs, restore, [&] { editor->Sortbydegree2Click(); }, stack, held);
  {
    auto driver = saveDialogs(QStringLiteral("12345"));
    ReportStep(
        "Edit transponder", runs, restore, [&] { editor->pmEditTransponderClick(); }, stack, held);
    ReportStep(
        "Add transponder (119 there)", runs,
        [&] {
          db = *full;
          // Transponder slot 119 of the first satellite is emptied for Add2Click to fill.
          db.satellites[0].transponders[119] = DATABASETRANSPONDERINFO{};
          editor->RefillSatelliteList();
        },
        [&] { editor->Add2Click(); }, stack, held);
  }
  ReportStep(
      "Delete 100 transponders", runs, [&] { restore(), selectRows(editor->lbTransponderList, 0, 100); },
      [&] { editor->DeleteTpClick(); }, stack, held);
  ReportStep(
      "Move (drop) 100 transponders", runs, [&] { restore(), selectRows(editor->lbTransponderList, 0, 100); },
      [&] { editor->lbTransponderListDragDrop(110); }, stack, held);
  ReportStep(
      "Sort by frequency", runs, restore, [&] { editor->Sortbyfrequency1Click(); }, stack, held);
  ReportStep(
      "Sory by KU->C", runs, restore, [&] { editor->SorybyKUC1Click(); }, stack, held);
  ReportStep(
      "Sort by AD", runs, restore, [&] { editor->SortbyAD1Click(); }, stack, held);
  ReportStep(
      "Sort by DA", runs, restore, [&] { editor->SortbyDA1Click(); }, stack, held);
  ReportStep(
      "Paste TPs (60 into 60)", runs,
      [&] {
        restore();
        editor->CopyAllTPs1Click();
        // The copy above is taken from the unchanged model, before this cut.
        db.satellites[0].transponders[60].frequency = 0;  // the list ends after 60 rows
        editor->RefillSatelliteList();
      },
      [&] { editor->PasteTPs1Click(); }, stack, held);
  {
    auto driver = saveDialogs(QStringLiteral("999"));
    ReportStep(
        "Edit channel", runs, [&] { restore(), editor->lbManualAnalogChannelList->SetCurrentRow(5); },
        [&] { editor->Edit2Click(); }, stack, held);
    ReportStep(
        "Add channel (31 there)", runs,
        [&] {
          db = *full;
          // Channel slot 31 of the first transponder is emptied for Add1Click to fill.
          db.satellites[0].transponders[0].channels[31] = DATABASECHANNELINFO{};
          editor->RefillSatelliteList();
        },
        [&] { editor->Add1Click(); }, stack, held);
  }
  ReportStep(
      "Delete 20 channels", runs, [&] { restore(), selectRows(editor->lbManualAnalogChannelList, 0, 20); },
      [&] { editor->Delete2Click(); }, stack, held);
  ReportStep(
      "Move (drop) 20 channels", runs,
      [&] { restore(), selectRows(editor->lbManualAnalogChannelList, 0, 20); },
      [&] { editor->lbManualAnalogChannelListDragDrop(25); }, stack, held);
  // Each run queues the file name again, because every Open takes one from the prompts.
  ReportStep(
      "Open over the full model", runs,
      [&] { restore(), prompts.files.push_back(QStringLiteral("full.tpd")); }, [&] { editor->Open1Click(); },
      stack, held);
  ReportStep(
      "Load downloaded data over the full model", runs, restore, [&] { editor->Button1Click(); }, stack,
      held);
  std::printf(
      "  (Load downloaded data finds no index here: it empties the model, the step keeps the full one)\n");

  // ---- What 100 steps keep
  std::printf("\nUndo history of 100 steps on the full database (the history keeps %d):\n",
              stack.undoLimit());
  // Each history starts from the full model with an empty, clean stack and runs 100 steps. It
  // reports how many steps the stack holds, which undoLimit can cap, and the bytes they keep.
  auto history = [&](const char* name, const std::function<void(int)>& step) {
    restore();
    stack.clear();
    stack.setClean();
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) step(i);
    const double ms = MsSince(start);
    std::printf("%-52s %3d steps  %8.2f MiB  (%.0f ms for all)\n", name, stack.count(),
                static_cast<double>(editor->UndoHistoryBytes()) / (1024.0 * 1024.0), ms);
  };
  auto onSatellite = [&](int i) {
    // i % kSatelliteSlots wraps the row past the last satellite, and the mouse-down handler runs
    // as a left click on that row would.
    editor->lbSatelliteNameList->SetCurrentRow(i % kSatelliteSlots);
    editor->lbSatelliteNameListMouseDown(Qt::LeftButton, {});
  };
  history("100 x Delete 100 transponders (each satellite)", [&](int i) {
    onSatellite(i);
    selectRows(editor->lbTransponderList, 0, 100);
    editor->DeleteTpClick();
  });
  history("100 x Sort by frequency (each satellite)", [&](int i) {
    onSatellite(i);
    editor->Sortbyfrequency1Click();
  });
  history("100 x Delete one satellite", [&](int) {
    // Always the first row, so each step deletes whichever satellite is first at that point.
    selectRows(editor->lbSatelliteNameList, 0, 1);
    editor->Delete1Click();
  });
  {
    int typed = 0;  // every edit stores a new value, so that each one is a step
    orvane::ui::ScopedModalDriver driver(context, [&typed](QDialog& d) {
      d.show();
      // typed counts up from 0, so the hundred edits type 1000 to 1099.
      d.findChildren<QLineEdit*>().front()->setText(QString::number(1000 + typed++));
      for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save")) b->click();
    });
    history("100 x Edit channel", [&](int i) {
      editor->lbManualAnalogChannelList->SetCurrentRow(i % kChannelSlots);
      editor->Edit2Click();
    });
  }
  history("100 mixed (sorts, drops, deletes, edits of each kind)", [&](int i) {
    onSatellite(i);
    // Five kinds in turn, twenty of each over the 100 steps.
    switch (i % 5) {
      case 0:
        editor->SorybyKUC1Click();
        break;
      case 1:
        selectRows(editor->lbTransponderList, 0, 10);
        editor->lbTransponderListDragDrop(50);
        break;
      case 2:
        editor->Sortbydegree2Click();
        editor->Sortbyname1Click();
        break;
      case 3:
        selectRows(editor->lbManualAnalogChannelList, 0, 3);
        editor->Delete2Click();
        break;
      default:
        // Row 150 is a single satellite near the end of the list.
        selectRows(editor->lbSatelliteNameList, 150, 1);
        editor->Delete1Click();
        break;
    }
  });
  history("100 x Open of the full file (each keeps the model before)", [&](int) {
    prompts.files.push_back(QStringLiteral("full.tpd"));
    editor->Open1Click();
  });
  // Leaves an empty, clean history before the windows are destroyed.
  stack.clear();
  stack.setClean();

  // Each Save of the full model warns (once per Save) that the file cannot hold all of it.
  if (!prompts.Messages().isEmpty())
    std::printf("messages shown: %lld, the first: %s\n", static_cast<long long>(prompts.Messages().size()),
                prompts.Messages().front().toLocal8Bit().data());
  // The windows go before the QApplication does at the end of main.
  windows.Clear();
  // The process leaves the temporary directory so it can be removed; the error_code overload
  // reports failure in ec instead of throwing.
  fs::current_path("/");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
