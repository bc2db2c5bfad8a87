/*
 * Hands out the built-in default satellite rows and transponders, compiled in from an included
 * data table, as read-only spans.
 */
#include "channeldb/korva_internal.h"

namespace korva {
namespace {
#include "channeldb/data/default_database.inc"
}  // namespace

std::span<const DefaultSatelliteRow> DefaultSatelliteTable() {
  return kDefaultSatelliteRows;
}
std::span<const DefaultTransponder> DefaultTransponders() {
  return kDefaultTransponders;
}

}  // namespace korva
