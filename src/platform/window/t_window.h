// The base of every window of the program. A TWindow either makes a widget of its own or is
// bound to one that a dialog template made; either way it sees that widget's events and turns
// them into the calls the program's classes expect: SetupWindow once the window exists,
// CleanupWindow before it goes, Paint, and messages through Dispatch.
#pragma once

#include "platform/window/tcolor.h"
#include "platform/window/win_types.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class TApplication;
class TWindowHook;

class TWindow {
public:
    explicit TWindow(TWindow* parent, const char* title = nullptr);
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Makes the window (or binds it), then sets it up: SetupWindow runs once the widget exists
    // and before it is shown. False when the window could not be made.
    bool Create();
    // Cleans the window up and lets its widget go; the object stays.
    void Destroy();

    virtual void SetupWindow();
    virtual void CleanupWindow();
    // Asked before the window closes; the base asks every child.
    virtual bool CanClose();
    virtual const char* GetClassName();
    // The window's own painting, for classes that paint themselves (see OwnPaint).
    virtual void Paint(QPainter& dc, bool erase, const QRect& rect);
    // Hands a message to the class's response table; true when it was taken.
    virtual bool Dispatch(TMessage& message);

    QWidget* GetHandle() const { return Widget; }
    bool IsWindow() const { return Widget != nullptr; }
    TWindow* GetParentO() const { return Parent; }
    TApplication* GetApplication() const;

    // Texts are bytes (UTF-8, or CP932 from older files).
    void SetCaption(const char* text);
    std::string GetCaption() const;
    void EnableWindow(bool enable);
    void ShowWindow(int command);
    bool IsIconic() const;
    void SetForegroundWindow();
    // Repaints the whole window, erasing its background first when erase is true.
    void Invalidate(bool erase = true);
    void DragAcceptFiles(bool accept);
    // Posts a message that Dispatch receives later, from the event loop, once the messages and
    // events before it are handled.
    void PostMessage(unsigned msg, TMessageParams params = {});

    // Called by the widget hook; public for it alone.
    virtual bool HandleEvent(QEvent* event);
    // The window system asks a top-level window to close (its close box, Alt+F4). The base
    // closes it when CanClose agrees.
    virtual void EvClose();
    // For a window made without a parent that another window takes in, such as a frame's
    // client.
    void SetParent(TWindow* parent);

protected:
    // A window that makes its own widget answers it here (with parentWidget as its parent).
    virtual QWidget* MakeWidget(QWidget* parentWidget);
    // Binds the window to a widget that already exists (a control of a dialog template).
    void Bind(QWidget* widget);
    // Windows whose widget lives only as long as they do delete it themselves.
    void SetOwnsWidget(bool owns) { OwnsWidget = owns; }

    // True for classes that paint themselves through Paint instead of the widget's painting.
    // Such a window paints inside its widget's contents rectangle; a border the widget has
    // (a control's thin border) is drawn around it afterwards.
    bool OwnPaint = false;
    std::string Title;
    std::vector<TWindow*> Children;

private:
    void DrawBorder(QPainter& painter) const;
    void Hook(QWidget* widget);
    void SendResize();

    TWindow* Parent;
    QPointer<QWidget> Widget;
    std::unique_ptr<TWindowHook> HookObject;
    bool OwnsWidget = false;
    bool SetUp = false;
    bool AcceptFiles = false;
};

// Events of other layers that stand for a message (a device's completion notice, say) are
// turned into one by a translator that the layer registers once; the window then receives
// the message through Dispatch.
using EventTranslator = bool (*)(const QEvent* event, TMessage& message);
void AddEventTranslator(QEvent::Type type, EventTranslator translator);
