/*
 * Deletes playlist rows while moving the current index along with the entry it named.
 */
#include "player/PlaylistEdits.h"

#include "vcl/core/StringList.h"

#include <algorithm>

void DeleteEntries(TStrings& playlist, QList<int> rows, int& currentIndex)
{
    std::sort(rows.begin(), rows.end());
    // Duplicates go, so no row is counted twice in before.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // E.g. rows {1,3,5} with currentIndex 4 give before 2, so the index becomes 2.
    const int before = static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](int row) { return row < currentIndex; }));
    // Deleting from the highest row down keeps the lower rows' positions valid.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        if (*row >= 0 && *row < playlist.Count())
            playlist.Delete(*row);
    // The entry itself going leaves the next one in its place.
    currentIndex -= before;
    if (currentIndex >= playlist.Count() || currentIndex < 0)
        currentIndex = 0;
}
