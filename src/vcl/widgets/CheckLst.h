#pragma once
// A list box whose items carry check boxes. GUI thread only.

#include "vcl/widgets/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TCheckListBox(TComponent* owner, QWidget* parent = nullptr);
    // False for an index out of range.
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The current item, -1 when there is none.
    int ItemIndex() const { return currentRow(); }

    TNotifyEvent OnDblClick;
};
