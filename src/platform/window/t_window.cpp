/*
 * Ties each TWindow to a Qt widget through an event filter, and turns that widget's events into
 * virtual calls and messages. Create makes the widget if there is none, hooks it and runs
 * SetupWindow, whose base version creates the children in turn; Destroy undoes this from
 * CleanupWindow down. Events enter at the hook and pass to HandleEvent, which tries posted
 * messages first, then registered translators, then its own cases. Parent and Children link the
 * objects without owning them, while OwnsWidget decides whether the widget is deleted along with
 * its window.
 */
#include "platform/window/t_window.h"

#include "platform/text/display_text.h"
#include "platform/window/t_application.h"
#include "platform/window/t_drop_info.h"
#include "platform/window/widget_text.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QUrl>
#include <algorithm>

namespace {

// A message posted to a window.
class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(const TMessage& message) : QEvent(EventType()), Message(message) {}
    static QEvent::Type EventType() {
        // The static registers the type once, so posting and HandleEvent compare the same number;
        // the cast to TMessageEvent there relies on it.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    TMessage Message;
};

QHash<int, EventTranslator>& Translators() {
    // Built on first use, so a translator may be registered even during static initialisation.
    static QHash<int, EventTranslator> translators;
    return translators;
}

bool CarriesFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    // One local file is enough: a drag of a web link and a file is accepted, and the drop later
    // skips the link.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

// Sees the events of one window's widget on its behalf.
class TWindowHook : public QObject {
public:
    explicit TWindowHook(TWindow* window) : Window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After a window is hooked to another widget, events from the earlier one are ignored
        // here.
        if (watched == Window->GetHandle())
            return Window->HandleEvent(event);
        return false;
    }

private:
    TWindow* Window;
};

void AddEventTranslator(QEvent::Type type, EventTranslator translator) {
    Translators().insert(type, translator);
}

TWindow::TWindow(TWindow* parent, const char* title) : Title(title ? title : ""), Parent(parent) {
    if (Parent)
        Parent->Children.push_back(this);
}

// Runs no CleanupWindow; only Destroy does. Children are not deleted: they lose their Parent, so
// that their own destructors do not reach into this list. The filter comes off before the widget
// is deleted, because events sent during deletion would otherwise call into a half-destroyed
// object.
TWindow::~TWindow() {
    if (Parent) {
        auto& siblings = Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (TWindow* child : Children)
        child->Parent = nullptr;
    if (Widget)
        Widget->removeEventFilter(HookObject.get());
    if (OwnsWidget)
        delete Widget.data();
}

TApplication* TWindow::GetApplication() const {
    return TApplication::Current();
}

bool TWindow::Create() {
    if (!Widget) {
        QWidget* widget = MakeWidget(Parent ? Parent->GetHandle() : nullptr);
        if (!widget)
            return false;
        Hook(widget);
    }
    // Kept apart from the widget test because a bound window already has its widget but still
    // needs its setup. The flag is set before the call, so a nested Create does not run
    // SetupWindow twice.
    if (!SetUp) {
        SetUp = true;
        SetupWindow();
    }
    return true;
}

void TWindow::Destroy() {
    if (!Widget)
        return;
    if (SetUp)
        CleanupWindow();
    SetUp = false;
    // Children go while this widget still stands, since deleting it would take their Qt child
    // widgets along before their CleanupWindow ran. The loop walks a copy because cleanup code may
    // change Children.
    for (TWindow* child : std::vector<TWindow*>(Children))
        child->Destroy();
    Widget->removeEventFilter(HookObject.get());
    QWidget* widget = Widget;
    Widget = nullptr;
    if (OwnsWidget)
        delete widget;
}

QWidget* TWindow::MakeWidget(QWidget* parentWidget) {
    SetOwnsWidget(true);
    return new QWidget(parentWidget);
}

void TWindow::Bind(QWidget* widget) {
    SetOwnsWidget(false);
    Hook(widget);
}

void TWindow::Hook(QWidget* widget) {
    Widget = widget;
    // The same hook serves for the object's whole life, also when the window is created again
    // after Destroy.
    if (!HookObject)
        HookObject = std::make_unique<TWindowHook>(this);
    widget->installEventFilter(HookObject.get());
    if (!Title.empty() && widget->isWindow())
        widget->setWindowTitle(DisplayText(Title));
}

// HandleEvent consumes the paint event of a self-painting window, so QFrame never draws its own
// border; this does it instead. Widgets that are no QFrame, or have a frame width of 0, get none.
void TWindow::DrawBorder(QPainter& painter) const {
    const auto* frame = qobject_cast<const QFrame*>(Widget);
    if (!frame || frame->frameWidth() == 0)
        return;
    QStyleOptionFrame option;
    option.initFrom(frame);
    option.rect = frame->frameRect();
    option.frameShape = frame->frameShape();
    option.lineWidth = frame->lineWidth();
    option.midLineWidth = frame->midLineWidth();
    if (frame->frameShadow() == QFrame::Sunken)
        option.state |= QStyle::State_Sunken;
    else if (frame->frameShadow() == QFrame::Raised)
        option.state |= QStyle::State_Raised;
    painter.save();
    // Paint may have left a clip that would cut the border off; save and restore keep the change
    // local.
    painter.setClipping(false);
    frame->style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, frame);
    painter.restore();
}

void TWindow::EvClose() {
    if (CanClose())
        Destroy();
}

// Moves only the link between the TWindow objects; the widget keeps its Qt parent.
void TWindow::SetParent(TWindow* parent) {
    if (Parent) {
        auto& siblings = Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    Parent = parent;
    if (Parent)
        Parent->Children.push_back(this);
}

void TWindow::SetupWindow() {
    // A copy, since a child's setup may add windows to Children; those added meanwhile are not
    // created by this loop.
    for (TWindow* child : std::vector<TWindow*>(Children))
        child->Create();
}

void TWindow::CleanupWindow() {}

bool TWindow::CanClose() {
    // Children without a widget are not asked, and the first refusal ends the questioning. A
    // window without children agrees.
    return std::all_of(Children.begin(), Children.end(),
                       [](TWindow* child) { return !child->IsWindow() || child->CanClose(); });
}

const char* TWindow::GetClassName() {
    return "TWindow";
}

void TWindow::Paint(QPainter&, bool, const QRect&) {}

bool TWindow::Dispatch(TMessage&) {
    return false;
}

void TWindow::SetCaption(const char* text) {
    Title = text ? text : "";
    if (!Widget)
        return;
    // Qt's platform windows put the application's name in the place of an empty window title;
    // a blank one shows as the empty caption it is.
    if (Title.empty() && Widget->isWindow())
        SetWidgetText(Widget, QStringLiteral(" "));
    else
        SetWidgetText(Widget, DisplayText(Title));
}

std::string TWindow::GetCaption() const {
    // An empty top-level caption is shown as a blank, so Title is returned rather than that blank.
    if (!Widget || (Title.empty() && Widget->isWindow()))
        return Title;
    return TextBytes(WidgetText(Widget));
}

void TWindow::EnableWindow(bool enable) {
    if (Widget)
        Widget->setEnabled(enable);
}

void TWindow::ShowWindow(int command) {
    if (!Widget)
        return;
    switch (command) {
    case SW_HIDE:
        Widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        Widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        Widget->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        Widget->showNormal();
        break;
    default:
        Widget->show();
        break;
    }
}

bool TWindow::IsIconic() const {
    return Widget && Widget->window()->isMinimized();
}

void TWindow::SetForegroundWindow() {
    if (!Widget)
        return;
    Widget->window()->raise();
    Widget->window()->activateWindow();
}

void TWindow::Invalidate(bool) {
    if (Widget)
        Widget->update();
}

void TWindow::DragAcceptFiles(bool accept) {
    AcceptFiles = accept;
    if (Widget)
        Widget->setAcceptDrops(accept);
}

void TWindow::PostMessage(unsigned msg, TMessageParams params) {
    // Qt takes ownership of the event and drops it if the widget goes first. A pointer in params
    // is only copied, so what it points to must live until delivery.
    if (Widget)
        QCoreApplication::postEvent(Widget, new TMessageEvent(TMessage{msg, std::move(params)}));
}

void TWindow::SendResize() {
    // Minimised is tested first because a window can be both: a maximised window sent to the
    // taskbar reports SIZE_MINIMIZED.
    const unsigned type = Widget->isMinimized()   ? SIZE_MINIMIZED
                          : Widget->isMaximized() ? SIZE_MAXIMIZED
                                                  : SIZE_RESTORED;
    TMessage message{WM_SIZE, TSizeParams{type, Widget->size()}};
    Dispatch(message);
}

// True consumes the event; false lets the widget handle it as well. A translator that declines
// leaves the event to the cases below.
bool TWindow::HandleEvent(QEvent* event) {
    if (event->type() == TMessageEvent::EventType()) {
        Dispatch(static_cast<TMessageEvent*>(event)->Message);
        return true;
    }
    if (const EventTranslator translate = Translators().value(event->type(), nullptr)) {
        TMessage message;
        if (translate(event, message)) {
            Dispatch(message);
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::Paint: {
        if (!OwnPaint)
            return false;
        QPainter painter(Widget);
        const QRect rect = static_cast<QPaintEvent*>(event)->rect();
        Paint(painter, true, rect);
        DrawBorder(painter);
        return true;
    }
    case QEvent::Close:
        if (!Widget->isWindow())
            return false;
        // Ignored first, so Qt does not hide the window itself; a handler that takes WM_CLOSE also
        // keeps EvClose from running.
        event->ignore();
        {
            TMessage message{WM_CLOSE, {}};
            if (!Dispatch(message))
                EvClose();
        }
        return true;
    case QEvent::WindowStateChange:
        if (Widget->isWindow())
            SendResize();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and move events both derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!AcceptFiles || !CarriesFiles(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!AcceptFiles || !CarriesFiles(drop->mimeData()))
            return false;
        drop->acceptProposedAction();
        auto data = std::make_unique<TDropData>();
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                data->Paths.push_back(PathFromUrl(url));
        }
        // The handler releases the drop with DragFinish; one that is not taken is released here.
        TMessage message{WM_DROPFILES, data.get()};
        if (Dispatch(message))
            data.release();
        return true;
    }
    default:
        return false;
    }
}
