#pragma once

#include <QLabel>

// A label that stands on one line where its row has room and wraps at word boundaries where it
// has not, so that a long caption is read whole in a narrow window. A plain word-wrapping label
// asks for a fraction of its line and wraps even where the row has room. It reports "TLabel".
class TWrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWrappingLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};
