/*
 * Builds undoable commands that edit the database model held by DatabaseChanges. Every
 * ModelCommand reports a change after redo and undo: the first redo reports the change given at
 * construction, while later redos and all undos report the satellites shown at its place. Small
 * edits swap a value kept in the command with the model's, and a whole satellite is swapped
 * through a heap copy. Reorders keep an order and its inverse, while deletes and model replacement
 * keep compressed snapshots. HeldBytes estimates each command's memory.
 */
#include "editor/editor_commands.h"

#include <utility>

#include "editor/editor_core.h"
#include "editor/list_models.h"
#include "editor/model_snapshot.h"

namespace orvane::editor {

ModelCommand::ModelCommand(DatabaseChanges& changes, const QString& text, EditorPlace place,
                           const DatabaseChange& first)
    : QUndoCommand(text), changes_(changes), place_(place), first_(first) {}

void ModelCommand::redo() {
  // first is true only on the first redo; Do uses it for work done once, such as taking a
  // snapshot.
  const bool first = !done_;
  Do(first);
  done_ = true;
  changes_.Report(first ? first_ : DatabaseChange::SatellitesShownAt(place_));
}

void ModelCommand::undo() {
  Undo();
  changes_.Report(DatabaseChange::SatellitesShownAt(place_));
}

DATABASESATELLITETABLE& ModelCommand::db() const {
  return changes_.db();
}

namespace {

std::size_t StringHeap(const std::string& s) {
  // Short names live inside the string object itself.
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

std::size_t HeapOf(const DATABASECHANNELINFO& ch) {
  return StringHeap(ch.name);
}
// Only names own heap memory, so the sums walk every channel slot.
std::size_t HeapOf(const DATABASETRANSPONDERINFO& tp) {
  std::size_t n = 0;
  for (const auto& ch : tp.channels) n += HeapOf(ch);
  return n;
}
std::size_t HeapOf(const DATABASESATELLITEINFO& sat) {
  std::size_t n = StringHeap(sat.name);
  for (const auto& tp : sat.transponders) n += HeapOf(tp);
  return n;
}
std::size_t HeapOf(const SatelliteHeader& h) {
  return StringHeap(h.name);
}
// TransponderFields holds no heap memory.
std::size_t HeapOf(const TransponderFields&) {
  return 0;
}

// Swaps only the header fields and leaves the transponder list in place. Doing it twice restores
// both sides.
void Exchange(DATABASESATELLITEINFO& sat, SatelliteHeader& h) {
  std::swap(sat.name, h.name);
  std::swap(sat.diseqc, h.diseqc);
  std::swap(sat.eastPosition, h.eastPosition);
}
void Exchange(DATABASETRANSPONDERINFO& tp, TransponderFields& f) {
  std::swap(tp.frequency, f.frequency);
  std::swap(tp.symbolRate, f.symbolRate);
  std::swap(tp.polarity, f.polarity);
  std::swap(tp.fec, f.fec);
}
template <class T>
void Exchange(T& a, T& b) {
  std::swap(a, b);
}

// Exchanges a value kept in the command with the model's: the first run puts the new value in, and from then
// on the command holds whichever of the two the model does not.
template <class Target, class Value>
class ExchangeCommand : public ModelCommand {
 public:
  ExchangeCommand(DatabaseChanges& changes, Target& target, Value value, const DatabaseChange& change,
                  const QString& text, EditorPlace place)
      : ModelCommand(changes, text, place, change), target_(target), value_(std::move(value)) {}
  // Counts the command object plus the heap memory of the value it holds.
  std::size_t HeldBytes() const override { return sizeof(*this) + HeapOf(value_); }

 protected:
  // Do and Undo perform the same swap, each undoing the other.
  void Do(bool) override { Exchange(target_, value_); }
  void Undo() override { Exchange(target_, value_); }

 private:
  Target& target_;
  Value value_;
};

// A whole satellite is ~186 KB: kept on the heap, not inside the command object.
class SatelliteCommand : public ModelCommand {
 public:
  SatelliteCommand(DatabaseChanges& changes, DATABASESATELLITEINFO& target,
                   std::unique_ptr<DATABASESATELLITEINFO> value, const DatabaseChange& change,
                   const QString& text, EditorPlace place)
      : ModelCommand(changes, text, place, change), target_(target), value_(std::move(value)) {}
  // sizeof(*value_) counts the heap-allocated satellite itself, and HeapOf counts its names.
  std::size_t HeldBytes() const override { return sizeof(*this) + sizeof(*value_) + HeapOf(*value_); }

 protected:
  // value_ is dereferenced, so the factory must be given a non-null satellite.
  void Do(bool) override { std::swap(target_, *value_); }
  void Undo() override { std::swap(target_, *value_); }

 private:
  DATABASESATELLITEINFO& target_;
  std::unique_ptr<DATABASESATELLITEINFO> value_;
};

class ReorderCommand : public ModelCommand {
 public:
  ReorderCommand(DatabaseChanges& changes, std::vector<int> rowSlots, std::vector<int> order,
                 const QString& text, EditorPlace place)
      : ModelCommand(changes, text, place, DatabaseChange::SatellitesReworked()),
        slots_(std::move(rowSlots)),
        order_(std::move(order)),
        inverse_(InverseOrder(order_)) {}
  std::size_t HeldBytes() const override {
    return sizeof(*this) + (slots_.capacity() + order_.capacity() + inverse_.capacity()) * sizeof(int);
  }

 protected:
  // slots_ selects the rows; order_ is applied on redo and its inverse on undo.
  void Do(bool) override { ApplyOrder(SatelliteRows(db(), slots_), order_); }
  void Undo() override { ApplyOrder(SatelliteRows(db(), slots_), inverse_); }

 private:
  std::vector<int> slots_, order_, inverse_;
};

// Snapshots are kept compressed. Level 1: most of what a model repeats (names, PIDs in steps) is found at
// once; higher levels cost several times the time for a few per cent.
QByteArray Pack(const std::string& snapshot) {
  // The third argument is the compression level.
  QByteArray packed =
      qCompress(reinterpret_cast<const uchar*>(snapshot.data()), static_cast<qsizetype>(snapshot.size()), 1);
  packed.squeeze();  // the compressor's buffer is sized for bytes that do not compress
  return packed;
}
std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A delete is a reorder (the kept rows first, the deleted ones after them) followed by emptying every slot
// from the first deleted row on. What is emptied is kept as a compressed snapshot: a copy of 100 full
// satellites would take 18 MB of fresh memory, whose first touch alone costs more than the whole command may.
class DeleteSatellitesCommand : public ModelCommand {
 public:
  DeleteSatellitesCommand(DatabaseChanges& changes, std::vector<int> rowSlots, std::vector<int> order,
                          std::vector<int> emptied, const QString& text, EditorPlace place)
      : ModelCommand(changes, text, place, DatabaseChange::SatellitesReworked()),
        slots_(std::move(rowSlots)),
        order_(std::move(order)),
        inverse_(InverseOrder(order_)),
        emptied_(std::move(emptied)) {}
  std::size_t HeldBytes() const override {
    return sizeof(*this) +
           (slots_.capacity() + order_.capacity() + inverse_.capacity() + emptied_.capacity()) * sizeof(int) +
           static_cast<std::size_t>(packed_.capacity());
  }

 protected:
  void Do(bool first) override {
    // Reordering first puts the deleted satellites into the emptied slots before they are
    // snapshotted and cleared.
    ApplyOrder(SatelliteRows(db(), slots_), order_);
    // A redo finds the same satellites in the same slots as the first run did.
    if (first) packed_ = Pack(SnapshotSatellites(db(), emptied_));
    // at throws on an out-of-range slot instead of writing past the table.
    for (int s : emptied_) ClearSatellite(db().satellites.at(static_cast<std::size_t>(s)));
  }
  void Undo() override {
    // Reverses Do in the opposite order: first put the snapshot back into the emptied slots, then
    // apply the inverse order.
    const QByteArray bytes = qUncompress(packed_);
    RestoreSatellites(View(bytes), db());
    ApplyOrder(SatelliteRows(db(), slots_), inverse_);
  }

 private:
  std::vector<int> slots_, order_, inverse_, emptied_;
  QByteArray packed_;
};

class ReplacedModelCommand : public ModelCommand {
 public:
  // before is packed as the model state to return to; scratch is a shared buffer reused by every
  // snapshot and must outlive the command.
  ReplacedModelCommand(DatabaseChanges& changes, const std::string& before, std::string& scratch,
                       const QString& text, EditorPlace place, const DatabaseChange& first)
      : ModelCommand(changes, text, place, first), scratch_(scratch), other_(Pack(before)) {}
  std::size_t HeldBytes() const override {
    return sizeof(*this) + static_cast<std::size_t>(other_.capacity());
  }

 protected:
  void Do(bool first) override {
    // Nothing happens on the first redo, so the model must already hold the new state when the
    // command is pushed.
    if (!first) Exchange();
  }
  void Undo() override { Exchange(); }

 private:
  void Exchange() {
    // Packs the current model before restoring the other one, then keeps the packed current state
    // for the next exchange.
    SnapshotModel(db(), scratch_);
    QByteArray now = Pack(scratch_);
    const QByteArray bytes = qUncompress(other_);
    RestoreModel(View(bytes), db());
    other_ = std::move(now);
  }

  std::string& scratch_;
  QByteArray other_;
};

DATABASESATELLITEINFO& SatelliteOf(DatabaseChanges& changes, const DatabaseChange& change) {
  // at throws when the change names a slot outside the table.
  return changes.db().satellites.at(static_cast<std::size_t>(change.satellite));
}
DATABASETRANSPONDERINFO& TransponderOf(DatabaseChanges& changes, const DatabaseChange& change) {
  return SatelliteOf(changes, change).transponders.at(static_cast<std::size_t>(change.transponder));
}
}  // namespace

std::unique_ptr<ModelCommand> SetSatelliteHeader(DatabaseChanges& changes, SatelliteHeader after,
                                                 const DatabaseChange& change, const QString& text,
                                                 EditorPlace place) {
  // The header value is moved into the command; the model's own header moves into it on the first
  // redo.
  return std::make_unique<ExchangeCommand<DATABASESATELLITEINFO, SatelliteHeader>>(
      changes, SatelliteOf(changes, change), std::move(after), change, text, place);
}

std::unique_ptr<ModelCommand> SetTransponderFields(DatabaseChanges& changes, TransponderFields after,
                                                   const DatabaseChange& change, const QString& text,
                                                   EditorPlace place) {
  return std::make_unique<ExchangeCommand<DATABASETRANSPONDERINFO, TransponderFields>>(
      changes, TransponderOf(changes, change), after, change, text, place);
}

std::unique_ptr<ModelCommand> SetChannel(DatabaseChanges& changes, DATABASECHANNELINFO after,
                                         const DatabaseChange& change, const QString& text,
                                         EditorPlace place) {
  auto& channel = TransponderOf(changes, change).channels.at(static_cast<std::size_t>(change.channel));
  return std::make_unique<ExchangeCommand<DATABASECHANNELINFO, DATABASECHANNELINFO>>(
      changes, channel, std::move(after), change, text, place);
}

std::unique_ptr<ModelCommand> SetTransponder(DatabaseChanges& changes, DATABASETRANSPONDERINFO after,
                                             const DatabaseChange& change, const QString& text,
                                             EditorPlace place) {
  return std::make_unique<ExchangeCommand<DATABASETRANSPONDERINFO, DATABASETRANSPONDERINFO>>(
      changes, TransponderOf(changes, change), std::move(after), change, text, place);
}

std::unique_ptr<ModelCommand> SetSatellite(DatabaseChanges& changes,
                                           std::unique_ptr<DATABASESATELLITEINFO> after,
                                           const DatabaseChange& change, const QString& text,
                                           EditorPlace place) {
  return std::make_unique<SatelliteCommand>(changes, SatelliteOf(changes, change), std::move(after), change,
                                            text, place);
}

std::unique_ptr<ModelCommand> ReorderSatellites(DatabaseChanges& changes, std::vector<int> rowSlots,
                                                std::vector<int> order, const QString& text,
                                                EditorPlace place) {
  return std::make_unique<ReorderCommand>(changes, std::move(rowSlots), std::move(order), text, place);
}

std::unique_ptr<ModelCommand> DeleteSatelliteRows(DatabaseChanges& changes, std::vector<int> rowSlots,
                                                  const std::vector<bool>& selected, const QString& text,
                                                  EditorPlace place) {
  // As DeleteSatellites: the kept rows move to the front rows, the rows left over and every slot after the
  // last row become empty.
  std::vector<int> order = KeptRows(selected);
  const std::size_t kept = order.size();
  for (std::size_t r = 0; r < selected.size(); ++r)
    if (selected[r]) order.push_back(static_cast<int>(r));
  std::vector<int> emptied;
  for (std::size_t r = kept; r < rowSlots.size(); ++r) emptied.push_back(rowSlots[r]);
  // With no rows, the loop starts at kSatelliteSlots and adds nothing.
  for (int s = rowSlots.empty() ? kSatelliteSlots : rowSlots.back() + 1; s < kSatelliteSlots; ++s)
    emptied.push_back(s);
  return std::make_unique<DeleteSatellitesCommand>(changes, std::move(rowSlots), std::move(order),
                                                   std::move(emptied), text, place);
}

std::unique_ptr<ModelCommand> ReplacedModel(DatabaseChanges& changes, const std::string& before,
                                            std::string& scratch, const QString& text, EditorPlace place,
                                            const DatabaseChange& first) {
  // before must snapshot the model as it stood before the replacement already applied.
  return std::make_unique<ReplacedModelCommand>(changes, before, scratch, text, place, first);
}

}  // namespace orvane::editor
