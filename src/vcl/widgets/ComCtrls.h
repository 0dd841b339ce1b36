#pragma once
// The common controls: the list view in its report style (rows under captioned columns), the
// progress bar, the tree view, the up-down arrows of a number edit and the date picker.
// GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QDateEdit>
#include <QProgressBar>
#include <QTreeWidget>

class TCustomEdit;
class QToolButton;

class TListView;

// One column of a list view, a handle that reads and writes the view.
class TListColumn {
public:
    TListColumn(TListView& view, int index) : m_view(view), m_index(index) {}
    int Index() const { return m_index; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    int Width() const;
    void SetWidth(int width);
    // An auto-sized column takes the width the other columns leave; the last column no longer
    // stretches.
    void SetAutoSize(bool on);

private:
    TListView& m_view;
    int m_index;
};

class TListColumns {
public:
    explicit TListColumns(TListView& view) : m_view(view) {}
    int Count() const;
    TListColumn Items(int index) const;
    TListColumn Add();

private:
    TListView& m_view;
};

class TListView : public TControlOf<QTreeWidget> {
    Q_OBJECT
public:
    explicit TListView(TComponent* owner, QWidget* parent = nullptr);
    TListColumns Columns() { return TListColumns(*this); }
};

// A progress bar from Min to Max (0 to 100 at first) showing Position.
class TProgressBar : public TControlOf<QProgressBar> {
    Q_OBJECT
public:
    explicit TProgressBar(TComponent* owner, QWidget* parent = nullptr);
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
};

// A tree of captioned nodes; the programs use its top level only.
class TTreeView : public TControlOf<QTreeWidget> {
    Q_OBJECT
public:
    explicit TTreeView(TComponent* owner, QWidget* parent = nullptr);
    int Count() const { return topLevelItemCount(); }
    QString NodeText(int index) const;
    // One top-level node per line of the file, in order, replacing the nodes there were.
    // Raises Exception when the file cannot be read.
    void LoadFromFile(const QString& path);
    // One top-level node per line, in order, replacing the nodes there were.
    void SetNodes(const TStrings& lines);
    // Position of the selected node; -1 when none is.
    int SelectedIndex() const;
    // Selects the node at index and no other; an index outside the tree selects none.
    void SelectNode(int index);
    // Off: the selection stays as visible while the tree has no focus.
    void SetHideSelection(bool hide);

    // Fires whenever the selected node changes, also when code changes it.
    TNotifyEvent OnChange;
};

// The arrows that step the number in the edit they are attached to, within Min and Max.
// They change the edit only when clicked, and only by the step: a number already outside the
// range moves by one step too, never to the bound.
class TUpDown : public TControlOf<QWidget> {
    Q_OBJECT
public:
    explicit TUpDown(TComponent* owner, QWidget* parent = nullptr);
    TCustomEdit* Associate() const { return m_associate; }
    // Attaches the arrows to the right side of edit, at its height.
    void SetAssociate(TCustomEdit* edit);
    // What a click on the up (+1) or down (-1) arrow does: the edit's number moved by
    // Increment in that direction, held at the bound it would cross; a text that is no
    // number counts as Position. Position follows.
    void Step(int direction);

    int Min = 0;
    int Max = 100;
    int Increment = 1;
    int Position = 0;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    TCustomEdit* m_associate = nullptr;
};

// A date edit with a calendar, showing the short date of QLocale() with a four-digit year.
class TDateTimePicker : public TControlOf<QDateEdit> {
    Q_OBJECT
public:
    explicit TDateTimePicker(TComponent* owner, QWidget* parent = nullptr);
    QDate Date() const { return date(); }
    void SetDate(const QDate& value) { setDate(value); }

    TNotifyEvent OnChange;
};
