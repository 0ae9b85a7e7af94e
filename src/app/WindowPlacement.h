#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Puts a window's frame, not its client area, at a point of the screen, also before the window
// is on the screen and its frame is known.
void MoveFrameTo(QWidget* window, QPoint frame);

// What the window's frame adds to its client area. Before the window manager has framed the
// window, the frame of `framed` (a window it has framed already) stands in for it.
QSize FrameExtent(const QWidget* window, const QWidget* framed);
