// The error report: its levels, the report window as the user sees it, the files it writes
// (judged by Python's zipfile and Pillow), the daily log and the archive's buttons.

#include "Support/core/LogicalAddress.h"
#include "Support/core/OSVersionInfo.h"
#include "Support/core/ProgramInfo.h"
#include "Support/core/Sharedmodule.h"
#include "Support/core/Supportfolders.h"
#include "Support/gui/ExceptMessage.h"
#include "Support/gui/HintBox.h"
#include "support/ExternalTools.h"
#include "support/FakeClock.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeScreenCapture.h"
#include "support/TestSandbox.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The throw statement sits exactly four lines below this one, inside FailToRead; the report's
// "Throw:" entry is compared with this number, so any line added or removed between here and the
// throw changes the expected value.
constexpr int ThrowLine = __LINE__ + 4; // the line of the raise below

// The attribute keeps this function out of line, so the throw stays in a function of its own in
// this source file, whose file name and throw line the report is expected to print.
[[gnu::noinline]] void FailToRead()
{
    // The path holds a non-ASCII letter, so the report's message entries also check that the text
    // comes back intact through the UTF-8 file.
    throw EFOpenError(QStringLiteral("/dischi/città.wav"));
}

// Runs raise and hands back what it threw as an exception_ptr; the catch-all takes any type,
// including standard exceptions that are not Exception.
std::exception_ptr Caught(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    // Reached only when raise returns normally; the result is then a null exception_ptr.
    return {};
}

// Hands each report to a list, as a mail or upload sender would take it.
class RecordingSender : public TExceptionReportSender {
public:
    // Each call appends one string: the report lines joined by newlines, then " | ", then the
    // attachment paths joined by semicolons; the sender test checks its start and its end.
    void Send(const TStrings& lines, const TStrings& attachments) override
    {
        sent.append(lines.ToStringList().join(u'\n') + QStringLiteral(" | ") + attachments.ToStringList().join(u';'));
    }
    QStringList sent;
};

// Members are built in declaration order: temp first, then overrides pointing the program folder
// inside it, then the fakes, and debug last, so GetUserAppDataDir already sees the overridden
// folders when debug is computed.
class ExceptMessageTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"), .programName = QStringLiteral("Kestrun")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeDialogs dialogs;
    ScopedFakeClock clock;
    ScopedFakeScreenCapture screen;
    ScopedFakeProcessLauncher launcher;
    // Ends with a slash, so file names are appended directly; the destructor drops that slash to
    // reach the same path as a file.
    const QString debug = GetUserAppDataDir() + QStringLiteral("Debug/");

    ExceptMessageTest()
    {
        // Clearing the folder first means no report, picture, log or archive of an earlier test is
        // visible to this one.
        QDir(debug).removeRecursively();
        SetApplicationTitle(QStringLiteral("Sorvik"));
        SetProgramInfo({QStringLiteral("Sorvell"), QStringLiteral("1.1.0"), QStringLiteral("1.0.0")});
    }
    ~ExceptMessageTest() override
    {
        // Runs pending deleteLater calls, so a report window closed during the test is destroyed
        // before its folder is removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The sandbox as the test found it: no reports, nor a file where their folder belongs.
        QDir(debug).removeRecursively();
        // Without the trailing slash the path names the plain file that one test puts where the
        // Debug folder belongs; removeRecursively leaves such a file in place.
        QFile::remove(debug.chopped(1));
    }

    // Runs check on the report window once it shows, then closes it with a click on "Chiudi".
    static void WhileShown(std::function<void(TFormExceptMessage&)> check)
    {
        // A zero timeout only queues the lambda, which then runs inside the event loop that
        // ReportError enters while its window is open; so WhileShown must be called before
        // ReportError, and check is moved in because this call returns long before the lambda
        // runs.
        QTimer::singleShot(0, qApp, [check = std::move(check)] {
            // A failed ASSERT returns from the lambda alone, so check and the closing click are
            // then skipped.
            ASSERT_TRUE(FormExceptMessage && FormExceptMessage->isVisible());
            check(*FormExceptMessage);
            // The click closes the window, which ends ReportError's wait and lets the test go on
            // after its ReportError call.
            QTest::mouseClick(FormExceptMessage->BtnChiudi, Qt::LeftButton);
        });
    }
    static void CloseWhenShown()
    {
        WhileShown([](TFormExceptMessage&) {});
    }
    QString Report() const { return QString::fromUtf8(ReadFile(debug + "ExcpText.txt")); }
    QStringList DebugFiles() const { return QDir(debug).entryList(QDir::Files, QDir::Name); }
    // The prefix every log entry gets: the fake clock's current time as DateTimeToStr prints it,
    // then a colon and a blank.
    QString Stamp() { return DateTimeToStr(clock->now) + QStringLiteral(": "); }
};

// One level and what it must produce: fullReport means the window and the files under Debug,
// errorBox and closingBox the two message boxes, expected in that order.
struct LevelCase {
    const char* name;
    int level;
    const char* userMessage;
    bool fullReport;
    bool errorBox;       // "Sorvik - Errore" with the message
    bool closingBox;     // "Errore nell'applicazione - (file,line)" after the window
};

class ReportErrorAtLevel : public ExceptMessageTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ReportErrorAtLevel, ShowsWhatTheLevelAsksFor)
{
    const LevelCase& c = GetParam();
    // Only the levels that open the window get the queued closer; for the others nothing would be
    // there to close.
    if (c.fullReport)
        CloseWhenShown();
    // Captured here and passed to ReportError, so the closing box names this file and this line.
    const std::source_location where = std::source_location::current();
    ReportError(QString::fromUtf8(c.userMessage), Caught(FailToRead), qint8(c.level), where);

    QStringList shown;
    // Each recorded box becomes caption, text and flags in hex joined by bars, matching the form
    // of the expected strings with their "10".
    for (const RecordedBox& box : boxes->boxes)
        shown.append(box.caption + u'|' + box.text + u'|' + QString::number(box.flags, 16));
    QStringList expected;
    if (c.errorBox)
        expected.append(QStringLiteral("Sorvik - Errore|%1|10").arg(QString::fromUtf8(c.userMessage)));
    if (c.closingBox)
        expected.append(QStringLiteral("Errore nell'applicazione - (ExceptMessage_test.cpp,%1)|%2|10")
                            .arg(where.line())
                            .arg(QString::fromUtf8(c.userMessage)));
    EXPECT_EQ(shown, expected);
    // Only the full report writes anything.
    EXPECT_EQ(QFileInfo::exists(debug + "ExcpText.txt"), c.fullReport);
    // The folder itself must be absent too, so the lighter levels may not even create Debug.
    EXPECT_EQ(QFileInfo::exists(debug), c.fullReport);
}

// Levels 1 show the error box only when there is text, 2 and 127 show nothing, while 0 and -5 give
// the full report and add the closing box only when there is text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportErrorAtLevel,
    ::testing::Values(LevelCase{"OneWithText", 1, "Stampa non riuscita", false, true, false},
                      LevelCase{"OneWithoutText", 1, "", false, false, false},
                      LevelCase{"Two", 2, "Stampa non riuscita", false, false, false},
                      LevelCase{"HundredTwentySeven", 127, "Stampa non riuscita", false, false, false},
                      LevelCase{"ZeroWithText", 0, "Stampa non riuscita", true, false, true},
                      LevelCase{"ZeroWithoutText", 0, "", true, false, false},
                      LevelCase{"MinusFiveWithText", -5, "Stampa non riuscita", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExceptMessageTest, TheWindowShowsTheExplanationTheReportAndTheOfferedPicture)
{
    WhileShown([&](TFormExceptMessage& form) {
        EXPECT_EQ(form.Caption(), QStringLiteral("Errore nell'applicazione"));
        // All nine controls must be visible while the window shows; the object name tells which
        // one failed.
        for (QWidget* control : std::initializer_list<QWidget*>{form.Aiuto, form.TitoloErrore, form.MemoErrore,
                                                                form.ChkAllegaImmagine, form.EditS_FileImmagine,
                                                                form.BtnMostraImmagine, form.BtnChiudi,
                                                                form.BtnInvia, form.BtnSalva})
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_EQ(form.Aiuto->Lines().Count(), 3);
        EXPECT_TRUE(form.Aiuto->Lines()[2].startsWith(QStringLiteral("<b>Assistenza:</b> Ai fini")));
        EXPECT_EQ(form.TitoloErrore->Caption(), QStringLiteral(" Info errore"));
        EXPECT_TRUE(form.MemoErrore->isReadOnly());
        EXPECT_TRUE(form.MemoErrore->toPlainText().startsWith(QStringLiteral("Errore livello 0 in Sorvik(Sorvell)\n")));
        EXPECT_EQ(form.EditS_FileImmagine->text(), debug + QStringLiteral("ExcpScreen.png"));
        EXPECT_TRUE(form.ChkAllegaImmagine->isChecked()); // the picture stays out unless asked for
        EXPECT_TRUE(form.ChkAllegaImmagine->isEnabled());
        EXPECT_FALSE(form.BtnInvia->isEnabled()); // no sender: nothing can be sent
        EXPECT_TRUE(form.BtnChiudi->font().bold());
        // The path field is 33 pixels narrower than its panel, and the show button starts 3 pixels
        // after the field, plus one because QRect::right is the field's last pixel, not the one
        // after it.
        EXPECT_EQ(form.EditS_FileImmagine->width(), form.PnlImmagine->width() - 33);
        EXPECT_EQ(form.BtnMostraImmagine->x(), form.EditS_FileImmagine->geometry().right() + 1 + 3);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(form.frameGeometry()));
        // Centred on the available screen area to within 2 pixels in Manhattan length.
        EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    });
    // An empty message at level 0 shows the window but no message box, as the next line checks.
    ReportError(QString(), Caught(FailToRead), 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(ExceptMessageTest, TheReportHoldsElevenEntriesAsUtf8WithCrLfReadableByItsOwnerOnly)
{
    const std::exception_ptr error = Caught(FailToRead);
    const void* raisedAt = nullptr;
    // Rethrowing into a catch of Exception gives the address the exception recorded, the value the
    // report's address entries must print.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& own) {
        raisedAt = own.Address();
    }
    CloseWhenShown();
    const std::source_location where = std::source_location::current();
    ReportError(QStringLiteral("Lettura fallita"), error, 0, where);

    // Formats a pointer as 16 upper-case hex digits padded with zeros, so 0x1a2b becomes
    // "0000000000001A2B".
    const auto hex = [](const void* address) {
        return QStringLiteral("%1").arg(quintptr(address), 16, 16, QChar(u'0')).toUpper();
    };
    QString module;
    const void* base = nullptr;
    // The module and its base address turn the raise address into the module-relative offset that
    // the extended entry prints.
    ASSERT_TRUE(GetModuleOfAddress(raisedAt, module, base));
    const QString message = QStringLiteral("Cannot open file \"/dischi/città.wav\"");
    // The report's date entry puts the fake clock's date and time around " - ".
    const QString date = DateToStr(clock->now.date()) + QStringLiteral(" - ") + TimeToStr(clock->now.time());
    QStringList lines = Report().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 13) << Report().toStdString(); // eleven entries, one of two lines, a final break
    EXPECT_EQ(lines.takeLast(), QString());
    // The map entry comes last and is checked apart, by pattern, since its number and address
    // change from run to run.
    const QString map = lines.takeLast();
    EXPECT_EQ(lines, (QStringList{
                         "Errore livello 0 in Sorvik(Sorvell)",
                         date + ": '" + message + "'.",
                         "Messaggio visualizzato: 'Lettura fallita'.",
                         "Eccezione: '" + message + "'.",
                         "Indirizzo: '" + hex(raisedAt) + "'.",
                         "Eccezione estesa: 'Exception EFOpenError in module support_gui_tests at " +
                             hex(reinterpret_cast<const void*>(quintptr(raisedAt) - quintptr(base))) + ".",
                         message + ".'.",
                         QStringLiteral("Throw: EFOpenError, modulo ExceptMessage_test.cpp, riga %1.").arg(ThrowLine),
                         QStringLiteral("Catch: Modulo ExceptMessage_test.cpp, riga %1, funzione %2.")
                             .arg(where.line())
                             .arg(QString::fromUtf8(where.function_name())),
                         "AppUserDir: '" + GetUserAppDataDir() + "'",
                         "App: 1.1.0 Arc:1.0.0 OS: " + GetOSDescription(),
                     }));
    // The target of /proc/self/exe is the path of the running test binary, which the map entry
    // must name.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The expected shape: "Map:", the escaped program path, a positive decimal number without
    // leading zeros, then 0x with 16 upper-case hex digits.
    EXPECT_TRUE(map.contains(QRegularExpression("^Map: " + QRegularExpression::escape(program) +
                                                " [1-9][0-9]* 0x[0-9A-F]{16}$")))
        << map.toStdString();
    // The folder is open to its owner only, and so is each file in it, the report text, both
    // pictures and the log.
    EXPECT_EQ(UnixMode(debug), 0700);
    for (const QString& file : DebugFiles())
        EXPECT_EQ(UnixMode(debug + file), 0600) << file.toStdString();
}

struct AbsentCase {
    const char* name;
    // A null function makes the test pass a null exception_ptr instead of a caught one.
    std::function<void()> raise; // null: no exception at all
    const char* extended;
    const char* thrown;
};

class ReportWithoutOrigin : public ExceptMessageTest, public ::testing::WithParamInterface<AbsentCase> {};

// Neither a null exception nor a standard exception carries an address, a throw file or a throw
// line, so the report shows zeros and empty fields and writes no map entry, leaving App as the
// last entry.
TEST_P(ReportWithoutOrigin, HasNoAddressAndNoMapLine)
{
    CloseWhenShown();
    ReportError(QStringLiteral("x"), GetParam().raise ? Caught(GetParam().raise) : std::exception_ptr(), 0);
    const QStringList entries = Report().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(entries.contains(QStringLiteral("Indirizzo: '0000000000000000'.")));
    EXPECT_TRUE(Report().contains(QString::fromUtf8(GetParam().extended))) << Report().toStdString();
    EXPECT_TRUE(entries.contains(QString::fromUtf8(GetParam().thrown)));
    EXPECT_FALSE(Report().contains(QStringLiteral("Map: ")));
    EXPECT_TRUE(entries.last().startsWith(QStringLiteral("App: ")));
}

// For a null exception the extended entry reads "No message"; a std::runtime_error keeps its type
// name and its text "disco pieno" but gets a zero offset and no module or line for the throw.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWithoutOrigin,
    ::testing::Values(AbsentCase{"NoException", nullptr, "Eccezione estesa: 'No message'.\r\n", "Throw: , modulo , riga ."},
                      AbsentCase{"StandardException", [] { throw std::runtime_error("disco pieno"); },
                                 "Eccezione estesa: 'Exception std::runtime_error in module support_gui_tests at "
                                 "0000000000000000.\r\ndisco pieno.'.\r\n",
                                 "Throw: std::runtime_error, modulo , riga ."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExceptMessageTest, ReportsOfOneDayShareTheLogAndAfterMidnightANewOneStarts)
{
    CloseWhenShown();
    ReportError(QStringLiteral("primo"), Caught(FailToRead), 0);
    const QString firstReport = Report();
    CloseWhenShown();
    // Level -1 also writes a full report, so both reports of this day land in the same log.
    ReportError(QStringLiteral("secondo"), Caught(FailToRead), -1);
    const QString secondReport = Report();

    // Every entry stamped; the extended message is one entry of two lines.
    const auto logged = [&](const QString& report) {
        QStringList entries = report.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const qsizetype extended = entries.indexOf(QRegularExpression("^Eccezione estesa: .*"));
        // The right side of += is evaluated first, so the following line is taken out before the
        // entry grows; the index stays valid since only later items shift.
        entries[extended] += QStringLiteral("\r\n") + entries.takeAt(extended + 1);
        QString lines;
        for (const QString& entry : entries)
            lines += Stamp() + entry + QStringLiteral("\r\n");
        return lines + Stamp() + QString(80, u'-') + QStringLiteral("\r\n");
    };
    // The log's name carries the fake clock's year, month and day without leading zeros, and both
    // reports of the day are appended to it in order.
    EXPECT_EQ(QString::fromUtf8(ReadFile(debug + "Log_2011_6_7.log")), logged(firstReport) + logged(secondReport));

    // Moving the clock five seconds past midnight starts a new log file, while the earlier one
    // stays untouched.
    clock->now = QDateTime(QDate(2011, 6, 8), QTime(0, 0, 5));
    CloseWhenShown();
    ReportError(QStringLiteral("terzo"), Caught(FailToRead), 0);
    EXPECT_EQ(QString::fromUtf8(ReadFile(debug + "Log_2011_6_8.log")), logged(Report()));
    // No Excp.exc is listed, since no test step built or saved an archive here.
    EXPECT_EQ(DebugFiles(), (QStringList{"ExcpScreen.bmp", "ExcpScreen.png", "ExcpText.txt", "Log_2011_6_7.log",
                                         "Log_2011_6_8.log"}));
}

TEST_F(ExceptMessageTest, TheArchiveHoldsThePictureOnlyWhenTheUserAsksForIt)
{
    WhileShown([&](TFormExceptMessage& form) {
        const QString text = debug + "ExcpText.txt";
        const QString png = debug + "ExcpScreen.png";
        const QString saved = temp.File("per assistenza.zip");
        // Each file dialog takes the next queued answer: a path saves there, std::nullopt stands
        // for a cancelled dialog.
        dialogs->answers = {saved};
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        // ZipEntries lists each entry as its name and the SHA-256 of its content, so the archive
        // must hold the report text exactly as written to Debug.
        EXPECT_EQ(ZipEntries(saved), QStringList{"ExcpText.txt " + FileSha256(text)});
        // The saved file is byte for byte the archive built as Excp.exc inside Debug.
        EXPECT_EQ(ReadFile(saved), ReadFile(debug + "Excp.exc"));

        form.ChkAllegaImmagine->click(); // "Non allegare immagine" off
        dialogs->answers = {saved};
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        EXPECT_EQ(ZipEntries(saved), (QStringList{"ExcpScreen.png " + FileSha256(png), "ExcpText.txt " + FileSha256(text)}));

        // Without the report text the archive holds the picture alone.
        QFile::remove(text);
        // BuildArchive returns the path of the archive it wrote, here Excp.exc in Debug, which
        // then holds the PNG alone.
        ASSERT_EQ(form.BuildArchive(), debug + "Excp.exc");
        EXPECT_EQ(ZipEntries(debug + "Excp.exc"), QStringList{"ExcpScreen.png " + FileSha256(png)});
        EXPECT_EQ(UnixMode(debug + "Excp.exc"), 0600);
        dialogs->answers = {std::nullopt};
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton); // cancelled: nothing happens
    });
    ReportError(QString(), Caught(FailToRead), 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // The picture is the desktop as it was, pixel for pixel, in both files.
    screen->desktop.save(temp.File("desktop.bmp"), "BMP");
    // Pillow opens the reference desktop and each saved picture, printing its format, its size and
    // the bounding box of any difference, which is None when every pixel matches.
    const ToolRun same = RunPython(QStringLiteral(R"(
import sys
from PIL import Image, ImageChops
desktop = Image.open(sys.argv[1]).convert('RGB')
for path in sys.argv[2:]:
    picture = Image.open(path)
    print(picture.format, picture.size, ImageChops.difference(desktop, picture.convert('RGB')).getbbox())
)"),
                                   {temp.File("desktop.bmp"), debug + "ExcpScreen.bmp", debug + "ExcpScreen.png"});
    // Both files must be BMP and PNG of the fake desktop's 64 by 40 size with no differing pixel.
    EXPECT_EQ(same.output, QStringLiteral("BMP (64, 40) None\nPNG (64, 40) None\n")) << same.errors.toStdString();
}

// A save writes a new archive and puts it in place of the earlier one, never over it: a second
// name of the earlier file keeps the earlier content, as a disk that fills would have kept it.
// A save that cannot be written says why.
TEST_F(ExceptMessageTest, ASaveReplacesTheEarlierArchiveWholeAndAFailedOneSaysWhy)
{
    const QString earlier = temp.Write(QStringLiteral("per assistenza.zip"), "the earlier archive");
    const QString secondName = temp.File("second name.zip");
    // A hard link gives the earlier file a second name; had the save written into the existing
    // file, the second name would show the new content too.
    ASSERT_EQ(::link(QFile::encodeName(earlier).constData(), QFile::encodeName(secondName).constData()), 0);
    // The target lies under a regular file, so creating it fails with "Not a directory".
    const QString blocked = temp.Write(QStringLiteral("blocker"), "x") + QStringLiteral("/archive.zip");
    WhileShown([&](TFormExceptMessage& form) {
        // Two answers for the two clicks: the first save replaces the earlier archive, the second
        // cannot be created.
        dialogs->answers = {earlier, blocked};
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
    });
    ReportError(QString(), Caught(FailToRead), 0);
    EXPECT_EQ(ReadFile(earlier), ReadFile(debug + "Excp.exc"));
    EXPECT_EQ(ReadFile(secondName), "the earlier archive");
    // One box only, for the blocked save; the first save succeeded silently.
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Impossibile salvare il file \"%1\":\nNot a directory").arg(blocked));
}

TEST_F(ExceptMessageTest, AFailedSaveShowsAnErrorBox)
{
    WhileShown([&](TFormExceptMessage& form) {
        // /dev/full exists but is a device, so the save is refused before anything is written.
        dialogs->answers = {QStringLiteral("/dev/full")};
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
    });
    ReportError(QString(), Caught(FailToRead), 0);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Impossibile salvare il file \"/dev/full\":\nNot a regular file"));
    EXPECT_TRUE(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile()) << "the device stays";
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Errore nell'applicazione"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}

TEST_F(ExceptMessageTest, ThePictureOpensFromItsButtonAndItsPath)
{
    WhileShown([&](TFormExceptMessage& form) {
        // The button and a double click on the path field must each start one xdg-open of the PNG,
        // recorded as program and argument joined by a bar.
        QTest::mouseClick(form.BtnMostraImmagine, Qt::LeftButton);
        QTest::mouseDClick(form.EditS_FileImmagine, Qt::LeftButton);
    });
    ReportError(QString(), Caught(FailToRead), 0);
    const QString open = "xdg-open|" + debug + "ExcpScreen.png";
    EXPECT_EQ(launcher->started, (QStringList{open, open}));
}

TEST_F(ExceptMessageTest, AScreenThatCannotBeCapturedGivesNoPictureButTheWindowOpens)
{
    CloseWhenShown();
    ReportError(QString(), Caught(FailToRead), 0);
    // A first report with a working capture leaves its pictures behind, which the second report
    // must remove.
    ASSERT_TRUE(DebugFiles().contains(QStringLiteral("ExcpScreen.png")));

    // A null image makes the capture fail for the next report.
    screen->desktop = QImage();
    WhileShown([&](TFormExceptMessage& form) {
        EXPECT_TRUE(form.EditS_FileImmagine->text().isEmpty());
        EXPECT_FALSE(form.BtnMostraImmagine->isEnabled());
        EXPECT_FALSE(form.ChkAllegaImmagine->isEnabled());
        // Unchecking the box would ask for the picture, yet the archive still holds the report
        // text alone, since no picture exists.
        form.ChkAllegaImmagine->setChecked(false);
        ASSERT_FALSE(form.BuildArchive().isEmpty());
        EXPECT_EQ(ZipEntries(debug + "Excp.exc"), QStringList{"ExcpText.txt " + FileSha256(debug + "ExcpText.txt")});
    });
    ReportError(QString(), Caught(FailToRead), 0);
    // The pictures of the earlier report are gone; its archive and the log stay.
    EXPECT_EQ(DebugFiles(), (QStringList{"Excp.exc", "ExcpText.txt", "Log_2011_6_7.log"}));
}

TEST_F(ExceptMessageTest, AnInstalledSenderGetsTheReportAndTheArchive)
{
    RecordingSender sender;
    WhileShown([&](TFormExceptMessage& form) {
        ASSERT_TRUE(form.BtnInvia->isEnabled());
        QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
    });
    // Calls the lower-level pair directly to pass a sender, since the global ExceptionReportSender
    // is null in the tests.
    ShowExceptionReport(ErrorReportOf(QString(), Caught(FailToRead), 0, std::source_location::current()), &sender);
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_TRUE(sender.sent[0].startsWith(QStringLiteral("Errore livello 0 in Sorvik(Sorvell)\n")));
    EXPECT_TRUE(sender.sent[0].endsWith(QStringLiteral(" | ") + debug + "Excp.exc"));
    EXPECT_EQ(ExceptionReportSender, nullptr); // the programs install none
}

TEST_F(ExceptMessageTest, AReportThatCannotBeSavedRaisesToTheCallerAndLeavesNoWindow)
{
    // The program folder must exist first so that the plain file can be created inside it.
    ForceDirectories(GetUserAppDataDir());
    QFile file(debug.chopped(1));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the Debug folder should be
    file.close();
    // The failure to create the Debug folder leaves ReportError as EFCreateError instead of being
    // shown to the user.
    EXPECT_THROW(ReportError(QStringLiteral("x"), Caught(FailToRead), 0), EFCreateError);
    // Pending deferred deletions run first, so a window created before the failure is gone when
    // FormExceptMessage is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormExceptMessage.isNull());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

} // namespace
