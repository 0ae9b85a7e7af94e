#include "app/MemoLines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCursor endOf(QPlainTextEdit* memo) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

} // namespace

void AddMemoLines(QPlainTextEdit* memo, const QString& text) {
    const bool hasLines = !memo->document()->isEmpty();
    endOf(memo).insertText(hasLines ? QLatin1Char('\n') + text : text);
}

void AppendToLastMemoLine(QPlainTextEdit* memo, const QString& text) {
    endOf(memo).insertText(text);
}

void MoveMemoCaretToEnd(QPlainTextEdit* memo) {
    // The view follows the end downwards only: the caret at the end of a long line would scroll
    // it sideways, away from the starts of the lines, so the sideways position stays where it
    // was: at the left edge, or wherever the user scrolled it.
    QScrollBar* sideways = memo->horizontalScrollBar();
    const int column = sideways->value();
    memo->setTextCursor(endOf(memo));
    memo->ensureCursorVisible();
    sideways->setValue(column);
}

TMemoUpdate::TMemoUpdate(QPlainTextEdit* memo)
    : memo_(memo), updatesWereEnabled_(memo->updatesEnabled()) {
    memo_->setUpdatesEnabled(false);
    memo_->textCursor().beginEditBlock();
}

TMemoUpdate::~TMemoUpdate() {
    memo_->textCursor().endEditBlock();
    memo_->setUpdatesEnabled(updatesWereEnabled_);
}
