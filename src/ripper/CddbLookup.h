#pragma once
// The CDDB lookup of the ripper's main window: configures the window's CDDB component, starts
// a query of the scanned disc, has the user choose among several matches, reads the chosen one
// and copies the disc record into the track list and its value lists. It is driven by the
// component's texts and ends every lookup with a done or a failed status. One lookup runs at a
// time: one asked for meanwhile waits its turn. GUI thread only; it uses the component and the
// host, which must outlive it.

#include "cddb/CddbTypes.h"
#include "ripper/Settings.h"
#include "vcl/core/StringList.h"

#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class TCddb;
class TTrackList;

// What the lookup needs of the main window.
class TCddbLookupHost {
public:
    // One entry per track: its title, with its value list (NAME=value lines).
    virtual TTrackList& LookupTracks() = 0;
    // level 0 done, 1 working, 2 failed.
    virtual void SetStatus(int level, const QString& text) = 0;
    virtual void AddLogLine(const QString& text) = 0;
    // True while a processing run reads the track list.
    virtual bool IsProcessing() const = 0;
    // True while the start of a run asks its questions: a result waits for ReleaseHeldResult.
    virtual bool HoldsTrackList() const = 0;
    // The identifier text of the disc the track list shows now.
    virtual QString ListedDiscQuery() const = 0;
    // Shows the chooser; the confirmed entries, or null when there is none or it was cancelled.
    virtual std::unique_ptr<TStringList> ChooseMatches(const QString& caption, const TStrings& entries) = 0;
    // The track list has new titles and values: show them, keeping the check marks.
    virtual void ShowCddbResult() = 0;
    // The result of a one-click rip's lookup is in: check every track and start the run.
    virtual void ContinueSilentRip() = 0;

protected:
    ~TCddbLookupHost() = default;
};

class TCddbLookup {
public:
    // Sets the component up as the ripper uses it and takes over its events.
    TCddbLookup(TCddb& cddb, TCddbLookupHost& host);
    // Gives the component's events back.
    ~TCddbLookup();
    TCddbLookup(const TCddbLookup&) = delete;
    TCddbLookup& operator=(const TCddbLookup&) = delete;

    // Starts a lookup of a disc identifier text with the server settings of the ripper, copied
    // into the component; silent for the one-click rip. While another lookup is under way it
    // waits, and starts when that one has ended; the one under way goes on as it was.
    void QueryCddb(const QString& discQueryText, const TRipperSettings& settings, bool silent);
    bool IsSilentQuery() const;
    // True from the start of a lookup until its result is applied, held or it has failed, and
    // while a lookup waits its turn.
    bool IsLookingUp() const { return m_phase != Phase::Idle || m_waiting.has_value(); }
    // A result that came while the host held its track list is dealt with now; a lookup
    // started since has dropped it.
    void ReleaseHeldResult();
    // The disc a one-click rip waits on has left: the lookup under way, and one waiting its
    // turn, go on as plain lookups, so a disc put back is looked up as an inserted one and
    // nothing is ripped that was not asked for again.
    void EndOneClickRip();

    void CddbStatusMessage(QObject* Sender, const QString& status);
    void CddbDataExchange(QObject* Sender, const QString& text);
    void CddbMatch(QObject* Sender, const TMatchArray& matches, int& RightOne);

    void ApplyCddbResult(bool silent);
    void UpdateTrackFromCddb(int index);
    // The record's value for a track value name, cleaned to one line of text.
    QString CddbValue(int index, const QString& name) const;

private:
    enum class Phase { Idle, Querying, Reading };
    struct Request {
        QString discQueryText;
        TRipperSettings settings;
        bool silent = false;
    };

    void Start(const Request& request);
    // The lookup under way gives the titles this one asks for.
    bool AnsweredByTheLookupUnderWay(const Request& request) const;
    // Keeps the newest request until the lookup under way has ended; a one-click rip that waited
    // for a disc no longer listed ends with its reason.
    void WaitForTurn(Request request);
    // The lookup under way has ended: the one that waits, if any, starts from the event loop,
    // once the handler of the ending has returned.
    void StartWaitingLookupLater();
    void StartWaitingLookup();
    void ReadChosenMatch();
    // The read's result goes into the track list, unless a run reads it or it shows another disc.
    void CompleteRead();
    bool ListsTheDiscAskedAbout() const;
    // A read the server refused ends its request without a closing text.
    void CddbRequestDone();
    void Fail(const QString& reason);

    TCddb& m_cddb;
    TCddbLookupHost& m_host;
    Phase m_phase = Phase::Idle;
    // The component's last text that tells what a reply meant: the reason of a failure.
    QString m_lastReply;
    // The disc the lookup asks about; its result belongs to that disc only.
    QString m_discQueryText;
    bool m_resultHeld = false;
    std::optional<Request> m_waiting;
    QTimer m_startWaiting;
};

// Replaces the line of name in a track value list by name=value, appended at the end.
void SetTrackValue(TStrings& values, const QString& name, const QString& value);

// Server text made fit for a track value: escape sequences go whole, line breaks and tabs
// become blanks, other control characters go, and blanks around it are dropped.
QString CleanCddbText(const QString& text);
