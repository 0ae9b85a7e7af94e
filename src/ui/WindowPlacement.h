#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Puts a window's frame, not its client area, at a point of the screen, also before the window
// is on the screen and its frame is known.
void MoveFrameTo(QWidget* window, QPoint frame);

// What the window's frame adds to its client area. Before the window manager has framed the
// window, the frame of `framed` (a window it has framed already) stands in for it.
QSize FrameExtent(const QWidget* window, const QWidget* framed);

// The frame's top left corner that centres a frame of `size` on `over`, kept inside `area`
// where it fits.
QPoint CentredFramePosition(QSize size, const QRect& over, const QRect& area);

// Keeps a record, from the window's next show on, of whether it has been on the screen since it
// was shown. The forms call it as they are shown.
void WatchExposure(QWidget* window);

// Whether the window is shown and yet to go on the screen for the first time since: the window
// manager has still to frame and place it. A minimised window awaits nothing, nor does one that
// has been on the screen since it was shown and has left it (covered, or on another desktop).
bool AwaitsFirstExpose(const QWidget* window);

// A window shown but not yet framed and placed by the window manager has no place to stand
// over: waits, for a few seconds at most, until it is on the screen or minimised. A window that
// does not await its first expose is not waited for.
void WaitUntilPlaced(const QWidget* window);

// Puts a dialog's frame at the centre of `window`'s, on the screen that window is on.
void PlaceOver(QWidget* dialog, const QWidget* window);
