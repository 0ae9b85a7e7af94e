#include "app/CreateParams.h"

#include "app/Windowtools.h"

#include <QWidget>
#include <QWindow>

TCreateParams DefaultCreateParams(const QWidget* form) {
    TCreateParams params;
    params.X = form->x();
    params.Y = form->y();
    params.Width = form->width() + 2 * DesignFrameWidth;
    params.Height = form->height() + DesignCaptionHeight + 2 * DesignFrameWidth;
    return params;
}

void ApplyCreateParams(QWidget* form, const TCreateParams& params) {
    const TFrameMetrics frame = CurrentFrameMetrics(form);
    form->resize(params.Width - 2 * frame.FrameX, params.Height - frame.Caption - 2 * frame.FrameY);
    if (params.WndParent) {
        // X11 keeps a window in front of its owner only when it is transient for the owner, and
        // Qt marks only dialogs and utility windows so: an ordinary window would go behind its
        // owner at the owner's first click.
        form->setWindowFlag(Qt::Tool);
    }
    form->winId();
    if (params.WndParent) {
        params.WndParent->winId();
        form->windowHandle()->setTransientParent(params.WndParent->windowHandle());
    }
}
