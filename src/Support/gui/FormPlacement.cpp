#include "Support/gui/FormPlacement.h"

#include "Support/core/Configurazione.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/Forms.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <limits>
#include <optional>

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kState = QStringLiteral("State");
const QString kNormPos = QStringLiteral("NormPos");

constexpr int kNotStored = std::numeric_limits<int>::min();

// A stored place from another screen layout, moved (and shrunk) into the screen it overlaps
// most, or the primary one.
QRect InsideScreen(const QRect& place)
{
    const QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    const QRect area = screen->availableGeometry();
    return MovedInside(QRect(place.topLeft(), place.size().boundedTo(area.size())), area);
}

// The window states as the store keeps them; 1, minimised, is neither kept nor restored.
enum WindowState { wsNormal = 0, wsMaximized = 2 };

// A minimised window is kept as it was before: reopened minimised, a dialog would take the
// whole program out of sight.
WindowState StateOf(const QWidget& window)
{
    return window.isMaximized() ? wsMaximized : wsNormal;
}

} // namespace

TFormPlacement::TFormPlacement(TForm* owner) : QObject(owner), TComponent(this, owner), m_form(owner)
{
    m_form->installEventFilter(this);
}

void TFormPlacement::SetStore(TConfigurazione* store, const QString& section)
{
    m_store = store;
    m_section = section;
}

void TFormPlacement::SavePlacement()
{
    // A window never shown holds the place it was built with, not the user's.
    if (!Active || !m_store || !m_restored)
        return;
    // One replace of the file for all values of an ini store.
    std::optional<TIniFile> file;
    std::optional<TIniBatch> batch;
    if (m_store->GetStoreType() == 1) {
        file.emplace(m_store->GetIniFileName());
        batch.emplace(*file);
    }
    if (Options & fpPosition) {
        const QRect frame = m_form->normalGeometry().isValid() ? m_form->normalGeometry() : m_form->geometry();
        m_store->WriteInteger(m_section, kLeft, frame.x());
        m_store->WriteInteger(m_section, kTop, frame.y());
        m_store->WriteInteger(m_section, kWidth, frame.width());
        m_store->WriteInteger(m_section, kHeight, frame.height());
        // The normal bounds as left,top,right,bottom, which the video window reads back.
        m_store->WriteString(m_section, kNormPos,
                             QStringLiteral("%1,%2,%3,%4")
                                 .arg(frame.left())
                                 .arg(frame.top())
                                 .arg(frame.left() + frame.width())
                                 .arg(frame.top() + frame.height()));
    }
    if (Options & fpState)
        m_store->WriteInteger(m_section, kState, StateOf(*m_form));
}

void TFormPlacement::RestorePlacement()
{
    if (!Active || !m_store)
        return;
    // A window never placed before keeps the place its show gives it (a dialog: centred).
    if ((Options & fpPosition) && m_store->ReadInteger(m_section, kLeft, kNotStored) != kNotStored) {
        const QRect current = m_form->geometry();
        const QRect stored(m_store->ReadInteger(m_section, kLeft, current.x()),
                           m_store->ReadInteger(m_section, kTop, current.y()),
                           m_store->ReadInteger(m_section, kWidth, current.width()),
                           m_store->ReadInteger(m_section, kHeight, current.height()));
        m_form->setGeometry(InsideScreen(stored));
    }
    if (Options & fpState) {
        // A minimised state stored before opens the window normal.
        if (m_store->ReadInteger(m_section, kState, wsNormal) == wsMaximized)
            m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    }
}

bool TFormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::Show && !m_restored) {
            m_restored = true;
            RestorePlacement();
        } else if (event->type() == QEvent::Hide) {
            SavePlacement();
        }
    }
    return QObject::eventFilter(watched, event);
}
