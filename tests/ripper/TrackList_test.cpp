/*
 * Tests TTrackList and the check-mark helpers beside it. Fill rebuilds the list from a disc
 * reader: one title and one set of value lines per track, plus a data flag that Rows and
 * DataTracks expose. Value and ValueList read those lines back for one track, and Rows turns the
 * list into display rows. CheckAllToggled, InvertedChecks, AudioTracksChecked and KeptChecks are
 * free functions that take the marks as vectors of bool and return new vectors, with data tracks
 * held apart from audio ones.
 */
#include "ripper/TrackList.h"

#include "RipperTestDiscs.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackList, FillGivesEachTrackItsTitleNumberAndLengthInThatOrder)
{
    DiscReader disc(ThreeTrackDisc());
    ASSERT_TRUE(disc.Opened());
    TTrackList tracks;
    // This entry is added before Fill, so the count of 3 and the empty CDARTIST below show that
    // Fill replaces the old tracks instead of appending to them.
    tracks.AddTrack(QStringLiteral("Left from the last disc"), {QStringLiteral("CDARTIST=Old")});
    tracks.Fill(disc.Reader());

    ASSERT_EQ(tracks.Count(), 3);
    EXPECT_EQ(tracks[1], QStringLiteral("Traccia 2"));
    // Value lines come in a fixed order (number, title, length), and the length is shown as
    // minutes and seconds.
    EXPECT_EQ(tracks.ValueLines(1),
              QStringList({QStringLiteral("TRACKNUMBER=2"), QStringLiteral("TRACKTITLE=Traccia 2"),
                           QStringLiteral("TRACKLENGTH=04:50")}));
    EXPECT_EQ(tracks.Value(0, QStringLiteral("CDARTIST")), QString());

    const std::vector<TTrackListRow> rows = tracks.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Caption, QStringLiteral("3"));
    EXPECT_EQ(rows[2].Title, QStringLiteral("Traccia 3"));
    EXPECT_EQ(rows[2].Length, QStringLiteral("03:30"));
}

TEST(TrackList, FillMarksTheDataTrackOfAnEnhancedCd)
{
    // The third member lists which tracks are data tracks, and DataTracks must return it
    // unchanged.
    DiscReader disc(FakeDisc{1, {0, 18635, 40350}, {false, false, true}, 56110});
    ASSERT_TRUE(disc.Opened());
    TTrackList tracks;
    tracks.Fill(disc.Reader());
    EXPECT_EQ(tracks.DataTracks(), std::vector<bool>({false, false, true}));
    EXPECT_TRUE(tracks.Rows()[2].Data);
    EXPECT_FALSE(tracks.Rows()[1].Data);
}

TEST(TrackList, ValuesAreLookedUpWithoutRegardToCase)
{
    TTrackList tracks;
    tracks.AddTrack(QStringLiteral("Intro"), {QStringLiteral("trackTitle=Intro")});
    EXPECT_EQ(tracks.Value(0, QStringLiteral("TRACKTITLE")), QStringLiteral("Intro"));
    EXPECT_EQ(tracks.Value(0, QStringLiteral("COMMENT")), QString());
    // An index past the end gives an empty string, and a negative index makes ValueList return
    // null, so callers must check for null before dereferencing.
    EXPECT_EQ(tracks.Value(5, QStringLiteral("TRACKTITLE")), QString());
    EXPECT_EQ(tracks.ValueList(-1), nullptr);
}

TEST(TrackList, RowsNumberByPositionAndShowAMissingLengthAsUnknown)
{
    TTrackList tracks;
    tracks.AddTrack(QStringLiteral("Edited"), {QStringLiteral("TRACKNUMBER=7"), QStringLiteral("TRACKTITLE=Edited")});
    const std::vector<TTrackListRow> rows = tracks.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Caption, QStringLiteral("1"));
    EXPECT_EQ(rows[0].Length, QStringLiteral("??:??"));
}

TEST(TrackList, CheckMarkCommands)
{
    using Checks = std::vector<bool>;
    struct Case {
        Checks before, data, checkAll, inverted;
    };
    const Checks audio(3, false);
    const Checks lastIsData = {false, false, true};
    // CheckAllToggled turns every audio track off when all of them are checked, and otherwise
    // checks every audio track. InvertedChecks flips the audio tracks only. For example, {false,
    // true, true} with the last track as data has audio {false, true}, which is not fully checked,
    // so check-all gives {true, true, false} and inversion gives {true, false, false}.
    const Case cases[] = {
        {{false, false, false}, audio, {true, true, true}, {true, true, true}},
        {{true, false, true}, audio, {true, true, true}, {false, true, false}},
        {{true, true, true}, audio, {false, false, false}, {false, false, false}},
        {{}, {}, {}, {}},
        // A data track is never checked in bulk, and counts for nothing in "every track".
        {{false, false, false}, lastIsData, {true, true, false}, {true, true, false}},
        {{true, true, false}, lastIsData, {false, false, false}, {false, false, false}},
        {{false, true, true}, lastIsData, {true, true, false}, {true, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAllToggled(c.before, c.data), c.checkAll);
        EXPECT_EQ(InvertedChecks(c.before, c.data), c.inverted);
    }
    // Pressing check-all twice after a scan marks every track, then none.
    EXPECT_EQ(CheckAllToggled(CheckAllToggled({false, false}, {}), {}), Checks({false, false}));
    EXPECT_EQ(AudioTracksChecked(lastIsData), Checks({true, true, false}));
}

TEST(TrackList, KeptChecksFollowPositions)
{
    // KeptChecks matches the new track count: extra marks are dropped, missing ones are filled
    // with false, and a count of 0 gives an empty vector.
    EXPECT_EQ(KeptChecks({true, false, true}, 2), std::vector<bool>({true, false}));
    EXPECT_EQ(KeptChecks({true}, 3), std::vector<bool>({true, false, false}));
    EXPECT_EQ(KeptChecks({true}, 0), std::vector<bool>());
}

} // namespace
