/*
 * Tests how a track's tag fields are shown for editing and written back. TrackTagTexts turns one
 * track's value lines into seven texts in the order of TrackTagFields. StoreTrackTags takes texts
 * in that same order and writes them into one track of a TTrackList: it changes lines, adds new
 * ones and removes the lines whose text was emptied. The fixture's three tracks each start with
 * four value lines, and EditedTexts builds the input for StoreTrackTags from the shown texts.
 */
#include "ripper/TrackTags.h"

#include "ripper/TrackList.h"

#include <gtest/gtest.h>
#include <map>

namespace {

class TrackTagsTest : public ::testing::Test {
protected:
    TrackTagsTest()
    {
        for (int track = 1; track <= 3; ++track)
            m_tracks.AddTrack(QStringLiteral("Song %1").arg(track),
                              {QStringLiteral("TRACKNUMBER=%1").arg(track), QStringLiteral("TRACKTITLE=Song %1").arg(track),
                               QStringLiteral("CDTITLE=Album"), QStringLiteral("COMMENT=Nice")});
    }

    // The edits as they show the track, with some of them changed.
    QStringList EditedTexts(int index, const std::map<QString, QString>& edits) const
    {
        // Starting from the texts as they are shown means every field the test does not edit goes
        // back unchanged, so only the named edits can change the track.
        QStringList texts = TrackTagTexts(*m_tracks.ValueList(index));
        for (size_t i = 0; i < TrackTagFields.size(); ++i) {
            // Edits are matched by each field's EditName. A key that no field carries is ignored
            // without an error.
            if (const auto edit = edits.find(QLatin1String(TrackTagFields[i].EditName)); edit != edits.end())
                texts[qsizetype(i)] = edit->second;
        }
        return texts;
    }

    TTrackList m_tracks;
};

TEST_F(TrackTagsTest, EditsShowTheTrackValuesInFieldOrder)
{
    // Missing keys show as empty strings. The positions here are the title at 0, the album at 2,
    // the number at 3 and the comment at 6.
    EXPECT_EQ(TrackTagTexts(*m_tracks.ValueList(1)),
              QStringList({QStringLiteral("Song 2"), QString(), QStringLiteral("Album"), QStringLiteral("2"), QString(),
                           QString(), QStringLiteral("Nice")}));
}

TEST_F(TrackTagsTest, AnEditChangesOnlyTheSelectedTrack)
{
    // The TagAlbum edit writes CDTITLE, and only for index 2; the other two tracks keep "Album".
    StoreTrackTags(m_tracks, 2, EditedTexts(2, {{QStringLiteral("TagAlbum"), QStringLiteral("Other album")}}));
    EXPECT_EQ(m_tracks.Value(2, QStringLiteral("CDTITLE")), QStringLiteral("Other album"));
    EXPECT_EQ(m_tracks.Value(0, QStringLiteral("CDTITLE")), QStringLiteral("Album"));
    EXPECT_EQ(m_tracks.Value(1, QStringLiteral("CDTITLE")), QStringLiteral("Album"));
    // The list keeps its title; names and tags take the value.
    StoreTrackTags(m_tracks, 0, EditedTexts(0, {{QStringLiteral("TagTitolo"), QStringLiteral("Renamed")}}));
    // The list entry's own title is not changed by a TagTitolo edit; only the TRACKTITLE value
    // line is.
    EXPECT_EQ(m_tracks[0], QStringLiteral("Song 1"));
    EXPECT_EQ(m_tracks.Value(0, QStringLiteral("TRACKTITLE")), QStringLiteral("Renamed"));
}

TEST_F(TrackTagsTest, AnEmptiedFieldRemovesItsLineAndANewOneIsAdded)
{
    // An empty text removes the field's line, and text for a key that is absent (CDYEAR) adds a
    // new line.
    StoreTrackTags(m_tracks, 0, EditedTexts(0, {{QStringLiteral("TagCommento"), QString()},
                                                {QStringLiteral("TagAnno"), QStringLiteral("1999")}}));
    const TStringList& values = *m_tracks.ValueList(0);
    EXPECT_EQ(values.IndexOfName(QStringLiteral("COMMENT")), -1);
    EXPECT_EQ(values.Values(QStringLiteral("CDYEAR")), QStringLiteral("1999"));

    StoreTrackTags(m_tracks, 0, EditedTexts(0, {{QStringLiteral("TagTraccia"), QString()}}));
    EXPECT_EQ(values.IndexOfName(QStringLiteral("TRACKNUMBER")), -1);
    // The 4 starting lines, plus CDYEAR, minus COMMENT and TRACKNUMBER, give 3.
    EXPECT_EQ(values.Count(), 3); // TRACKTITLE, CDTITLE, CDYEAR
}

TEST_F(TrackTagsTest, NoSelectionChangesNothing)
{
    const QStringList before = m_tracks.ValueLines(0);
    // Both indexes are outside 0..2. Seven empty texts would otherwise remove every field, so an
    // unchanged track 0 proves these calls did nothing.
    StoreTrackTags(m_tracks, -1, QStringList(7));
    StoreTrackTags(m_tracks, 3, QStringList(7));
    EXPECT_EQ(m_tracks.ValueLines(0), before);
}

} // namespace
