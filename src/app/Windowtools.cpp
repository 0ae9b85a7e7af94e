/*
 * Helps forms built from VCL-style designs behave under Qt. It reads numeric properties of a
 * form's design resource, then scales the window-creation size by the current-to-design text
 * height ratio inside the current style's frame. It also routes mouse-wheel turns to listed
 * controls under the pointer. Sizing runs AdjustFormCreateSize, which gathers border style, text
 * heights and frame metrics and hands them to AdjustCreateSize. Wheel routing runs
 * RouteMouseWheel, routeInForm and DeepestControlAt, then reposts the turn; one static pending
 * record, shared by all forms, lets that repost pass through once instead of being rerouted again.
 */
#include "app/Windowtools.h"

#include "ui/Application.h"
#include "ui/FormResource.h"
#include "ui/Messages.h"
#include "ui/VclClass.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QWidget>

#include <cstdlib>

namespace {

// The trimmed text is parsed as a decimal long. value is overwritten (with 0) even when the text
// is not a number, so callers pass a scratch variable and copy it only on success.
bool readFormResourceNumber(const QObject* component, const QByteArray& name, long& value) {
    QByteArray text;
    if (!ReadFormResourceProperty(component, name, text))
        return false;
    bool ok = false;
    value = text.trimmed().toLong(&ok);
    return ok;
}

// A splitter holds the panes it separates here, so it is a container like a panel.
bool isWindowed(const QWidget* widget) {
    return qobject_cast<const QSplitter*>(widget) ||
           InheritsVcl(widget, QStringLiteral("TWinControl"));
}

// Unnamed widgets and those whose names begin with qt_ are not treated as controls.
bool isControl(const QWidget* widget) {
    const QString name = widget->objectName();
    return !widget->isWindow() && !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

// The VCL's ControlAtPos: the topmost direct child control whose rectangle holds the point.
QWidget* controlAtPos(QWidget* parent, const QPoint& local, bool allowDisabled,
                      bool allowWinControls) {
    const QObjectList& children = parent->children();
    // Walks the children from last to first, since later siblings lie above earlier ones, so the
    // first hit is the topmost.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(*it);
        // geometry() is in the parent's coordinates, which is why the caller maps the screen point
        // into the parent first.
        if (!isControl(child) || child->isHidden() || !child->geometry().contains(local))
            continue;
        if (!allowDisabled && !child->isEnabled())
            continue;
        if (!allowWinControls && isWindowed(child))
            continue;
        return child;
    }
    return nullptr;
}

// Translates the shift state into the MK_ key flags carried by the wheel message.
unsigned wheelKeyState(TShiftState shift) {
    unsigned keys = 0;
    if (shift & ssCtrl)
        keys |= MK_CONTROL;
    if (shift & ssLeft)
        keys |= MK_LBUTTON;
    if (shift & ssMiddle)
        keys |= MK_MBUTTON;
    if (shift & ssRight)
        keys |= MK_RBUTTON;
    if (shift & ssShift)
        keys |= MK_SHIFT;
    return keys;
}

// The widget that takes a control's mouse input: a list or memo takes it in its viewport.
QWidget* wheelReceiver(QWidget* control) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        return area->viewport();
    return control;
}

// The turn delivered again to a control, so that a window manager which refuses to activate the
// window cannot make it go round for ever: the redelivered turn takes the ordinary path.
struct TRedelivery {
    QPointer<QWidget> control;
    int delta = 0;
    QPoint pos;
};
// A function-local static: a single pending redelivery for the whole program, made on first use.
TRedelivery& pendingRedelivery() {
    static TRedelivery pending;
    return pending;
}

// Matches only the exact recorded turn: same live control, delta and position. The record is then
// cleared, so it matches once. A deleted control nulls the QPointer and never matches.
bool takeRedelivery(QWidget* control, int delta, const QPoint& pos) {
    TRedelivery& pending = pendingRedelivery();
    if (!pending.control || pending.control != control || pending.delta != delta ||
        pending.pos != pos)
        return false;
    pending = {};
    return true;
}

void routeInForm(QWidget* form, TShiftState shift, int delta, const QPoint& pos, bool& handled,
                 QWidget* const* controls, int count) {
    QWidget* c = DeepestControlAt(form, pos, false, true);
    if (!c)
        return;
    for (int i = 0; i < count; ++i) {
        if (!controls[i] || controls[i] != c)
            continue;
        // The control already has focus in the active window, so the turn needs no rerouting. A
        // matching pending record is dropped so that a later identical turn counts as new.
        if (form->focusWidget() == c && form->isActiveWindow()) {
            takeRedelivery(c, delta, pos);
            continue;
        }
        // The reposted turn came back while the window is still not active: it takes the ordinary
        // path rather than being posted yet again.
        if (takeRedelivery(c, delta, pos))
            return;
        if (!form->isActiveWindow())
            form->activateWindow();
        c->setFocus(Qt::MouseFocusReason);
        handled = true;
        // Recorded before posting, so the repost is recognised when it comes back here.
        pendingRedelivery() = {c, delta, pos};
        PostMessage(wheelReceiver(c),
                    PackMouseWheel({delta, wheelKeyState(shift), pos.x(), pos.y()}));
        return;
    }
}

} // namespace

// The names are in enumerator order, so the index is the value; for example "bsDialog" gives 3.
// Any other text, empty included, gives bsSizeable.
TFormBorderStyle FormBorderStyle(const QWidget* form) {
    static const char* const names[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                        "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    const QString designed = form->property("BorderStyle").toString();
    for (int i = 0; i < 6; ++i)
        if (designed == QLatin1String(names[i]))
            return static_cast<TFormBorderStyle>(i);
    return bsSizeable;
}

TFrameMetrics CurrentFrameMetrics(const QWidget* form) {
    // A null form falls back to the application's style.
    const QStyle* style = form ? form->style() : QApplication::style();
    TFrameMetrics frame;
    frame.FrameX = frame.FrameY = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    frame.Caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
    frame.DialogFrameX = frame.DialogFrameY = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return frame;
}

// The product is taken in 64 bits so two ints cannot overflow it. Half the divisor is added before
// the division to round. For example, MulDiv(7,3,2) gives (21+1)/2 = 11 and MulDiv(-7,3,2) gives
// -11.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

bool ReadFormResourceProperty(const QObject* component, const QByteArray& name, QByteArray& out) {
    const std::optional<QString> value = FormResourceProperty(component, QString::fromLatin1(name));
    if (!value)
        return false;
    out = value->toUtf8();
    return true;
}

bool ReadFormResourceByte(const QObject* component, const QByteArray& name, std::uint8_t& out) {
    long value = 0;
    if (!readFormResourceNumber(component, name, value))
        return false;
    // Only the low 8 bits are kept: 300 becomes 44.
    out = static_cast<std::uint8_t>(value & 0xFF);
    return true;
}

bool ReadFormResourceWord(const QObject* component, const QByteArray& name, std::int16_t& out) {
    long value = 0;
    if (!readFormResourceNumber(component, name, value))
        return false;
    // Only the low 16 bits are kept, read as signed: 70000 becomes 4464 and 65535 becomes -1.
    out = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
    return true;
}

int CurrentTextHeight(const QWidget* form, int designPixelsPerInch) {
    QFont font = form->font();
    // A size in points is already at the screen's resolution; a size in pixels is the design's.
    if (font.pixelSize() > 0) {
        const QScreen* screen = form->screen() ? form->screen() : QApplication::primaryScreen();
        // With no screen the design resolution is used, which leaves the pixel size as it is.
        // Example: 12 px designed at 96 dpi on a 144 dpi screen becomes MulDiv(12,144,96) = 18 px.
        const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : designPixelsPerInch;
        font.setPixelSize(MulDiv(font.pixelSize(), dpi, designPixelsPerInch));
    }
    // The height of a line of text, which is what the height of "0" measures.
    return QFontMetrics(font).height();
}

void AdjustCreateSize(TFormBorderStyle border, int designTextHeight, int currentTextHeight,
                      const TFrameMetrics& frame, TCreateParams& params) {
    switch (border) {
    case bsSizeable:
    case bsSizeToolWin: {
        // Strips the design frame to get the design client area, scales it, then adds the current
        // frame. Example: 400×300 gives a 392×266 client area; with text heights 13 and 16 that
        // becomes 482×327, then the current frame and caption are added.
        int width = params.Width - 2 * DesignFrameWidth;
        int height = params.Height - DesignCaptionHeight - 2 * DesignFrameWidth;
        if (currentTextHeight != designTextHeight) {
            width = MulDiv(width, currentTextHeight, designTextHeight);
            height = MulDiv(height, currentTextHeight, designTextHeight);
        }
        params.Width = width + 2 * frame.FrameX;
        params.Height = height + frame.Caption + 2 * frame.FrameY;
        break;
    }
    // A borderless form keeps its design size.
    case bsNone:
        break;
    default:
        params.Width += 2 * (frame.DialogFrameX - DesignDialogFrameWidth);
        params.Height += frame.DialogFrameY - DesignDialogFrameWidth;
        break;
    }
}

void AdjustFormCreateSize(QWidget* form, TCreateParams& params) {
    if (!form)
        return;
    // These defaults stay when the design lacks the properties, because the readers leave their
    // output untouched on failure.
    std::int16_t designTextHeight = 13;
    std::uint8_t designPixelsPerInch = 96;
    ReadFormResourceWord(form, "TextHeight", designTextHeight);
    ReadFormResourceByte(form, "PixelsPerInch", designPixelsPerInch);
    AdjustCreateSize(FormBorderStyle(form), designTextHeight,
                     CurrentTextHeight(form, designPixelsPerInch), CurrentFrameMetrics(form),
                     params);
}

QWidget* DeepestControlAt(QWidget* control, const QPoint& screenPoint, bool allowDisabled,
                          bool allowWinControls) {
    if (!control)
        return nullptr;
    QWidget* c =
        controlAtPos(control, control->mapFromGlobal(screenPoint), allowDisabled, allowWinControls);
    // Only windowed containers are searched further; when nothing lies deeper, the container
    // itself is returned.
    if (c && isWindowed(c)) {
        if (QWidget* deeper = DeepestControlAt(c, screenPoint, allowDisabled, allowWinControls))
            c = deeper;
    }
    return c;
}

void RouteMouseWheel(QWidget* form, TShiftState shift, int wheelDelta, const QPoint& mousePos,
                     bool& handled, QWidget* const* controls, int count) {
    // A null list or a zero count routes nothing and leaves handled as it was.
    if (!controls || count == 0)
        return;
    if (form) {
        routeInForm(form, shift, wheelDelta, mousePos, handled, controls, count);
        return;
    }
    // With no form, each visible application component is tried in turn, so handled can be set by
    // whichever form holds the control.
    for (int i = 0; i < Application::ComponentCount(); ++i) {
        QWidget* each = Application::Components(i);
        if (each && each->isVisible())
            RouteMouseWheel(each, shift, wheelDelta, mousePos, handled, controls, count);
    }
}
