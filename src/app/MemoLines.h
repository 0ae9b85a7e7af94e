#pragma once

#include <QString>

class QPlainTextEdit;

// A memo seen as the list of lines the forms work with. An empty memo has no lines; LF separates
// lines inside a text.

// Adds text as new line(s) at the end: after the last line, or as the first line(s).
void AddMemoLines(QPlainTextEdit* memo, const QString& text);
// Continues the last line with text; on an empty memo text becomes the first line.
void AppendToLastMemoLine(QPlainTextEdit* memo, const QString& text);
// Puts the caret at the end of the text and scrolls the view down to it; the view's sideways
// position is kept.
void MoveMemoCaretToEnd(QPlainTextEdit* memo);

// Groups the changes of a memo into one update, for the scope it lives in.
class TMemoUpdate {
public:
    explicit TMemoUpdate(QPlainTextEdit* memo);
    ~TMemoUpdate();
    TMemoUpdate(const TMemoUpdate&) = delete;
    TMemoUpdate& operator=(const TMemoUpdate&) = delete;

private:
    QPlainTextEdit* memo_;
    bool updatesWereEnabled_;
};
