// Windows minimised and brought back on an X server and window manager of the test's own
// (openbox with its default iconify animation), driven through xdotool as a task bar would:
// where they come back, and what their placement keeps.

#include "Support/core/ConfigTestFixture.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/MinModal.h"
#include "Support/gui/Supportform.h"
#include "support/OtherXClient.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Forms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

XvfbServer* server = nullptr;

class PlacementOnX : public ConfigTest {
protected:
    PlacementOnX() { InitConfigurations(QStringLiteral("Grelvant\\Sorvell")); }
    ~PlacementOnX() override { FreeConfigurations(); }

    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
    }

    static void Xdo(const QStringList& arguments) { ASSERT_TRUE(server->XdoTool(arguments)); }
    static QString Id(const QWidget& window) { return QString::number(window.winId()); }

    // A framed window of that name at a place of its own, its placement in the user store.
    static std::unique_ptr<TForm> PlacedWindow(const QString& name, const QRect& place)
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetName(name);
        form->setWindowTitle(name);
        BindFormPlacement(GetUserConfig(), new TFormPlacement(form.get()), form.get());
        form->setGeometry(place);
        return form;
    }

    // Where the window has itself and where the X server has its client area.
    static std::pair<QPoint, QPoint> Place(const TForm& window)
    {
        const std::optional<QRect> onServer = OtherXClient().PlaceOf(static_cast<xcb_window_t>(window.winId()));
        return {window.pos(), onServer ? onServer->topLeft() : QPoint(-1, -1)};
    }

    static bool ShownAt(const TForm& window, const std::pair<QPoint, QPoint>& place)
    {
        return window.isVisible() && !window.isMinimized() && window.windowHandle()->isExposed()
               && Place(window) == place;
    }

    static std::string Text(const TForm& window)
    {
        const auto [own, onServer] = Place(window);
        return QStringLiteral("%1,%2 / %3,%4").arg(own.x()).arg(own.y()).arg(onServer.x()).arg(onServer.y()).toStdString();
    }

    // Shown, and past what the window manager does after a map or a restore (its animation,
    // a move it would bring), which gives nothing to wait for.
    static void Settle(const TForm& window)
    {
        ASSERT_TRUE(WaitFor([&] {
            return !window.isMinimized() && window.windowHandle() && window.windowHandle()->isExposed();
        })) << "minimised: " << window.isMinimized();
        QTest::qWait(1000);
    }

    // Brought back as a task bar click does: the window manager is asked to activate it.
    static void ActivateAndSettle(const TForm& window)
    {
        Xdo({"windowactivate", Id(window)});
        Settle(window);
    }
};

// Minimised by the window manager and brought back by activation, again and again: the window
// stands where it stood, also for the window manager.
TEST_F(PlacementOnX, AWindowRestoredByActivationComesBackToItsPlace)
{
    const auto window = PlacedWindow(QStringLiteral("FormMain"), QRect(200, 150, 400, 300));
    window->show();
    Settle(*window);
    const auto placed = Place(*window);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Xdo({"windowminimize", Id(*window)});
        ASSERT_TRUE(WaitFor([&] { return window->isMinimized(); }));
        ActivateAndSettle(*window);
        EXPECT_TRUE(ShownAt(*window, placed)) << Text(*window);
    }
}

// The settings dialog minimised (its modal-minimise takes the program along) and closed from
// the task bar while minimised; the program brought back by activating its main window: the
// dialog opens again normal, at its place, over a main window at its own place.
TEST_F(PlacementOnX, ADialogClosedWhileMinimisedOpensAgainNormal)
{
    const auto main = PlacedWindow(QStringLiteral("FormMain"), QRect(200, 150, 500, 400));
    main->show();
    Settle(*main);
    const auto mainPlace = Place(*main);
    const auto openDialog = [&] {
        auto dialog = PlacedWindow(QStringLiteral("FormImpostazioni"), QRect(300, 250, 300, 200));
        new TMinModal(dialog.get());
        // As a modal window of the main one, without a loop of its own.
        dialog->setParent(main.get(), (dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        return dialog;
    };
    std::pair<QPoint, QPoint> dialogPlace;
    {
        const auto dialog = openDialog();
        Settle(*dialog);
        dialogPlace = Place(*dialog);
        Xdo({"windowminimize", Id(*dialog)});
        ASSERT_TRUE(WaitFor([&] { return dialog->isMinimized() && main->isMinimized(); }));
        // Off the screen once the window manager's animation into the task bar has ended.
        OtherXClient x;
        const auto dialogWindow = static_cast<xcb_window_t>(dialog->winId());
        ASSERT_TRUE(WaitFor([&] { return !x.IsViewable(dialogWindow); }));
        x.AskToClose(dialogWindow);
        ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    }
    const TIniFile store(GetUserConfig()->GetIniFileName());
    EXPECT_EQ(store.ReadInteger(QStringLiteral("FormImpostazioni"), QStringLiteral("State"), -1), 0);
    ActivateAndSettle(*main);
    EXPECT_TRUE(ShownAt(*main, mainPlace)) << Text(*main);

    const auto again = openDialog();
    Settle(*again);
    EXPECT_TRUE(ShownAt(*again, dialogPlace)) << Text(*again);
    EXPECT_TRUE(ShownAt(*main, mainPlace)) << Text(*main);
}

} // namespace

// An X server with openbox as its window manager, then the programs' application object on it.
int main(int argc, char** argv)
{
    TestSandbox sandbox;
    std::optional<XvfbServer> display;
    std::optional<QProcess> manager;
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
                       && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    if (tools) {
        display.emplace();
        if (display->Started()) {
            manager.emplace();
            manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            // The manager has taken the screen once it answers for its desktops.
            if (manager->waitForStarted(GenerousWaitMs)
                && WaitFor([&] { return display->XdoTool({QStringLiteral("get_num_desktops")}); }))
                server = &*display;
        }
    }
    qputenv("QT_QPA_PLATFORM", server ? "xcb" : "offscreen");
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    const int result = RUN_ALL_TESTS();
    if (manager) {
        manager->terminate();
        manager->waitForFinished(3000);
    }
    return result;
}
