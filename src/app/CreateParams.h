#pragma once

class QWidget;

// The window-creation parameters a form adjusts before its window exists: the outer size of the
// window (client area plus frame and caption) and the window that owns it.
struct TCreateParams {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    QWidget* WndParent = nullptr;
};

// What the form's design gives: its place, and its design client size with the frame a sizeable
// window had at design time (4 pixels on each side, a 26-pixel caption).
TCreateParams DefaultCreateParams(const QWidget* form);

// Creates the form's window from the parameters: an owned window stays in front of its owner and
// goes with it; the client area becomes the outer size less the current frame and caption.
void ApplyCreateParams(QWidget* form, const TCreateParams& params);
