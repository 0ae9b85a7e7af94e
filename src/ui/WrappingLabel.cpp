/*
 * Lets a word-wrapping label ask for its text's full one-line width plus frame and margins, and
 * the height that width wraps to, so it wraps only when squeezed.
 */
#include "ui/WrappingLabel.h"

#include <algorithm>

TWrappingLabel::TWrappingLabel(QWidget* parent) : QLabel(parent) {
    setProperty("vclClass", QStringLiteral("TLabel"));
    setWordWrap(true);
}

QSize TWrappingLabel::sizeHint() const {
    const QSize wrapped = QLabel::sizeHint();
    const QMargins frame = contentsMargins();
    const int oneLine = fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, text()).width() +
                        frame.left() + frame.right() + 2 * margin();
    const int width = std::max(wrapped.width(), oneLine);
    return {width, std::max(wrapped.height(), heightForWidth(width))};
}
