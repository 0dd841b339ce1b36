#pragma once
// The list view in its report style (rows under captioned columns) and the progress bar.
// GUI thread only.

#include "vcl/widgets/Component.h"

#include <QProgressBar>
#include <QTreeWidget>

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
