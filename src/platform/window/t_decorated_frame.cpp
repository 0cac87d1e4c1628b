/*
 * Builds a top-level window from Attr and houses one client window in it. SetupWindow brings up
 * the client, settles the frame's size and only then corrects its position, since the correction
 * needs the final size. Later, HandleEvent copies moves back into Attr and repeats the position
 * check once the decorations are known. Size flows one way: with wfShrinkToClient the frame
 * follows the client, otherwise EvSize stretches the client to the frame.
 */
#include "platform/window/t_decorated_frame.h"

#include "platform/window/screen_placement.h"
#include "platform/window/t_application.h"
#include "platform/window/window_system.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title,
                                 std::unique_ptr<TWindow> client, bool)
    : TWindow(parent, title), Client(std::move(client)) {
    if (Client)
        Client->SetParent(this);
}

TDecoratedFrame::~TDecoratedFrame() {
    // The client goes first: its widget lives inside ours.
    Client.reset();
}

void TDecoratedFrame::SetIcon(const QIcon& icon) {
    Icon = icon;
    if (QWidget* widget = GetHandle())
        widget->setWindowIcon(icon);
}

QWidget* TDecoratedFrame::MakeWidget(QWidget* parentWidget) {
    SetOwnsWidget(true);
    auto* widget = new QWidget(parentWidget, Qt::Window);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // In the Windows API WS_CAPTION is made of two bits, so the whole mask must match; one bit
    // alone gives no title.
    if ((Attr.Style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (Attr.Style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Attr.Style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (Attr.Style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    widget->setWindowFlags(flags);
    if (!Icon.isNull())
        widget->setWindowIcon(Icon);
    // X alone decides: with CW_USEDEFAULT there, Y is ignored.
    if (Attr.X != CW_USEDEFAULT)
        widget->move(Attr.X, Attr.Y);
    return widget;
}

void TDecoratedFrame::SetupWindow() {
    TWindow::SetupWindow(); // makes the client inside the frame
    QWidget* frame = GetHandle();
    if (Client && Client->GetHandle()) {
        QWidget* client = Client->GetHandle();
        client->move(0, 0);
        client->show();
        if (Flags & wfShrinkToClient)
            frame->resize(client->size());
    }
    // This must follow the client's sizing above, or the frame would be locked at its earlier
    // size.
    if (!(Attr.Style & WS_THICKFRAME))
        frame->setFixedSize(frame->size());
    KeepOnScreen();
}

void TDecoratedFrame::KeepOnScreen() {
    if (Attr.X == CW_USEDEFAULT || !WindowPositionsKnown())
        return;
    QWidget* frame = GetHandle();
    // The decorations count too; before the window is shown they are known only when the
    // window system told them already.
    QMargins margins;
    if (const QWindow* window = frame->windowHandle())
        margins = window->frameMargins();
    // A 400 by 300 frame with margins of 8 left, 30 top, 8 right and 8 bottom counts as 416 by
    // 338.
    const QSize outer = frame->size().grownBy(margins);
    const QPoint place =
        PlaceOnScreens(QRect(QPoint(Attr.X, Attr.Y), outer), AvailableScreenAreas());
    if (place == QPoint(Attr.X, Attr.Y))
        return;
    Attr.X = place.x();
    Attr.Y = place.y();
    frame->move(place);
}

void TDecoratedFrame::EvSize(unsigned, const QSize&) {
    if (!(Flags & wfShrinkToClient) && Client && Client->GetHandle())
        Client->GetHandle()->resize(GetHandle()->size());
}

void TDecoratedFrame::EvClose() {
    TApplication* app = GetApplication();
    // Settled before Destroy, because the answer is still needed after the window is gone.
    const bool isMain = app && app->GetMainWindow() == this;
    if (!(isMain ? app->CanClose() : CanClose()))
        return;
    Destroy();
    if (isMain)
        app->Quit(0);
}

bool TDecoratedFrame::HandleEvent(QEvent* event) {
    QWidget* widget = GetHandle();
    if (event->type() == QEvent::Move && !widget->isMinimized() && !widget->isMaximized()) {
        Attr.X = widget->x();
        Attr.Y = widget->y();
        // The window system tells the decorations' size once the window is up: the place
        // is checked again with them, once.
        const QWindow* window = widget->windowHandle();
        if (!PlacedWithMargins && window && !window->frameMargins().isNull()) {
            // Set before the call: KeepOnScreen may move the frame, and that move event comes back
            // here.
            PlacedWithMargins = true;
            KeepOnScreen();
        }
    }
    return TWindow::HandleEvent(event);
}
