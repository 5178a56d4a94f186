// What the player says of the record of solved puzzles, in Italian, once for
// both players.
#pragma once

#include <cstddef>
#include <string>

#include "record.h"

namespace corvella::player {

// "Già risolto il 15 dicembre 2026", "... con 2 aiuti", "... dopo aver visto
// la soluzione", with no full stop.
std::string SolvedBeforeText(const Solve& solve);
// "Rebus risolti finora: 12."
std::string SolvedCountText(std::size_t count);
// One line on a record set aside or one that cannot be kept; empty when all is well.
std::string RecordNewsText(const RecordNews& news, const std::filesystem::path& folder);

}  // namespace corvella::player
