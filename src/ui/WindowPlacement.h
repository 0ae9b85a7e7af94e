#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <QList>

#include <functional>

class QWidget;

// Puts a window's frame, not its client area, at a point of the screen, also before the window
// is on the screen and its frame is known.
void MoveFrameTo(QWidget* window, QPoint frame);

// What the window's frame adds to its client area. Before the window manager has framed the
// window, the frame of `framed` (a window it has framed already) stands in for it.
QSize FrameExtent(const QWidget* window, const QWidget* framed);

// Whether the window manager has framed the window, so that FrameExtent gives its own frame.
bool HasOwnFrame(const QWidget* window);

// Calls `call` once, in the turn of the event loop after the window's next expose, when its own
// frame is known; a later request before that expose replaces an earlier one.
void AtNextExpose(QWidget* window, std::function<void()> call);

// The frame's top left corner that centres a frame of `size` on `over`, kept inside `area`
// where it fits.
QPoint CentredFramePosition(QSize size, const QRect& over, const QRect& area);

// The frames, in screen coordinates, of the controls of a window that the user works with: every
// widget shown with the window that takes the focus (buttons, check boxes, edits, lists), and a
// label that acts on a click, as its pointing hand says. A control's own parts are not counted
// apart.
QList<QRect> ControlFrames(const QWidget* window);

// Where the frame of a window that stays in front of another (`main`, its frame) goes so that it
// hides as few of the other's controls as it can: beside `main`, on its right and else on its
// left, at the `wanted` size or narrower down to `least`'s width; only where neither side has
// room for that does it stand over `main`, at `least`'s width, where it covers the fewest of
// `controls` (then the least of `main`, then nearest to its right side). It stays inside `area`
// at `main`'s top where it can, and no lower than `least`'s height. No area: beside on the right
// at the wanted size.
QRect FrameBeside(const QRect& main, QSize wanted, QSize least, const QRect& area,
                  const QList<QRect>& controls);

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
