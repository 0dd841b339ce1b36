#pragma once
// The RxLib edits with a button inside: the combo edit, whose button the window handles, and
// the directory and file-name edits, whose button browses for their text. GUI thread only.

#include "vcl/widgets/Graphics.h"
#include "vcl/widgets/StdCtrls.h"

class QAction;

class TCustomComboEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TCustomComboEdit(TComponent* owner, QWidget* parent = nullptr);
    // The background colour; kept as given, system colours included.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // Clicks the button, as a person would.
    void ButtonClick();

    TNotifyEvent OnButtonClick;

protected:
    // What the button does; by default it fires OnButtonClick.
    virtual void DoButtonClick();

private:
    QAction* m_button;
    TColor m_color = clWindow;
};

class TComboEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    using TCustomComboEdit::TCustomComboEdit;
};

// The button picks a folder, starting at the one in the text.
class TDirectoryEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    using TCustomComboEdit::TCustomComboEdit;

protected:
    void DoButtonClick() override;
};

// The button picks a file to open, starting at the one in the text.
class TFilenameEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    using TCustomComboEdit::TCustomComboEdit;
    QString FileName() const { return text(); }

protected:
    void DoButtonClick() override;
};
