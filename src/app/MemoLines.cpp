#include "MemoLines.h"

#include <QPlainTextEdit>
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
    memo->setTextCursor(endOf(memo));
    memo->ensureCursorVisible();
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
