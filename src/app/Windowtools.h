#pragma once

#include "app/CreateParams.h"
#include "app/MouseWheelHook.h"

#include <QByteArray>
#include <QPoint>

#include <cstdint>

class QObject;
class QWidget;

// The frame a sizeable window had at design time, which the designs' sizes include.
inline constexpr int DesignFrameWidth = 4;
inline constexpr int DesignCaptionHeight = 26;
// The frame of a dialog-style window at design time.
inline constexpr int DesignDialogFrameWidth = 3;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The form's border style as its design gives it (the `BorderStyle` property); sizeable when
// the design does not say.
TFormBorderStyle FormBorderStyle(const QWidget* form);

// The window frame sizes of the current style: the sizeable frame, the caption and the dialog
// frame, in pixels.
struct TFrameMetrics {
    int FrameX = 0;
    int FrameY = 0;
    int Caption = 0;
    int DialogFrameX = 0;
    int DialogFrameY = 0;
};
TFrameMetrics CurrentFrameMetrics(const QWidget* form);

// Multiplies, then divides with rounding to the nearest (halves away from zero); -1 when the
// divisor is 0.
int MulDiv(int number, int numerator, int denominator);

// The value text of a property of the form resource of the component's class (the top-level
// properties of its design); false when the class has no form resource or it lacks the property.
bool ReadFormResourceProperty(const QObject* component, const QByteArray& name, QByteArray& out);
// The property's value as a byte (its low 8 bits); false and out unchanged when it is missing or
// not a number.
bool ReadFormResourceByte(const QObject* component, const QByteArray& name, std::uint8_t& out);
// The property's value as a 16-bit integer (its low 16 bits); false and out unchanged otherwise.
bool ReadFormResourceWord(const QObject* component, const QByteArray& name, std::int16_t& out);

// Sizes the window-creation parameters so that a sizeable form's client area is its design
// scaled by the current text height, inside the current frame.
void AdjustFormCreateSize(QWidget* form, TCreateParams& params);
// The sizing rule itself, with the text heights and frame sizes given.
void AdjustCreateSize(TFormBorderStyle border, int designTextHeight, int currentTextHeight,
                      const TFrameMetrics& frame, TCreateParams& params);
// The height of "0" in the form's font at the screen's resolution, as the form's text height.
int CurrentTextHeight(const QWidget* form, int designPixelsPerInch);

// The innermost control under the screen point, looking only at controls the point lies in;
// null when no child control is there.
QWidget* DeepestControlAt(QWidget* control, const QPoint& screenPoint, bool allowDisabled,
                          bool allowWinControls);

// Moves a wheel turn to the listed control under the pointer: when that control is not the
// active control of the active window, its window is activated, the control focused, handled
// set, and the turn delivered to it again. A null form searches every visible form.
void RouteMouseWheel(QWidget* form, TShiftState shift, int wheelDelta, const QPoint& mousePos,
                     bool& handled, QWidget* const* controls, int count);
