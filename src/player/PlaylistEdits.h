#pragma once
// Changes of the playlist that must keep the current entry in place. Any thread.

#include <QList>

class TStrings;

// Deletes the entries at rows (any order) and moves currentIndex with the entry it named: down
// by the deleted entries before it; when that entry goes, to the next one that remains,
// wrapping to 0.
void DeleteEntries(TStrings& playlist, QList<int> rows, int& currentIndex);
