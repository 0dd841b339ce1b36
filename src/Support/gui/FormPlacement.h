#pragma once
// Keeps a window's placement in a settings store: restored when the window is first shown,
// saved whenever it is hidden (every accepted close hides it) once it has been shown. Owned by
// its window; GUI thread only.

#include "vcl/widgets/Component.h"

#include <QObject>

class TConfigurazione;
class TForm;

class TFormPlacement : public QObject, public TComponent {
    Q_OBJECT
public:
    enum Option { fpState = 1, fpPosition = 2 };

    explicit TFormPlacement(TForm* owner);

    // Where the placement is kept: a section of a store that outlives the window.
    void SetStore(TConfigurazione* store, const QString& section);
    TConfigurazione* Store() const { return m_store; }
    const QString& IniSection() const { return m_section; }

    bool Active = true;
    int Options = fpState | fpPosition;

    // Does nothing until the window's first show has restored the stored placement.
    void SavePlacement();
    void RestorePlacement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm* m_form;
    TConfigurazione* m_store = nullptr;
    QString m_section;
    bool m_restored = false;
};
