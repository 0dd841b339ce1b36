/*
 * Stateless helpers for listing, naming and dating files, plus starting processes and processing
 * events. The listing functions split the mask into a folder and a name pattern and hand both to
 * MatchingEntries. That lists the folder with hidden and system entries included, sorted by name
 * without regard to case. RunCommand reports a failed start through ShowSystemError, which turns
 * the error code into the system's text.
 */
#include "Support/core/Supportfiles.h"

#include "Support/core/Supportstring.h"
#include "platform/desktop/PosixProcessLauncher.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {

const QString kForbiddenFileNameChars = QStringLiteral("\\/:*?\"<>");

QStringList MatchingEntries(const QString& folder, const QString& pattern, QDir::Filters filters)
{
    // "*.*" matches every name on the original platform, also one without a dot.
    const QString namePattern = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
    // An empty folder part means the current working folder.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Hidden and System are added so that dot-files and special files match the pattern as well.
    return dir.entryList({namePattern}, filters | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

} // namespace

std::unique_ptr<TStringList> ListFiles(const QString& mask)
{
    return ListFilesEx(mask, false, true);
}

std::unique_ptr<TStringList> ListFilesEx(const QString& mask, bool foldersOnly, bool withPath)
{
    auto result = std::make_unique<TStringList>();
    const QString folder = ExtractFilePath(mask);
    // With foldersOnly, NoDotAndDotDot is not set, so "." and ".." are listed when the pattern
    // matches them.
    const QDir::Filters filters = foldersOnly ? QDir::Dirs : (QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : MatchingEntries(folder, ExtractFileName(mask), filters))
        result->Add(withPath ? folder + name : name);
    return result;
}

void ListFileNamesWithoutExt(TStrings& list, const QString& mask)
{
    const QString folder = ExtractFilePath(mask);
    // Nothing is added when the mask has no folder part or that part is not an existing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    for (const QString& name : MatchingEntries(folder, ExtractFileName(mask), QDir::Files | QDir::Dirs |
                                                                                   QDir::NoDotAndDotDot))
        list.Add(name.left(std::max<qsizetype>(0, name.size() - 4)));
}

QString FileNameWithoutExt(const QString& path)
{
    const QString name = ExtractFileName(path);
    return name.left(name.size() - ExtractFileExt(name).size());
}

QString FindFileIgnoringCase(const QString& folder, const QString& fileName)
{
    const QString exact = PathJoin(folder, fileName);
    if (QFileInfo::exists(exact))
        return exact;
    // Only files are scanned, not folders; when several names differ only in case, the first one
    // listed wins.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const auto match = std::find_if(names.cbegin(), names.cend(), [&](const QString& name) {
        return name.compare(fileName, Qt::CaseInsensitive) == 0;
    });
    // With no match the exact path comes back though it does not exist, so the caller's open fails
    // in the usual way.
    return match == names.cend() ? exact : PathJoin(folder, *match);
}

QString CleanFileName(const QString& name)
{
    QString result = RemoveChars(name, kForbiddenFileNameChars);
    // Characters of category Cc, such as tab and newline, are removed too.
    result.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    const bool onlyDots = std::all_of(result.cbegin(), result.cend(), [](QChar c) { return c == u'.'; });
    // ".", "..", and a name made only of forbidden characters all end up empty.
    return onlyDots ? QString() : result;
}

QString GetFileDateTimeText(const QString& path)
{
    QFile file(path);
    // The file is opened only to check that it can be read; the time comes from its metadata.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return DateTimeToStr(QFileInfo(file).lastModified());
}

QString DateToFileText(const QDate& date, bool yearFirst)
{
    const QString day = QString::number(date.day());
    const QString month = QString::number(date.month());
    const QString year = QString::number(date.year());
    // No zero padding: day 5 of month 3 gives 5_3_<year>, or <year>_3_5 when yearFirst is set.
    return yearFirst ? year + u'_' + month + u'_' + day : day + u'_' + month + u'_' + year;
}

qint64 RunCommand(const QString& program, const QStringList& arguments)
{
    // A process id of 0 means the start failed; the error box names the program and its arguments
    // joined by blanks.
    const LaunchResult result = ProcessLauncher().StartDetached(program, arguments);
    if (result.processId == 0)
        ShowSystemError(nullptr, QStringLiteral("Error executing command"),
                        (QStringList{program} + arguments).join(u' '), result.errorCode);
    return result.processId;
}

void ShowSystemError(QObject* owner, const QString& caption, const QString& target, int errorCode)
{
    const QString text = QStringLiteral("Trying to open \"%1\"\n%2").arg(target, qt_error_string(errorCode));
    MessageBoxes().Show(owner, text, caption, MessageBoxFlags::Ok | MessageBoxFlags::IconWarning);
}

void WaitProcessingMessages(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // do-while, so a time of 0 or below still processes events once; the 1 ms sleep keeps the loop
    // from spinning the processor.
    do {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    } while (timer.elapsed() < milliseconds);
}

bool IsPlainFileName(const QString& name)
{
    // Any "..", even inside a name such as "a..b", is refused; an empty name passes.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

bool IsPresetName(const QString& name)
{
    return IsPlainFileName(name) && !name.contains(u'[') && !name.contains(u']');
}
