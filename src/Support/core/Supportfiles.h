#pragma once
// File, process and memory helpers of the framework. They hold no state and, but for
// WaitProcessingMessages, run on the GUI thread. Lists they return belong to the caller.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TStrings;
class TStringList;

// Frees a list together with the objects attached to its entries (last entry first).
template <class List>
void FreeStringList(std::unique_ptr<List>& list)
{
    list.reset();
}

// The same for a list whose attached objects are lists themselves.
template <class List>
void FreeListOfLists(std::unique_ptr<List>& list)
{
    list.reset();
}

template <class T>
void SafeDelete(std::unique_ptr<T>& object)
{
    object.reset();
}

// The entries matching mask (a path with wildcards in its last part), sorted without regard
// to case; a mask without a folder part looks in the current folder.
std::unique_ptr<TStringList> ListFiles(const QString& mask);
std::unique_ptr<TStringList> ListFilesEx(const QString& mask, bool foldersOnly, bool withPath);
// Appends the matching names without their last four characters (".cmb", ".rcf").
// A mask without a folder part adds nothing.
void ListFileNamesWithoutExt(TStrings& list, const QString& mask);

QString FileNameWithoutExt(const QString& path);
// The path of fileName in folder, matched without regard to case (an exact match first), as
// the programs' data files were named on a file system that ignores case; folder + fileName
// when no file matches.
QString FindFileIgnoringCase(const QString& folder, const QString& fileName);
// Removes what file names may not hold: \ / : * ? " < > and control characters. A name made
// only of dots becomes empty; the caller decides what an empty name means.
QString CleanFileName(const QString& name);
// True for a name that stays inside the folder it is joined to: no path separator, no "..".
bool IsPlainFileName(const QString& name);
// True for a name that can name a preset file: a plain file name that can also name the ini
// section the file keeps under its own path (a section name ends at its first "]").
bool IsPresetName(const QString& name);
// Last-write date and time, or empty for a file that cannot be read.
QString GetFileDateTimeText(const QString& path);
QString DateToFileText(const QDate& date, bool yearFirst);

// Starts program with its arguments (never through a shell) and returns its process id;
// on failure shows the system error box and returns 0.
qint64 RunCommand(const QString& program, const QStringList& arguments);
void ShowSystemError(QObject* owner, const QString& caption, const QString& target, int errorCode);
// Keeps processing the calling thread's events for about the given time; runs at least once.
void WaitProcessingMessages(int milliseconds);
